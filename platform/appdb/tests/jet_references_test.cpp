// External references: what each form declares and how the statement names
// it. external_test.cpp reads and writes through them.

#include <fstream>

#include "fdtest/fixtures.h"
#include "jet_cases.h"

namespace appdb {
namespace {

using K = ExternalReference::Kind;
using test::Expand;
using test::ExpectRefusals;
using test::Squeeze;

// A Jet text with one external reference and all that its translation must declare. The expected
// texts carry {0} and {s0}, which Expand fills from the translation itself, so no hash is written
// down here.
struct RefCase {
  const char* jet;
  const char* statement;
  K kind;
  // "Access" is expected where the connect text starts with a semicolon and names no type.
  const char* isam;
  // The DATABASE value for files, but for ODBC the whole connection string after "ODBC;".
  const char* database;
  // A text file's # comes back as a dot, so [orders#TXT] gives orders.txt with its extension in
  // lower case.
  const char* table;
  // The statements to run before the main one, in order.
  std::vector<const char*> prelude;
};

const RefCase kRefCases[] = {
    {"SELECT o.ID FROM [Text;DATABASE=/feed].[orders#TXT] o",
     "SELECT o.ID FROM {0} o",
     K::Text,
     "Text",
     "/feed",
     "orders.txt",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_text('/feed', 'orders.txt', 'delimited')"}},
    {"SELECT * FROM [Text;FMT=Fixed;DATABASE=/feed;].[wide#txt]",
     "SELECT * FROM {0}",
     K::Text,
     "Text",
     "/feed",
     "wide.txt",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_text('/feed', 'wide.txt', 'fixed')"}},
    {"SELECT * FROM [Excel 5.0;DATABASE=/data/b.xls;].[Sheet1$]",
     "SELECT * FROM {0}",
     K::FileDatabase,
     "Excel 5.0",
     "/data/b.xls",
     "Sheet1$",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_file('Excel 5.0', '/data/b.xls', 'Sheet1$')"}},
    {"SELECT * FROM [HTML Import;DATABASE=/data/p.htm].Table1",
     "SELECT * FROM {0}",
     K::FileDatabase,
     "HTML Import",
     "/data/p.htm",
     "Table1",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_file('HTML Import', '/data/p.htm', 'Table1')"}},
    {"SELECT c.NAME FROM [dBase 5.0;DATABASE=/data/dbf].client AS c",
     "SELECT c.NAME FROM {0} AS c",
     K::FileDatabase,
     "dBase 5.0",
     "/data/dbf",
     "client",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_file('dBase 5.0', '/data/dbf', 'client')"}},
    // A file that is not there yet is a SQLite file: ATTACHed, never made by a read.
    {"SELECT i.* FROM [;DATABASE=/nowhere/shop.mdb;].items i",
     "SELECT i.* FROM {0} i",
     K::SqliteFile,
     "Access",
     "/nowhere/shop.mdb",
     "items",
     {"SELECT fd_attach('/nowhere/shop.mdb', '{s0}', 0)"}},
    // A data source gets the qualified name whole, its brackets as written.
    {"SELECT c.ID FROM [ODBC;DSN=crm;UID=ann;PWD=pw].dbo.client c",
     "SELECT c.ID FROM {0} c",
     K::Odbc,
     "ODBC",
     "DSN=crm;UID=ann;PWD=pw",
     "dbo.client",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_odbc('DSN=crm;UID=ann;PWD=pw', 'dbo.client')"}},
    {"SELECT * FROM [ODBC;DSN=crm].[two words]",
     "SELECT * FROM {0}",
     K::Odbc,
     "ODBC",
     "DSN=crm",
     "[two words]",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_odbc('DSN=crm', '[two words]')"}},
    // One reference used twice is declared once.
    {"SELECT x.K FROM [Text;DATABASE=/f].[a#txt] x, [Text;DATABASE=/f].[a#txt] y WHERE x.K = y.K",
     "SELECT x.K FROM {0} x, {0} y WHERE x.K = y.K",
     K::Text,
     "Text",
     "/f",
     "a.txt",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_text('/f', 'a.txt', 'delimited')"}},
    // A quote in a path stays inside its literal.
    {"SELECT * FROM [Text;DATABASE=/it's].[a#txt]",
     "SELECT * FROM {0}",
     K::Text,
     "Text",
     "/it's",
     "a.txt",
     {"CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_text('/it''s', 'a.txt', 'delimited')"}},
};

TEST(JetReferences, EachFormIsDeclaredAndNamed) {
  for (const RefCase& c : kRefCases) {
    SCOPED_TRACE(c.jet);
    const Translation t = TranslateJet(c.jet);
    // An ASSERT, since references[0] is read next and a missing element would be undefined
    // behaviour. The case that names one file twice also proves here that the two uses share a
    // reference.
    ASSERT_EQ(t.references.size(), 1u);
    const ExternalReference& r = t.references[0];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.isam, c.isam);
    EXPECT_EQ(r.database, c.database);
    EXPECT_EQ(r.table, c.table);
    EXPECT_FALSE(r.isTarget);
    EXPECT_EQ(Squeeze(t.statement), Squeeze(Expand(c.statement, t)));
    ASSERT_EQ(t.prelude.size(), c.prelude.size());
    // The prelude is compared without Squeeze, so its blanks must match exactly, unlike those of
    // the statement.
    for (size_t i = 0; i < c.prelude.size(); ++i) EXPECT_EQ(t.prelude[i], Expand(c.prelude[i], t));
    // What the prelude declares, the cleanup lets go of.
    ASSERT_EQ(t.cleanup.size(), 1u);
    // The undoing follows the kind: an attached SQLite file is detached by its schema name {s0},
    // while the virtual table made for the other kinds is dropped by its own name {0}.
    EXPECT_EQ(t.cleanup[0],
              Expand(c.kind == K::SqliteFile ? "SELECT fd_detach('{s0}')" : "DROP TABLE IF EXISTS {0}", t));
  }
}

// The default alias is taken out with its dot, even with a blank after the dot, as in
// "[fdk_default_dbalias]. TASK", and the bare table name stays.
TEST(JetReferences, TheApplicationDatabaseNeedsNoReference) {
  test::ExpectTranslations({
      {"DELETE * FROM [fdk_default_dbalias]. TASK WHERE USER_ID=1", "DELETE FROM TASK WHERE USER_ID=1"},
      {"SELECT JOB_NAME FROM [fdk_default_dbalias].JOB_ORDER WHERE USER_ID=2",
       "SELECT JOB_NAME FROM JOB_ORDER WHERE USER_ID=2"},
      // Brackets without a connect text are names.
      {"SELECT [My Table].[Col] FROM [My Table]", "SELECT [My Table].[Col] FROM [My Table]"},
  });
  // Comparing texts would not show a reference declared but unused, so the list is checked by
  // itself.
  EXPECT_TRUE(TranslateJet("SELECT * FROM [fdk_default_dbalias].TASK").references.empty());
}

TEST(JetReferences, ReferencesKeepStatementOrderAndCleanUpInReverse) {
  const Translation t = TranslateJet(
      "SELECT * FROM [;DATABASE=/nowhere/a.db;].t1 a, [;DATABASE=/nowhere/a.db;].t2 b, [Text;DATABASE=/f].[c#txt] c");
  // Each table keeps its own reference even where two share a file: three references here, but two
  // prelude statements.
  ASSERT_EQ(t.references.size(), 3u);
  EXPECT_EQ(t.references[0].table, "t1");
  EXPECT_EQ(t.references[1].table, "t2");
  // Two tables of one file share one ATTACH.
  EXPECT_EQ(t.prelude.size(), 2u);
  // The prelude attaches a.db and then declares the text table, so the cleanup drops {2} first and
  // detaches {s0} last.
  EXPECT_EQ(t.cleanup,
            (std::vector<std::string>{Expand("DROP TABLE IF EXISTS {2}", t), Expand("SELECT fd_detach('{s0}')", t)}));
}

// The connect text has the same form as the shop.mdb case above. Only the file on disk differs, so
// its content decides between fd_attach and fd_file.
TEST(JetReferences, AJetFileIsReadThroughTheFileKinds) {
  fdtest::ScratchDir dir;
  const std::string path = (dir.path() / "old.mdb").string();
  // The length 20 must be given because the text starts with a NUL, at which a plain C string
  // would end empty. The unnamed stream closes at the end of this statement, so the header is on
  // disk before TranslateJet looks at it.
  std::ofstream(path, std::ios::binary) << std::string("\0\1\0\0Standard Jet DB\0", 20);
  const Translation t = TranslateJet("SELECT * FROM [;DATABASE=" + path + ";].items");
  ASSERT_EQ(t.references.size(), 1u);
  EXPECT_EQ(t.references[0].kind, K::FileDatabase);
  EXPECT_EQ(t.references[0].isam, "Access");
  EXPECT_EQ(t.prelude,
            (std::vector<std::string>{
                Expand("CREATE VIRTUAL TABLE IF NOT EXISTS {0} USING fd_file('Access', '" + path + "', 'items')", t)}));
}

// DATABASE= with nothing after it counts as missing, and the WHERE after the dot is not taken for
// a table name.
TEST(JetReferences, RefusesIncompleteReferences) {
  ExpectRefusals({
      {"SELECT * FROM [Text;FMT=Fixed].[a#txt]", "names no DATABASE"},
      {"SELECT * FROM [Excel 5.0;DATABASE=;].[Sheet1$]", "names no DATABASE"},
      {"SELECT * FROM [Text;DATABASE=/f]. WHERE 1", "names no table"},
      {"SELECT * FROM [Text;DATABASE=/f].", "names no table"},
  });
  // The refusal quotes the connect text without its password.
  try {
    TranslateJet("SELECT * FROM [Excel 5.0;PWD=s3cret].[Sheet1$]");
    // Without this line a text that translated would skip the catch block and pass unchecked.
    ADD_FAILURE() << "no error";
  } catch (const fdk::Error& e) {
    // The two checks belong together: the first shows the password is gone, the second that it was
    // masked in the quoted text, not that the quotation was dropped.
    EXPECT_EQ(e.description().find("s3cret"), std::string::npos) << e.description();
    EXPECT_NE(e.description().find("PWD=***"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace appdb
