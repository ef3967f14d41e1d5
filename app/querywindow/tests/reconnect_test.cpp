// Aliases whose server connections are ended under them (by
// pg_terminate_backend from a second connection): the user's next request
// opens them again.

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "alias_window_support.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

class Reconnect : public testing::AliasWindowTest {
 protected:
  void SetUp() override {
    AliasWindowTest::SetUp();
    pgDsn = fdtest::Env("FD_TEST_PG_DSN").value_or("");
    if (pgDsn.empty() || !AddServerAlias("FD_TEST_PG_DSN")) GTEST_SKIP() << "no PostgreSQL fixture";
    alias = vb::Lower(pgDsn);
    admin = ado::Connection::Create();
    admin->Open("DSN=" + pgDsn + ";UID=" + fdtest::Env("FD_TEST_DB_USER").value_or("") +
                ";PWD=" + fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
  }
  void TearDown() override {
    if (admin) admin->Close();
    AliasWindowTest::TearDown();
  }
  int32_t Backend(const std::string& statement) {
    std::string text = statement;
    return vb::CLng(TheProgram().Man().SQLReadOne(text));
  }
  // Ends the given server sessions from the second connection.
  void Terminate(const std::vector<int32_t>& pids) {
    for (int32_t pid : pids) admin->Execute("select pg_terminate_backend(" + std::to_string(pid) + ")");
  }

  std::string pgDsn;
  std::string alias;
  std::shared_ptr<ado::Connection> admin;
};

TEST_F(Reconnect, Probe) {
  const int32_t engine = Backend(alias + ": select pg_backend_pid()");
  auto rs = Alias(alias)->GetConnection()->Execute("select pg_backend_pid()");
  const int32_t own = vb::CLng(rs->Fields(0).Value());
  Terminate({engine, own});
  for (int i = 0; i < 3; ++i) {
    try {
      std::string s = alias + ": select 42";
      std::cout << "engine " << i << ": " << vb::CStr(TheProgram().Man().SQLReadOne(s)) << "\n";
    } catch (const std::exception& e) {
      std::cout << "engine " << i << " failed: " << e.what() << "\n";
    }
    try {
      auto r = Alias(alias)->GetConnection()->Execute("select 43");
      std::cout << "ado " << i << ": " << vb::CStr(r->Fields(0).Value()) << "\n";
    } catch (const std::exception& e) {
      std::cout << "ado " << i << " failed: " << e.what() << "\n";
    }
  }
  TheProgram().Man().RemoveDbAlias(alias);
  ASSERT_TRUE(AddServerAlias("FD_TEST_PG_DSN"));
  try {
    std::cout << "readd conn " << (Alias(alias)->GetConnection() != nullptr) << "\n";
  } catch (const std::exception& e) {
    std::cout << "readd failed: " << e.what() << "\n";
  }
}

}  // namespace
}  // namespace ferrydesk
