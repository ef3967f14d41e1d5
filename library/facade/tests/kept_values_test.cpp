// Tables copied between a SQLite file, PostgreSQL and MariaDB keep every
// value, the column's kind and its nullability: a table of cases over
// source kind x target kind x column, read back from the target on a
// connection of the test's own and compared with what the source holds.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "paths_fixture.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

// Used for both ends of a copy, so three kinds give nine pairs of source and target.
enum class Kind { Lite, Pg, Maria };

// The text is more than a label: it is also the alias name in the statements and a part of the
// table names, so changing it changes the SQL that is sent.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Lite: return "lite";
    case Kind::Pg: return "pg";
    case Kind::Maria: return "maria";
  }
  return "";
}

// How a column's values are compared.
enum class Compare { Exact, Double, Single, Stamp, Day, Flag, Text, Bytes };

// One column of the test table: how its values are compared and its declaration on each kind of
// database.
struct Column {
  const char* name;
  Compare compare;
  const char* lite;
  const char* pg;
  const char* maria;
};

// id and req are NOT NULL in every source; every other column allows NULL.
const Column kColumns[] = {
    {"id", Compare::Exact, "INTEGER NOT NULL", "integer NOT NULL", "int NOT NULL"},
    {"n10", Compare::Exact, "NUMERIC(10,2)", "numeric(10,2)", "decimal(10,2)"},
    {"n30", Compare::Exact, "NUMERIC(30,10)", "numeric(30,10)", "decimal(30,10)"},
    {"dbl", Compare::Double, "REAL", "double precision", "double"},
    {"rl", Compare::Single, "FLOAT", "real", "float"},
    {"big", Compare::Exact, "BIGINT", "bigint", "bigint"},
    {"ts", Compare::Stamp, "TIMESTAMP", "timestamp(6)", "datetime(6)"},
    {"dt", Compare::Day, "DATE", "date", "date"},
    {"bl", Compare::Flag, "BOOLEAN", "boolean", "boolean"},
    {"txt", Compare::Text, "TEXT", "text", "longtext"},
    {"bin", Compare::Bytes, "BLOB", "bytea", "longblob"},
    {"req", Compare::Text, "VARCHAR(20) NOT NULL", "varchar(20) NOT NULL", "varchar(20) NOT NULL"},
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned, or values from 0x80 up could be negative and index before the
  // digits. Byte 0xAF gives 10 and 15, written as AF.
  for (unsigned char ch : bytes) {
    out += digits[ch >> 4];
    out += digits[ch & 15];
  }
  return out;
}

std::string LongText() {
  std::string text;  // 10,000 characters, 10 to a piece
  // Four letters of each piece take two bytes in UTF-8, so the 10,000 characters fill 14,000 bytes
  // and a mix-up of the two lengths shows as cut or broken text.
  for (int i = 0; i < 1000; ++i) text += "Grüße Ærø ";
  return text;
}

std::string EveryByte() {
  std::string bytes;
  // 102,400 bytes are 400 rounds of all 256 values, among them the zero byte, quotes and
  // backslashes, which a careless text route would cut or change.
  for (size_t i = 0; bytes.size() < 100 * 1024; ++i) bytes += static_cast<char>(i % 256);
  return bytes;
}

std::string Literal(Kind kind, const Column& column, const std::string& value) {
  // Null is marked by the word NULL, so no source row can hold that word as a real text.
  if (value == "NULL") return value;
  // Bytes travel as hex digits, since a statement cannot carry a raw zero byte or quote.
  // PostgreSQL decodes them with a function; the other two read an X'...' literal.
  if (column.compare == Compare::Bytes)
    return kind == Kind::Pg ? "decode('" + Hex(value) + "', 'hex')" : "X'" + Hex(value) + "'";
  // PostgreSQL does not take a bare 1 for a boolean column, so the words true and false are used
  // there.
  if (column.compare == Compare::Flag) return kind == Kind::Pg ? (value == "1" ? "true" : "false") : value;
  if (column.compare == Compare::Exact || column.compare == Compare::Double || column.compare == Compare::Single)
    return value;
  // Texts, dates and time stamps are quoted, with each inner quote doubled: it's becomes 'it''s'.
  std::string quoted = "'";
  for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
  return quoted + "'";
}

