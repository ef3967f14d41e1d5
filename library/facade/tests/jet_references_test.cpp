/*
 * Checks how [alias].table references in a statement become links that the application database's
 * engine can follow. FormatQuery gets the statement, the home alias whose connection will run it
 * and a directory of aliases; it drops the home's own prefixes and replaces the other references
 * by links built from the alias's kind, path and login. An empty home stands for the application
 * database itself. The directories live in memory and the results are compared as text, so no
 * database is opened and the tests share no state.
 */
#include "fdk/facade/jet_references.h"

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"
#include "table_directory.h"

namespace fdk {
namespace {

using testing::TableDirectory;

// Each entry gives the alias name, database or path, data source name, user, password and kind,
// followed by a number. "Sales" is registered with a capital on purpose, for the cases about
// matching lower case.
TableDirectory ExampleAliases() {
  return TableDirectory({
      {"csv", "/feed", "", "", "", "Text", 3},
      {"book", "/b.xls", "", "", "", "Excel 5.0", 3},
      {"shop", "/shop.mdb", "", "", "", "Access", 2},
      {"web", "/p.htm", "", "", "", "HTML", 3},
      {"crm", "", "crm", "ann", "s3cret", "SQL", 4},
      {"fixed", "/fx", "", "", "", "Text;FMT=Fixed", 3},
      {"base", "/dbf", "", "", "", "dBase 5.0", 3},
      {"Sales", "", "salesdsn", "", "", "ODBC", 4},
      {"big", "", "big", "", "", "DB2", 4},
  });
}

TEST(FormatQuery, RewritesEachKindOfReferenceForTheApplicationDatabase) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The kind decides the form of the link. Text and Excel put the table name in brackets with a
  // suffix, so orders becomes [orders#TXT] and Sheet1 becomes [Sheet1$]; for other kinds the name
  // follows the link as it stands. References to the application database just lose their prefix,
  // since the statement runs there.
  const Case cases[] = {
      {"select * from [csv].orders", "select * from [Text;DATABASE=/feed].[orders#TXT]"},
      {"select * from [book].Sheet1", "select * from [Excel 5.0;DATABASE=/b.xls;].[Sheet1$]"},
      {"select * from [shop].items", "select * from [;DATABASE=/shop.mdb;].items"},
      {"select * from [web].Table1", "select * from [HTML Import;DATABASE=/p.htm].Table1"},
      {"select * from [crm].dbo.client", "select * from [ODBC;DSN=crm;UID=ann;PWD=s3cret].dbo.client"},
      {"select * from [fixed].f1", "select * from [Text;FMT=Fixed;DATABASE=/fx;].[f1#TXT]"},
      {"select * from [base].cust", "select * from [dBase 5.0;DATABASE=/dbf;].cust"},
      {"select * from [fdk_default_dbalias].TASK", "select * from TASK"},
      {"select * from [csv].orders o, [fdk_default_dbalias].TASK t",
       "select * from [Text;DATABASE=/feed].[orders#TXT] o, TASK t"},
      // Two sheets of one workbook each keep their own name.
      {"select * from [book].A, [book].B",
       "select * from [Excel 5.0;DATABASE=/b.xls;].[A$], [Excel 5.0;DATABASE=/b.xls;].[B$]"},
      // DB2 names are upper-cased; no login part without a user id.
      {"select * from [big].sch.tab", "select * from [ODBC;DSN=big].SCH.TAB"},
      // The rewriting matches lower-case references only.
      {"select * from [Sales].orders", "select * from [Sales].orders"},
      {"select * from [sales].orders", "select * from [ODBC;DSN=salesdsn].orders"},
  };
  TableDirectory aliases = ExampleAliases();
  for (const Case& c : cases) {
    // FormatQuery changes its argument and also returns the text, so each case works on a copy and
    // both results are checked.
    std::string statement = c.in;
    EXPECT_EQ(FormatQuery(statement, "", aliases), c.out) << c.in;
    EXPECT_EQ(statement, c.out) << "rewritten in place: " << c.in;
  }
}

TEST(FormatQuery, OnAnAccessHomeDropsItsPrefixesAndReachesTheApplicationDatabase) {
  TableDirectory aliases = ExampleAliases();
  std::string statement = "select * from [shop].items i, [fdk_default_dbalias].TASK t";
  // With another home, the application database is no longer local: its reference turns into a
  // link to its file, while [shop]. disappears.
  EXPECT_EQ(FormatQuery(statement, "shop", aliases), "select * from items i, [;DATABASE=/home/u/fdk/FDK.mdb;].TASK t");
  // The home alias may be given as a reference, and in its registered case.
  statement = "select * from [sales].orders";
  EXPECT_EQ(FormatQuery(statement, "[Sales].orders", aliases), "select * from orders");
}

TEST(FormatQuery, AReferenceWhoseTextHoldsThePatternIsWrittenOnce) {
  // The path itself holds the pattern that is being replaced. A search that started again from the
  // front after each replacement would find it inside the new link and nest links without end, so
  // the scan must go on behind the text it has just written.
  TableDirectory aliases({{"shop", "/shop.mdb", "", "", "", "Access", 2}},
                         {"fdk_default_dbalias", "/x/[fdk_default_dbalias]./FDK.mdb", "", "", "", "Access", 2});
  std::string statement = "select * from [fdk_default_dbalias].A, [fdk_default_dbalias].B";
  EXPECT_EQ(FormatQuery(statement, "shop", aliases),
            "select * from [;DATABASE=/x/[fdk_default_dbalias]./FDK.mdb;].A, "
            "[;DATABASE=/x/[fdk_default_dbalias]./FDK.mdb;].B");
}

TEST(FormatQuery, RefusesReferencesFromAHomeThatIsNotTheApplicationDatabaseKind) {
  TableDirectory aliases = ExampleAliases();
  std::string statement = "select * from [crm].dbo.client c, [csv].orders o";
  try {
    FormatQuery(statement, "crm", aliases);
    // Reached only when FormatQuery throws nothing.
    FAIL() << "expected error 36";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), LibErrorNumber(liberr::kUnsupportedServer));
  }
  // Only its own prefixes: no error, even on an engine alias.
  statement = "select * from [crm].dbo.client";
  EXPECT_EQ(FormatQuery(statement, "crm", aliases), "select * from dbo.client");
}

