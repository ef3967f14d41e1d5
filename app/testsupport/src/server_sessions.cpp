#include "ferrydesk/testsupport/server_sessions.h"


#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace ferrydesk::testing {

std::vector<int32_t> PgSessionsOf(fdk::IDbFerry& man, const std::string& aliasName) {
  std::string statement = aliasName + ": select pg_backend_pid()";
  const int32_t engine = vb::CLng(man.SQLReadOne(statement));
  std::vector<int32_t> pids = {engine};
  try {
    auto rows = man.GetDbAlias(aliasName)->GetConnection()->Execute("select pg_backend_pid()");
    pids.push_back(vb::CLng(rows->Fields(0).Value()));
  } catch (const std::exception&) {
    // Ended before and not asked since: nothing of it is left to end.
  }
  return pids;
}

void EndPgSessions(const std::vector<int32_t>& pids) {
  auto admin = ado::Connection::Create();
  admin->Open("DSN=" + fdtest::Env("FD_TEST_PG_DSN").value_or("") + ";UID=" +
              fdtest::Env("FD_TEST_DB_USER").value_or("") + ";PWD=" + fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
  std::string list;
  for (int32_t pid : pids) list += (list.empty() ? "" : ", ") + std::to_string(pid);
  admin->Execute("select pg_terminate_backend(pid) from pg_stat_activity where pid in (" + list + ")");
  // The server ends a session after it answered: ask until they are gone.
  for (int tries = 0; tries < 1000; ++tries) {
    auto left = admin->Execute("select count(*) from pg_stat_activity where pid in (" + list + ")");
    if (vb::CLng(left->Fields(0).Value()) == 0) break;
  }
  admin->Close();
}

}  // namespace ferrydesk::testing