// The source rows, column by column as kColumns; "NULL" is Null.
std::vector<std::vector<std::string>> SourceRows() {
  // Row 1 has large values, row 2 negative and tiny ones with an empty text and a single zero
  // byte, row 3 a trailing zero and fractions that binary numbers cannot hold exactly, and row 4
  // Null wherever the column allows it. The zero byte needs its explicit length, or the string
  // would end before it.
  return {
      {"1", "9.99", "12345678901234567890.0123456789", "0.1234567890123", "3.4028234663852886e38",
       "9223372036854775807", "2026-12-31 23:59:58.123456", "2026-02-28", "1", LongText(), EveryByte(), "first"},
      {"2", "-0.01", "-0.0000000001", "1e308", "-1.17549435e-38", "-9223372036854775807", "1999-01-01 00:00:00.000001",
       "1999-12-31", "0", "", std::string("\0", 1), "second"},
      {"3", "5.50", "1", "0.30000000000000004", "0.1", "0", "2000-02-29 12:00:00.5", "2000-02-29", "1", "x", "y",
       "third"},
      {"4", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "fourth"},
  };
}

// The select-list expression that gives a column's value as text on a kind.
std::string AsText(Kind kind, const Column& column) {
  // The database itself turns each value into text, so no driver conversion on the way to the test
  // can hide or cause a difference. The forms need not agree between kinds; SameValue evens them
  // out.
  const std::string c = column.name;
  switch (kind) {
    case Kind::Lite:
      switch (column.compare) {
        // In SQLite hex of Null is an empty text, so the CASE keeps Null apart from an empty blob.
        case Compare::Bytes: return "CASE WHEN " + c + " IS NOT NULL THEN hex(" + c + ") END";
        case Compare::Double:
        case Compare::Single:
        case Compare::Exact:
          // SQLite may store a number as a double whatever the column was declared. Such a value
          // is marked with "~" and printed with 17 digits, enough to read the same double back;
          // the "!" lifts printf's usual limit of 16.
          return "CASE typeof(" + c + ") WHEN 'real' THEN '~' || printf('%!.17g', " + c + ") ELSE CAST(" + c +
                 " AS TEXT) END";
        default: return "CAST(" + c + " AS TEXT)";
      }
    case Kind::Pg:
      switch (column.compare) {
        case Compare::Bytes: return "upper(encode(" + c + ", 'hex'))";
        // Six digits of microseconds are written here, as in MariaDB's %f below.
        case Compare::Stamp: return "to_char(" + c + ", 'YYYY-MM-DD HH24:MI:SS.US')";
        case Compare::Day: return "to_char(" + c + ", 'YYYY-MM-DD')";
        default: return "CAST(" + c + " AS text)";
      }
    case Kind::Maria:
      switch (column.compare) {
        case Compare::Bytes: return "hex(" + c + ")";
        case Compare::Stamp: return "date_format(" + c + ", '%Y-%m-%d %H:%i:%s.%f')";
        case Compare::Day: return "date_format(" + c + ", '%Y-%m-%d')";
        case Compare::Flag: return "CAST(" + c + " + 0 AS char)";
        case Compare::Double:
        // MariaDB prints a float with about six digits, so it is widened to double first to show
        // the stored value in full.
        case Compare::Single: return "CAST(CAST(" + c + " AS double) AS char)";
        default: return "CAST(" + c + " AS char)";
      }
  }
  return c;
}

