/*
 * Checks how a source column's ADO type, size, scale, precision and attributes are turned into a
 * column type text for a target database, chosen from the target's provider-types rowset. Small
 * rowsets built in memory drive a case table and the tests of unknown types, shared cursor state,
 * the lower-level search helpers and the type table. The last part maps one fixed set of columns
 * for real targets, creates a table from the resulting texts and compares what the driver reads
 * back. One rowset serves many mappings there, so a mapping has to leave its filter, sort and
 * position as it found them.
 */
#include "fdk/foundation/type_mapping.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/provider.h"
#include "appdb/ado_provider.h"
#include "fdtest/fixtures.h"

#include "ado/recordset.h"
#include "ado/schema.h"
#include "ado/types.h"
#include "fdk/foundation/ado_type_table.h"
#include "vb/error.h"

namespace {

using fdk::MapColumnType;

// One row of a provider-types rowset; nullopt stands for Null.
struct TypeRow {
  std::string name;
  int32_t dataType;
  // Null is a row that states no size. The bytea cases expect such a row to take a 16-byte binary
  // column, but not to attract a text column of 1000.
  std::optional<int64_t> columnSize;
  // Names the values that go in parentheses after the type name, in the order the target wants
  // them. With Null the name is used bare, so a NUMERIC row without parameters gives NUMERIC and
  // not NUMERIC(12,2).
  std::optional<std::string> createParams;
  // Separates the long rows from the short ones. A short text column of 1000 that finds no short
  // row large enough is expected to go on to a row marked long.
  std::optional<bool> isLong;
  std::optional<bool> isFixed;
  // Three states matter here. A true row is passed over while another type of the family fits, and
  // is taken when the others are counters too; Null, from a provider silent on counters, counts
  // like false.
  std::optional<bool> counter;
};

// Keeps "not stated" apart from "stated as 0 or false": an absent value becomes a Null variant,
// not a default value of T.
template <class T>
vb::Variant OrNull(const std::optional<T>& v) {
  return v ? vb::Variant(*v) : vb::Variant::Null();
}

// Lays the rows out in the complete column set of the provider-types schema, so the mapping can
// read them like a driver's own rowset. Rows keep the order given, which matters because several
// cases are decided by provider order.
std::shared_ptr<ado::Recordset> ProviderTypes(const std::vector<TypeRow>& rows) {
  const std::vector<ado::FieldInfo>& fields = ado::SchemaColumns(ado::adSchemaProviderTypes);
  // Positions are looked up by name, so the rows follow the schema's column order without
  // repeating it here. The name has to exist in the schema, as the result indexes the row
  // unchecked.
  auto at = [](const char* name) {
    return static_cast<size_t>(ado::SchemaColumnIndex(ado::adSchemaProviderTypes, name));
  };
  std::vector<std::vector<vb::Variant>> values;
  for (const TypeRow& r : rows) {
    // Starts with Null in each cell, so schema columns that TypeRow does not carry read as not
    // stated.
    std::vector<vb::Variant> row(fields.size(), vb::Variant::Null());
    row[at("TYPE_NAME")] = vb::Variant(r.name);
    row[at("DATA_TYPE")] = vb::Variant(r.dataType);
    row[at("COLUMN_SIZE")] = OrNull(r.columnSize);
    row[at("CREATE_PARAMS")] = OrNull(r.createParams);
    row[at("IS_LONG")] = OrNull(r.isLong);
    row[at("IS_FIXEDLENGTH")] = OrNull(r.isFixed);
    row[at("AUTO_UNIQUE_VALUE")] = OrNull(r.counter);
    values.push_back(std::move(row));
  }
  // No connection is involved: the recordset is opened straight on the fields and rows, which
  // makes these tests independent of a driver.
  auto rs = ado::Recordset::Create();
  rs->OpenWithRows(fields, std::move(values));
  return rs;
}

constexpr int32_t kFixed = ado::adFldFixed;
constexpr int32_t kLong = ado::adFldLong;

// Short rows for the case table.
TypeRow Num(std::string name, int32_t type, bool counter = false) {
  // The size of 10 counts as digits for a number type. It holds the precision 7 of a single and
  // the 9 of a small decimal, but not the 15 of a double, so cases about a double's digits spell
  // their rows out.
  return {std::move(name), type, 10, std::nullopt, false, true, counter};
}
TypeRow Exact(std::string name, int32_t type, std::optional<std::string> params) {
  // With 38 digits, precision 12 or 30 fits and 40 does not. The case of precision 40 relies on
  // that to show that the digits are kept even when no row is wide enough.
  return {std::move(name), type, 38, std::move(params), false, true, false};
}
TypeRow Date(std::string name, int32_t type, int64_t size = 19) {
  // The size is the printed width: "yyyy-mm-dd hh:mm:ss" has 19 characters, and a point with six
  // more digits makes 26. The counter flag is Null, since counting does not apply to dates.
  return {std::move(name), type, size, std::nullopt, false, true, std::nullopt};
}
TypeRow Text(std::string name, int32_t type, int64_t size, bool fixed = false,
             std::optional<std::string> params = "max length") {
  // The default parameters make the type take a length, as in varchar(50). Passing nullopt instead
  // gives a type whose name is written without one, such as tinytext.
  return {std::move(name), type, size, std::move(params), false, fixed, std::nullopt};
}
TypeRow LongType(std::string name, int32_t type, int64_t size = 2147483647,
                 std::optional<std::string> params = std::nullopt) {
  // Sets the long flag and, by default, no create parameters, so the bare name is expected. Cases
  // that pass "length" check how the size in parentheses is limited.
  return {std::move(name), type, size, std::move(params), true, false, std::nullopt};
}

// One call of MapColumnType with its provider rows. The numeric members describe the source
// column, not the target type that is chosen.
struct MapCase {
  const char* what;
  std::vector<TypeRow> provider;
  int32_t type;
  // For text and binary the size decides which rows qualify. At 100, tinytext (255) is smaller
  // than varchar (8000), yet varchar wins because it takes a length; where no row takes one, the
  // smallest that holds 100 wins.
  int64_t size;
  // Scale stands before precision, here as in the argument list of MapColumnType. Both are plain
  // int32_t, so a swap would compile and show up as NUMERIC(2,12) instead of NUMERIC(12,2).
  int32_t scale;
  int32_t precision;
  // kFixed makes a 129 source prefer the fixed-length char row to varchar. kLong looks for long
  // rows first and settles for a short one if the size fits: 1000 goes into varchar2 of 4000,
  // while 10000 gives an empty text.
  int32_t attributes;
  // An empty text means that the source type is known but no row of the provider can take it. That
  // is a normal result and raises nothing.
  std::string expected;
};

// The text type that columns fall back to. Adding it to a case shows that a better match is
// preferred to text, or what the fallback looks like when there is none.
const TypeRow kVarchar = Text("varchar", 129, 8000);

// Texts are compared exactly, so blanks count: a lone NUMBER row gives NUMBER(12, 2), while
// NUMERIC picked by name among several gives NUMERIC(12,2). Create parameters set the order of the
// values, so a row that lists scale before precision turns precision 12 and scale 2 into
// DECIMAL(2,12). The scale of 20 on a double of precision 15 comes out as 4. For a long type that
// takes a length, size 0 becomes 1000000000, and 100000 is cut to 65535 when the row holds no
// more.
TEST(MapColumnType, CaseTable) {
  // clang-format off
  const std::vector<MapCase> cases = {
      // Numbers: the same type, else wider ones of the family, counters passed over.
      {"integer to its own type", {Num("INTEGER", 3), kVarchar}, 3, 4, 0, 10, 0, "INTEGER"},
      {"integer past a counter to bigint",
       {Num("COUNTER", 3, true), Num("BIGINT", 20), Num("SMALLINT", 2), kVarchar}, 3, 4, 0, 10, 0, "BIGINT"},
      {"boolean keeps a counter-kind boolean", {Num("BIT", 11, true), Num("TINYINT", 16)}, 11, 2, 0, 1, 0, "BIT"},
      {"boolean widens in family order",
       {Num("INTEGER", 3), Num("SMALLINT", 2), kVarchar}, 11, 2, 0, 1, 0, "SMALLINT"},
      {"integer to DECIMAL(10, 0)", {Exact("DECIMAL", 14, "precision,scale"), kVarchar}, 3, 4, 0, 10, 0,
       "DECIMAL(10, 0)"},
      {"double with a wild scale to NUMERIC(15, 4)", {Exact("NUMERIC", 131, "precision,scale"), kVarchar}, 5, 8,
       20, 15, 0, "NUMERIC(15, 4)"},
      {"single to the double type", {Num("FLOAT", 5), kVarchar}, 4, 4, 3, 7, 0, "FLOAT"},
      {"double passes over a type of fewer digits",
       {{"FLOAT", 5, 10, "precision,scale", false, true, true}, {"DOUBLE", 5, 17, "precision,scale", false, true, true}},
       5, 8, 0, 15, 0, "DOUBLE"},
      {"single takes the first type that holds it",
       {{"FLOAT", 5, 10, "precision,scale", false, true, true}, {"DOUBLE", 5, 17, "precision,scale", false, true, true}},
       4, 4, 0, 7, 0, "FLOAT"},
      {"integer without any number type falls back to text", {kVarchar}, 3, 4, 0, 10, 0, "varchar(5)"},
      // Decimal and numeric.
      {"numeric by create parameters",
       {Exact("DECIMAL", 131, "precision,scale"), Exact("NUMERIC", 131, "precision,scale")}, 131, 19, 2, 12, 0,
       "NUMERIC(12,2)"},
      {"numeric create parameters in parentheses and other order",
       {Exact("DECIMAL", 14, " (Scale, Precision) "), Exact("NUMERIC", 14, std::nullopt)}, 14, 19, 2, 12, 0,
       "DECIMAL(2,12)"},
      {"decimal found as numeric looks for the NUMERIC row",
       {Exact("DECIMAL", 131, "precision,scale"), Exact("NUMERIC", 131, std::nullopt)}, 14, 19, 2, 12, 0,
       "NUMERIC"},
      {"numeric without create parameters",
       {Exact("DECIMAL", 131, "precision,scale"), Exact("NUMERIC", 131, std::nullopt)}, 131, 19, 2, 12, 0,
       "NUMERIC"},
      {"the one numeric type takes the precision", {Exact("NUMBER", 131, "precision,scale")}, 131, 19, 2, 12,
       0, "NUMBER(12, 2)"},
      {"the one numeric type without a precision takes the defined size", {Exact("NUMBER", 131, "precision,scale")},
       131, 19, 2, 0, 0, "NUMBER(19, 2)"},
      {"decimal tries numeric", {Exact("NUMBER", 131, "precision,scale")}, 14, 19, 2, 12, 0, "NUMBER(12, 2)"},
      {"a numeric wider than the type goes to a wider one",
       {{"NUMERIC", 131, 15, "precision,scale", false, true, false},
        {"NUMERIC_TEXT", 131, 1000, "precision,scale", false, true, false},
        {"DECIMAL", 131, 15, "precision,scale", false, true, false}},
       131, 19, 10, 30, 0, "NUMERIC_TEXT(30,10)"},
      {"a numeric wider than every type keeps its digits",
       {Exact("DECIMAL", 131, "precision,scale"), Exact("NUMERIC", 131, "precision,scale")}, 131, 19, 10, 40, 0,
       "NUMERIC(40,10)"},
      {"several numerics without the wanted name fall back",
       {Exact("NUMBER", 131, "precision,scale"), Exact("DECFLOAT", 131, std::nullopt), kVarchar}, 131, 19, 2, 12,
       0, "varchar(20)"},
      {"small decimal as integer", {Num("INTEGER", 3), kVarchar}, 14, 19, 0, 8, 0, "INTEGER"},
      {"small decimal with scale as double", {Num("DOUBLE", 5), kVarchar}, 14, 19, 2, 9, 0, "DOUBLE"},
      {"wide decimal falls back to text", {Num("INTEGER", 3), kVarchar}, 14, 19, 0, 12, 0, "varchar(20)"},
      // Dates, times, currency, GUID.
      {"date to the time stamp", {Date("TIMESTAMP", 135), kVarchar}, 7, 8, 0, 0, 0, "TIMESTAMP"},
      {"a DATETIME of whole seconds gets its fraction", {Date("DATETIME", 135, 16), kVarchar}, 135, 16, 0, 0, 0,
       "DATETIME(6)"},
      {"a DATETIME to the microsecond as it is", {Date("DATETIME", 135, 26), kVarchar}, 7, 8, 0, 0, 0, "DATETIME"},
      {"a date only column keeps DATETIME for lack of a date type", {Date("DATETIME", 135, 16), kVarchar}, 133, 6,
       0, 0, 0, "DATETIME"},
      {"date picks the widest of several",
       {Date("DATETIME", 135, 23), Date("DATETIME2", 135, 27), Date("SMALLDATETIME", 135, 16)}, 135, 16, 0, 0, 0,
       "DATETIME2"},
      {"date without a date type to text of 23", {kVarchar}, 7, 8, 0, 0, 0, "varchar(23)"},
      {"date never becomes a time of day", {Date("TIME", 134, 8), kVarchar}, 7, 8, 0, 0, 0, "varchar(23)"},
      {"date only type for a time stamp", {Date("DATE", 133, 10), kVarchar}, 135, 16, 0, 0, 0, "DATE"},
      {"time to its own type", {Date("TIME", 134, 8), kVarchar}, 134, 6, 0, 0, 0, "TIME"},
      {"time without a time type to text of 9", {kVarchar}, 134, 6, 0, 0, 0, "varchar(9)"},
      {"currency to its own type", {Num("MONEY", 6), Exact("NUMERIC", 131, "precision,scale")}, 6, 8, 4, 19, 0,
       "MONEY"},
      {"currency to numeric(19,4)", {Exact("NUMERIC", 131, "precision,scale"), kVarchar}, 6, 8, 4, 19, 0,
       "NUMERIC(19,4)"},
      {"currency to decimal(19,4)", {Exact("DECIMAL", 14, "precision,scale"), kVarchar}, 6, 8, 4, 19, 0,
       "DECIMAL(19,4)"},
      {"currency without exact numbers to text of 21", {kVarchar}, 6, 8, 4, 19, 0, "varchar(21)"},
      {"GUID always to text", {Text("uniqueidentifier", 72, 16, true, std::nullopt), kVarchar}, 72, 16, 0, 0, 0,
       "varchar(38)"},
      // Character and binary.
      {"varchar of 50", {Text("char", 129, 2000, true, "length"), kVarchar}, 200, 50, 0, 0, 0, "varchar(50)"},
      {"fixed source prefers char", {kVarchar, Text("char", 129, 2000, true, "length")}, 129, 50, 0, 0, kFixed,
       "char(50)"},
      {"the smallest type that takes parameters",
       {Text("tinytext", 129, 255, false, std::nullopt), Text("bigtext", 129, 65535, false, std::nullopt),
        Text("varchar", 129, 8000)},
       200, 100, 0, 0, 0, "varchar(100)"},
      {"the smallest type when none takes parameters",
       {Text("bigtext", 129, 65535, false, std::nullopt), Text("tinytext", 129, 255, false, std::nullopt)}, 200,
       100, 0, 0, 0, "tinytext"},
      {"wide text prefers wide types", {kVarchar, Text("nvarchar", 130, 4000)}, 202, 20, 0, 0, 0, "nvarchar(20)"},
      {"wide text takes narrow when alone", {kVarchar}, 202, 20, 0, 0, 0, "varchar(20)"},
      {"long text: CLOB among long types",
       {LongType("LONG", 129), LongType("CLOB", 129), LongType("LONG RAW", 128), LongType("BLOB", 128), kVarchar},
       201, 100000, 0, 0, kLong, "CLOB"},
      {"long binary: BLOB among long types",
       {LongType("LONG", 129), LongType("CLOB", 129), LongType("LONG RAW", 128), LongType("BLOB", 128), kVarchar},
       205, 100000, 0, 0, kLong, "BLOB"},
      {"long text passes over a long type too small",
       {LongType("LONG VARCHAR", 130, 16777215), LongType("LONGTEXT", 129), LongType("LONGBLOB", 128)}, 203,
       1073741823, 0, 0, kLong, "LONGTEXT"},
      {"long text keeps a text type too small rather than a binary one",
       {LongType("text", 129, 8190), LongType("bytea", 128)}, 203, 1073741823, 0, 0, kLong, "text"},
      {"the single long type whatever its kind", {LongType("IMAGE", 128), kVarchar}, 203, 100000, 0, 0, kLong,
       "IMAGE"},
      {"long type size 0 becomes the cap", {LongType("LONGTEXT", 129, 2147483647, "length")}, 201, 0, 0, 0, kLong,
       "LONGTEXT(1000000000)"},
      {"long type size above its column size", {LongType("CLOB", 129, 65535, "length")}, 201, 100000, 0, 0, kLong,
       "CLOB(65535)"},
      {"long downgraded to a short type", {Text("varchar2", 129, 4000)}, 201, 1000, 0, 0, kLong,
       "varchar2(1000)"},
      {"long too big for short types", {Text("varchar2", 129, 4000)}, 201, 10000, 0, 0, kLong, ""},
      {"short too big takes a long type", {Text("varchar", 129, 255), LongType("text", 129), LongType("bytea", 128)},
       200, 1000, 0, 0, 0, "text"},
      {"parenthesised type name",
       {Text("CHAR () FOR BIT DATA", 128, 254, true, "length"), Text("VARCHAR () FOR BIT DATA", 128, 32672)}, 128,
       10, 0, 0, kFixed, "CHAR (10) FOR BIT DATA"},
      {"binary of 50 to varbinary", {Text("varbinary", 128, 8000), kVarchar}, 204, 50, 0, 0, 0, "varbinary(50)"},
      {"long binary passes over a LOB type too small",
       {LongType("LONG VARBINARY", 128, 16777215), LongType("LONGBLOB", 128), LongType("BLOB", 128, 65535),
        LongType("TINYBLOB", 128, 255), LongType("TEXT", 129, 65535)},
       205, 100000, 0, 0, kLong, "LONGBLOB"},
      {"binary type without a stated size",
       {{"bytea", 128, std::nullopt, std::nullopt, false, false, false}, Text("char", 129, 255, true, "length")},
       128, 16, 0, 0, kFixed, "bytea"},
      {"text never goes to a binary type of no stated size",
       {{"bytea", 128, std::nullopt, std::nullopt, false, false, false}, Text("varchar", 129, 255),
        LongType("text", 129, 8190), LongType("bytea", 128)},
       202, 1000, 0, 0, 0, "text"},
      {"value-list types hold no free text",
       {Text("VARCHAR", 129, 255, false, "length"), Text("ENUM", 129, 65535, false, std::nullopt),
        Text("SET", 129, 64, false, std::nullopt), LongType("LONG VARCHAR", 130, 16777215),
        LongType("TEXT", 129, 65535)},
       202, 1000, 0, 0, 0, "LONG VARCHAR"},
      {"nothing fits", {Num("INTEGER", 3)}, 200, 50, 0, 0, 0, ""},
      {"a provider silent on counters", {{"INTEGER", 3, 10, std::nullopt, false, true, std::nullopt},
                                          {"NUMERIC", 131, 18, "precision,scale", false, true, std::nullopt}},
       3, 4, 0, 10, 0, "INTEGER"},
      {"a provider silent on counters, decimal", {{"INTEGER", 3, 10, std::nullopt, false, true, std::nullopt},
                                                  {"NUMERIC", 131, 18, "precision,scale", false, true,
                                                   std::nullopt}},
       131, 19, 2, 12, 0, "NUMERIC(12, 2)"},
      // Providers that mark every number type as a possible counter.
      {"all integer types counters", {Num("INTEGER", 3, true), Num("BIGINT", 20, true), kVarchar}, 3, 4, 0, 10, 0,
       "INTEGER"},
      {"counters still widen first", {Num("MEDIUMINT", 3, true), Num("BIGINT", 20), kVarchar}, 3, 4, 0, 10, 0,
       "BIGINT"},
      {"all exact numbers counters",
       {Exact("DECIMAL", 131, "precision,scale"), Exact("NUMERIC", 131, "precision,scale"),
        {"DOUBLE", 5, 17, std::nullopt, false, true, true}},
       131, 19, 2, 12, 0, "NUMERIC(12,2)"},
  };
  // Each case gets a rowset of its own, so no filter, sort or position left by one can decide
  // another. Row order is part of the input: with FLOAT of 10 digits before DOUBLE of 17, a single
  // of 7 digits takes FLOAT as the first that holds it, while a double of 15 digits moves on to
  // DOUBLE.
  for (const MapCase& c : cases) {
    // clang-format on
    auto rs = ProviderTypes(c.provider);
    EXPECT_EQ(MapColumnType(*rs, c.type, c.size, c.scale, c.precision, c.attributes), c.expected) << c.what;
  }
}

// adBSTR and adVariant are ADO types without a mapping, and 999 is no ADO type. All three have to
// raise, so that a caller can tell them from a known type that finds no room and returns an empty
// text.
TEST(MapColumnType, UnknownSourceTypeRaisesNoCurrentRow) {
  auto rs = ProviderTypes({Num("INTEGER", 3), kVarchar});
  for (int32_t type : {int32_t{ado::adBSTR}, int32_t{ado::adVariant}, int32_t{999}}) {
    try {
      MapColumnType(*rs, type, 10, 0, 0, 0);
      // Reached when the call returns instead of raising. The failure is not fatal, so the
      // remaining types are still tried.
      ADD_FAILURE() << "type " << type << " mapped";
    } catch (const fdk::Error& e) {
      EXPECT_EQ(e.number(), ado::adErrNoCurrentRecord) << type;
    }
  }
}

// The shared rowset of a target: one column's filter or sort must not
// decide the next column's type, and the caller's own view stays as it was.
TEST(MapColumnType, LeavesTheSharedRowsetAsItWas) {
  // Three integer types whose provider order, size order and reverse size
  // order each put another one first.
  auto rs = ProviderTypes({{"INT", 3, 10, std::nullopt, false, true, false},
                           {"MEDIUMINT", 3, 7, std::nullopt, false, true, false},
                           {"INTEGER", 3, 12, std::nullopt, false, true, false},
                           Text("varchar", 129, 255),
                           LongType("LONG VARCHAR", 129, 16777215),
                           LongType("TINYTEXT", 129, 255),
                           Date("DATETIME", 135, 16),
                           Date("TIMESTAMP", 135, 19)});
  // Leaves three visible rows. The date and text mappings below need rows outside this filter, so
  // the mapping cannot simply work within the caller's view.
  rs->SetFilter(vb::Variant("DATA_TYPE=3"));
  rs->SetSort("TYPE_NAME DESC");
  // Descending by name the rows are MEDIUMINT, INTEGER, INT, so the last one is INT. A position
  // other than the first row shows whether the mapping puts the cursor back and not just to the
  // start.
  rs->MoveLast();
  ASSERT_EQ(vb::CStr(rs->Fields("TYPE_NAME").Value()), "INT");

  // The caller's sort does not reach the mapping.
  EXPECT_EQ(MapColumnType(*rs, ado::adInteger, 4, 0, 10, 0), "INT");
  // A date with several candidates sorts by size, largest first.
  EXPECT_EQ(MapColumnType(*rs, ado::adDate, 8, 0, 0, 0), "TIMESTAMP");
  // Asked again after the date search, which sorts by size with the largest first. If that sort
  // stayed, INTEGER with 12 digits would come before INT with 10 and be chosen.
  EXPECT_EQ(MapColumnType(*rs, ado::adInteger, 4, 0, 10, 0), "INT");
  // Character candidates are counted smallest first.
  EXPECT_EQ(MapColumnType(*rs, ado::adVarChar, 50, 0, 0, 0), "varchar(50)");
  // The same question after the character search, whose smallest-first order would put MEDIUMINT
  // at the head. INT is expected again, as provider order has to be back.
  EXPECT_EQ(MapColumnType(*rs, ado::adInteger, 4, 0, 10, 0), "INT");
  // The first long character type in provider order, not the smallest.
  EXPECT_EQ(MapColumnType(*rs, ado::adLongVarChar, 100000, 0, 0, kLong), "LONG VARCHAR");
  // The same within one column: its short search runs before its long one.
  EXPECT_EQ(MapColumnType(*rs, ado::adVarChar, 1000, 0, 0, 0), "LONG VARCHAR");

  // The caller's view must survive all the mappings above: the filter, the sort, the three rows it
  // shows and the current row.
  EXPECT_EQ(rs->Filter(), vb::Variant("DATA_TYPE=3"));
  EXPECT_EQ(rs->Sort(), "TYPE_NAME DESC");
  EXPECT_EQ(rs->RecordCount(), 3);
  // Fatal, because the next line reads a field and needs a current record.
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(vb::CStr(rs->Fields("TYPE_NAME").Value()), "INT");
}

// Calls the search step directly. Its arguments after the rowset are the ADO type, long, fixed and
// the size to hold; it returns how many rows qualify and stores the preferred name in the first
// argument.
TEST(TextOrBinaryType, CountTypeCandidatesAndFormatSizedType) {
  auto rs =
      ProviderTypes({Text("bigtext", 129, 65535, false, std::nullopt), Text("tinytext", 129, 255, false, std::nullopt),
                     Text("varchar", 129, 4000), Text("nvarchar", 129, 8000), Text("char", 129, 255, true, "length"),
                     LongType("clob", 129, 2147483647, "length")});
  // A value that no row carries, so the first check shows that the search overwrites what was
  // there.
  std::string chosen = "stale";
  // bigtext, varchar and nvarchar qualify. tinytext and char hold 255, which is below 300, and
  // clob is long. Of the three, varchar is the smallest that takes a length.
  EXPECT_EQ(fdk::CountTypeCandidates(chosen, *rs, 129, false, false, 300), 3);
  EXPECT_EQ(chosen, "varchar");
  // At 9000 both varchar (4000) and nvarchar (8000) drop out, and bigtext is taken although it has
  // no length parameter.
  EXPECT_EQ(fdk::CountTypeCandidates(chosen, *rs, 129, false, false, 9000), 1);
  EXPECT_EQ(chosen, "bigtext");
  // The one fixed row, char, holds 255 and not 300. With no candidate the name is emptied, so the
  // earlier bigtext cannot be mistaken for a result.
  EXPECT_EQ(fdk::CountTypeCandidates(chosen, *rs, 129, false, true, 300), 0);
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(fdk::CountTypeCandidates(chosen, *rs, 130, false, false, 1), 0);
  // Four searches have run by now, one of them without a hit, and none may leave its own filter on
  // the rowset.
  EXPECT_EQ(rs->Filter(), vb::Variant(int32_t{0}));  // no filter

  // The row of the named type decides the form: varchar has create parameters and gets its length,
  // tinytext has none and stays bare whatever the size.
  EXPECT_EQ(fdk::FormatSizedType(*rs, "varchar", 12), "varchar(12)");
  EXPECT_EQ(fdk::FormatSizedType(*rs, "tinytext", 12), "tinytext");
  // A size that is not positive stands for "as long as possible" and becomes 1000000000, even
  // though the clob row would allow 2147483647. An ordinary size such as 5000 passes unchanged.
  EXPECT_EQ(fdk::FormatSizedType(*rs, "clob", -5), "clob(1000000000)");
  EXPECT_EQ(fdk::FormatSizedType(*rs, "clob", 5000), "clob(5000)");
  EXPECT_EQ(fdk::QuoteText("it's"), "'it's'");
}

// The table is one shared recordset: building it makes AdoTypeTable() return the same object, and
// GetTypeGroup looks types up by filtering it. Code that reads the table directly therefore has to
// take the filter off first.
TEST(AdoTypeTable, RowsGroupsAndFamilies) {
  auto table = fdk::BuildAdoTypeTable();
  ASSERT_TRUE(fdk::HasAdoTypeTable());
  EXPECT_EQ(fdk::AdoTypeTable(), table);
  // Takes off a filter that may be set, so that the count covers the whole table.
  table->SetFilter(vb::Variant(""));
  ASSERT_EQ(table->RecordCount(), 28);
  ASSERT_EQ(table->Fields().Count(), 3);
  EXPECT_EQ(table->Fields(0).Name(), "TYPE_NAME");
  EXPECT_EQ(table->Fields(1).Name(), "DATA_TYPE");
  EXPECT_EQ(table->Fields(2).Name(), "GROUP_CODE");
  table->MoveFirst();
  // Walks the entries and the recordset in step, which checks the order of the rows as well as
  // their content.
  for (const fdk::AdoTypeEntry& entry : fdk::AdoTypeEntries()) {
    ASSERT_FALSE(table->Eof());
    EXPECT_EQ(vb::CStr(table->Fields("TYPE_NAME").Value()), entry.typeName);
    EXPECT_EQ(vb::CLng(table->Fields("DATA_TYPE").Value()), entry.dataType);
    table->MoveNext();
  }
  // Types 14 and 131 carry both letters of the number groups, which matches their place at the end
  // of both IntegerFamily and ApproxFamily below. Currency (6) and GUID (72) share a group apart
  // from the numbers and text, as they have mapping rules of their own.
  const std::vector<std::pair<int32_t, std::string>> groups = {
      {2, "N"},   {11, "N"},  {21, "N"},  {4, "X"},   {5, "X"},   {14, "NX"}, {131, "NX"},
      {6, "O"},   {72, "O"},  {7, "D"},   {133, "D"}, {135, "D"}, {134, "T"}, {128, "B"},
      {204, "B"}, {205, "B"}, {129, "C"}, {130, "C"}, {200, "C"}, {203, "C"}};
  for (const auto& [type, group] : groups) EXPECT_EQ(fdk::GetTypeGroup(type), group) << type;
  EXPECT_EQ(table->RecordCount(), 1);  // left filtered by the last lookup

  // The order is the order in which wider types are tried. A boolean (11) offered INTEGER (3) and
  // SMALLINT (2) takes SMALLINT, because 2 stands before 3; an integer that cannot use a counter
  // moves on through 19 to BIGINT (20).
  EXPECT_EQ(std::vector<int32_t>(fdk::IntegerFamily().begin(), fdk::IntegerFamily().end()),
            (std::vector<int32_t>{11, 16, 17, 2, 18, 3, 19, 20, 21, 14, 131}));
  // A single (4) can move on to a double (5) and then to the exact types, but no integer type is
  // listed, as it would lose the fraction.
  EXPECT_EQ(std::vector<int32_t>(fdk::ApproxFamily().begin(), fdk::ApproxFamily().end()),
            (std::vector<int32_t>{4, 5, 14, 131}));
  // Type 134, a time of day, belongs to the family, yet the case table expects a date to become
  // varchar(23) rather than TIME. Membership alone does not make a type a fitting target.
  EXPECT_EQ(std::vector<int32_t>(fdk::DateFamily().begin(), fdk::DateFamily().end()),
            (std::vector<int32_t>{7, 133, 134, 135}));
}

// Columns of every kind mapped into real targets from their own provider
// types, created there and read back.

enum class Kind { Whole, Boolean, Approx, Exact, Date, DateOnly, Time, AnyDate, Text, LongText, Binary, LongBinary };

// The same source description as in MapCase, with the kind of data that the created column should
// still hold when read back.
struct SourceColumn {
  const char* name;
  int32_t type;
  int64_t size;
  int32_t scale;
  int32_t precision;
  int32_t attributes;
  Kind kind;
};

// All of these go into one table in this order, and the read-back pairs fields with entries by
// position. The names are also the keys used in a target's expected and readsBackAs lists, so a
// renamed column has to be renamed there too.
const std::vector<SourceColumn> kSourceColumns = {
    {"c_bool", 11, 2, 0, 1, 0, Kind::Boolean},
    {"c_utiny", 17, 1, 0, 3, 0, Kind::Whole},
    {"c_small", 2, 2, 0, 5, 0, Kind::Whole},
    {"c_int", 3, 4, 0, 10, 0, Kind::Whole},
    {"c_uint", 19, 4, 0, 10, 0, Kind::Whole},
    {"c_big", 20, 8, 0, 19, 0, Kind::Whole},
    {"c_single", 4, 4, 0, 7, 0, Kind::Approx},
    {"c_double", 5, 8, 0, 15, 0, Kind::Approx},
    {"c_money", 6, 8, 4, 19, 0, Kind::Exact},
    {"c_numeric", 131, 19, 2, 12, 0, Kind::Exact},
    {"c_decimal", 14, 19, 0, 8, 0, Kind::Exact},
    {"c_date", 7, 8, 0, 0, 0, Kind::Date},
    {"c_dbdate", 133, 6, 0, 0, 0, Kind::DateOnly},
    {"c_time", 134, 6, 0, 0, 0, Kind::Time},
    {"c_stamp", 135, 16, 0, 0, 0, Kind::Date},
    {"c_guid", 72, 16, 0, 0, 0, Kind::Text},
    {"c_char", 129, 10, 0, 0, kFixed, Kind::Text},
    {"c_varchar", 200, 50, 0, 0, 0, Kind::Text},
    {"c_wide", 202, 100, 0, 0, 0, Kind::Text},
    {"c_bigtext", 202, 1000, 0, 0, 0, Kind::Text},
    {"c_memo", 203, 1073741823, 0, 0, kLong, Kind::LongText},
    {"c_bin", 128, 16, 0, 0, kFixed, Kind::Binary},
    {"c_varbin", 204, 50, 0, 0, 0, Kind::Binary},
    {"c_blob", 205, 2147483647, 0, 0, kLong, Kind::LongBinary},
};

// The ADO types a column of that kind may read back as.
std::set<int32_t> TypesOfKind(Kind kind) {
  // The sets are wide where targets differ in harmless ways and narrow where data would change: a
  // whole number may come back in another integer type, but an exact number read as a double has
  // to be listed as an exception by the target.
  switch (kind) {
    case Kind::Whole: return {2, 3, 16, 17, 18, 19, 20, 21};
    case Kind::Boolean: return {11};
    case Kind::Approx: return {4, 5};
    case Kind::Exact: return {14, 131};
    case Kind::Date: return {7, 135};
    case Kind::DateOnly: return {133};
    case Kind::Time: return {134};
    case Kind::AnyDate: return {7, 133, 134, 135};
    // Includes the long types 201 and 203, so a short text column may land in a long type. The
    // reverse is not accepted: LongText leaves out the ordinary text types.
    case Kind::Text: return {129, 130, 200, 202, 201, 203};
    case Kind::LongText: return {201, 203};
    // Long binary (205) is accepted for short binary, because targets such as PostgreSQL have one
    // binary type, bytea, for both.
    case Kind::Binary: return {128, 204, 205};
    case Kind::LongBinary: return {205};
  }
  // Reached for a value outside the enumerators. The empty set then makes the type check fail.
  return {};
}

// What differs from one target to the next. An entry in either list is found by exact column name,
// and a column without an expected text is still checked for being mapped and for its kind when
// read back.
struct Target {
  std::string connection;
  bool ownProviderTypes;  // SQLite: our own list, the driver's calls TEXT long
  // Type texts expected, by column name.
  std::vector<std::pair<std::string, std::string>> expected;
  // Columns whose driver reads them back as another kind.
  std::vector<std::pair<std::string, Kind>> readsBackAs;
  // Set to false where the reading side does not report declared sizes; the size checks are then
  // left out, while the kind is still compared.
  bool keepsSizes;
  bool keepsPrecision = true;
};

// Maps the columns with one shared rowset, creates the table, reads its description back and drops
// it. A wrong type text is reported but does not stop the run, so the CREATE TABLE statement also
// shows whether the target accepts what was mapped.
void MapCreateAndReadBack(const Target& target) {
  auto connection = ado::Connection::Create();
  connection->Open(target.connection);
  auto providerTypes =
      target.ownProviderTypes ? fdk::SqliteProviderTypes() : connection->OpenSchema(ado::adSchemaProviderTypes);
  // The process id keeps test processes that use the same server at the same time from dropping
  // each other's table.
  const std::string table = "tm_kinds_" + std::to_string(getpid());
  try {
    // Clears a table of the same name that an interrupted run may have left. Normally there is
    // none and the statement fails, which is why the error is ignored.
    connection->Execute("DROP TABLE " + table);
  } catch (const fdk::Error&) {}
  std::string ddl = "CREATE TABLE " + table + " (";
  for (const SourceColumn& c : kSourceColumns) {
    const std::string type = MapColumnType(*providerTypes, c.type, c.size, c.scale, c.precision, c.attributes);
    for (const auto& [name, text] : target.expected) {
      if (name == c.name) {
        EXPECT_EQ(type, text) << c.name;
      }
    }
    EXPECT_FALSE(type.empty()) << c.name;
    // The last column is recognised by its address, which works because the loop variable is a
    // reference to the element and not a copy. It closes the parenthesis where the others add a
    // comma.
    ddl += std::string(c.name) + " " + type + (&c == &kSourceColumns.back() ? ")" : ", ");
  }
  connection->Execute(ddl);
  // The condition is false for any row, so the query returns the field descriptions and no data.
  auto rs = connection->Execute("SELECT * FROM " + table + " WHERE 1=2");
  // Fatal, because the loop below takes fields by position and needs one for each source column.
  ASSERT_EQ(rs->Fields().Count(), static_cast<int32_t>(kSourceColumns.size()));
  for (size_t i = 0; i < kSourceColumns.size(); ++i) {
    const SourceColumn& c = kSourceColumns[i];
    ado::Field& field = rs->Fields(vb::Variant(static_cast<int32_t>(i)));
    Kind kind = c.kind;
    // An exception replaces the source kind for the type check, so a PostgreSQL memo is looked for
    // among the ordinary text types.
    for (const auto& [name, other] : target.readsBackAs) {
      if (name == c.name) kind = other;
    }
    EXPECT_TRUE(TypesOfKind(kind).count(field.Type())) << c.name << " reads back as type " << field.Type();
    // Uses the source kind and not the replaced one, so a column counts as text or binary by what
    // it was before mapping.
    if (target.keepsSizes &&
        (c.kind == Kind::Text || c.kind == Kind::Binary || c.kind == Kind::LongText || c.kind == Kind::LongBinary)) {
      // Long source text that reads back as ordinary text has the width limit.
      const bool isLong = kind == Kind::LongBinary || kind == Kind::LongText;
      // The least size follows from both kinds. A memo read back as long text must report 1000000
      // or more; in PostgreSQL it reads back as ordinary text and 65536 is enough; c_varchar, long
      // on neither side, must keep its 50.
      const bool wasLong = c.kind == Kind::LongBinary || c.kind == Kind::LongText;
      EXPECT_GE(field.DefinedSize(), isLong ? 1000000 : wasLong ? 65536 : c.size) << c.name;
    }
    // The name is a char pointer, so one side is made a std::string to compare characters instead
    // of addresses. Precision 12 and scale 2 come from the c_numeric entry.
    if (target.keepsPrecision && c.name == std::string("c_numeric")) {
      EXPECT_EQ(field.Precision(), 12);
      EXPECT_EQ(field.NumericScale(), 2);
    }
  }
  // The result is closed before the drop, so that no open cursor stands on the table.
  rs->Close();
  connection->Execute("DROP TABLE " + table);
}

std::string ServerConnection(const std::string& dsn) {
  // An unset variable gives an empty value, so the connection string has its UID and PWD parts
  // either way.
  const std::string user = fdtest::Env("FD_TEST_DB_USER").value_or("");
  const std::string password = fdtest::Env("FD_TEST_DB_PASSWORD").value_or("");
  return "DSN=" + dsn + ";UID=" + user + ";PWD=" + password;
}

TEST(MapColumnTypeTargets, Sqlite) {
  // The fixture environment registers the SQLite3 driver.
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  // The database file lives in this folder. The connection is local to the helper and is gone
  // before the folder goes out of scope.
  fdtest::ScratchDir dir;
  Target target;
  target.connection = "Driver=SQLite3;Database=" + (dir / "target.db").string();
  target.ownProviderTypes = true;
  target.expected = {{"c_bool", "BOOLEAN"},
                     {"c_utiny", "INTEGER"},
                     {"c_big", "BIGINT"},
                     {"c_double", "DOUBLE"},
                     {"c_money", "NUMERIC(19,4)"},
                     {"c_numeric", "NUMERIC(12,2)"},
                     {"c_decimal", "NUMERIC(8,0)"},
                     {"c_date", "DATETIME"},
                     {"c_dbdate", "DATE"},
                     {"c_time", "TIME"},
                     {"c_char", "CHAR(10)"},
                     {"c_varchar", "VARCHAR(50)"},
                     {"c_bigtext", "VARCHAR(1000)"},
                     {"c_memo", "LONGTEXT"},
                     {"c_bin", "BLOB"},
                     {"c_blob", "BLOB"}};
  // The driver reads NUMERIC as a double; SQLite keeps no sizes. BLOB is
  // long binary, LONGTEXT long text, VARCHAR(1000) ordinary text.
  target.readsBackAs = {{"c_money", Kind::Approx}, {"c_numeric", Kind::Approx}, {"c_decimal", Kind::Approx}};
  // With both flags off, the declared sizes in the expected texts, such as CHAR(10), are checked
  // as text but not looked for in the fields.
  target.keepsSizes = false;
  target.keepsPrecision = false;
  MapCreateAndReadBack(target);
}

// The application database's own connection to a SQLite file, mapped with
// the SQLite list.
TEST(MapColumnTypeTargets, ApplicationDatabase) {
  fdtest::ScratchDir dir;
  {
    auto maker = ado::Connection::Create();
    maker->Open("Driver=SQLite3;Database=" + (dir / "made.tmp").string());
    // SQLite writes a new database file with its first change, so a table is created to have a
    // real file on disk to rename.
    maker->Execute("CREATE TABLE seed (id INTEGER)");
    // Closed before the rename, so that no connection holds the file under its old name.
    maker->Close();
  }
  std::filesystem::rename(dir / "made.tmp", dir / "target.mdb");
  appdb::InstallAdoProvider();
  // Takes the provider registration back when the test ends, also when an exception leaves it, so
  // later tests do not run with this provider. It is declared after the folder and so runs before
  // the folder is destroyed.
  struct Restore {
    ~Restore() { ado::RegisterProvider(ado::ProviderKind::AppDb, nullptr); }
  } restore;
  Target target;
  target.connection = "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + (dir / "target.mdb").string() + ";";
  target.ownProviderTypes = true;
  target.expected = {{"c_bool", "BOOLEAN"},  {"c_big", "BIGINT"},  {"c_numeric", "NUMERIC(12,2)"},
                     {"c_dbdate", "DATE"},   {"c_time", "TIME"},   {"c_bigtext", "VARCHAR(1000)"},
                     {"c_memo", "LONGTEXT"}, {"c_varbin", "BLOB"}, {"c_blob", "BLOB"}};
  // Its reading side takes DATE and TIME for date-times and keeps neither
  // sizes nor the scale of NUMERIC(p,s).
  target.readsBackAs = {{"c_dbdate", Kind::AnyDate}, {"c_time", Kind::AnyDate}};
  target.keepsSizes = false;
  target.keepsPrecision = false;
  MapCreateAndReadBack(target);
}

TEST(MapColumnTypeTargets, PostgreSql) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  Target target;
  target.connection = ServerConnection(dsn);
  // Uses the type list that the driver itself reports. An unsigned four-byte integer reaches
  // 4294967295, above the int4 limit of 2147483647, which is why c_uint is expected as int8;
  // c_utiny goes to int2, as PostgreSQL has no one-byte integer type.
  target.ownProviderTypes = false;
  target.expected = {{"c_bool", "bool"},
                     {"c_utiny", "int2"},
                     {"c_int", "int4"},
                     {"c_uint", "int8"},
                     {"c_big", "int8"},
                     {"c_single", "float4"},
                     {"c_double", "float8"},
                     {"c_money", "numeric(19,4)"},
                     {"c_numeric", "numeric(12,2)"},
                     {"c_date", "timestamp"},
                     {"c_dbdate", "date"},
                     {"c_time", "time"},
                     {"c_char", "char(10)"},
                     {"c_varchar", "varchar(50)"},
                     {"c_bigtext", "varchar(1000)"},
                     {"c_memo", "text"},
                     {"c_bin", "bytea"},
                     {"c_varbin", "bytea"},
                     {"c_blob", "bytea"}};
  // The driver hands booleans out as text (its BoolsAsChar default) and
  // every bytea as a long binary. text is ordinary text: PostgreSQL has no
  // memo, so a memo's values land in text and read back whole as text.
  target.readsBackAs = {{"c_bool", Kind::Text}, {"c_memo", Kind::Text}};
  // Sizes are checked here, and keepsPrecision stays at its default of true, so c_numeric has to
  // report precision 12 and scale 2 as well.
  target.keepsSizes = true;
  MapCreateAndReadBack(target);
}

