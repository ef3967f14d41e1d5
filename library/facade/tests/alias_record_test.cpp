/*
 * Checks the text rules around aliases: which names and connection values are accepted, how an
 * alias record line is written and parsed, how an alias is read from a table name, and how
 * passwords are masked. Most cases are tables of inputs with exact expected texts.
 */
#include "fdk/facade/alias_record.h"

#include <gtest/gtest.h>

#include "fdk/facade/secrets.h"
#include "fdk/foundation/errors.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

// The text is checked after the call too, because a valid name is trimmed in place: '  Sales  '
// comes back as 'Sales'. An empty name is valid.
TEST(IsValidObjectName, AllowsOnlyTheNameCharacters) {
  struct Case {
    const char* in;
    bool valid;
    const char* after;
  };
  const Case cases[] = {
      {"  Sales  ", true, "Sales"},
      {"", true, ""},
      {"a_b.c:/d\\e*;f9", true, "a_b.c:/d\\e*;f9"},
      {"my-db", false, "my-db"},
      {"my db", false, "my db"},
      {"pw#1", false, "pw#1"},
      {"caf\xc3\xa9", false, "caf\xc3\xa9"},
      {"a(b)", false, "a(b)"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(IsValidObjectName(text), c.valid) << c.in;
    EXPECT_EQ(text, c.after) << c.in;
  }
}

// The blank and parentheses would fail the character rule, so the file has to exist before the
// call.
TEST(IsValidObjectName, AnExistingFilePassesWhateverItsName) {
  fdtest::ScratchDir dir;
  std::string path = (dir / "my data (1).mdb").string();
  fdtest::WriteFile(path, "x");
  EXPECT_TRUE(IsValidObjectName(path));
}

TEST(CheckConnectionValue, RefusesConnectionSeparatorsButNotTheFileMasks) {
  struct Case {
    const char* value;
    bool database;
    bool refused;
  };
  const Case cases[] = {
      {"plain", false, false},
      {"a;PWD=x", false, true},
      {"a]", false, true},
      {"k=v", false, true},
      {"/data/csv/*.txt;fixed", true, false},
      {"/data/csv\\*.txt;fixed", true, false},
      {"/data/dbf/*.dbf", true, false},
      {"/data/csv/*.txt", true, false},
      {"/data/x;DSN=other/*.txt", true, true},
      {"/data/*.txt;fixed", false, true},
      {"/data/a.mdb;", true, true},
  };
  for (const Case& c : cases) {
    if (c.refused) {
      try {
        CheckConnectionValue(c.value, "reported", c.database);
        // Records a failure without throwing, so the remaining cases still run.
        ADD_FAILURE() << "accepted " << c.value;
      } catch (const Error& e) {
        // The message must carry the second argument and not the refused value, which may hold a
        // password, as in 'a;PWD=x'.
        EXPECT_EQ(e.description(), FormatErrorText(liberr::kInvalidObjectName, "reported"));
      }
    } else {
      EXPECT_NO_THROW(CheckConnectionValue(c.value, "reported", c.database)) << c.value;
    }
  }
}

TEST(AliasRecord, WritesTheExactLineWithTheKindsMask) {
  struct Case {
    AliasFacts alias;
    const char* line;
  };
  const Case cases[] = {
      {{"sales", "/data/csv", "", "", "", "Text", 3}, "DBALIAS(sales):DSN();DATABASE(/data/csv/*.txt);UID();PWD()"},
      {{"fx", "/data/fx", "", "", "", "Text;FMT=Fixed", 3},
       "DBALIAS(fx):DSN();DATABASE(/data/fx/*.txt;fixed);UID();PWD()"},
      {{"d", "/data/d", "", "", "", "dBaseIV", 3}, "DBALIAS(d):DSN();DATABASE(/data/d/*.dbf);UID();PWD()"},
      {{"Crm", "", "crm", "ann", "s3", "SQL", 4}, "DBALIAS(Crm):DSN(crm);DATABASE();UID(ann);PWD(s3)"},
      {{"x", "/a/b.xls", "", "", "", "Excel 5.0", 3}, "DBALIAS(x):DSN();DATABASE(/a/b.xls);UID();PWD()"},
  };
  for (const Case& c : cases) EXPECT_EQ(AliasRecordText(c.alias), c.line);
}

TEST(AliasRecord, ParsesKeysInAnyOrderAndBothMaskSeparators) {
  auto fields = ParseAliasRecordLine("DBALIAS( s ):UID(u);PWD(p);DSN(d) junk DATABASE(C:\\data\\csv\\*.txt)");
  // Stops the test before an empty result is dereferenced.
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->name, "s");
  EXPECT_EQ(fields->uid, "u");
  EXPECT_EQ(fields->pwd, "p");
  EXPECT_EQ(fields->dsn, "d");
  // Only the separator before the mask turns into a slash; the other backslashes stay.
  EXPECT_EQ(fields->database, "C:\\data\\csv/*.txt");
  // The keyword is case-sensitive, yet a bare DBALIAS still parses and gives an empty name.
  EXPECT_FALSE(ParseAliasRecordLine("dbalias(s):DSN()"));
  EXPECT_FALSE(ParseAliasRecordLine("X=1"));
  auto bare = ParseAliasRecordLine("DBALIAS");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "");
}

// The alias is trimmed and lowercased, and counts only when a dot follows the bracket.
TEST(AliasOfName, TakesTheBracketedAlias) {
  EXPECT_EQ(AliasOfName("[ Sales ].Orders"), "sales");
  EXPECT_EQ(AliasOfName("Orders"), "");
  EXPECT_EQ(AliasOfName("[Sales]Orders"), "");
}

// The value ends at a semicolon, a closing bracket or the end of the text, and the key keeps its
// letter case.
TEST(MaskPasswords, HidesEveryPasswordValue) {
  EXPECT_EQ(MaskPasswords("select * from [ODBC;DSN=a;UID=u;PWD=s3;].t, [ODBC;DSN=b;uid=v;pwd=x].u"),
            "select * from [ODBC;DSN=a;UID=u;PWD=***;].t, [ODBC;DSN=b;uid=v;pwd=***].u");
  EXPECT_EQ(MaskPasswords("DSN=a;PWD=tail"), "DSN=a;PWD=***");
  EXPECT_EQ(MaskPasswords("no secret"), "no secret");
}

}  // namespace
}  // namespace fdk
