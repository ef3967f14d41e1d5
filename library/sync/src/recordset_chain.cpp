// The keyed batch reader.

#include "fdk/sync/recordset_chain.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/errors.h"
#include "vb/text.h"

namespace fdk {

namespace {

bool SameKeyValue(const vb::Variant& a, const vb::Variant& b) {
  // Nulls are settled before the comparison: two nulls match, a null and a value do not.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const std::optional<int> c = vb::Compare(a, b);
  // When Compare gives no result the values count as different, so a column stays varying or a
  // batch ends early instead of unlike keys being merged.
  return c && *c == 0;
}

bool IsQuotedLiteralType(int32_t type) {
  switch (type) {
    case 129:
    case 130:
    case 200:
    case 202:
    case 7:
    case 133:
    case 134:
    case 135: return true;
    default: return false;
  }
}

// The literal of a constant key value for a data column of that type.
std::string ConstantLiteral(int32_t dataType, const vb::Variant& value, SqlDialect dialect) {
  if (value.isNull()) return "NULL";
  // A text column needs a text literal even if the key table holds another type: the number 12 is
  // first turned into the string 12, and a date into its ISO form.
  if (IsTextType(dataType) && !value.isString()) {
    const bool date = value.type() == vb::VarType::Date;
    return SqlValueText(vb::Variant(date ? vb::FormatIsoDateTime(*value.get_if<vb::Date>()) : vb::CStr(value)),
                        dialect);
  }
  if (IsDateType(dataType) && value.type() != vb::VarType::Date) {
    return SqlValueText(vb::Variant(vb::CStr(value)), dialect);
  }
  return SqlValueText(value, dialect);
}

}  // namespace

RecordsetChain::~RecordsetChain() { CloseChain(); }

std::string RecordsetChain::SqlLiteral(int32_t type, const std::string& valueText) {
  return IsQuotedLiteralType(type) ? vb::SqlQuote(valueText) : valueText;
}

// Sets up the chain and runs the first batch at once; false means that there is no key to read
// for. The query is changed in place: it comes back with the key conditions added, but without
// orderBy.
bool RecordsetChain::OpenRecordset(std::string& query, const std::string& keyTable,
                                   std::shared_ptr<ado::Connection> keyConnection,
                                   std::shared_ptr<ado::Connection> dataConnection, int32_t single,
                                   const std::string& orderBy, SqlDialect dataDialect) {
  // Ten keys go into one run of the data query, or a single key when single is 1 or more.
  batchSize_ = single < 1 ? 10 : 1;
  keyConnection_ = std::move(keyConnection);
  dataConnection_ = std::move(dataConnection);
  dialect_ = dataDialect;
  const CleanupGuard closeOnFailure(CleanupWhen::OnFailure, [&] { CloseChain(); });
  PrepareChain(query, keyTable, orderBy);
  return FetchNextBatch();
}

// A key column of the data query as compared: text by its bytes, so that a
// case-blind column gives only the rows of the key itself.
std::string RecordsetChain::DataKey(size_t column) const {
  return BinaryExpression(columns_[column].name, IsTextType(columns_[column].type), dialect_);
}

// Turns the key table into one prepared statement that FetchNextBatch runs again and again. Key
// columns and the data query's leading columns are paired by position, not by name, so both must
// come in the same order.
void RecordsetChain::PrepareChain(std::string& query, const std::string& keyTable, const std::string& orderBy) {
  // The key table's columns.
  std::vector<ado::FieldInfo> keyColumns;
  {
    // The condition 1=2 is never true, so the statement yields column information without reading
    // rows.
    auto layout = keyConnection_->Session().Execute("SELECT * FROM " + keyTable + " WHERE 1=2", {});
    keyColumns = layout->Columns();
  }
  if (keyColumns.size() > kMaxKeyColumns) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  keyCount_ = static_cast<int32_t>(keyColumns.size());

  // The data query's leading columns.
  const bool hasWhere = query.find(" WHERE ") != std::string::npos;
  {
    auto layout = dataConnection_->Session().Execute(query + (hasWhere ? " AND (1=2)" : " WHERE 1=2"), {});
    // Filled before the check for an empty key table, so Columns() gives the layout even when no
    // row will follow.
    columns_ = layout->Columns();
  }
  if (columns_.size() < keyColumns.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);

  // Key columns holding one value throughout become literals.
  std::string extremes;
  for (const ado::FieldInfo& key : keyColumns) {
    const std::string name = vb::QuoteIdentifier(key.name, "[");
    // Two expressions per key column, after the count: column k has its minimum at row[1 + 2k] and
    // its maximum at row[2 + 2k], so the second column uses row[3] and row[4].
    extremes += (extremes.empty() ? "min(" : ", min(") + name + "), max(" + name + ")";
  }
  std::vector<bool> constant(keyColumns.size(), false);
  std::string condition;
  {
    auto result = keyConnection_->Session().Execute("SELECT count(*), " + extremes + " FROM " + keyTable, {});
    std::vector<vb::Variant> row;
    if (!result->Fetch(row) || vb::CLng(row[0]) == 0) {
      // No key row: nothing is read.
      keysDone_ = true;
      keyTableEmpty_ = true;
      // Leaves without a prepared command, which is why FetchNextBatch must test keyTableEmpty_
      // before it touches command_ or keyRows_.
      return;
    }
    {
      for (size_t k = 0; k < keyColumns.size(); ++k) {
        const vb::Variant& low = row[1 + 2 * k];
        const vb::Variant& high = row[2 + 2 * k];
        if (!SameKeyValue(low, high)) continue;
        constant[k] = true;
        if (!condition.empty()) condition += " AND ";
        condition += "(" + DataKey(k) + "=" + ConstantLiteral(columns_[k].type, low, dialect_) + ")";
      }
    }
  }

  // The varying key columns, read in their binary order.
  std::string varying;
  std::vector<std::string> varyingNames;
  std::vector<bool> varyingText;
  std::vector<size_t> varyingAt;
  for (size_t k = 0; k < keyColumns.size(); ++k) {
    if (constant[k]) continue;
    varyingNames.push_back(vb::QuoteIdentifier(keyColumns[k].name, "["));
    varyingText.push_back(IsTextType(keyColumns[k].type));
    varyingAt.push_back(k);
  }
  varyingCount_ = static_cast<int32_t>(varyingAt.size());
  if (varyingCount_ == 0) {
    onlyLiterals_ = true;
  } else {
    for (const std::string& name : varyingNames) varying += (varying.empty() ? "" : ", ") + name;
    // FetchNextBatch compares each key row only with the batch being filled, so rows with equal
    // leading values must arrive next to each other; the sort does that.
    keyRows_ = keyConnection_->Session().ExecuteForward(
        "SELECT " + varying + " FROM " + keyTable + BinaryOrderBy("", varyingNames, varyingText, SqlDialect::Sqlite),
        {});
    std::string markers = " IN (";
    for (int32_t i = 0; i < batchSize_; ++i) markers += i ? ", ?" : "?";
    markers += ")";
    for (size_t v = 0; v < varyingAt.size(); ++v) {
      if (!condition.empty()) condition += " AND ";
      const std::string name = DataKey(varyingAt[v]);
      // Only the last varying column takes a list. With varying columns a and b and a batch of 3
      // this gives (a=? ) AND (b IN (?, ?, ?)), so the keys of one batch must agree in a.
      condition += v + 1 == varyingAt.size() ? "(" + name + markers + ")" : "(" + name + "=? )";
    }
  }

  if (!condition.empty()) query += (hasWhere ? " AND " : " WHERE ") + condition;
  batchQuery_ = query + orderBy;
  command_ = dataConnection_->Session().Prepare(batchQuery_);

  parameters_.clear();
  // Parameters take type, size and precision from the data column, not from the key table.
  auto parameterLike = [&](size_t column, const std::string& name) {
    ado::ParameterValue p;
    p.name = name;
    p.type = columns_[column].type;
    p.size = columns_[column].definedSize;
    p.precision = columns_[column].precision;
    p.numericScale = columns_[column].numericScale;
    p.direction = ado::adParamInput;
    return p;
  };
  // Parameters follow the order of the markers: one per varying column, then batchSize_ - 1 more
  // for the last one. Two varying columns and a batch of 10 make 11 parameters.
  for (size_t v = 0; v < varyingAt.size(); ++v) {
    parameters_.push_back(parameterLike(varyingAt[v], columns_[varyingAt[v]].name));
  }
  if (!varyingAt.empty()) {
    const size_t last = varyingAt.back();
    for (int32_t i = 1; i < batchSize_; ++i) {
      parameters_.push_back(parameterLike(last, columns_[last].name + std::to_string(i)));
    }
  }
}

bool RecordsetChain::FetchNextBatch() {
  const CleanupGuard closeOnFailure(CleanupWhen::OnFailure, [&] { CloseChain(); });
  if (keyTableEmpty_) return false;
  if (onlyLiterals_) {
    if (literalsRun_) return false;
    // With no varying column the statement has no markers and one run reads everything; a second
    // run would deliver the same rows again.
    literalsRun_ = true;
    current_.reset();
    current_ = command_->ExecuteForward({});
    ++batchesRun_;
    return true;
  }
  {
    const size_t v = static_cast<size_t>(varyingCount_);
    const size_t b = static_cast<size_t>(batchSize_);
    size_t count = 0;
    while (count < b) {
      // A key row that did not fit the previous batch is still held and opens this one; fetching
      // here regardless would lose it.
      if (!keyRowHeld_) {
        if (keysDone_ || !keyRows_->Fetch(keyRow_)) {
          keysDone_ = true;
          break;
        }
        keyRowHeld_ = true;
      }
      if (count == 0) {
        for (size_t i = 0; i + 1 < v; ++i) parameters_[i].value = keyRow_[i];
      } else {
        bool sameLead = true;
        for (size_t i = 0; i + 1 < v && sameLead; ++i) sameLead = SameKeyValue(keyRow_[i], parameters_[i].value);
        // The row stays held, because keyRowHeld_ is cleared only after its value has been placed.
        if (!sameLead) break;
      }
      parameters_[v - 1 + count].value = keyRow_[v - 1];
      ++count;
      keyRowHeld_ = false;
    }
    if (count == 0) return false;
    // A short batch repeats its last key in the unused places, which adds no rows to an IN list.
    // With v = 2, b = 10 and 3 keys, places 1 to 3 are filled and 4 to 10 copy place 3. Values
    // left from the batch before would read its rows again.
    for (size_t i = v - 1 + count; i < v + b - 1; ++i) parameters_[i].value = parameters_[v + count - 2].value;
    // The former result is let go before the same command runs again.
    current_.reset();
    current_ = command_->ExecuteForward(parameters_);
    ++batchesRun_;
    return true;
  }
}

const std::vector<ado::FieldInfo>& RecordsetChain::Columns() { return columns_; }

bool RecordsetChain::Next(std::vector<vb::Variant>& values) {
  // A batch may match no data row, so an empty result leads on to the next batch; only running out
  // of keys, or a closed chain, ends the reading.
  for (;;) {
    if (current_ && current_->Fetch(values)) return true;
    if (!command_ || !FetchNextBatch()) {
      current_.reset();
      return false;
    }
  }
}

// Releases the results before the command they came from. Without command_, Next returns false
// from then on; calling this twice does no harm.
void RecordsetChain::CloseChain() noexcept {
  current_.reset();
  keyRows_.reset();
  command_.reset();
}

}  // namespace fdk
