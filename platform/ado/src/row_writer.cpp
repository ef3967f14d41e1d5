// The write-back SQL of batch updates, for providers that take ordinary
// INSERT, UPDATE and DELETE statements with "?" parameters.

#include <algorithm>

#include "ado/provider.h"
#include "ado/types.h"
#include "vb/text.h"

namespace ado {
namespace {

const char* kSource = "ADODB.Recordset";

class StatementRowWriter final : public RowWriter {
 public:
  StatementRowWriter(ProviderSession& session, WriteTarget target)
      : session_(session), target_(std::move(target)), insertColumns_(target_.fields.size()) {
    for (const auto& f : target_.fields) columns_.push_back(session_.QuoteIdentifier(f.name));
    // The key locates a row only when every key column is a field here.
    for (const auto& key : target_.keyColumns) {
      size_t f = 0;
      while (f < target_.fields.size() && !vb::SameName(target_.fields[f].name, key)) ++f;
      if (f == target_.fields.size()) {
        keys_.clear();
        break;
      }
      keys_.push_back(f);
    }
    atomic_ = session_.BeginBatch();
  }

  ~StatementRowWriter() override {
    if (!atomic_ || ended_) return;
    try {
      session_.EndBatch(false);
    } catch (const fdk::Error&) {
      // The batch failed already; its own error is the one the caller sees.
    }
  }

  void Insert(const std::vector<vb::Variant>& values) override {
    const auto& fields = target_.fields;
    std::vector<ParameterValue> params;
    for (size_t f = 0; f < fields.size(); ++f) {
      insertColumns_[f] = !values[f].isNull();  // Nulls left to the column's default
      if (insertColumns_[f]) params.push_back(ParamOf(f, values[f]));
    }
    // New rows with the same Null columns share one INSERT text, made once.
    if (insertSql_.empty() || insertColumns_ != lastInsertColumns_) {
      std::string cols, marks;
      for (size_t f = 0; f < fields.size(); ++f) {
        if (!insertColumns_[f]) continue;
        if (!cols.empty()) {
          cols += ", ";
          marks += ", ";
        }
        cols += columns_[f];
        marks += "?";
      }
      insertSql_ = cols.empty() ? "INSERT INTO " + target_.table + " DEFAULT VALUES"
                                : "INSERT INTO " + target_.table + " (" + cols + ") VALUES (" + marks + ")";
      lastInsertColumns_ = insertColumns_;
    }
    session_.Execute(insertSql_, params);
  }

  void Update(const std::vector<vb::Variant>& original, const std::vector<vb::Variant>& values) override {
    std::string set;
    std::vector<ParameterValue> params;
    std::vector<bool> changed(target_.fields.size());
    for (size_t f = 0; f < target_.fields.size(); ++f) {
      if (values[f] == original[f]) continue;
      changed[f] = true;
      if (!set.empty()) set += ", ";
      set += columns_[f] + " = ?";
      params.push_back(ParamOf(f, values[f]));
    }
    if (set.empty()) return;
    // By the key, the changed columns' old values telling whether the row
    // changed since it was read; without a key by every comparable column.
    std::vector<ParameterValue> whereParams;
    std::string where = keys_.empty() ? WhereOf(original, AllLocatable(), whereParams)
                                      : WhereOf(original, KeysAnd(changed), whereParams);
    Located(where, whereParams, "updating", "update");
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    auto res =
        session_.Execute("UPDATE " + target_.table + " SET " + set + (where.empty() ? "" : " WHERE " + where), params);
    Affected(res->RowsAffected(), "updating", "update");
  }

  void Delete(const std::vector<vb::Variant>& original) override {
    std::vector<ParameterValue> params;
    std::string where = WhereOf(original, keys_.empty() ? AllLocatable() : KeysAnd({}), params);
    Located(where, params, "deletion", "delete");
    auto res = session_.Execute("DELETE FROM " + target_.table + (where.empty() ? "" : " WHERE " + where), params);
    Affected(res->RowsAffected(), "deletion", "delete");
  }

