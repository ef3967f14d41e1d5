// Display recordsets of the structure grid.

#include "ferrydesk/querywindow/structure_views.h"

#include <utility>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

// Turns provider schema rowsets into all-text recordsets that a grid can display. A constant table
// per view describes its columns, and one template builds an in-memory recordset from that table,
// derives the column maps and copies the rows, translating numeric codes and flags into words on
// the way. The source is read forward from its current row and is left at its end, so a caller
// that wants to use it again must reposition it. The returned recordset is open and belongs to the
// caller.
struct DisplayField {
  const char* name;
  // Width in characters, as every display column is created as adVarChar; translated names must
  // fit too.
  int64_t size;
  int32_t attributes;
  // Column name looked up in the provider's rowset, which may differ from the displayed one.
  const char* source;
  // Selects the conversion in CopyInfoRecordset: "NO" copies the value as text, "CTYPE" names a
  // data type, "PTYPE" names a parameter direction and "BOOL" gives Y or N.
  const char* kind;
};

constexpr int32_t kAny = ado::adFldUnspecified;
constexpr int32_t kNullable = ado::adFldMayBeNull;

// The order of entries is the order of the display columns. A source row with DATA_TYPE 3 and
// IS_NULLABLE true shows "Integer" and "Y".
const DisplayField kColumnsView[] = {
    {"COLUMN_NAME", 50, kAny, "COLUMN_NAME", "NO"},
    {"TYPE", 15, kAny, "DATA_TYPE", "CTYPE"},
    {"NULLABLE", 1, kAny, "IS_NULLABLE", "BOOL"},
    {"MAX_LENGTH", 15, kAny, "CHARACTER_MAXIMUM_LENGTH", "NO"},
    {"PRECISION", 10, kNullable, "NUMERIC_PRECISION", "NO"},
    {"NUMERIC_SCALE", 10, kNullable, "NUMERIC_SCALE", "NO"},
    {"HAS_DEFAULT", 1, kAny, "COLUMN_HASDEFAULT", "BOOL"},
    {"DEFAULT", 100, kNullable, "COLUMN_DEFAULT", "NO"},
};

// PARAMETER_TYPE uses the schema rowset's numbering, hence the separate "PTYPE" kind.
const DisplayField kParamsView[] = {
    {"PARAMETER_NAME", 50, kAny, "PARAMETER_NAME", "NO"},
    {"PARAM_TYPE", 15, kAny, "PARAMETER_TYPE", "PTYPE"},
    {"TYPE", 15, kAny, "DATA_TYPE", "CTYPE"},
    {"TYPE_NAME", 50, kNullable, "TYPE_NAME", "NO"},
    {"POSITION", 10, kAny, "ORDINAL_POSITION", "NO"},
    {"NULLABLE", 1, kAny, "IS_NULLABLE", "BOOL"},
    {"MAX_LENGTH", 15, kAny, "CHARACTER_MAXIMUM_LENGTH", "NO"},
    {"PRECISION", 10, kNullable, "NUMERIC_PRECISION", "NO"},
    {"NUMERIC_SCALE", 10, kNullable, "NUMERIC_SCALE", "NO"},
    {"HAS_DEFAULT", 1, kAny, "PARAMETER_HASDEFAULT", "BOOL"},
    {"DEFAULT", 100, kNullable, "PARAMETER_DEFAULT", "NO"},
};

const DisplayField kTypesView[] = {
    {"TYPE_NAME", 30, kAny, "TYPE_NAME", "NO"},
    {"TYPE", 15, kAny, "DATA_TYPE", "CTYPE"},
    {"SIZE", 15, kAny, "COLUMN_SIZE", "NO"},
    {"CREATE_PARAMS", 40, kNullable, "CREATE_PARAMS", "NO"},
    {"NULLABLE", 1, kAny, "IS_NULLABLE", "BOOL"},
    {"CASE_SENSITIVE", 15, kNullable, "CASE_SENSITIVE", "BOOL"},
    {"UNSIGNED", 1, kNullable, "UNSIGNED_ATTRIBUTE", "BOOL"},
    {"MIN_SCALE", 10, kNullable, "MINIMUM_SCALE", "NO"},
    {"MAX_SCALE", 10, kNullable, "MAXIMUM_SCALE", "NO"},
    {"IS_LONG", 1, kNullable, "IS_LONG", "BOOL"},
    {"IS_FIXED", 1, kNullable, "IS_FIXEDLENGTH", "BOOL"},
    {"FIXED_PREC_SCALE", 1, kNullable, "FIXED_PREC_SCALE", "BOOL"},
    {"AUTO_UNIQUE", 1, kNullable, "AUTO_UNIQUE_VALUE", "BOOL"},
};

