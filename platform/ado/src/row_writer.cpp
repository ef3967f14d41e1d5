// The write-back SQL of batch updates, for providers that take ordinary
// INSERT, UPDATE and DELETE statements with "?" parameters.

#include "ado/provider.h"
#include "ado/types.h"

namespace ado {
namespace {

const char* kSource = "ADODB.Recordset";

class StatementRowWriter final : public RowWriter {
 public:
  StatementRowWriter(ProviderSession& session, WriteTarget target)
      : session_(session), target_(std::move(target)), insertColumns_(target_.fields.size()) {
    for (const auto& f : target_.fields) columns_.push_back(session_.QuoteIdentifier(f.name));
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
    for (size_t f = 0; f < target_.fields.size(); ++f) {
      if (values[f] == original[f]) continue;
      if (!set.empty()) set += ", ";
      set += columns_[f] + " = ?";
      params.push_back(ParamOf(f, values[f]));
    }
    if (set.empty()) return;
    std::string where = WhereOf(original, params);
    auto res =
        session_.Execute("UPDATE " + target_.table + " SET " + set + (where.empty() ? "" : " WHERE " + where), params);
    if (res->RowsAffected() == 0)
      throw fdk::Error(kProviderError, kSource,
                       "Row cannot be located for updating. Some values may have been changed since it was last read.");
  }

  void Delete(const std::vector<vb::Variant>& original) override {
    std::vector<ParameterValue> params;
    std::string where = WhereOf(original, params);
    auto res = session_.Execute("DELETE FROM " + target_.table + (where.empty() ? "" : " WHERE " + where), params);
    if (res->RowsAffected() == 0)
      throw fdk::Error(kProviderError, kSource,
                       "Row cannot be located for deletion. Some values may have been changed since it was last read.");
  }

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

  std::string WhereOf(const std::vector<vb::Variant>& original, std::vector<ParameterValue>& params) const {
    std::string w;
    for (size_t f = 0; f < target_.fields.size(); ++f) {
      if (!Locatable(f)) continue;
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

  ProviderSession& session_;
  WriteTarget target_;
  std::vector<std::string> columns_;  // quoted for the provider
  std::vector<bool> insertColumns_, lastInsertColumns_;
  std::string insertSql_;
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