TEST(FormatQuery, HomeAliasesOfTheApplicationDatabaseKind) {
  // KLOM is not in this directory and is still accepted as a home, with the text reference
  // rewritten as usual. The equally unlisted nosuch raises the error for an undefined alias.
  TableDirectory aliases({{"VOK", "", "vokdsn", "", "", "SQL", 4}, {"csv", "/feed", "", "", "", "Text", 3}});
  std::string statement = "select * from [csv].a";
  EXPECT_EQ(FormatQuery(statement, "KLOM", aliases), "select * from [Text;DATABASE=/feed].[a#TXT]");
  try {
    std::string other = "select * from [csv].a";
    FormatQuery(other, "nosuch", aliases);
    FAIL() << "expected error 44";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), LibErrorNumber(liberr::kAliasNotDefined));
  }
}

TEST(IsamReferenceTemplate, KindsAreCaseBlindAndUnknownKindsFail) {
  // The places marked %s take the kind, the path and, where a third one exists, the table name.
  // The Paradox template ends at the dot, so there the table name stays in the statement behind
  // it.
  EXPECT_EQ(IsamReferenceTemplate("excel 8.0"), "[%s;DATABASE=%s;].[%s$]");
  EXPECT_EQ(IsamReferenceTemplate("Paradox 5.X"), "[%s;DATABASE=%s;].");
  EXPECT_EQ(IsamReferenceTemplate("Text"), "[%s;DATABASE=%s].[%s#TXT]");
  EXPECT_THROW(IsamReferenceTemplate("Lotus 123"), Error);
}

TEST(OdbcLinkReference, WritesDatabaseAndLoginOnlyWhenSet) {
  // Without a user id the password is left out too, so "pw" does not appear. With a user id but no
  // password an empty PWD= is still written.
  EXPECT_EQ(OdbcLinkReference({"a", "", "d", "", "pw", "SQL", 4}), "[ODBC;DSN=d].");
  EXPECT_EQ(OdbcLinkReference({"a", "db1", "d", "u", "", "SQL", 4}), "[ODBC;DSN=d;DATABASE=db1;UID=u;PWD=].");
}

TEST(RemoveAliasPrefix, DeletesEveryOccurrenceAndReturnsTheReference) {
  std::string statement = "select * from [a].t, [a].u where [a].t.x = [b].y";
  std::string name = "a";
  // The second argument goes in as the bare alias and comes back as the prefix that was removed.
  // The reference to [b] stays.
  RemoveAliasPrefix(statement, name);
  EXPECT_EQ(statement, "select * from t, u where t.x = [b].y");
  EXPECT_EQ(name, "[a].");
}

}  // namespace
}  // namespace fdk
