#include "ferrydesk/testsupport/server_sessions.h"

#include <functional>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace ferrydesk::testing {

namespace {

// A session ended earlier and not used since fails its first question; the
// second one goes on the session opened again.
int32_t AskedTwice(const std::function<int32_t()>& ask) {
  try {
    return ask();
  } catch (const std::exception&) {
    return ask();
  }
}

}  // namespace

std::vector<int32_t> PgSessionsOf(fdk::IDbFerry& man, const std::string& aliasName) {
  const int32_t engine = AskedTwice([&] {
    std::string statement = aliasName + ": select pg_backend_pid()";
    return vb::CLng(man.SQLReadOne(statement));
  });
  const int32_t own = AskedTwice([&] {
    auto rows = man.GetDbAlias(aliasName)->GetConnection()->Execute("select pg_backend_pid()");
    return vb::CLng(rows->Fields(0).Value());
  });
  return {engine, own};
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
