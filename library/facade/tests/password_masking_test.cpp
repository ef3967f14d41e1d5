// Failures with a password in play, end to end on real aliases: statements
// rewritten with ODBC links that carry the server's password, and logons
// with a wrong password. No text that comes out of the library (an error's
// description, the transfer log, the progress box) holds a password.

#include <gtest/gtest.h>

#include "fdk/facade/secrets.h"
#include "fdk/foundation/text_scan.h"
#include "paths_fixture.h"

namespace fdk::testing {
namespace {

// Keeps everything appended to it, so a test can search the whole progress output afterwards. It
// is a vb::Object as well because the box is attached through a Variant, which receives it as an
// object and not as a ProgressTextBox.
class RecordingBox : public vb::Object, public ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

// Case counts here, so passwords are looked for exactly as written; ExpectSays lowers both sides
// first. An empty part is found in every text, so an empty secret would make each ExpectNoSecret
// fail.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PasswordMasking : public PathsFixture {
 protected:
  // The base goes first, since the lines after it use its ferry and folder. Box and log are in
  // place before a test adds its first alias, so output from that step is searched too.
  void SetUp() override {
    PathsFixture::SetUp();
    box = std::make_shared<RecordingBox>();
    ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
    log = folder() + "masking.log";
    // Asserted because the later search of the log would mean nothing if the file had not been
    // opened.
    ASSERT_TRUE(ferry->OpenLogFile(log));
  }

  // A blanked message would pass every check of secrets: the error still
  // says what failed.
  void ExpectSays(const std::string& description, const std::string& part) {
    EXPECT_TRUE(Holds(ToLowerText(description), ToLowerText(part)))
        << "the error does not say \"" << part << "\": " << description;
  }

  // Runs the call, which must fail; returns its error's description.
  std::string FailureOf(const std::function<void()>& call) {
    std::string description;
    // An error number of 0 means that the call raised nothing. This has to be an EXPECT, as the
    // ASSERT macros return without a value and so can't be used in a function that returns a
    // string.
    EXPECT_NE(ErrorNumberOf(call, &description), 0) << "the call did not fail";
    return description;
  }

  void ExpectNoSecret(const std::string& what, const std::string& text, const std::string& secret) {
    EXPECT_FALSE(Holds(text, secret)) << what << " holds the password: " << text;
  }

  // Call this last in a test: it closes the log so that the file is complete when read, and
  // statements run afterwards would no longer be logged.
  void ExpectLogAndBoxClean(const std::string& secret) {
    ferry->CloseLogFile();
    ExpectNoSecret("the log", fdtest::ReadFile(log), secret);
    ExpectNoSecret("the progress box", box->text, secret);
  }

  std::shared_ptr<RecordingBox> box;
  std::string log;
};

// Each statement fails on a server alias whose ODBC link (with its password)
// is written into the statement somewhere on the way.
TEST_F(PasswordMasking, FailingStatementsAcrossAliasesNeverShowTheServerPassword) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  AddLiteAlias({"create table pm_items (id integer, name varchar(20))", "insert into pm_items values (1, 'a')"});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  const std::string pgTable = Unique("pm");
  MakeServerTable(Connect(pgDsn, true), pgTable, "id integer, name varchar(20)", {"(1, 'x')"});
  const std::string mariaTable = Unique("pm");
  MakeServerTable(Connect(mariaDsn, true), mariaTable, "id integer, name varchar(20)", {"(1, 'x')"});