// Decimal text without trailing zeros of its fraction ("5.50" -> "5.5").
std::string PlainDecimal(std::string text) {
  // Only a text with a decimal point and no exponent is trimmed: in 100 the zeros count, and in
  // 1.5e10 the last zero belongs to the exponent. The point stops the loop, so the text cannot run
  // empty.
  if (text.find('.') != std::string::npos && text.find_first_of("eE") == std::string::npos) {
    while (text.back() == '0') text.pop_back();
    // 1.00 has become "1." by now and ends as 1.
    if (text.back() == '.') text.pop_back();
  }
  // -0.00 has been trimmed to -0, which is the same number as 0.
  if (text == "-0") text = "0";
  return text;
}

// Microseconds of a "YYYY-MM-DD HH:MM:SS[.ffffff]" text (or of "YYYY-MM-DDTHH...").
long double StampMicros(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  // The %*c skips whichever single character stands between date and time, a blank or a T. A text
  // with a date alone leaves the time at zero.
  std::sscanf(text.c_str(), "%d-%d-%d%*c%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
  // Each month counts as 31 days and each year as 12 x 31 = 372. This is not a real calendar, but
  // different dates get different numbers and later dates larger ones.
  const long double days = static_cast<long double>(y) * 372 + mo * 31 + d;
  // A stamp in 2026 comes to about 6.5e16, beyond the 9.0e15 up to which a double holds every
  // whole number, so the sum is kept in long double. Rounding the seconds after scaling turns
  // 58.123456 into exactly 58123456.
  return ((days * 24 + h) * 60 + mi) * 60e6L + std::llround(s * 1e6);
}

std::string Flag(const std::string& text) {
  // Visual Basic's True is -1 as a number, so that counts as true as well. Any other text counts
  // as false; SameValue has dealt with Null before this is called.
  const std::string lower = vb::Lower(text);
  return lower == "1" || lower == "true" || lower == "t" || lower == "-1" ? "1" : "0";
}

// Whether a target's value equals the source's; a time stamp may differ by
// one microsecond where a route carries it as a VB date.
bool SameValue(const Column& column, const std::string& source, const std::string& target) {
  // Null equals only Null. The empty text of row 2 therefore must not come back as Null, nor Null
  // as an empty text.
  if (source == "NULL" || target == "NULL") return source == target;
  // A double that SQLite keeps ("~" and its 17 digits) is the same number
  // as its shortest text.
  if (source[0] == '~' || target[0] == '~') {
    // Adding the result of the test steps over the mark when there is one. "~0.30000000000000004"
    // and "0.30000000000000004" then read as the same double. Single columns are compared as
    // floats, because a SQLite source keeps 0.1 as a double while a server's column keeps the
    // nearest float.
    const char* s = source.c_str() + (source[0] == '~');
    const char* t = target.c_str() + (target[0] == '~');
    return column.compare == Compare::Single ? std::strtof(s, nullptr) == std::strtof(t, nullptr)
                                             : std::strtod(s, nullptr) == std::strtod(t, nullptr);
  }
  switch (column.compare) {
    case Compare::Exact: {
      // A SQLite numeric column may hold a double: the target keeps that double.
      if (source.find_first_of("eE") != std::string::npos || target.find_first_of("eE") != std::string::npos)
        return std::strtod(source.c_str(), nullptr) == std::strtod(target.c_str(), nullptr);
      // Compared as decimal text, since a double could not tell 9223372036854775807 from its
      // neighbours or hold all 30 digits of n30. 5.50 and 5.5 are equal here.
      return PlainDecimal(source) == PlainDecimal(target);
    }
    case Compare::Double: return std::strtod(source.c_str(), nullptr) == std::strtod(target.c_str(), nullptr);
    case Compare::Single: return std::strtof(source.c_str(), nullptr) == std::strtof(target.c_str(), nullptr);
    // The difference is taken in long double and narrowed afterwards; narrowing the two stamps
    // first would lose single microseconds.
    case Compare::Stamp: return std::fabs(static_cast<double>(StampMicros(source) - StampMicros(target))) <= 1;
    // The first ten characters are the date, so a target that adds a midnight time still matches.
    case Compare::Day: return source.substr(0, 10) == target.substr(0, 10);
    case Compare::Flag: return Flag(source) == Flag(target);
    case Compare::Text: return source == target;
    case Compare::Bytes: return vb::Upper(source) == vb::Upper(target);
  }
  return false;
}

// What one table holds, for comparing a copy with its source. Values stand in the order of the
// columns passed to Read, while the two maps are looked up by name.
struct TableState {
  std::vector<std::vector<std::string>> rows;  // as text, "NULL" for Null
  std::map<std::string, bool> nullable;        // lower-case column name
  std::map<std::string, std::string> types;    // the target's own type text
};

// Each test starts with one filled source table per kind. SQLite has a file for sources and
// another for targets, so even a copy from SQLite to SQLite crosses two aliases; on a server both
// tables live behind the same alias.
class KeptValues : public PathsFixture {
 protected:
  void SetUp() override {
    PathsFixture::SetUp();
    pgDsn_ = fdtest::Env("FD_TEST_PG_DSN").value_or("");
    mariaDsn_ = fdtest::Env("FD_TEST_MARIADB_DSN").value_or("");
    // Skipping in SetUp keeps the test body from running, so the tests may use pg_ and maria_
    // without checking them for null.
    if (pgDsn_.empty() || mariaDsn_.empty()) GTEST_SKIP() << "needs the PostgreSQL and MariaDB test servers";
    AddLiteAlias({}, "lite");
    AddLiteAlias({}, "litedst");
    AddServerAlias("pg", pgDsn_);
    AddServerAlias("maria", mariaDsn_);
    pg_ = Connect(pgDsn_, true);
    maria_ = Connect(mariaDsn_, true);
    for (Kind kind : {Kind::Lite, Kind::Pg, Kind::Maria}) MakeSource(kind);
  }

  // The name is worked out anew at each use and not stored, so Unique has to give the same result
  // for the same text throughout a test.
  std::string Source(Kind kind) const { return Unique(std::string("src_") + KindName(kind)); }

  // Runs a statement directly on the database, past the library. The flag chooses between the two
  // SQLite files and has no effect on a server. Errors go through to the caller.
  void Run(const std::string& statement, Kind kind, bool targetFile = false) {
    if (kind == Kind::Lite) {
      auto db = appdb::Database::Open(folder() + (targetFile ? "litedst.db" : "lite.db"));
      db->ExecuteSqlite(statement);
    } else {
      (kind == Kind::Pg ? pg_ : maria_)->Execute(statement);
    }
  }

  void MakeSource(Kind kind) {
    const std::string table = Source(kind);
    std::string columns;
    for (const Column& column : kColumns) {
      if (!columns.empty()) columns += ", ";
      columns += std::string(column.name) + " " +
                 (kind == Kind::Lite ? column.lite
                  : kind == Kind::Pg ? column.pg
                                     : column.maria);
    }
    if (kind != Kind::Lite) {
      // Clears a table that an earlier run may have left. The drop fails when there is none, which
      // is the normal case, so its error is ignored.
      try {
        Run("drop table " + table, kind);
      } catch (...) {}
      DropAtEnd(kind == Kind::Pg ? pg_ : maria_, table);
    }
    Run("create table " + table + " (" + columns + ", primary key (id))", kind);
    for (const auto& row : SourceRows()) {
      std::string values;
      // The value at position i belongs to kColumns[i], so the rows of SourceRows must follow that
      // array in order and length.
      for (size_t i = 0; i < row.size(); ++i) values += (i ? ", " : "") + Literal(kind, kColumns[i], row[i]);
      Run("insert into " + table + " values (" + values + ")", kind);
    }
  }

  // The table's rows ordered by id, its columns' nullability and types,
  // read behind the library's back.
  TableState Read(Kind kind, const std::string& table, bool targetFile, const std::vector<Column>& columns) {
    TableState state;
    std::string list;
    for (const Column& column : columns) list += (list.empty() ? "" : ", ") + AsText(kind, column);
    // Ordering by id lets two tables be compared row by row, whatever order their rows were stored
    // in.
    const std::string select = "select " + list + " from " + table + " order by id";
    if (kind == Kind::Lite) {
      auto db = appdb::Database::Open(folder() + (targetFile ? "litedst.db" : "lite.db"));
      appdb::Result result = db->ExecuteSqlite(select);
      for (const auto& values : result.rows) {
        std::vector<std::string> row;
        // For SQLite every expression of AsText yields a text or Null, so std::get cannot meet
        // another type here.
        for (const auto& value : values)
          row.push_back(std::holds_alternative<std::monostate>(value) ? "NULL" : std::get<std::string>(value));
        state.rows.push_back(row);
      }
      appdb::Result info = db->ExecuteSqlite("select name, \"notnull\", type from pragma_table_info('" + table + "')");
      for (const auto& values : info.rows) {
        const std::string name = vb::Lower(std::get<std::string>(values[0]));
        // SQLite reports 1 for a NOT NULL column and 0 otherwise, the reverse of what the map
        // stores.
        state.nullable[name] = std::get<int64_t>(values[1]) == 0;
        state.types[name] = std::get<std::string>(values[2]);
      }
      return state;
    }
    auto connection = kind == Kind::Pg ? pg_ : maria_;
    auto rs = connection->Execute(select);
    for (; !rs->Eof(); rs->MoveNext()) {
      std::vector<std::string> row;
      for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
        const vb::Variant& v = rs->Fields(vb::Variant(i)).Value();
        row.push_back(v.isNull() ? "NULL" : vb::CStr(v));
      }
      state.rows.push_back(row);
    }
    // Limits the lookup to the current schema or database, so a table of the same name elsewhere
    // adds no columns.
    const std::string schema = kind == Kind::Pg ? "current_schema()" : "database()";
    // Precision and scale are added when both are known, as in numeric(10,2) or integer(32,0). For
    // double precision the scale is Null, which makes the whole bracket Null, and coalesce turns
    // it into nothing.
    const std::string type = kind == Kind::Pg ? "coalesce(data_type || coalesce('(' || numeric_precision || ',' || "
                                                "numeric_scale || ')', ''), data_type)"
                                              : "column_type";
    // The table name is compared as text here, so on PostgreSQL it has to be in lower case, the
    // form in which a bare name is stored.
    auto info = connection->Execute("select column_name, is_nullable, " + type +
                                    " from information_schema.columns where table_schema = " + schema +
                                    " and table_name = '" + table + "'");
    for (; !info->Eof(); info->MoveNext()) {
      const std::string name = vb::Lower(vb::CStr(info->Fields(vb::Variant(0)).Value()));
      state.nullable[name] = vb::CStr(info->Fields(vb::Variant(1)).Value()) == "YES";
      state.types[name] = vb::CStr(info->Fields(vb::Variant(2)).Value());
    }
    return state;
  }

  // Every value, and each column's nullability, of the copy equal the source's.
  void ExpectSameAsSource(Kind from, Kind to, const std::string& target, const std::string& route,
                          const std::vector<Column>& columns) {
    SCOPED_TRACE(route + ": " + KindName(from) + " -> " + KindName(to));
    // The expected values are read from the source table and not taken from SourceRows. What the
    // source database itself made of a literal is therefore not held against the copy.
    const TableState source = Read(from, Source(from), false, columns);
    const TableState copy = Read(to, target, true, columns);
    // Stops before the loop below can index a row that the copy lacks. An ASSERT in this helper
    // ends the helper only, and the calling test goes on with its next pair.
    ASSERT_EQ(copy.rows.size(), source.rows.size()) << "rows of " << target;
    for (size_t r = 0; r < source.rows.size(); ++r) {
      for (size_t c = 0; c < columns.size(); ++c) {
        const std::string& s = source.rows[r][c];
        const std::string& t = copy.rows[r][c];
        EXPECT_TRUE(SameValue(columns[c], s, t))
            << columns[c].name << " of row " << r + 1 << " (" << copy.types.at(columns[c].name)
            << "): " << s.substr(0, 80) << " became " << t.substr(0, 80);
      }
    }
    for (const Column& column : columns) {
      // Asking for the name first turns a missing column into a test failure, where at() would
      // throw.
      ASSERT_TRUE(copy.nullable.count(column.name)) << column.name;
      EXPECT_EQ(copy.nullable.at(column.name), source.nullable.at(column.name)) << "nullability of " << column.name;
    }
    // Equal values alone would not show a column that became wider or changed its type, so two
    // declared types are checked on the servers as well.
    if (to != Kind::Lite) {
      EXPECT_EQ(vb::Lower(copy.types.at("n10")), to == Kind::Pg ? "numeric(10,2)" : "decimal(10,2)");
      EXPECT_EQ(vb::Lower(copy.types.at("dbl")), to == Kind::Pg ? "double precision" : "double");
    }
  }

  // The target table's name on a kind, dropped at the end.
  std::string Target(Kind to, const std::string& base) {
    // A leftover table from an earlier run would make the copy fail or be read in its place, so a
    // server's table is dropped both now and at the end. For SQLite only the name is made.
    const std::string table = Unique(base);
    if (to != Kind::Lite) {
      try {
        Run("drop table " + table, to);
      } catch (...) {}
      DropAtEnd(to == Kind::Pg ? pg_ : maria_, table);
    }
    return table;
  }

  // A SQLite target is the second file; for a server the alias is the same as the source's.
  static std::string TargetAlias(Kind to) { return to == Kind::Lite ? "litedst" : KindName(to); }

  // The prefix names the table in a join, as in s.id, where both tables have an id column.
  static std::string SelectList(const std::string& prefix, const std::vector<Column>& columns) {
    std::string list;
    for (const Column& column : columns) list += (list.empty() ? "" : ", ") + prefix + column.name;
    return list;
  }

  std::string pgDsn_, mariaDsn_;
  std::shared_ptr<ado::Connection> pg_, maria_;
};

