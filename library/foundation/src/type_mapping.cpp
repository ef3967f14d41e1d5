#include "fdk/foundation/type_mapping.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ado/recordset.h"
#include "ado/schema.h"
#include "ado/types.h"
#include "fdk/foundation/ado_type_table.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

namespace {

constexpr int64_t kMaxLongTypeSize = 1000000000;
constexpr int64_t kLongDowngradeLimit = 4000;
constexpr int64_t kDateTextSize = 23;
constexpr int64_t kTimeTextSize = 9;
constexpr int64_t kCurrencyTextSize = 21;
constexpr int64_t kGuidTextSize = 38;
// Text of a time stamp to the microsecond: "YYYY-MM-DD HH:MM:SS.ffffff".
constexpr int64_t kMicrosecondStampSize = 26;

std::string PlainFilter(int32_t type) { return "DATA_TYPE=" + std::to_string(type); }

// A provider that leaves AUTO_UNIQUE_VALUE Null says nothing of counters:
// such a type is no counter (a Null field meets no comparison by itself).
std::string NonCounterFilter(int32_t type) {
  return PlainFilter(type) + " AND ( AUTO_UNIQUE_VALUE <> TRUE OR AUTO_UNIQUE_VALUE = NULL)";
}

int32_t ApplyFilter(ado::Recordset& rs, const std::string& criteria) {
  rs.SetFilter(vb::Variant(criteria));
  return rs.RecordCount();
}

void MoveFirstWhenRows(ado::Recordset& rs) {
  if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
}

std::string TypeName(ado::Recordset& rs) { return vb::CStr(rs.Fields("TYPE_NAME").Value()); }

bool IsBlankOrNull(const vb::Variant& v) { return v.isNull() || v.isEmpty() || vb::Trim(vb::CStr(v)).empty(); }

bool FlagEquals(const vb::Variant& v, bool wanted) { return !v.isNull() && !v.isEmpty() && vb::CBool(v) == wanted; }

bool IsTrue(const vb::Variant& v) { return FlagEquals(v, true); }

bool HoldsSize(const vb::Variant& columnSize, int64_t size, bool unstatedSizeFits) {
  if (columnSize.isNull() || columnSize.isEmpty()) return unstatedSizeFits;
  return vb::CDbl(columnSize) >= static_cast<double>(size);
}

// Types whose values come from a list given in the definition; some drivers
// report them as plain character types without create parameters.
bool IsValueListType(const std::string& name) {
  const std::string upper = vb::Upper(vb::Trim(name));
  return upper == "ENUM" || upper == "SET";
}

// "timestamptz" and "timetz" as "timestamp" and "time", "... with time zone"
// as "... without time zone"; other names as they are.
std::string WithoutTimeZone(const std::string& typeName) {
  const std::string name = vb::Trim(typeName);
  const std::string lower = vb::Lower(name);
  if (lower == "timestamptz" || lower == "timetz") return name.substr(0, name.size() - 2);
  const std::string with = " with time zone";
  if (lower.size() > with.size() && lower.compare(lower.size() - with.size(), with.size(), with) == 0)
    return name.substr(0, name.size() - with.size()) + " without time zone";
  return typeName;
}

bool Contains(std::span<const int32_t> family, int32_t type) {
  return std::find(family.begin(), family.end(), type) != family.end();
}

// The group code as the table gives it, for types chosen by the mapping
// itself (always known ones).
std::string GroupOf(int32_t type) {
  for (const AdoTypeEntry& entry : AdoTypeEntries()) {
    if (entry.dataType == type) return std::string(entry.groupCode);
  }
  return {};
}

// One column's search over the provider types; the numbers it adjusts are
// its own copies.
class ColumnTypeMapper {
 public:
  ColumnTypeMapper(ado::Recordset& rs, int32_t type, int64_t size, int32_t scale, int32_t precision, int32_t attributes)
      : rs_(rs),
        type_(type),
        size_(size),
        scale_(scale),
        precision_(precision),
        fixed_((attributes & ado::adFldFixed) != 0),
        long_((attributes & ado::adFldLong) != 0) {}