// N is deduced from the table, so adding an entry to a view needs no change here.
template <size_t N>
std::shared_ptr<ado::Recordset> BuildView(ado::Recordset& rowset, const DisplayField (&fields)[N]) {
  auto display = ado::Recordset::Create();
  try {
    // A recordset built from appended fields, with no connection behind it, needs the client
    // cursor; both this and the fields must be set before Open.
    display->SetCursorLocation(ado::adUseClient);
    std::vector<ColumnMap> maps;
    maps.reserve(N);
    for (const DisplayField& field : fields) {
      display->Fields().Append(field.name, ado::adVarChar, field.size, field.attributes);
      maps.push_back(MakeColumnMap(field.name, field.source, field.kind));
    }
    display->Open();
    CopyInfoRecordset(*display, rowset, maps);
  } catch (...) {
    // The failure may come before Open, so the state is checked before closing; the exception then
    // goes on to the caller.
    if (display->State() == ado::adStateOpen) display->Close();
    throw;
  }
  return display;
}

}  // namespace

ColumnMap MakeColumnMap(const std::string& displayField, const std::string& sourceField, const std::string& kind) {
  return ColumnMap{displayField, sourceField, kind};
}

// Looks up the ADO type number in a short table; a number not listed gives empty text, not an
// error.
std::string AdoTypeName(int32_t code) {
  static const std::pair<int32_t, const char*> kNames[] = {
      {2, "SmallInt"},
      {3, "Integer"},
      {4, "Single"},
      {5, "Double"},
      {6, "Currency"},
      {7, "Date"},
      {8, "BSTR"},
      {11, "Boolean"},
      {12, "Variant"},
      {14, "Decimal"},
      {16, "TinyInt"},
      {17, "UnsignedTinyInt"},
      {18, "UnsignedSmallInt"},
      {19, "UnsignedInt"},
      {20, "BigInt"},
      {21, "UnsignedBigInt"},
      {72, "GUID"},
      {128, "Binary"},
      {129, "Char"},
      {130, "WChar"},
      {131, "Numeric"},
      {132, "UserDefined"},
      {133, "DBDate"},
      {134, "DBTime"},
      {135, "DBTimeStamp"},
      {139, "VarNumeric"},
      {200, "VarChar"},
      {201, "LongVarChar"},
      {202, "VarWChar"},
      {203, "LongVarWChar"},
      {204, "VarBinary"},
      {205, "LongVarBinary"},
  };
  for (const auto& [number, name] : kNames)
    if (number == code) return name;
  return {};
}

std::string ParamDirectionName(int32_t code) {
  switch (code) {
    case 1: return "input";
    case 2: return "output";
    case 3: return "input/output";
    case 4: return "return value";
    default: return {};
  }
}

// Schema rowsets number input/output as 2 and output as 3, while ADO's direction values have them
// the other way round. So 2 becomes 3 and is then named "input/output"; 1 and 4 mean the same in
// both.
int32_t AdoDirectionOfParameterType(int32_t parameterType) {
  switch (parameterType) {
    case 2: return 3;
    case 3: return 2;
    default: return parameterType;
  }
}

void CopyInfoRecordset(ado::Recordset& display, ado::Recordset& source, const std::vector<ColumnMap>& maps) {
  while (!source.Eof()) {
    // AddNew also commits the row still pending from the previous pass, so there is no Update
    // inside the loop.
    display.AddNew();
    for (const ColumnMap& map : maps) {
      const vb::Variant& value = source.Fields(map.sourceField).Value();
      // A null is not written, which leaves the display field as AddNew made it; the conversions
      // below never see a null.
      if (value.isNull()) continue;
      vb::Variant shown;
      // For example, 200 of kind "CTYPE" becomes "VarChar", and 0 of kind "BOOL" becomes "N", any
      // other number "Y".
      if (map.kind == "NO") shown = vb::CStr(value);
      else if (map.kind == "CTYPE") shown = AdoTypeName(vb::CLng(value));
      else if (map.kind == "PTYPE") shown = ParamDirectionName(AdoDirectionOfParameterType(vb::CLng(value)));
      else if (map.kind == "BOOL") shown = std::string(vb::CDbl(value) == 0 ? "N" : "Y");
      else continue;
      display.Fields(map.displayField).SetValue(shown);
    }
    source.MoveNext();
  }
  // The last row has no following AddNew to commit it. With an empty source no row was begun, and
  // Update is skipped.
  if (display.EditMode() != ado::adEditNone) display.Update();
}

std::shared_ptr<ado::Recordset> BuildColumnsView(ado::Recordset& rowset) { return BuildView(rowset, kColumnsView); }
std::shared_ptr<ado::Recordset> BuildParamsView(ado::Recordset& rowset) { return BuildView(rowset, kParamsView); }
std::shared_ptr<ado::Recordset> BuildTypesView(ado::Recordset& rowset) { return BuildView(rowset, kTypesView); }

}  // namespace ferrydesk
