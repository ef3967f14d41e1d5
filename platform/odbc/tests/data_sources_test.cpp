// The data-source listing over the fixture's odbc.ini files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "odbc/data_sources.h"

namespace {

TEST(DataSources, ListsTheUserSourcesThenTheSystemOnes) {
  const char* sqlite = std::getenv("FD_TEST_SQLITE_DSN");
  const char* pg = std::getenv("FD_TEST_PG_DSN");
  const char* maria = std::getenv("FD_TEST_MARIADB_DSN");
  // The names come from the fixture's environment, and without all three there is nothing to
  // compare.
  if (!sqlite || !pg || !maria) GTEST_SKIP() << "the fixture data sources are not set up";
  const std::vector<odbc::DataSource> sources = odbc::ListDataSources();

  // Gives the position of a name in the list, or -1. The ASSERT_GE checks must come before the
  // indexing below, since -1 is no valid index.
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < sources.size(); ++i)
      if (sources[i].name == name) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at(sqlite), 0);
  ASSERT_GE(at(pg), 0);
  ASSERT_GE(at(maria), 0);
  EXPECT_EQ(sources[at(sqlite)], (odbc::DataSource{sqlite, "SQLite3", true}));
  EXPECT_EQ(sources[at(pg)], (odbc::DataSource{pg, "PostgreSQL ANSI", false}));
  EXPECT_EQ(sources[at(maria)], (odbc::DataSource{maria, "MariaDB Unicode", false}));
  // User sources come first.
  EXPECT_LT(at(sqlite), at(pg));
  // No user source may directly follow a system one. Checking each neighbouring pair is enough to
  // prove the order of the whole list.
  for (size_t i = 1; i < sources.size(); ++i) EXPECT_FALSE(sources[i].user && !sources[i - 1].user) << i;
}

}  // namespace
