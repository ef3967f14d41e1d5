// Result delivery: schema files, value texts, row fetching and the rowset
// file's format against real drivers.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine_fixtures.h"
#include "vorx.h"

namespace {

const std::string kEvery = enginetest::Unique("vorx_every");

using enginetest::Connection;
using enginetest::Exec;

// Parses a file with libxml2; empty when it is not well-formed XML.
struct XmlDoc {
  // XML_PARSE_NONET keeps the parser from fetching anything over the network. On failure doc is
  // null, which callers must check.
  explicit XmlDoc(const std::string& path) : doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET)) {}
  // The struct owns the document, and a copy of the struct would free it twice. Hand on the doc
  // pointer instead, as the calls to AttributeTypes do, and only while the struct lives.
  ~XmlDoc() {
    if (doc) xmlFreeDoc(doc);
  }
  xmlDocPtr doc;
};

// (name attribute, rs:name attribute or "") of every s:AttributeType.
std::vector<std::pair<std::string, std::string>> AttributeTypes(xmlDocPtr doc) {
  std::vector<std::pair<std::string, std::string>> out;
  // An explicit stack walks the tree. Children are pushed from last to first, so the first is
  // popped next and the results come out in document order, which the column checks rely on.
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    for (xmlNodePtr child = node ? node->last : nullptr; child; child = child->prev) stack.push_back(child);
    // libxml2 keeps the prefix apart from node->name, so "s:AttributeType" is compared here as
    // "AttributeType".
    if (!node || node->type != XML_ELEMENT_NODE ||
        std::strcmp(reinterpret_cast<const char*>(node->name), "AttributeType"))
      continue;
    // xmlGetProp matches the local name whatever the namespace, so it returns the first of name
    // and rs:name in the element. The plain name therefore has to be written first.
    xmlChar* name = xmlGetProp(node, BAD_CAST "name");
    xmlChar* real = xmlGetNsProp(node, BAD_CAST "name", BAD_CAST "urn:schemas-microsoft-com:rowset");
    // The texts are copied into strings before xmlFree releases them; an attribute that is absent
    // becomes an empty string.
    out.emplace_back(name ? reinterpret_cast<char*>(name) : "", real ? reinterpret_cast<char*>(real) : "");
    xmlFree(name);
    xmlFree(real);
  }
  return out;
}

// Compares byte for byte, so a change of spacing or attribute order counts as a difference. With
// VORX_UPDATE_GOLDEN set, the stored file is overwritten first and the comparison then agrees by
// itself; the result needs reading by eye before it is kept.
void CheckGolden(const std::filesystem::path& produced, const std::string& goldenName) {
  const std::filesystem::path golden = std::filesystem::path(VORX_TEST_DATA) / goldenName;
  const std::string bytes = fdtest::ReadFile(produced);
  if (std::getenv("VORX_UPDATE_GOLDEN")) fdtest::WriteFile(golden, bytes);
  EXPECT_EQ(bytes, fdtest::ReadFile(golden)) << "differs from " << golden;
  // Parsed separately, because equal bytes say nothing about the XML when the stored file has just
  // been rewritten.
  XmlDoc xml(produced.string());
  EXPECT_NE(xml.doc, nullptr) << produced << " is not well-formed";
}

