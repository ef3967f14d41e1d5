/*
 * Runs a command's text with its parameters in the session of an open connection and turns what
 * comes back into a Recordset. Parameters are held as shared objects in the order they were
 * appended, and the session receives their values in that order, return values left out. A
 * prepared statement is kept between calls; a new connection, a new text or turning preparation
 * off drops it, and Execute then prepares again when it needs to.
 */
#include "ado/command.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "chunks.h"
#include "criteria.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ado {
namespace {
const char* kSource = "ADODB.Command";
}

Parameter::Parameter(std::string name, int32_t type, int32_t direction, int64_t size, vb::Variant value) {
  value_.name = std::move(name);
  value_.type = type;
  value_.direction = direction;
  value_.size = size;
  value_.value = std::move(value);
}

void Parameter::SetValue(const vb::Variant& v) {
  value_.value = v;
  chunked_ = false;
}

// The first piece after SetValue replaces the value and later ones extend it: with "x" set, the
// pieces "ab" and "cd" leave "abcd". A Null piece changes nothing, not even whether the next piece
// counts as the first.
void Parameter::AppendChunk(const vb::Variant& data) {
  if (data.isNull()) return;
  vb::Variant& v = value_.value;
  // Pieces keep their own kind: text chunks of a long text field appended
  // to a binary parameter stay text, so a text column receives text.
  AppendChunkValue(v, data, data.type() == vb::VarType::ByteArray, !chunked_);
  chunked_ = true;
}

Parameter& Parameters::Item(const vb::Variant& indexOrName) {
  if (indexOrName.isString()) {
    for (auto& p : items_)
      if (vb::SameName(p->Name(), indexOrName.str())) return *p;
    RaiseAdo(adErrItemNotFound, kSource);
  }
  int64_t i = -1;
  try {
    i = vb::CLngLng(indexOrName);
  } catch (const fdk::Error&) {}
  if (i < 0 || i >= static_cast<int64_t>(items_.size())) RaiseAdo(adErrItemNotFound, kSource);
  return *items_[static_cast<size_t>(i)];
}

// Compares objects, not names: two parameters may share a name, and Item by name then finds the
// one appended earlier.
void Parameters::Append(std::shared_ptr<Parameter> p) {
  if (!p) RaiseAdo(adErrInvalidArgument, kSource);
  for (auto& q : items_)
    if (q == p) RaiseAdo(adErrObjectInCollection, kSource);
  items_.push_back(std::move(p));
}

void Parameters::Delete(const vb::Variant& indexOrName) {
  Parameter* target = &Item(indexOrName);
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == target) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void Command::SetActiveConnection(std::shared_ptr<Connection> c) {
  connection_ = std::move(c);
  // The statement was made by the former connection's session.
  statement_.reset();
}

void Command::SetCommandText(const std::string& t) {
  text_ = t;
  statement_.reset();
}

void Command::SetPrepared(bool p) {
  prepared_ = p;
  if (!p) statement_.reset();
}

std::shared_ptr<Parameter> Command::CreateParameter(const std::string& name, int32_t type, int32_t direction,
                                                    int64_t size, const vb::Variant& value) {
  return std::make_shared<Parameter>(name, type, direction, size, value);
}

std::shared_ptr<Recordset> Command::Execute(int64_t* recordsAffected, int32_t options) {
  if (recordsAffected) *recordsAffected = 0;
  if (!connection_ || connection_->State() != adStateOpen) RaiseAdo(adErrInvalidConnection, kSource);
  if (text_.empty()) RaiseAdo(adErrInvalidArgument, kSource);
  ProviderSession& session = connection_->Session();
  std::vector<ParameterValue> values;
  values.reserve(parameters_.items_.size());
  for (const auto& p : parameters_.items_)
    if (p->Direction() != adParamReturnValue) values.push_back(p->Bound());
  std::string text = text_;
  if (commandType_ == adCmdTable) text = "select * from " + text_;
  std::unique_ptr<ProviderResult> result;
  if (prepared_) {
    // The generation changes with each Open, so a statement left from a session since closed is
    // not run again, though the connection object is the same.
    if (!statement_ || statementGeneration_ != connection_->Generation()) {
      statement_ = session.Prepare(text);
      statementGeneration_ = connection_->Generation();
    }
    result = statement_->Execute(values);
  } else {
    result = session.Execute(text, values);
  }
  // adOptionUnspecified is -1, which has every bit set, so testing the bit alone would take "no
  // option given" for adExecuteNoRecords.
  bool noRecords = options != adOptionUnspecified && (options & adExecuteNoRecords);
  if (result->Columns().empty()) {
    if (recordsAffected) *recordsAffected = result->RowsAffected();
    if (noRecords) return nullptr;
    auto rs = std::make_shared<Recordset>();
    rs->SetActiveConnection(connection_);
    return rs;
  }
  if (recordsAffected) *recordsAffected = -1;
  if (noRecords) return nullptr;
  auto rs = RecordsetFromResult(*result);
  rs->SetActiveConnection(connection_);
  rs->SetLockType(adLockReadOnly);
  // An unprepared result lives on with the recordset; a prepared one is released when this
  // returns.
  if (!prepared_) rs->AttachPendingResult(std::move(result));
  return rs;
}

}  // namespace ado
