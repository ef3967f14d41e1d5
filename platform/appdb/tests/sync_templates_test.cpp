// The forms the data services write, on a real application database whose
// work tables compare text in binary, against a target in a SQLite file
// reached by its external reference: Jet text in, rows out.

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "appdb/jet_translator.h"
#include "appdb_test_util.h"

namespace appdb {
namespace {

using test::Lines;
using Rows = std::vector<std::string>;

struct TemplateCase {
  const char* name;
  const char* jet;    // {T} stands for the target's external reference
  const char* check;  // read afterwards; empty: the statement's own rows
  Rows rows;
};

// The target is case-blind ('ab' and 'AB' are two rows of it); the work
// tables are made as the comparison makes them, text in binary.
const TemplateCase kCases[] = {
    {"binary_order_of_a_case_blind_column", "SELECT t.k FROM {T} t ORDER BY t.k COLLATE BINARY", "",
     Rows{"AB", "B", "_", "a", "ab"}},
    {"binary_key_batch", "SELECT t.k, t.v FROM {T} t WHERE (t.k COLLATE BINARY IN ('ab', 'zz')) ORDER BY t.k", "",
     Rows{"ab|1"}},
    {"binary_region_filter",
     "SELECT COUNT(*) FROM {T} t WHERE ((t.k COLLATE BINARY>='B') AND (t.k COLLATE BINARY<='a'))", "", Rows{"3"}},
    {"min_max_in_binary_order", "SELECT Max(t.k COLLATE BINARY), Min(t.k COLLATE BINARY) FROM {T} t", "",
     Rows{"ab|AB"}},
    // The work table stands left of the key equality: its collation decides.
    {"update_from_the_unlike_set", "UPDATE {T} t, SourceUnlikeAll s SET t.v = s.v WHERE s.k=t.k",
     "SELECT t.k, t.v FROM {T} t WHERE t.v = 9", Rows{"ab|9"}},
    {"insert_the_source_extras", "INSERT INTO {T}(k, v) SELECT s.k, s.v FROM SourceExtraAll s",
     "SELECT COUNT(*) FROM {T} t", Rows{"6"}},
    {"delete_by_key_sets_work_table_first",
     "DELETE FROM {T} t WHERE EXISTS(SELECT s.* FROM TargetExtraKey s WHERE s.k=t.k) OR "
     "EXISTS(SELECT s.* FROM TargetLikeKey s WHERE s.k=t.k)",
     "SELECT t.k FROM {T} t ORDER BY t.k COLLATE BINARY", Rows{"AB", "B", "ab"}},
    {"key_sets_as_one_read", "SELECT k FROM TargetExtraKey\r\nUNION\r\nSELECT k FROM TargetLikeKey", "",
     Rows{"_", "a"}},
};

class SyncTemplates : public ::testing::TestWithParam<TemplateCase> {
 protected:
  void SetUp() override {
    target_ = (dir_ / "target.db").string();
    {
      auto target = Database::Open(target_, {.create = true});
      target->ExecuteSqlite("CREATE TABLE t (k VARCHAR(10) COLLATE NOCASE, v INTEGER)");
      target->ExecuteSqlite("INSERT INTO t VALUES ('a', 1), ('B', 1), ('_', 1), ('ab', 1), ('AB', 1)");
    }
    db_ = Database::Open((dir_ / "app.mdb").string(), {.create = true});
    for (const char* sql :
         {"CREATE TABLE SourceUnlikeAll (k VARCHAR(10) COLLATE BINARY, v INTEGER)",
          "INSERT INTO SourceUnlikeAll VALUES ('ab', 9)",
          "CREATE TABLE SourceExtraAll (k VARCHAR(10) COLLATE BINARY, v INTEGER)",
          "INSERT INTO SourceExtraAll VALUES ('Z', 2)", "CREATE TABLE TargetExtraKey (k VARCHAR(10) COLLATE BINARY)",
          "INSERT INTO TargetExtraKey VALUES ('_')", "CREATE TABLE TargetLikeKey (k VARCHAR(10) COLLATE BINARY)",
          "INSERT INTO TargetLikeKey VALUES ('a')"}) {
      db_->Execute(sql);
    }
  }
  std::string WithTarget(std::string jet) const {
    const std::string reference = "[;DATABASE=" + target_ + ";].t";
    for (size_t at = jet.find("{T}"); at != std::string::npos; at = jet.find("{T}")) jet.replace(at, 3, reference);
    return jet;
  }
  fdtest::ScratchDir dir_;
  std::string target_;
  std::unique_ptr<Database> db_;
};

TEST_P(SyncTemplates, ProduceTheirRows) {
  const TemplateCase& c = GetParam();
  const std::string jet = WithTarget(c.jet);
  Result r = db_->Execute(jet);
  if (*c.check) r = db_->Execute(WithTarget(c.check));
  EXPECT_EQ(Lines(r), c.rows) << jet << "\n  as SQLite: " << TranslateJet(jet).statement;
}

INSTANTIATE_TEST_SUITE_P(Contract, SyncTemplates, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace appdb
