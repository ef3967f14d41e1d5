#pragma once
// Pieces both validations share: the source analysis, the checks of keys
// and conditions, and the guards that close what a failed run leaves open.

#include <functional>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/sync/validation.h"
#include "vb/collection.h"
#include "vb/variant.h"

namespace fdk {

// Closes every compiled rule when the validation ends, also on a failure.
class CompiledRules {
 public:
  explicit CompiledRules(size_t count) : rules_(count) {
    for (auto& rule : rules_) InitCompiledRule(rule);
  }
  ~CompiledRules() {
    for (auto& rule : rules_) CloseCompiledRule(rule);
  }
  CompiledRules(const CompiledRules&) = delete;
  CompiledRules& operator=(const CompiledRules&) = delete;
  CompiledRule& operator[](size_t i) { return rules_[i]; }

 private:
  std::vector<CompiledRule> rules_;
};

// Closes a recordset the validation does not hand back.
class RecordsetCloser {
 public:
  explicit RecordsetCloser(RecordsetPtr& rs) : rs_(rs) {}
  ~RecordsetCloser() {
    if (!rs_) return;
    try {
      if (rs_->State() == ado::adStateOpen) rs_->Close();
    } catch (...) {}
    rs_.reset();
  }
  RecordsetCloser(const RecordsetCloser&) = delete;
  RecordsetCloser& operator=(const RecordsetCloser&) = delete;

 private:
  RecordsetPtr& rs_;
};

// A table (selectPart and fromPart empty) or a SELECT split before " FROM ".
struct Source {
  std::string selectPart, fromPart, tableName;
  bool isQuery = false;
};
// Library error 45 for a SELECT without " FROM ".
Source AnalyzeSource(const std::string& tableOrQuery);
// A table source's keys are names only; error 65 otherwise.
void CheckKeys(const Source& source, const vb::Collection& keys);
// A rule is one expression; error 65 naming rule index + 1 otherwise.
void CheckCondition(const std::string& rule, size_t index);
// The rows `read` gives; a table source it cannot find is named as the
// job writes it ("no such table: [alias].table"), not by the engine's name
// for the alias's file.
RecordsetPtr ReadSourceRows(const Source& source, const std::function<RecordsetPtr()>& read);
// A value in a log line: "Null" for Null.
std::string ValueText(const vb::Variant& value);

}  // namespace fdk