  std::string Map() {
    rs_.SetFilter(vb::Variant(""));
    const std::string group = GetTypeGroup(type_);
    if (group == "N" || group == "X") SetNumberPrecision();
    if (group == "N" || group == "X" || group == "NX") return MapNumber(group);
    if (group == "D") return MapDate();
    if (group == "C" || group == "B") return MapTextOrBinaryType(rs_, type_, long_, fixed_, size_);
    if (group == "T") return MapTime();
    if (group == "O") return MapOther();
    return CharacterFallback(size_ + 1);
  }

 private:
  void SetNumberPrecision() {
    switch (type_) {
      case 11:
        precision_ = 1;
        scale_ = 0;
        break;
      case 3:
      case 19:
        precision_ = 10;
        scale_ = 0;
        break;
      case 2:
      case 18:
        precision_ = 5;
        scale_ = 0;
        break;
      case 16:
      case 17:
        precision_ = 3;
        scale_ = 0;
        break;
      case 4:
        precision_ = 7;
        if (scale_ < 0 || scale_ > 7) scale_ = 2;
        break;
      case 5:
        precision_ = 15;
        if (scale_ < 0 || scale_ > 15) scale_ = 4;
        break;
      default: break;
    }
  }

  std::string Filter(int32_t type) const { return allowCounters_ ? PlainFilter(type) : NonCounterFilter(type); }

  // Numbers first look for types that are not counters. A provider may
  // mark every type that can carry an auto-increment as a counter (then no
  // number type would pass); only then the search is run again taking
  // counter types as well, before falling back to a character type.
  std::string MapNumber(const std::string& group) {
    const int32_t type = type_;
    const int32_t precision = precision_;
    const int32_t scale = scale_;
    std::optional<std::string> found = group == "NX" ? DecimalSearch() : NumberSearch(group);
    if (!found && ApplyFilter(rs_, "AUTO_UNIQUE_VALUE = TRUE") > 0) {
      allowCounters_ = true;
      type_ = type;
      precision_ = precision;
      scale_ = scale;
      found = group == "NX" ? DecimalSearch() : NumberSearch(group);
    }
    if (found) return *found;
    type_ = type;
    return CharacterFallback(size_ + 1);
  }

  std::optional<std::string> NumberSearch(const std::string& group) {
    const std::span<const int32_t> family = FamilyOfGroup(group);
    for (;;) {
      const int32_t t = type_;
      const int32_t count = ApplyFilter(rs_, t == 11 ? PlainFilter(t) : Filter(t));
      if (count > 0) MoveToRowHolding(precision_);
      if (count >= 1) {
        if (t == 14 || t == 131) {
          return TypeName(rs_) + "(" + std::to_string(precision_) + ", " +
                 (group == "N" ? std::string("0") : std::to_string(scale_)) + ")";
        }
        return TypeName(rs_);
      }
      if (count < 0 || !Contains(family, t)) return std::nullopt;
      auto it = std::find(family.begin(), family.end(), t);
      bool widened = false;
      for (++it; it != family.end(); ++it) {
        if (ApplyFilter(rs_, Filter(*it)) > 0) {
          type_ = *it;
          widened = true;
          break;
        }
      }
      if (!widened) return std::nullopt;
    }
  }

  // The first row of the filtered types whose COLUMN_SIZE holds the
  // digits, else the first row: a driver that lists FLOAT (4 bytes) before
  // DOUBLE under one type number must not narrow a double.
  void MoveToRowHolding(int32_t digits) {
    rs_.MoveFirst();
    for (; !rs_.Eof(); rs_.MoveNext())
      if (HoldsSize(rs_.Fields("COLUMN_SIZE").Value(), digits, true)) return;
    rs_.MoveFirst();
  }

