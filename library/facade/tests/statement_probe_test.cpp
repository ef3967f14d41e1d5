#include "fdk/facade/statement_probe.h"

#include <gtest/gtest.h>

namespace fdk {
namespace {

TEST(EmptyResultProbe, PutsTheFalseConditionWhereAWhereBelongs) {
  struct Case {
    const char* select;
    const char* probe;
  };
  const Case cases[] = {
      {"select a, b from t", "select a, b from t where 1=2"},
      {"select a from t where a > 1 and b = 'x'", "select a from t where 1=2"},
      {"select a, count(*) from t group by a having count(*) > 1",
       "select a, count(*) from t where 1=2 group by a having count(*) > 1"},
      {"select a from t where b = 1 group by a order by a", "select a from t where 1=2 group by a order by a"},
      {"select a from t order by a", "select a from t where 1=2 order by a"},
      {"SELECT a FROM t WHERE b=1 ORDER BY a", "SELECT a FROM t where 1=2 ORDER BY a"},
      // Only the statement's own clauses count.
      {"select a from t where b in (select b from u where c = 1 order by c) order by a",
       "select a from t where 1=2 order by a"},
      {"select (select max(x) from u where u.k = t.k) as m from t",
       "select (select max(x) from u where u.k = t.k) as m from t where 1=2"},
      {"select a from [my where].t where a = 'where group by'", "select a from [my where].t where 1=2"},
      {"select \"order\" from t", "select \"order\" from t where 1=2"},
      // Names in the select list are not clauses.
      {"select limit, [group] from t", "select limit, [group] from t where 1=2"},
      // The first SELECT of a set operation names the columns.
      {"select a from t where a = 1 union select a from u order by 1", "select a from t where 1=2"},
      {"select a from t union all select b from u", "select a from t where 1=2"},
      {"select a from t limit 5", "select a from t where 1=2 limit 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(EmptyResultProbe(c.select), c.probe) << c.select;
}

}  // namespace
}  // namespace fdk