// Gives each test a folder of its own as the engine's root and one SQLite connection. Start leaves
// the schema file's path in path, and Path reads it back.
class Results : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closing slash is needed: the tests expect file names to follow the root text directly.
    root = dir.path().string() + "/";
    PassSetting("RootDir", root.c_str());
    enginetest::MakeSqliteFile(dir / "r.db", "pragma user_version = 1;");
    c = Connection(OpenDatabase((dir / "r.db").c_str()));
    ASSERT_GE(c.get(), 0);
  }
  // The setting is process-wide, so without this later tests would write to a folder that belonged
  // to this one.
  void TearDown() override { PassSetting("RootDir", enginetest::DefaultRootDir().c_str()); }

  // Prepares, executes and steps to the first result.
  int32_t Start(const std::string& sql, int32_t* affected = nullptr) {
    int32_t q = MakeSQL(c, sql.c_str());
    EXPECT_GE(q, 0) << sql << ": " << enginetest::DriverError(c);
    // EXPECT does not stop the function, so a failed prepare has to leave here before its negative
    // number is used as a statement.
    if (q < 0) return q;
    EXPECT_GE(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
    // NextResult is given no buffer size, so the caller must provide room for the root and the
    // file name; 64 bytes are added for the name. Refilling with zeros also removes the path of an
    // earlier result.
    path.assign(root.size() + 64, '\0');
    int32_t count = -7;
    EXPECT_EQ(NextResult(c, q, path.data(), &count), 1) << enginetest::DriverError(c, q);
    if (affected) *affected = count;
    return q;
  }
  // The string is longer than the path and padded with zeros. Going through c_str() cuts it at the
  // first zero, without which no comparison would match.
  std::string Path() const { return path.c_str(); }

  // Members are destroyed in reverse order, so the connection c closes before dir goes. Keep c
  // declared after dir.
  fdtest::ScratchDir dir;
  std::string root;
  std::string path;
  Connection c;
};

TEST_F(Results, ValueTexts) {
  Exec(c,
       "create table v (i integer, s varchar(10), d double, n numeric(10,2), t timestamp, b bigint, "
       "f double, neg integer)");
  Exec(c, "insert into v values (NULL, '', 0.1, 12.50, '2001-05-17 08:30:00', 9000000000, 1e-7, -3)");
  int32_t q = Start("select i, s, d, n, t, b, f, neg from v");
  EXPECT_EQ(Path(), root + "VORX_00_00_01.XML");
  EXPECT_TRUE(std::filesystem::exists(Path()));
  ASSERT_EQ(NextRecord(c, q), 1);
  struct Case {
    int column;
    int32_t result;
    const char* text;
  };
  // Result 0 marks NULL and 1 a value. The timestamp's dashes become slashes, 9000000000 shows
  // that values beyond 32 bits stay whole, and 12.50 comes back as 12.5 from SQLite.
  const Case cases[] = {
      {1, 0, ""},           {2, 1, ""},      {3, 1, "0.1"}, {4, 1, "12.5"}, {5, 1, "2001/05/17 08:30:00"},
      {6, 1, "9000000000"}, {7, 1, "1e-07"}, {8, 1, "-3"},
  };
  for (const auto& k : cases) {
    char buffer[64];
    // Without zeros in the buffer, the comparison holds only if the engine ends the text itself,
    // for NULL as well.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(GetFieldByIndex(c, q, k.column, buffer, sizeof(buffer)), k.result) << k.column;
    EXPECT_STREQ(buffer, k.text) << k.column;
  }
  double value = 42;
  EXPECT_EQ(GetDoubleFieldByIndex(c, q, 1, &value), 0);
  EXPECT_EQ(value, 42);  // NULL leaves it untouched
  EXPECT_EQ(GetDoubleFieldByIndex(c, q, 3, &value), 1);
  EXPECT_EQ(value, 0.1);
  EXPECT_EQ(GetDoubleFieldByIndex(c, q, 6, &value), 1);
  EXPECT_EQ(value, 9e9);
  EXPECT_EQ(GetDoubleFieldByIndex(c, q, 2, &value), -20);  // varchar has no numeric form
  // A value longer than the buffer is an error, and nothing is written past it.
  char small[6] = {'x', 'x', 'x', 'x', 'x', '!'};
  // The timestamp has 19 characters and needs 20 bytes with its terminator, but only 5 are
  // offered. The sixth byte, '!', lies outside the stated size and shows any write beyond it.
  EXPECT_EQ(GetFieldByIndex(c, q, 5, small, 5), -20);
  EXPECT_EQ(small[5], '!');
  // Columns count from 1 and the query has eight, so 9 and 0 lie just outside either end.
  EXPECT_EQ(GetFieldByIndex(c, q, 9, small, 5), -23);
  EXPECT_EQ(GetFieldByIndex(c, q, 0, small, 5), -23);
  EXPECT_EQ(NextRecord(c, q), 0);
  // A second result on a driver without multiple results.
  int32_t count = 0;
  EXPECT_EQ(NextResult(c, q, path.data(), &count), 0);
  // The number in the name moves on with the call even though there was no further result.
  EXPECT_EQ(Path(), root + "VORX_00_00_02.XML");
  FreeSQL(c, q);
}

