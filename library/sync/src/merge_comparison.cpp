// The merge comparison and the building of the difference sets.

#include "fdk/sync/merge_comparison.h"

#include <array>
#include <cmath>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/errors.h"
#include "fdk/sync/recordset_chain.h"
#include "fdk/sync/server_comparison.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/temp_table.h"
#include "fdk/sync/work_tables.h"
#include "vb/text.h"

namespace fdk {

namespace {

using vb::VarType;

enum class KindClass { kText, kNumber, kDate, kOther };

// Numbers of every kind, for the comparison of values of different kinds.
bool IsAnyNumberKind(const vb::Variant& value) {
  switch (value.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Byte:
    case VarType::LongLong: return true;
    default: return false;
  }
}

KindClass ClassOfValue(const vb::Variant& value) {
  if (value.isString()) return KindClass::kText;
  if (IsAnyNumberKind(value) || value.type() == VarType::Boolean) return KindClass::kNumber;
  if (value.type() == VarType::Date) return KindClass::kDate;
  return KindClass::kOther;
}

KindClass ClassOfType(int32_t type) {
  if (IsTextType(type)) return KindClass::kText;
  if (IsDateType(type)) return KindClass::kDate;
  if (IsIntegerType(type) || IsFloatType(type) || type == 6 || type == 11 || type == 14 || type == 131) {
    return KindClass::kNumber;
  }
  return KindClass::kOther;
}

// The value brought to the other side's kind: to text when that is text,
// to a number (by adding zero) when it is numeric, to a date when it is a
// date, to text otherwise.
vb::Variant Bridged(const vb::Variant& value, KindClass other) {
  if (value.isNull() || value.isEmpty() || ClassOfValue(value) == other) return value;
  switch (other) {
    case KindClass::kNumber: return vb::Variant(vb::CDbl(value));
    case KindClass::kDate: return vb::Variant(vb::CDate(value));
    default: return vb::Variant(vb::CStr(value));
  }
}

bool IsNumericValue(const vb::Variant& value) {
  if (value.isString()) return vb::IsNumericText(value.str());
  return IsAnyNumberKind(value) || value.type() == VarType::Boolean;
}

int CompareKeys(const std::vector<vb::Variant>& a, const std::vector<vb::Variant>& b, size_t k) {
  for (size_t i = 0; i < k; ++i) {
    const std::optional<int> c = vb::Compare(a[i], b[i]);
    if (!c) return -1;
    if (*c != 0) return *c < 0 ? -1 : 1;
  }
  return 0;
}

std::string KeyText(const std::vector<vb::Variant>& key, size_t k) {
  std::string out;
  for (size_t i = 0; i < k; ++i) {
    if (i) out += ", ";
    out += IsNullish(key[i]) ? std::string("Null") : vb::CStr(key[i]);
  }
  return out;
}

// One side of the merge: its current row, its key as compared and the last
// key, for the order check. The two key buffers take turns, so that no row
// copies a key.
struct MergeSide {
  MergeSide(RowSource& source, const std::string& name, size_t keys, size_t fields)
      : rows(source), shown(name), keyCount(keys), fieldCount(fields) {
    buffers[0].resize(keys);
    buffers[1].resize(keys);
  }
  RowSource& rows;
  const std::string& shown;
  size_t keyCount;
  size_t fieldCount;
  // Set for the side whose keys are brought to the other side's kinds.
  std::vector<KindClass> bridgeTo;
  std::vector<vb::Variant> row;
  std::array<std::vector<vb::Variant>, 2> buffers;
  int next = 0;
  int lastAt = -1;
  bool has = false;
  bool nullKey = false;

  // The current row's key (valid when it has no null).
  const std::vector<vb::Variant>& key() const { return buffers[static_cast<size_t>(lastAt)]; }