TEST(MapColumnTypeTargets, MariaDb) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_MARIADB_DSN");
  Target target;
  target.connection = ServerConnection(dsn);
  // The driver's own list offers unsigned types, so c_uint stays INTEGER UNSIGNED here where
  // PostgreSQL needs a wider type.
  target.ownProviderTypes = false;
  // Every number type of this driver may be an auto-increment column, so
  // none is passed over as a counter.
  target.expected = {{"c_bool", "BIT"},
                     {"c_utiny", "TINYINT UNSIGNED"},
                     {"c_small", "SMALLINT"},
                     {"c_int", "INTEGER"},
                     {"c_uint", "INTEGER UNSIGNED"},
                     {"c_big", "BIGINT"},
                     {"c_money", "NUMERIC(19,4)"},
                     {"c_numeric", "NUMERIC(12,2)"},
                     {"c_double", "DOUBLE"},
                     {"c_single", "FLOAT"},
                     {"c_date", "DATETIME(6)"},
                     {"c_stamp", "DATETIME(6)"},
                     {"c_dbdate", "DATE"},
                     {"c_time", "TIME"},
                     {"c_char", "CHAR(10)"},
                     {"c_varchar", "VARCHAR(50)"},
                     {"c_bigtext", "LONG VARCHAR"},
                     {"c_memo", "LONGTEXT"},
                     {"c_bin", "BINARY(16)"},
                     {"c_varbin", "VARBINARY(50)"},
                     {"c_blob", "LONGBLOB"}};
  // LONG VARCHAR is MEDIUMTEXT (16 MB): too small for a memo of 1 GB.
  target.readsBackAs = {};
  // With no exceptions listed, each column has to read back as its own kind. c_bigtext must report
  // at least 1000 from LONG VARCHAR, and c_memo at least 1000000 from LONGTEXT.
  target.keepsSizes = true;
  MapCreateAndReadBack(target);
}

}  // namespace