TEST_F(Results, SchemaFileThatCannotBeCreated) {
  const std::string missing = root + "no-such-folder/";
  PassSetting("RootDir", missing.c_str());
  // Start is not used here, because it expects NextResult to succeed.
  int32_t q = MakeSQL(c, "select 1 as a");
  ASSERT_EQ(Execute(c, q, -1), 0);
  path.assign(missing.size() + 64, '\0');
  int32_t count = 0;
  EXPECT_EQ(NextResult(c, q, path.data(), &count), -17);
  // The argument keeps at most 39 bytes of the path.
  const std::string file = missing + "VORX_00_00_01.XML";
  // The caller receives the full path even though the call failed; only the message text is
  // shortened.
  EXPECT_EQ(Path(), file);
  EXPECT_EQ(enginetest::Message(-17), "Cannot create file " + file.substr(0, 39) + ".");
  FreeSQL(c, q);
}

TEST_F(Results, LongValuesComeWholeAndNumbersIgnoreTheLocale) {
  Exec(c, "create table w (s varchar(5), d double)");
  // SQLite does not enforce the 5 in varchar(5), so the value is far longer than the declared
  // width and a buffer sized from that width would not hold it.
  const std::string longText(3000, 'y');
  Exec(c, "insert into w values ('" + longText + "', 2.5)");
  // A German number format in the process must not change the engine's texts.
  const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
  int32_t q = Start("select s, d from w");
  ASSERT_EQ(NextRecord(c, q), 1);
  std::vector<char> buffer(4000);
  EXPECT_EQ(GetFieldByIndex(c, q, 1, buffer.data(), static_cast<int32_t>(buffer.size())), 1);
  EXPECT_EQ(std::string(buffer.data()), longText);
  EXPECT_EQ(GetFieldByIndex(c, q, 2, buffer.data(), 16), 1);
  EXPECT_STREQ(buffer.data(), "2.5");
  if (old) std::setlocale(LC_ALL, "C");
  FreeSQL(c, q);
}

TEST_F(Results, LongColumnUpdateAndUnnamedColumns) {
  Exec(c, "create table m (id integer, memo longtext)");
  Exec(c, "insert into m values (1, 'long'), (2, 'longer')");
  int32_t q = Start("select id, memo from m");
  EXPECT_TRUE(std::filesystem::exists(Path()));
  EXPECT_EQ(HasResult(c, q), 2);
  // The table has two rows. The first call steps onto row one but reports the long column with
  // -22, the second returns row two, and the third finds the end. So -22 does not end the read.
  EXPECT_EQ(NextRecord(c, q), -22);
  EXPECT_EQ(NextRecord(c, q), 1);
  EXPECT_EQ(NextRecord(c, q), 0);
  FreeSQL(c, q);

  int32_t affected = -1;
  q = Start("update m set id = id + 10", &affected);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(Path(), "");
  FreeSQL(c, q);

  q = Start("select 1 as \"\", id as \"my id\", id as \"it's\", id as \"id\", id as \"id\", id as c0 from m");
  XmlDoc xml(Path());
  ASSERT_NE(xml.doc, nullptr);
  auto types = AttributeTypes(xml.doc);
  ASSERT_EQ(types.size(), 6u);
  // A name that cannot serve in XML or is already taken becomes "c" plus the column's position
  // counted from 0, with the real name in rs:name: "my id" at position 1 gives c1, and the second
  // "id" at position 4 gives c4.
  const std::pair<std::string, std::string> expected[] = {{"fld01", ""}, {"c1", "my id"}, {"c2", "it's"},
                                                          {"id", ""},    {"c4", "id"},    {"c0", ""}};
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], expected[i]) << i;
  FreeSQL(c, q);
}