  std::optional<std::string> DecimalSearch() {
    for (int pass = 1; pass <= 2; ++pass) {
      const int32_t count = ApplyFilter(rs_, Filter(type_));
      if (!rs_.Bof() && count > 0) rs_.MoveFirst();
      if (count == 1) {
        // The column's digits; its defined size is the width of the
        // driver's buffer (19 for every numeric), not its precision.
        const int64_t digits = precision_ > 0 ? precision_ : size_;
        return TypeName(rs_) + "(" + std::to_string(digits) + ", " + std::to_string(scale_) + ")";
      }
      if (count != 0) return DecimalByCreateParams();
      if (pass == 1) type_ = type_ == 14 ? 131 : 14;
    }
    int32_t chosen = 131;
    const int32_t p = precision_;
    if (scale_ == 0) {
      chosen = p <= 1 ? 11 : p <= 3 ? 16 : p <= 5 ? 2 : p <= 10 ? 3 : 131;
    } else if (scale_ > 0) {
      chosen = p <= 7 ? 4 : p <= 15 ? 5 : 131;
    }
    if (chosen == 131) return std::nullopt;
    type_ = chosen;
    return NumberSearch(GroupOf(chosen));
  }

  std::optional<std::string> DecimalByCreateParams() {
    const std::string wanted = type_ == 14 ? "DECIMAL" : "NUMERIC";
    while (!rs_.Eof() && vb::Upper(TypeName(rs_)) != wanted) rs_.MoveNext();
    if (rs_.Eof()) return std::nullopt;
    std::string name = TypeName(rs_);
    vb::Variant params = rs_.Fields("CREATE_PARAMS").Value();
    if (!HoldsSize(rs_.Fields("COLUMN_SIZE").Value(), precision_, true)) {
      // More digits than the type holds: a wider type of the same number
      // that takes the same parameters, where the target offers one (SQLite
      // keeps such numbers whole only as text).
      for (rs_.MoveFirst(); !rs_.Eof(); rs_.MoveNext()) {
        if (HoldsSize(rs_.Fields("COLUMN_SIZE").Value(), precision_, false) &&
            !IsBlankOrNull(rs_.Fields("CREATE_PARAMS").Value())) {
          name = TypeName(rs_);
          params = rs_.Fields("CREATE_PARAMS").Value();
          break;
        }
      }
    }
    std::string numbers;
    if (!IsBlankOrNull(params)) {
      std::string text = vb::Trim(vb::Lower(vb::CStr(params)));
      if (!text.empty() && text.front() == '(') text.erase(0, 1);
      if (!text.empty() && text.back() == ')') text.pop_back();
      for (const std::string& part : SplitText(text, ",")) {
        std::string number;
        if (part == "precision") number = std::to_string(precision_);
        else if (part == "scale") number = std::to_string(scale_);
        else continue;
        if (!numbers.empty()) numbers += ",";
        numbers += number;
      }
    }
    rs_.SetFilter(vb::Variant(""));
    return numbers.empty() ? name : name + "(" + numbers + ")";
  }

  // A time-of-day type cannot hold a date, so the walk toward other date
  // types passes it over.
  // A date keeps its wall-clock time: a type with a time zone would read it
  // in the session's zone and shift it between sessions and across DST
  // gaps. PostgreSQL's driver offers only timestamptz; its type without a
  // zone is written instead.
  std::string MapDate() {
    const bool withTime = type_ == ado::adDate || type_ == ado::adDBTimeStamp;
    for (;;) {
      const int32_t count = ApplyFilter(rs_, PlainFilter(type_));
      if (count == 1) {
        rs_.MoveFirst();
        return WithFraction(WithoutTimeZone(TypeName(rs_)), withTime);
      }
      if (count != 0) {
        rs_.SetSort("COLUMN_SIZE DESC");
        rs_.MoveFirst();
        return WithFraction(WithoutTimeZone(TypeName(rs_)), withTime);
      }
      const std::span<const int32_t> family = DateFamily();
      bool found = false;
      for (auto it = family.rbegin(); it != family.rend(); ++it) {
        if (*it == type_ || *it == ado::adDBTime) continue;
        const int32_t n = ApplyFilter(rs_, PlainFilter(*it));
        if (!rs_.Bof() && n > 0) rs_.MoveFirst();
        if (n > 0) {
          type_ = *it;
          found = true;
          break;
        }
      }
      if (!found) return CharacterFallback(kDateTextSize);
    }
  }

  // MariaDB's DATETIME keeps whole seconds unless its fraction digits are
  // written; its driver lists the type without them (a COLUMN_SIZE of 16).
  std::string WithFraction(const std::string& name, bool withTime) {
    if (!withTime || vb::Upper(vb::Trim(name)) != "DATETIME") return name;
    if (HoldsSize(rs_.Fields("COLUMN_SIZE").Value(), kMicrosecondStampSize, true)) return name;
    return name + "(6)";
  }