  void Advance() {
    has = rows.Next(row);
    if (!has) return;
    if (row.size() < fieldCount) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    nullKey = false;
    std::vector<vb::Variant>& key = buffers[static_cast<size_t>(next)];
    for (size_t i = 0; i < keyCount; ++i) {
      if (IsNullish(row[i])) {
        nullKey = true;
        break;
      }
      if (bridgeTo.empty()) {
        key[i] = row[i];
      } else {
        key[i] = Bridged(row[i], bridgeTo[i]);
      }
    }
    // A null key never matches, and there may be several.
    if (nullKey) return;
    if (lastAt >= 0) {
      const std::vector<vb::Variant>& last = buffers[static_cast<size_t>(lastAt)];
      const int c = CompareKeys(key, last, keyCount);
      if (c < 0) {
        RaiseLibError(liberr::kFreeText, "The rows of " + shown + " are not in ascending key order (" +
                                             KeyText(key, keyCount) + " after " + KeyText(last, keyCount) + ").");
      }
      if (c == 0) {
        RaiseLibError(liberr::kFreeText,
                      "The key " + KeyText(key, keyCount) + " occurs more than once in " + shown + ".");
      }
    }
    lastAt = next;
    next ^= 1;
  }
};

std::vector<std::string> KeyNames(const std::vector<std::string>& columns, const std::vector<bool>& keyFlags) {
  std::vector<std::string> names;
  for (size_t i = 0; i < columns.size() && i < keyFlags.size(); ++i) {
    if (keyFlags[i]) names.push_back(columns[i]);
  }
  return names;
}

// How one side is read: its access, its table token and its key order.
struct SideRead {
  SideAccess access;
  bool source = true;
  std::string tableToken;  // {SOURCE} / {SOURCE2} ...
  std::string prefix;      // "s" or "t"
  std::vector<std::string> keys;
  std::vector<bool> textKeys;
};

std::unique_ptr<ado::ProviderResult> Run(SyncHost& ferry, const SideAccess& side, const std::string& statement) {
  // Forward: a SQLite side steps as the merge moves instead of being held whole.
  return side.connection->Session().ExecuteForward(SideStatement(ferry, side, statement), {});
}

SideRead PlanSide(SyncHost& ferry, const SpecPair& pair, bool source) {
  SideRead read;
  read.source = source;
  read.access = ResolveTableConnection(ferry, source ? pair.sourceTable : pair.targetTable);
  read.prefix = source ? "s" : "t";
  read.tableToken = source ? (read.access.throughApp ? "{SOURCE}" : "{SOURCE2}")
                           : (read.access.throughApp ? "{TARGET}" : "{TARGET2}");
  read.keys = KeyNames(source ? pair.sourceColumns : pair.targetColumns, pair.keyFlags);
  const std::string layout = ExpandSqlTemplate("SELECT " + std::string(source ? "{s.SKEY}" : "{t.TKEY}") + " FROM " +
                                                   read.tableToken + " " + read.prefix + " WHERE 1=2",
                                               pair);
  auto result = Run(ferry, read.access, layout);
  for (const ado::FieldInfo& field : result->Columns()) read.textKeys.push_back(IsTextType(field.type));
  return read;
}

std::string AllColumnsRead(const SideRead& read) {
  return read.source ? "SELECT {s.SALL} FROM " + read.tableToken + " s {WHERE S_FILTER}"
                     : "SELECT {t.TALL} FROM " + read.tableToken + " t {WHERE T_FILTER}";
}

std::string OrderOf(const SideRead& read) {
  return BinaryOrderBy(read.prefix, read.keys, read.textKeys, read.access.dialect);
}

std::unique_ptr<ResultRows> OpenOrdered(SyncHost& ferry, const SideRead& read, const SpecPair& pair) {
  return std::make_unique<ResultRows>(
      Run(ferry, read.access, ExpandSqlTemplate(AllColumnsRead(read), pair) + OrderOf(read)));
}

// KEY_REGION holds the key side's keys, in binary-text columns.
void FillKeyRegion(SyncHost& ferry, const SideRead& keySide, const SpecPair& pair) {
  const std::string statement = keySide.source ? "SELECT {s.SKEY} FROM " + keySide.tableToken + " s {WHERE S_FILTER}"
                                               : "SELECT {t.TKEY} FROM " + keySide.tableToken + " t {WHERE T_FILTER}";
  ResultRows rows(Run(ferry, keySide.access, ExpandSqlTemplate(statement, pair)));
  std::shared_ptr<ado::Connection> app = ferry.AppConnection();
  app->BeginTrans();
  const CleanupGuard rollback(CleanupWhen::OnFailure, [&] { app->RollbackTrans(); });
  TempTable table;
  table.Initialize(app, rows.Columns(), std::string(kKeyRegionTable));
  std::vector<vb::Variant> row;
  while (rows.Next(row)) {
    if (!HasNullKey(row, row.size())) table.CopyOneRow(row);
  }
  table.Dump();
  app->CommitTrans();
  WaitForRowCount(ferry, std::string(kKeyRegionTable), table.rowCount());
}

void CreateEmptySets(SyncHost& ferry, int32_t mask, const SpecPair& pair) {
  for (int i = 0; i < 9; ++i) {
    const int32_t bit = 1 << i;
    if (HasBit(mask, bit)) CreateWorkTable(ferry, bit, pair);
  }
}

}  // namespace

bool IsNullish(const vb::Variant& value) { return value.isNull() || value.isEmpty(); }

size_t KeyCount(const SpecPair& pair) {
  size_t k = 0;
  for (bool flag : pair.keyFlags) k += flag ? 1 : 0;
  return k;
}

bool HasNullKey(const std::vector<vb::Variant>& row, size_t keys) {
  for (size_t i = 0; i < keys && i < row.size(); ++i) {
    if (IsNullish(row[i])) return true;
  }
  return false;
}

void AddKeyPair(RowSets& sets, const std::vector<vb::Variant>& source, const std::vector<vb::Variant>& target,
                size_t keys) {
  bool differ = false;
  for (size_t i = keys; i < source.size() && i < target.size() && !differ; ++i) {
    differ = !ValuesEqual(source[i], target[i]);
  }
  sets.Add(RowSet::kTargetCommon, target);
  if (differ) {
    sets.Add(RowSet::kSourceUnlike, source);
    sets.Add(RowSet::kTargetUnlike, target);
  } else {
    sets.Add(RowSet::kSourceLike, source);
    sets.Add(RowSet::kTargetLike, target);
  }
}

bool IsNumberType(const vb::Variant& value) {
  const VarType type = value.type();
  return type == VarType::Integer || type == VarType::Long || type == VarType::Single || type == VarType::Double;
}

bool NumbersClose(const vb::Variant& a, const vb::Variant& b) {
  if (a.type() == VarType::Single || b.type() == VarType::Single) {
    const float d = vb::CSng(a) - vb::CSng(b);
    return d == 0.0f || std::fabs(d) < 1.2e-7f;
  }
  if (a.type() == VarType::Double || b.type() == VarType::Double) {
    const double d = vb::CDbl(a) - vb::CDbl(b);
    return d == 0.0 || std::fabs(d) < 3e-14;
  }
  return vb::CDbl(a) == vb::CDbl(b);
}

bool ValuesEqual(const vb::Variant& a, const vb::Variant& b) {
  const bool aNull = IsNullish(a);
  const bool bNull = IsNullish(b);
  if (aNull || bNull) return aNull && bNull;
  if (a.type() == b.type()) {
    const std::optional<int> c = vb::Compare(a, b);
    if (c && *c == 0) return true;
    if (a.type() == VarType::Single || a.type() == VarType::Double) return NumbersClose(a, b);
    if (a.isString()) return vb::TrimRight(a.str()) == vb::TrimRight(b.str());
    return false;
  }
  if (a.type() == VarType::Boolean) return vb::CBool(b) == *a.get_if<bool>();
  if (b.type() == VarType::Boolean) return vb::CBool(a) == *b.get_if<bool>();
  if (a.type() == VarType::Date) return vb::CDate(b).serial == a.get_if<vb::Date>()->serial;
  if (b.type() == VarType::Date) return vb::CDate(a).serial == b.get_if<vb::Date>()->serial;
  const bool aNumber = IsAnyNumberKind(a);
  const bool bNumber = IsAnyNumberKind(b);
  if (!aNumber && !bNumber) return vb::CStr(a) == vb::CStr(b);
  return IsNumericValue(aNumber ? b : a) && NumbersClose(a, b);
}

int16_t CompareKeyValues(const vb::Variant& a, const vb::Variant& b, int16_t bridgingSide) {
  if (IsNullish(a) || IsNullish(b)) return -1;
  vb::Variant left = a;
  vb::Variant right = b;
  if (ClassOfValue(a) != ClassOfValue(b)) {
    if (bridgingSide == 1) {
      right = Bridged(b, ClassOfValue(a));
    } else {
      left = Bridged(a, ClassOfValue(b));
    }
  }
  const std::optional<int> c = vb::Compare(left, right);
  if (!c) return -1;
  return static_cast<int16_t>(*c > 0 ? 1 : (*c == 0 ? 0 : -1));
}

void MergeStep(SyncHost& ferry, RowSource& source, RowSource& target, const SpecPair& pair, int32_t mask,
               int16_t bridgingSide) {
  RowSets sets(ferry, mask);
  sets.Create(source.Columns(), target.Columns(), pair);
  const size_t n = pair.sourceColumns.size();
  const size_t k = KeyCount(pair);

  MergeSide s(source, pair.sourceShown, k, n);
  MergeSide t(target, pair.targetShown, k, n);
  // The converted side's keys take the other side's kinds, by column type.
  MergeSide& converted = bridgingSide == 1 ? t : s;
  RowSource& other = bridgingSide == 1 ? source : target;
  RowSource& self = bridgingSide == 1 ? target : source;
  const std::vector<ado::FieldInfo>& otherColumns = other.Columns();
  const std::vector<ado::FieldInfo>& selfColumns = self.Columns();
  bool bridge = false;
  std::vector<KindClass> classes(k, KindClass::kOther);
  for (size_t i = 0; i < k && i < otherColumns.size() && i < selfColumns.size(); ++i) {
    classes[i] = ClassOfType(otherColumns[i].type);
    if (classes[i] != ClassOfType(selfColumns[i].type)) bridge = true;
  }
  if (bridge) converted.bridgeTo = classes;

  s.Advance();
  t.Advance();
  // A row whose key holds a Null matches nothing, on either side: it is
  // left alone (the operation counts such rows apart).
  auto skipNullKeys = [](MergeSide& side) {
    while (side.has && side.nullKey) side.Advance();
  };
  skipNullKeys(s);
  skipNullKeys(t);
  while (s.has && t.has) {
    const int c = CompareKeys(s.key(), t.key(), k);
    if (c == 0) {
      AddKeyPair(sets, s.row, t.row, k);
      s.Advance();
      t.Advance();
    } else if (c > 0) {
      sets.Add(RowSet::kTargetExtra, t.row);
      t.Advance();
    } else {
      sets.Add(RowSet::kSourceExtra, s.row);
      s.Advance();
    }
    skipNullKeys(s);
    skipNullKeys(t);
  }
  for (skipNullKeys(s); s.has; s.Advance(), skipNullKeys(s)) sets.Add(RowSet::kSourceExtra, s.row);
  for (skipNullKeys(t); t.has; t.Advance(), skipNullKeys(t)) sets.Add(RowSet::kTargetExtra, t.row);
  sets.Dump();
}

void MergeCompare(SyncHost& ferry, const SpecPair& pair, int32_t mask) {
  if (MergeCompareOnServer(ferry, pair, mask)) return;
  const SideRead source = PlanSide(ferry, pair, true);
  const SideRead target = PlanSide(ferry, pair, false);
  std::unique_ptr<ResultRows> sourceRows = OpenOrdered(ferry, source, pair);
  std::unique_ptr<ResultRows> targetRows = OpenOrdered(ferry, target, pair);
  MergeStep(ferry, *sourceRows, *targetRows, pair, mask, 1);
}

void MergeCompareByRegion(SyncHost& ferry, int32_t sourceCount, int32_t targetCount, const SpecPair& pair, int32_t mask,
                          int32_t single) {
  const bool targetIsKeySide = sourceCount >= targetCount;
  const int16_t bridgingSide = targetIsKeySide ? 2 : 1;
  const SideRead source = PlanSide(ferry, pair, true);
  const SideRead target = PlanSide(ferry, pair, false);
  const SideRead& keySide = targetIsKeySide ? target : source;
  const SideRead& chainSide = targetIsKeySide ? source : target;

  // KEY_REGION goes when the region comparison ends, on every path.
  const CleanupGuard dropKeyRegion(CleanupWhen::OnExit, [&] { ferry.DropTable(WorkTableRef(kKeyRegionTable)); });
  FillKeyRegion(ferry, keySide, pair);

  RecordsetChain chain;
  std::string query = SideStatement(ferry, chainSide.access, ExpandSqlTemplate(AllColumnsRead(chainSide), pair));
  chain.OpenRecordset(query, std::string(kKeyRegionTable), ferry.AppConnection(), chainSide.access.connection,
                      single < 1 ? 0 : 1, OrderOf(chainSide), chainSide.access.dialect);
  std::unique_ptr<ResultRows> keyRows = OpenOrdered(ferry, keySide, pair);
  if (targetIsKeySide) {
    MergeStep(ferry, chain, *keyRows, pair, mask, bridgingSide);
  } else {
    MergeStep(ferry, *keyRows, chain, pair, mask, bridgingSide);
  }
}

void BuildSetBasedSets(SyncHost& ferry, int32_t sourceCount, int32_t targetCount, int32_t mask, const SpecPair& pair) {
  using namespace workmask;
  int32_t made = 0;
  // Rows whose key holds a Null are left out, as the merge leaves them.
  SpecPair keyed = pair;
  keyed.sourceFilter = JoinFilters(pair.sourceFilter, KeyNullTest(pair, true, false));
  keyed.targetFilter = JoinFilters(pair.targetFilter, KeyNullTest(pair, false, false));
  auto fill = [&](int32_t bit, const std::string& select) {
    CreateWorkTable(ferry, bit, pair);
    made |= bit;
    ferry.SQLWrite(ExpandSqlTemplate("INSERT INTO " + WorkTableRef(WorkTableName(bit)) + " " + select, keyed));
  };
  if (sourceCount == 0) {
    if (HasBit(mask, kTargetExtraKey)) fill(kTargetExtraKey, "SELECT {t.TKEY} FROM {TARGET} t {WHERE T_FILTER}");
  } else if (targetCount == 0) {
    if (HasBit(mask, kSourceExtraAll)) fill(kSourceExtraAll, "SELECT {s.SALL} FROM {SOURCE} s {WHERE S_FILTER}");
    if (HasBit(mask, kSourceExtraKey)) fill(kSourceExtraKey, "SELECT {s.SKEY} FROM {SOURCE} s {WHERE S_FILTER}");
  }
  CreateEmptySets(ferry, mask & ~made, pair);
}

std::string KeyNullTest(const SpecPair& pair, bool source, bool isNull) {
  const std::vector<std::string>& columns = source ? pair.sourceColumns : pair.targetColumns;
  return ExpandColumnPairs(std::string(source ? "s." : "t.") + (isNull ? "$1 IS NULL" : "$1 IS NOT NULL"), columns,
                           columns, pair.keyFlags, isNull ? " OR " : " AND ", "P");
}

NullKeyRows CountNullKeyRows(SyncHost& ferry, const SpecPair& pair) {
  auto count = [&](bool source) {
    const std::string statement = source ? "SELECT COUNT(*) FROM {SOURCE} s WHERE {S_FILTER&} "
                                         : "SELECT COUNT(*) FROM {TARGET} t WHERE {T_FILTER&} ";
    return vb::CLng(ferry.SQLReadOne(ExpandSqlTemplate(statement, pair) + "(" + KeyNullTest(pair, source, true) + ")"));
  };
  return {count(true), count(false)};
}

NullKeyRows BuildDifferenceSets(SyncHost& ferry, int32_t taskType, int32_t& mask, SpecPair& pair) {
  DropWorkTables(ferry);
  mask = TaskTypeToMask(taskType);
  const NullKeyRows nullKeys = CountNullKeyRows(ferry, pair);
  const ComparisonStrategy decided = CountKeyRegions(ferry, pair, mask, nullKeys);
  const bool region = !decided.high.isEmpty() || !decided.low.isEmpty();
  if (region) {
    if (decided.code == strategy::kKeyBatches) {
      if (decided.sourceCount < decided.targetCount) {
        pair.sourceFilter = decided.sourceFilter;
      } else {
        pair.targetFilter = decided.targetFilter;
      }
    } else if (decided.code == strategy::kFullMerge || decided.code == strategy::kDisjoint) {
      pair.sourceFilter = decided.sourceFilter;
      pair.targetFilter = decided.targetFilter;
    }
  }
  switch (decided.code) {
    case strategy::kTooLarge: RaiseLibError(liberr::kJobTooLarge);
    case strategy::kBothEmpty: RaiseLibError(liberr::kBothSidesEmpty);
    case strategy::kSourceEmpty:
    case strategy::kTargetEmpty: BuildSetBasedSets(ferry, decided.sourceCount, decided.targetCount, mask, pair); break;
    case strategy::kSingleKeys:
      MergeCompareByRegion(ferry, decided.sourceCount, decided.targetCount, pair, mask, 1);
      break;
    case strategy::kKeyBatches:
      MergeCompareByRegion(ferry, decided.sourceCount, decided.targetCount, pair, mask, 0);
      break;
    case strategy::kDisjoint: CreateEmptySets(ferry, mask, pair); break;
    default: MergeCompare(ferry, pair, mask); break;
  }
  return nullKeys;
}

}  // namespace fdk