TEST_F(Results, SchemaFileOfEverySqliteType) {
  Exec(c,
       "create table every (c_int integer, c_small smallint, c_tiny tinyint, c_big bigint, c_bit bit, "
       "c_real real, c_float float, c_double double, c_numeric numeric(10,2), c_decimal decimal(8,3), "
       "c_char char(5), c_varchar varchar(40), c_date date, c_time time, c_stamp timestamp, "
       "c_varbinary varbinary(16))");
  // The table stays empty: NextResult writes the schema file from the column descriptions, before
  // any row is fetched.
  int32_t q = Start("select * from every");
  CheckGolden(Path(), "schema_sqlite.xml");
  FreeSQL(c, q);
  q = Start("select id from (select 1 as id) x, (select 'a' as memo) y");
  FreeSQL(c, q);
  Exec(c, "create table longs (c_text text, c_blob blob, c_memo longtext)");
  q = Start("select * from longs");
  CheckGolden(Path(), "schema_sqlite_long.xml");
  FreeSQL(c, q);
}

TEST(ServerResults, SchemaFileOfEveryPostgresTypeAndMultipleResults) {
  FD_REQUIRE_ENV(pg, "FD_TEST_PG_DSN");
  fdtest::ScratchDir dir;
  const std::string root = dir.path().string() + "/";
  // This test does not use the fixture, so it sets the root folder itself and must restore it at
  // the end.
  PassSetting("RootDir", root.c_str());
  Connection c(OpenDatabase(enginetest::DsnText(pg).c_str()));
  ASSERT_GE(c.get(), 0);
  // Removes a table left by an earlier run; the result is ignored.
  ExecuteDirect(c, "drop table if exists " + kEvery);
  Exec(c, "create table " + kEvery +
              " (c_int integer, c_small smallint, c_big bigint, c_bool boolean, "
              "c_real real, c_double double precision, c_numeric numeric(10,2), c_char char(5), "
              "c_varchar varchar(40), c_date date, c_time time, c_stamp timestamp, c_uuid uuid)");
  Exec(c, "insert into " + kEvery +
              " values (1, 2, 3, true, 1.5, 0.1, 12.50, 'ab', 'x''y', '2001-05-17', "
              "'08:30:00', '2001-05-17 08:30:00', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11')");
  int32_t q = MakeSQL(c, "select * from " + kEvery);
  ASSERT_GE(Execute(c, q, -1), 0);
  std::string path(root.size() + 64, '\0');
  int32_t count = 0;
  ASSERT_EQ(NextResult(c, q, path.data(), &count), 1) << enginetest::Message(-12);
  CheckGolden(path.c_str(), "schema_postgresql.xml");
  ASSERT_EQ(NextRecord(c, q), 1);
  char value[64];
  // Booleans read as "1", numeric(10,2) keeps both decimals, and char(5) is padded to five
  // characters. Only the timestamp gets slashes; a plain date keeps its dashes.
  const std::pair<int, const char*> texts[] = {{1, "1"},           {4, "1"},         {6, "0.1"},
                                               {7, "12.50"},       {8, "ab   "},     {9, "x'y"},
                                               {10, "2001-05-17"}, {11, "08:30:00"}, {12, "2001/05/17 08:30:00"}};
  for (const auto& [column, text] : texts) {
    EXPECT_EQ(GetFieldByIndex(c, q, column, value, sizeof(value)), 1) << column;
    EXPECT_STREQ(value, text) << column;
  }
  FreeSQL(c, q);
  Exec(c, "drop table " + kEvery);

  // Two results of one statement: a count, then rows, in numbered files.
  q = MakeSQL(c,
              "create temporary table vorx_two (a integer); insert into vorx_two values (1), (2); "
              "select a from vorx_two order by a");
  ASSERT_GE(q, 0) << enginetest::DriverError(c);
  ASSERT_GE(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
  int results = 0;
  int32_t r;
  while ((r = NextResult(c, q, path.data(), &count)) == 1) ++results;
  EXPECT_EQ(r, 0) << enginetest::DriverError(c, q);
  // The create, the insert and the select each count as one result, and the fourth call returns 0.
  // File numbers start again at 01 for the new statement and follow the calls, so the rows of the
  // select belong to 03 and the last call leaves 04 in path.
  EXPECT_EQ(results, 3);
  EXPECT_EQ(std::string(path.c_str()), root + "VORX_00_00_04.XML");
  EXPECT_TRUE(std::filesystem::exists(root + "VORX_00_00_03.XML"));
  FreeSQL(c, q);
  PassSetting("RootDir", enginetest::DefaultRootDir().c_str());
}

}  // namespace