  std::string MapTime() {
    if (ApplyFilter(rs_, PlainFilter(ado::adDBTime)) >= 1) {
      rs_.MoveFirst();
      return TypeName(rs_);
    }
    return MapTextOrBinaryType(rs_, ado::adChar, long_, fixed_, kTimeTextSize);
  }

  std::string MapOther() {
    // A GUID's text is 38 characters with its braces, whatever its size.
    if (type_ != ado::adCurrency) return CharacterFallback(std::max<int64_t>(size_ + 1, kGuidTextSize));
    if (ApplyFilter(rs_, PlainFilter(ado::adCurrency)) >= 1) {
      rs_.MoveFirst();
      return TypeName(rs_);
    }
    for (int32_t exact : {ado::adNumeric, ado::adDecimal}) {
      if (ApplyFilter(rs_, PlainFilter(exact)) >= 1) {
        rs_.MoveFirst();
        // Currency keeps four decimals and 15 whole digits.
        return TypeName(rs_) + "(19,4)";
      }
    }
    return MapTextOrBinaryType(rs_, ado::adChar, long_, fixed_, kCurrencyTextSize);
  }

  std::string CharacterFallback(int64_t size) { return MapTextOrBinaryType(rs_, ado::adChar, long_, fixed_, size); }

  ado::Recordset& rs_;
  int32_t type_;
  int64_t size_;
  int32_t scale_;
  int32_t precision_;
  bool fixed_;
  bool long_;
  bool allowCounters_ = false;
};

std::vector<int32_t> TextOrBinaryOrder(int32_t type) {
  switch (type) {
    case 128:
    case 204:
    case 205: return {128, 129, 130};
    case 130:
    case 202:
    case 203: return {130, 129, 128};
    default: return {129, 130, 128};
  }
}

}  // namespace

std::string QuoteText(std::string_view text) { return "'" + std::string(text) + "'"; }

void TraceNote(std::string_view) {}

std::string MapColumnType(ado::Recordset& providerTypes, int32_t dataType, int64_t definedSize, int32_t numericScale,
                          int32_t precision, int32_t attributes) {
  AdoTypeTable();
  // A clone keeps its own filter, sort and position: the caller's shared
  // rowset is never left filtered or sorted, and no column's search sees
  // the order an earlier one left behind.
  std::shared_ptr<ado::Recordset> view = providerTypes.Clone();
  view->SetSort("");
  ColumnTypeMapper mapper(*view, dataType, definedSize, numericScale, precision, attributes);
  return mapper.Map();
}