  struct Case {
    const char* what;
    std::string statement;
    char call;         // R: SQLRead, W: SQLWrite, X: SQLExecute
    const char* says;  // what the error names, the password masked or not
    // When false, the statement may succeed or fail and "says" is not checked, but a description
    // that does come back is still searched for the password.
    bool fails = true;
  };
  // The tables and columns named as missing are created nowhere, so their names are what the
  // errors must repeat. The update is the exception: it is expected to be refused with a message
  // about table aliases, not about its missing column.
  const Case cases[] = {
      {"a join with a missing server table",
       "select * from [lite].pm_items i, [pg].pm_no_such_table t where i.id = t.id", 'R', "pm_no_such_table"},
      {"a join with a missing column",
       "select i.id, t.no_such_column from [lite].pm_items i, [maria]." + mariaTable + " t where i.id = t.id", 'R',
       "no_such_column"},
      {"a write into a file from a missing server table",
       "insert into [lite].pm_items (id, name) select id, name from [pg].pm_no_such_table", 'W', "pm_no_such_table"},
      {"a bulk transfer into a missing server table",
       "insert into [pg].pm_no_such_table select id, name from [lite].pm_items", 'W', "", false},
      {"a bulk transfer from a missing server table",
       "insert into [pg]." + pgTable + " select id, name from [maria].pm_no_such_table", 'W', "pm_no_such_table"},
      {"a server write that reads another server",
       "insert into [maria]." + mariaTable + " (id, name) select id, no_such_column from [pg]." + pgTable, 'W',
       "no_such_column"},
      {"an update from another alias",
       "update [maria]." + mariaTable + " set name = (select no_such_column from [pg]." + pgTable +
           " p where p.id = 1)",
       'W', "needs table alias"},
      {"a plain failing read on the server", "select no_such_column from [pg]." + pgTable, 'R', "no_such_column"},
      {"an execution of a join with a missing server table",
       "select * from [lite].pm_items i, [pg].pm_no_such_table t where i.id = t.id", 'X', "pm_no_such_table"},
      {"an execution of a write across aliases",
       "insert into [lite].pm_items (id, name) select id, no_such_column from [maria]." + mariaTable, 'X',
       "no_such_column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string description;
    // FailureOf can't be used here because it demands a failure, and one of the rows is allowed to
    // succeed.
    int32_t number = ErrorNumberOf(
        [&] {
          // Any letter other than W or X is run as a read.
          if (c.call == 'W') {
            ferry->SQLWrite(c.statement);
          } else if (c.call == 'X') {
            ferry->SQLExecute(c.statement);
          } else {
            ferry->SQLRead(c.statement);
          }
        },
        &description);
    if (c.fails) {
      EXPECT_NE(number, 0) << "the statement did not fail";
      ExpectSays(description, c.says);
    }
    ExpectNoSecret("the error", description, password);
  }
  // One look after the loop covers what all the statements wrote, since log and box keep
  // collecting across the rows.
  ExpectLogAndBoxClean(password);
}

TEST_F(PasswordMasking, AWrongPasswordIsNotShownByTheFailedLogon) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  // A distinctive text, so that finding it in a message can't be a coincidence with a table, user
  // or data source name.
  const std::string secret = "Wr0ngS3cret4711";
  AddLiteAlias({"create table pm_items (id integer, name varchar(20))", "insert into pm_items values (1, 'a')"});
  // Adding an alias with a wrong password is not expected to raise an error; the failure is looked
  // for in the statements that use the alias.
  ferry->AddDbAlias("pgbad", "", pgDsn, user, secret);
  ferry->AddDbAlias("mariabad", "", mariaDsn, user, secret);
  struct Case {
    const char* statement;
    char call;  // R: SQLRead, W: SQLWrite, X: SQLExecute
    // A string and not a literal, because the data source names are read from the environment at
    // run time.
    std::string says;
  };
  // Every route names the data source that refused the logon.
  const std::string pgRefused = pgDsn, mariaRefused = mariaDsn;
  // The table pm_anything is created nowhere, yet the error must name the data source, so the
  // logon has to fail before the table is looked up. The rows cover direct access, joins with a
  // local file and copies in both directions.
  const Case cases[] = {
      {"select * from [pgbad].pm_anything", 'R', pgRefused},
      {"select * from [mariabad].pm_anything", 'X', mariaRefused},
      {"select * from [lite].pm_items i, [pgbad].pm_anything t where i.id = t.id", 'R', pgRefused},
      {"select * from [lite].pm_items i, [mariabad].pm_anything t where i.id = t.id", 'X', mariaRefused},
      {"insert into [pgbad].pm_anything select id, name from [lite].pm_items", 'W', pgRefused},
      {"insert into [lite].pm_items select id, name from [mariabad].pm_anything", 'W', mariaRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Every row must fail here, unlike in the test above, so FailureOf does the call.
    std::string description = FailureOf([&] {
      if (c.call == 'W') {
        ferry->SQLWrite(c.statement);
      } else if (c.call == 'X') {
        ferry->SQLExecute(c.statement);
      } else {
        ferry->SQLRead(c.statement);
      }
    });
    ExpectNoSecret("the error", description, secret);
    ExpectSays(description, c.says);
  }
  ExpectLogAndBoxClean(secret);
}

TEST_F(PasswordMasking, LogAndProgressLinesMaskEveryPasswordForm) {
  // Four spellings of the keyword, in upper, lower and mixed case, with plain and braced values.
  // In an ODBC connection string braces allow a semicolon inside a value, as in the second one.
  const std::string line =
      "[ODBC;DSN=a;UID=u;PWD=s3cr3tA;].t [ODBC;DSN=b;pwd={s3;cr3tB}].u Driver=x;Password=s3cr3tC;Uid=u "
      "(PASSWORD={s3cr3tD})";
  ferry->WriteLogFile(line);
  ferry->WriteProgressTextbox(line);
  ferry->CloseLogFile();
  // For the braced password with a semicolon the part after it is searched: a mask that stopped at
  // the first semicolon would leave just that tail readable.
  for (const char* secret : {"s3cr3tA", "cr3tB", "s3cr3tC", "s3cr3tD"}) {
    SCOPED_TRACE(secret);
    ExpectNoSecret("the log", fdtest::ReadFile(log), secret);
    ExpectNoSecret("the progress box", box->text, secret);
    // Calls the masking function directly as well, so a failure shows whether the function itself
    // or its use by the log or box is at fault.
    ExpectNoSecret("the masked text", MaskPasswords(line), secret);
  }
  // Only the value is replaced: the data source, the user, the closing semicolon and the table
  // after the bracket must survive, which a line blanked as a whole would not pass.
  EXPECT_TRUE(Holds(box->text, "DSN=a;UID=u;PWD=***;].t")) << box->text;
}

}  // namespace
}  // namespace fdk::testing
