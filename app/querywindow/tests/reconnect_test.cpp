// An alias whose server sessions end under it (pg_terminate_backend from a
// second connection, as a server restart would): the user's next request
// opens them again, and one that cannot says so.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alias_window_support.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/testsupport/server_sessions.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

using testing::Column;
using testing::Texts;

class Reconnect : public testing::AliasWindowTest {
 protected:
  void SetUp() override {
    AliasWindowTest::SetUp();
    if (!AddServerAlias("FD_TEST_PG_DSN")) GTEST_SKIP() << "no PostgreSQL fixture";
    alias = *fdtest::Env("FD_TEST_PG_DSN");
    OnAlias(alias, {"create table rc_items (n integer)", "insert into rc_items values (1), (2), (3)"},
            {"drop table rc_items"});
  }
  void EndSessions() { testing::EndPgSessions(testing::PgSessionsOf(TheProgram().Man(), alias)); }
  std::string alias;
};

// The window's next statement gets its rows: the count that met the lost
// session is passed over, and the statement itself goes on a new one.
TEST_F(Reconnect, TheNextStatementInTheAliasWindowGetsItsRows) {
  FormSubMain& window = Open(alias);
  window.txtQuery->setPlainText("select n from rc_items order by n");
  window.ButtonClick("exe_qry");
  ASSERT_EQ(Column(window.DataGridQuery, "n"), (Texts{"1", "2", "3"}));
  for (int restart = 0; restart < 2; ++restart) {
    EndSessions();
    window.ButtonClick("exe_qry");
    EXPECT_EQ(Column(window.DataGridQuery, "n"), (Texts{"1", "2", "3"})) << restart;
    EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
  }
  // The object tree's catalog reads open the alias's own connection again.
  EndSessions();
  EXPECT_TRUE(Alias(alias)->TableExist("rc_items"));
}

// A statement that met the lost session is not sent again by itself: it
// fails with the reason, and the next one runs.
TEST_F(Reconnect, AStatementThatMetTheLossFailsOnceAndIsNotResent) {
  std::string statement = alias + ": insert into rc_items values (4)";
  TheProgram().Man().SQLExecute(statement);
  EndSessions();
  std::string description;
  EXPECT_NE(testing::ErrorNumberOf([&] { TheProgram().Man().SQLExecute(statement); }, &description), 0);
  EXPECT_NE(description.find("was lost"), std::string::npos) << description;
  std::string count = alias + ": select count(*) from rc_items where n = 4";
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne(count)), 1) << "the failed insert was not sent again";
  TheProgram().Man().SQLExecute(statement);
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne(count)), 2);
}

// Removing the alias closes its sessions; the same name is added again at
// once, through the dialog as the user does it.
TEST_F(Reconnect, RemoveAndAddUnderTheSameName) {
  const std::vector<int32_t> sessions = testing::PgSessionsOf(TheProgram().Man(), alias);
  testing::EndPgSessions(sessions);
  TheProgram().Man().RemoveDbAlias(alias);
  ASSERT_TRUE(AddServerAlias("FD_TEST_PG_DSN"));
  std::string statement = alias + ": select count(*) from rc_items";
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne(statement)), 3);
  EXPECT_TRUE(Alias(alias)->GetConnection());
  EXPECT_NE(testing::PgSessionsOf(TheProgram().Man(), alias), sessions);
}

}  // namespace
}  // namespace ferrydesk