std::string MapTextOrBinaryType(ado::Recordset& rs, int32_t dataType, bool isLong, bool isFixed, int64_t definedSize) {
  rs.SetFilter(vb::Variant(""));
  const std::vector<int32_t> order = TextOrBinaryOrder(dataType);
  bool downgraded = false;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const bool first = attempt == 1;
    if (!first || isLong) {
      const int32_t longCount = ApplyFilter(rs, "IS_LONG=TRUE");
      bool searchLong = true;
      if (longCount == 0) {
        if (definedSize <= kLongDowngradeLimit && first) {
          downgraded = true;
          searchLong = false;
        } else {
          TraceNote("destination does not support long var");
        }
      }
      if (searchLong) {
        if (!rs.Bof() && longCount > 0) rs.MoveFirst();
        if (longCount == 1) return FormatSizedType(rs, TypeName(rs), definedSize);
        // A type too small for the column's size is taken only when no
        // later data type of its kind (text or binary) offers one that holds
        // it: a long text of 2 GB goes to MariaDB's LONGTEXT, not to its
        // LONG VARCHAR (16 MB), and never to a binary type.
        std::string sameKind, otherKind;
        for (int32_t d : order) {
          std::string taken;
          bool holds = false;
          const int32_t count = ApplyFilter(rs, "IS_LONG = TRUE AND DATA_TYPE = " + std::to_string(d));
          if (count == 1) {
            if (!rs.Bof()) rs.MoveFirst();
            taken = TypeName(rs);
            holds = HoldsSize(rs.Fields("COLUMN_SIZE").Value(), definedSize, true);
          } else if (count > 1) {
            // A LOB type is preferred, the last one listed; one too small for
            // the column (TINYBLOB for a long binary) would cut its values.
            rs.MoveFirst();
            taken = TypeName(rs);
            holds = HoldsSize(rs.Fields("COLUMN_SIZE").Value(), definedSize, true);
            const char* marker = order.front() != 128 ? "CLOB" : "BLOB";
            std::string holding;  // the first that holds the column's size
            for (; !rs.Eof(); rs.MoveNext()) {
              std::string name = TypeName(rs);
              const bool big = HoldsSize(rs.Fields("COLUMN_SIZE").Value(), definedSize, true);
              if (big && holding.empty()) holding = name;
              if (vb::Upper(name).find(marker) != std::string::npos && big) {
                taken = std::move(name);
                holds = true;
              }
            }
            if (!holds && !holding.empty()) {
              taken = holding;
              holds = true;
            }
          }
          if (taken.empty()) continue;
          const bool ofKind = (d == ado::adBinary) == (order.front() == ado::adBinary);
          if (holds && ofKind) return FormatSizedType(rs, taken, definedSize);
          std::string& fallback = ofKind ? sameKind : otherKind;
          if (fallback.empty()) fallback = taken;
        }
        if (!sameKind.empty()) return FormatSizedType(rs, sameKind, definedSize);
        if (!otherKind.empty()) return FormatSizedType(rs, otherKind, definedSize);
        if (definedSize <= kLongDowngradeLimit && first) {
          downgraded = true;
        } else {
          TraceNote("can't find proper longVar type.");
        }
      }
    }
    for (int32_t d : order) {
      // A binary type of no stated size (one without a limit) holds a
      // binary column; text never goes to it while a long text type exists.
      const bool unstated = d == ado::adBinary && order.front() == ado::adBinary;
      std::string chosen;
      if (isFixed && CountTypeCandidates(chosen, rs, d, false, true, definedSize, unstated) > 0) {
        return FormatSizedType(rs, chosen, definedSize);
      }
      if (CountTypeCandidates(chosen, rs, d, false, false, definedSize, unstated) > 0) {
        return FormatSizedType(rs, chosen, definedSize);
      }
    }
    if (downgraded || !first) {
      TraceNote("cannot find proper conversion");
      return {};
    }
  }
  return {};
}

int32_t CountTypeCandidates(std::string& chosen, ado::Recordset& rs, int32_t dataType, bool wantLong, bool wantFixed,
                            int64_t minSize, bool unstatedSizeFits) {
  chosen.clear();
  // The size order is only for this count: a sort left behind would change
  // which row every later filter of the mapping finds first.
  const std::string previousSort = rs.Sort();
  ApplyFilter(rs, PlainFilter(dataType));
  rs.SetSort("COLUMN_SIZE");
  MoveFirstWhenRows(rs);
  int32_t count = 0;
  bool chosenHasParams = false;
  for (; !rs.Eof(); rs.MoveNext()) {
    const bool qualifies = FlagEquals(rs.Fields("IS_LONG").Value(), wantLong) &&
                           FlagEquals(rs.Fields("IS_FIXEDLENGTH").Value(), wantFixed) &&
                           HoldsSize(rs.Fields("COLUMN_SIZE").Value(), minSize, unstatedSizeFits) &&
                           !IsValueListType(TypeName(rs));
    if (!qualifies) continue;
    ++count;
    const bool hasParams = !IsBlankOrNull(rs.Fields("CREATE_PARAMS").Value());
    if (count == 1 || (!chosenHasParams && hasParams)) {
      chosen = TypeName(rs);
      chosenHasParams = hasParams;
    }
  }
  rs.SetFilter(vb::Variant(""));
  rs.SetSort(previousSort);
  MoveFirstWhenRows(rs);
  return count;
}