  void Commit() override {
    if (!atomic_ || ended_) return;
    ended_ = true;
    session_.EndBatch(true);
  }

  bool Atomic() const override { return atomic_; }

 private:
  ParameterValue ParamOf(size_t f, const vb::Variant& v) const {
    const FieldInfo& field = target_.fields[f];
    ParameterValue p;
    p.type = field.type;
    p.size = field.definedSize;
    p.precision = field.precision;
    p.numericScale = field.numericScale;
    p.value = v;
    return p;
  }

  // Columns usable to find a row again: no long data, no approximate numbers.
  bool Locatable(size_t f) const {
    const FieldInfo& field = target_.fields[f];
    const int32_t t = field.type;
    return !IsLongType(t) && t != adSingle && t != adDouble && !(field.attributes & adFldLong);
  }

  std::vector<size_t> AllLocatable() const {
    std::vector<size_t> out;
    for (size_t f = 0; f < target_.fields.size(); ++f)
      if (Locatable(f)) out.push_back(f);
    return out;
  }

  // The key columns, then the other marked columns that compare exactly.
  std::vector<size_t> KeysAnd(const std::vector<bool>& marked) const {
    std::vector<size_t> out = keys_;
    for (size_t f = 0; f < marked.size(); ++f)
      if (marked[f] && Locatable(f) && std::find(keys_.begin(), keys_.end(), f) == keys_.end()) out.push_back(f);
    return out;
  }

  std::string WhereOf(const std::vector<vb::Variant>& original, const std::vector<size_t>& columns,
                      std::vector<ParameterValue>& params) const {
    std::string w;
    for (size_t f : columns) {
      if (!w.empty()) w += " AND ";
      if (original[f].isNull()) {
        w += columns_[f] + " IS NULL";
      } else {
        w += columns_[f] + " = ?";
        params.push_back(ParamOf(f, original[f]));
      }
    }
    return w;
  }

  // A provider that cannot undo a statement is asked first how many rows
  // the statement would change: anything but one is refused unwritten.
  void Located(const std::string& where, const std::vector<ParameterValue>& params, const char* action,
               const char* statement) {
    if (atomic_) return;
    auto res =
        session_.Execute("SELECT COUNT(*) FROM " + target_.table + (where.empty() ? "" : " WHERE " + where), params);
    std::vector<vb::Variant> row;
    int64_t count = res->Fetch(row) && !row.empty() && !row[0].isNull() ? vb::CLngLng(row[0]) : -1;
    Affected(count, action, statement);
  }

  static void Affected(int64_t count, const char* action, const char* statement) {
    if (count == 0)
      throw fdk::Error(kProviderError, kSource,
                       std::string("Row cannot be located for ") + action +
                           ". Some values may have been changed since it was last read.");
    if (count > 1)
      throw fdk::Error(kProviderError, kSource,
                       std::string("Key column information is insufficient or incorrect. Too many rows were "
                                   "affected by ") +
                           statement + ".");
  }

  ProviderSession& session_;
  WriteTarget target_;
  std::vector<std::string> columns_;  // quoted for the provider
  std::vector<size_t> keys_;          // positions of the key columns
  std::vector<bool> insertColumns_, lastInsertColumns_;
  std::string insertSql_;
  bool atomic_ = false, ended_ = false;
};

}  // namespace

std::vector<std::string> ProviderSession::KeyColumns(const std::string&) { return {}; }

std::unique_ptr<RowWriter> ProviderSession::OpenRowWriter(const std::string& table,
                                                          const std::vector<FieldInfo>& fields) {
  WriteTarget target;
  target.table = table;
  target.fields = fields;
  target.keyColumns = KeyColumns(table);
  return std::make_unique<StatementRowWriter>(*this, std::move(target));
}

}  // namespace ado