constexpr Kind kKinds[] = {Kind::Lite, Kind::Pg, Kind::Maria};

const std::vector<Column> kAllColumns(std::begin(kColumns), std::end(kColumns));

// Without long columns: the rows between servers move by the engine's transfer.
std::vector<Column> ShortColumns() {
  std::vector<Column> columns;
  // Two of the twelve columns go, txt and bin. The test for txt is by name because req is also
  // compared as Text and has to stay.
  for (const Column& column : kColumns)
    if (column.compare != Compare::Bytes && std::string(column.name) != "txt") columns.push_back(column);
  return columns;
}

TEST_F(KeptValues, CreateTableAsKeepsEveryValue) {
  // Two column sets and nine pairs give 18 copies.
  for (const std::vector<Column>& columns : {kAllColumns, ShortColumns()}) {
    const std::string set = columns.size() == kAllColumns.size() ? "all" : "short";
    for (Kind from : kKinds) {
      for (Kind to : kKinds) {
        // The name carries the column set and the source kind, so copies into one database do not
        // collide. The target kind can be left out, as each kind is a database of its own.
        const std::string table = Target(to, "cta_" + set + "_" + KindName(from));
        std::string query = "select " + SelectList("", columns) + " from [" + KindName(from) + "]." + Source(from);
        try {
          ferry->CreateTableAs("[" + TargetAlias(to) + "]." + table, query);
        } catch (const Error& e) {
          // The failure is recorded and the loop goes on, so one broken pair does not hide the
          // others and no missing table is read.
          ADD_FAILURE() << set << " " << KindName(from) << " -> " << KindName(to) << ": " << e.description();
          continue;
        }
        ExpectSameAsSource(from, to, table, "CreateTableAs of " + set, columns);
      }
    }
  }
}

}  // namespace
}  // namespace fdk::testing

