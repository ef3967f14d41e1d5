#include "ferrydesk/foundation/program.h"

#include "fdk/foundation/db_alias.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

std::unique_ptr<Program>& State() {
  static std::unique_ptr<Program> program;
  return program;
}

}  // namespace

void FormRegistry::Add(QWidget* form, const std::string& key) {
  if (Exists(key)) vb::Raise(vb::kErrDuplicateKey);
  order_.emplace_back(key, QPointer<QWidget>(form));
}

void FormRegistry::Remove(const std::string& key) {
  for (auto it = order_.begin(); it != order_.end(); ++it) {
    if (vb::SameName(it->first, key)) {
      order_.erase(it);
      return;
    }
  }
  vb::Raise(vb::kErrInvalidCall);
}

bool FormRegistry::Exists(const std::string& key) const {
  for (const auto& entry : order_)
    if (vb::SameName(entry.first, key)) return true;
  return false;
}

QWidget* FormRegistry::Item(const std::string& key) const {
  for (const auto& entry : order_)
    if (vb::SameName(entry.first, key)) return entry.second.data();
  vb::Raise(vb::kErrInvalidCall);
}

std::vector<QPointer<QWidget>> FormRegistry::Snapshot() const {
  std::vector<QPointer<QWidget>> forms;
  for (const auto& entry : order_) forms.push_back(entry.second);
  return forms;
}

std::shared_ptr<ado::Connection> Program::GetFdkConnection() {
  if (FdkCon) return FdkCon;
  fdk::AliasPtr alias = Man().GetDbAlias("fdk_default_dbalias");
  if (!alias) vb::Raise(vb::kErrObjectNotSet);
  return alias->GetConnection();
}

fdk::IDbFerry& Program::Man() {
  if (!man) vb::Raise(vb::kErrObjectNotSet);
  return *man;
}

Program& TheProgram() {
  std::unique_ptr<Program>& program = State();
  if (!program) program = std::make_unique<Program>();
  return *program;
}

void ResetProgram() { State().reset(); }

}  // namespace ferrydesk
