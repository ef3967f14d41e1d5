// Dates saved into PostgreSQL keep their wall-clock time whatever the time
// zone of the session that writes or reads them, also inside a DST gap.

#include <gtest/gtest.h>

#include "fdk/foundation/db_alias.h"
#include "paths_fixture.h"

namespace fdk::testing {
namespace {

class PgDates : public PathsFixture {};

TEST_F(PgDates, WallClockTimesSurviveSessionsInOtherZones) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddServerAlias("pg", pgDsn);
  const std::string table = Unique("dates");
  auto own = Connect(pgDsn, true);
  DropAtEnd(own, table);
  // The writing session lives in Berlin: 2026-03-29 02:30 lies in its
  // spring-forward gap, 2026-10-25 02:30 in its autumn overlap.
  ferry->FindAlias("pg")->GetConnection()->Execute("SET TIME ZONE 'Europe/Berlin'");
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("k", ado::adInteger, 0, 0);
  rs->Fields().Append("d", ado::adDate, 0, ado::adFldIsNullable);
  rs->Open();
  const vb::Date dates[] = {vb::DateTime(2026, 3, 29, 2, 30, 0), vb::DateTime(2026, 10, 25, 2, 30, 0),
                            vb::DateTime(2026, 7, 1, 12, 0, 0)};
  int32_t k = 0;
  for (const vb::Date& d : dates) {
    rs->AddNew();
    rs->Fields(vb::Variant("k")).SetValue(vb::Variant(++k));
    rs->Fields(vb::Variant("d")).SetValue(vb::Variant(d));
    rs->Update();
  }
  std::string message;
  ASSERT_TRUE(ferry->SaveRecordsetToTable(rs, "[pg]." + table, message)) << message;
  own->Execute("SET TIME ZONE 'America/New_York'");
  EXPECT_EQ(Lines(own->Execute("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = '" + table +
                               "'::regclass and attname = 'd'")),
            (std::vector<std::string>{"timestamp without time zone"}));
  EXPECT_EQ(Lines(own->Execute("select to_char(d, 'YYYY-MM-DD HH24:MI:SS') from " + table + " order by k")),
            (std::vector<std::string>{"2026-03-29 02:30:00", "2026-10-25 02:30:00", "2026-07-01 12:00:00"}));
}

}  // namespace
}  // namespace fdk::testing