namespace fdk::testing {
namespace {

// A result that joins the source with a table of another alias, saved into
// a new table of each kind.
TEST_F(KeptValues, SavingAJoinOfTwoAliasesKeepsEveryValue) {
  // The keys live under a third alias, so the join crosses two aliases whatever the source is. Its
  // ids 1 to 4 match the source rows one to one, so the join neither drops nor repeats a row.
  AddLiteAlias({"create table keys (id integer not null, tag varchar(10))",
                "insert into keys values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')"},
               "tags");
  for (Kind from : kKinds) {
    for (Kind to : kKinds) {
      const std::string table = Target(to, std::string("save_") + KindName(from));
      // The extra column k.tag is saved with the rest but not compared, since the check reads the
      // columns of kAllColumns only.
      RecordsetPtr rows = ferry->SQLRead("select " + SelectList("s.", kAllColumns) + ", k.tag from [" + KindName(from) +
                                         "]." + Source(from) + " s, [tags].keys k where s.id = k.id");
      ASSERT_TRUE(rows);
      std::string message;
      try {
        ASSERT_TRUE(ferry->SaveRecordsetToTable(rows, "[" + TargetAlias(to) + "]." + table, message)) << message;
      } catch (const Error& e) {
        ADD_FAILURE() << KindName(from) << " -> " << KindName(to) << ": " << e.description();
        continue;
      }
      ExpectSameAsSource(from, to, table, "SaveRecordsetToTable", kAllColumns);
    }
  }
}

}  // namespace
}  // namespace fdk::testing