std::string FormatSizedType(ado::Recordset& rs, std::string_view typeName, int64_t size) {
  ApplyFilter(rs, "TYPE_NAME = " + QuoteText(typeName));
  MoveFirstWhenRows(rs);
  const std::string name(typeName);
  if (IsBlankOrNull(rs.Fields("CREATE_PARAMS").Value())) return name;
  if (IsTrue(rs.Fields("IS_LONG").Value())) {
    const vb::Variant columnSize = rs.Fields("COLUMN_SIZE").Value();
    if (!columnSize.isNull() && !columnSize.isEmpty()) {
      const int64_t limit = vb::CLngLng(columnSize);
      if (size < 1 || size > limit) size = limit;
    }
    if (size > kMaxLongTypeSize) size = kMaxLongTypeSize;
  }
  const size_t open = name.find('(');
  if (open == std::string::npos) return name + "(" + std::to_string(size) + ")";
  const size_t close = name.find(')', open);
  const std::string after = close == std::string::npos ? std::string() : name.substr(close + 1);
  return name.substr(0, open) + "(" + std::to_string(size) + ")" + after;
}

namespace {

struct SqliteType {
  const char* name;
  int32_t dataType;
  int64_t columnSize;
  const char* createParams;  // nullptr: none
  bool isLong;
  bool isFixed;
};

// SQLite keeps only the declared type text; these are the texts the
// application database and the ADO layer read back as the intended kinds.
// Number types are never counters here.
constexpr SqliteType kSqliteTypes[] = {
    {"BOOLEAN", 11, 1, nullptr, false, true},
    {"INTEGER", 3, 10, nullptr, false, true},
    {"BIGINT", 20, 19, nullptr, false, true},
    {"DOUBLE", 5, 15, nullptr, false, true},
    // Two exact types, so that the precision and scale are written from the
    // create parameters rather than from the column's defined size.
    // A NUMERIC column keeps a wide value as a double, so a number of more
    // digits than a double holds goes to a column of text affinity, read
    // back as a numeric.
    {"NUMERIC", 131, 15, "precision,scale", false, true},
    {"DECIMAL", 131, 15, "precision,scale", false, true},
    {"NUMERIC_TEXT", 131, 1000, "precision,scale", false, true},
    {"DATE", 133, 10, nullptr, false, true},
    {"TIME", 134, 8, nullptr, false, true},
    {"DATETIME", 135, kMicrosecondStampSize, nullptr, false, true},
    {"CHAR", 130, 2147483647, "length", false, true},
    {"VARCHAR", 130, 2147483647, "max length", false, false},
    // TEXT is ordinary text here; Jet's memo is written LONGTEXT.
    {"LONGTEXT", 130, 2147483647, nullptr, true, false},
    {"BLOB", 128, 2147483647, nullptr, false, false},
    {"BLOB", 128, 2147483647, nullptr, true, false},
};

}  // namespace

std::shared_ptr<ado::Recordset> SqliteProviderTypes() {
  const std::vector<ado::FieldInfo>& columns = ado::SchemaColumns(ado::adSchemaProviderTypes);
  auto at = [](const char* name) {
    return static_cast<size_t>(ado::SchemaColumnIndex(ado::adSchemaProviderTypes, name));
  };
  std::vector<std::vector<vb::Variant>> rows;
  for (const SqliteType& type : kSqliteTypes) {
    std::vector<vb::Variant> row(columns.size(), vb::Variant::Null());
    row[at("TYPE_NAME")] = vb::Variant(type.name);
    row[at("DATA_TYPE")] = vb::Variant(type.dataType);
    row[at("COLUMN_SIZE")] = vb::Variant(type.columnSize);
    if (type.createParams) row[at("CREATE_PARAMS")] = vb::Variant(type.createParams);
    row[at("IS_NULLABLE")] = vb::Variant(true);
    row[at("AUTO_UNIQUE_VALUE")] = vb::Variant(false);
    row[at("IS_LONG")] = vb::Variant(type.isLong);
    row[at("BEST_MATCH")] = vb::Variant(true);
    row[at("IS_FIXEDLENGTH")] = vb::Variant(type.isFixed);
    rows.push_back(std::move(row));
  }
  auto rs = ado::Recordset::Create();
  rs->OpenWithRows(columns, std::move(rows));
  return rs;
}

}  // namespace fdk