namespace fdk::testing {
namespace {

// Column names with a blank, a quote, a "]" and a keyword, and a target
// table name with blanks, arrive whole on every kind of target.
TEST_F(KeptValues, NamesArriveWhole) {
  const std::vector<std::string> names = {"a b", "it's", "x]y", "select"};
  for (Kind to : kKinds) {
    SCOPED_TRACE(KindName(to));
    auto rs = ado::Recordset::Create();
    for (const std::string& name : names) rs->Fields().Append(name, ado::adVarChar, 10, ado::adFldIsNullable);
    rs->Open();
    rs->AddNew();
    // Each value repeats its column's name, as in "v x]y", so a value that lands in the wrong
    // column is noticed. The longest, "v select", has 8 characters and fits the 10 declared.
    for (const std::string& name : names) rs->Fields(vb::Variant(name)).SetValue(vb::Variant("v " + name));
    rs->Update();
    const std::string saved = Target(to, "names");
    std::string message;
    ASSERT_TRUE(ferry->SaveRecordsetToTable(rs, "[" + TargetAlias(to) + "]." + saved, message)) << message;
    RecordsetPtr back = ferry->SQLRead("select * from [" + TargetAlias(to) + "]." + saved);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Fields().Count(), static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      // Fields are fetched by position, so a changed name shows as a difference and not as a
      // failed lookup.
      EXPECT_EQ(back->Fields(vb::Variant(static_cast<int32_t>(i))).Name(), names[i]);
      EXPECT_EQ(vb::CStr(back->Fields(vb::Variant(static_cast<int32_t>(i))).Value()), "v " + names[i]);
    }

    // CreateTableAs keeps a name with blanks whole.
    const std::string spaced = Unique("two words");
    // MariaDB takes back quotes around a name; the other two take double quotes.
    const std::string quote = to == Kind::Maria ? "`" : "\"";
    if (to != Kind::Lite) {
      try {
        Run("drop table " + quote + spaced + quote, to);
      } catch (...) {}
      // The name is registered with its quotes on, since it has blanks and could not stand bare in
      // a drop statement.
      DropAtEnd(to == Kind::Pg ? pg_ : maria_, quote + spaced + quote);
    }
    std::string query = "select id, n10 from [lite]." + Source(Kind::Lite);
    // The name follows the alias without any quotes, so everything after the dot, blanks included,
    // must be taken as the table name.
    ferry->CreateTableAs("[" + TargetAlias(to) + "]." + spaced, query);
    const std::string count = "select count(*) from " + quote + spaced + quote;
    if (to == Kind::Lite) {
      auto db = appdb::Database::Open(folder() + "litedst.db");
      // The source has four rows; reading them under the quoted name shows that the table was not
      // made under the first word alone.
      EXPECT_EQ(std::get<int64_t>(db->ExecuteSqlite(count).rows[0][0]), 4);
    } else {
      auto rows = (to == Kind::Pg ? pg_ : maria_)->Execute(count);
      EXPECT_EQ(vb::CLng(rows->Fields(vb::Variant(0)).Value()), 4);
    }
  }
}

}  // namespace
}  // namespace fdk::testing

namespace fdk::testing {
namespace {

// A value the new table's column cannot hold fails the save, naming the
// column, and leaves no table behind; nothing is rounded or cut.
TEST_F(KeptValues, SaveErrorsNameTheColumn) {
  // Describes the column amount, the value put into it and a part of the message expected for it.
  struct Case {
    const char* what;
    int32_t type;
    int64_t size;
    uint8_t precision, scale;
    vb::Variant value;
    const char* says;
  };
  // numeric(5,2) leaves three digits before the point and 12345.67 needs five. 1.234 has three
  // decimals where two fit, and abcd has four characters for three.
  const Case cases[] = {
      {"numeric too wide", ado::adNumeric, 19, 5, 2, vb::Variant(vb::Decimal{"12345.67"}), "too wide for numeric(5,2)"},
      {"numeric rounded", ado::adNumeric, 19, 5, 2, vb::Variant(vb::Decimal{"1.234"}), "would be rounded"},
      {"text too long", ado::adVarChar, 3, 0, 0, vb::Variant("abcd"), "too long for its 3"},
  };
  for (Kind to : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KindName(to)) + ": " + c.what);
      auto rs = ado::Recordset::Create();
      // This column comes first and its value fits, so the message has to pick out the second
      // column and cannot just name the first.
      rs->Fields().Append("id", ado::adInteger, 0, ado::adFldIsNullable);
      rs->Fields().Append("amount", c.type, c.size, ado::adFldIsNullable);
      rs->Fields(vb::Variant("amount")).SetPrecision(c.precision);
      rs->Fields(vb::Variant("amount")).SetNumericScale(c.scale);
      rs->Open();
      rs->AddNew();
      rs->Fields(vb::Variant("id")).SetValue(vb::Variant(int32_t{1}));
      rs->Fields(vb::Variant("amount")).SetValue(c.value);
      rs->Update();
      const std::string table = Target(to, "refused");
      std::string message, description;
      try {
        ferry->SaveRecordsetToTable(rs, "[" + TargetAlias(to) + "]." + table, message);
      } catch (const Error& e) {
        description = e.description();
      }
      // If nothing was thrown, description is still empty and this fails. Searching backwards from
      // position 0 finds the text only at the very start, so this tests how the message begins.
      EXPECT_EQ(description.rfind("Column amount of row 1 of " + table + ": ", 0), 0u) << description;
      EXPECT_NE(description.find(c.says), std::string::npos) << description;
      // DropTable returns false when there was nothing to drop, so this both checks and cleans up.
      EXPECT_FALSE(ferry->DropTable("[" + TargetAlias(to) + "]." + table)) << "no table is left";
    }
  }
}

}  // namespace
}  // namespace fdk::testing

namespace fdk::testing {
namespace {

// SELECT ... INTO a server alias from another alias makes the table as
// CreateTableAs does (within one alias the server runs its own statement).
TEST_F(KeptValues, SelectIntoAServerKeepsEveryValue) {
  for (Kind from : kKinds) {
    for (Kind to : {Kind::Pg, Kind::Maria}) {
      // With the pairs inside one server left out, four remain: SQLite to each server and each
      // server to the other.
      if (from == to) continue;
      const std::string table = Target(to, std::string("into_") + KindName(from));
      // The target stands inside the statement itself, so the library has to find the INTO part
      // and split it from the query. An error is not caught here and ends the test.
      ferry->SQLWrite("select " + SelectList("", kAllColumns) + " into [" + TargetAlias(to) + "]." + table + " from [" +
                      KindName(from) + "]." + Source(from));
      ExpectSameAsSource(from, to, table, "SELECT ... INTO", kAllColumns);
    }
  }
}

}  // namespace
}  // namespace fdk::testing
