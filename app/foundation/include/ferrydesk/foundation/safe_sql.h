#pragma once
// The row-count guard every typed statement passes: a plain SELECT is
// counted first and, above 500 rows, the user chooses the first N rows or
// all of them; other statements run through SQLExecute. While the library
// works the screen shows the wait pointer and the result grid is disabled.

#include <cstdint>
#include <string>

#include <QPointer>

#include "fdk/ferry.h"

class QWidget;

namespace ferrydesk {

class DataGrid;

namespace SafeSQL {

// Rows above which RunSql asks before reading.
inline constexpr int32_t kAskAbove = 500;

// How RunSql runs one statement, decided from its text alone.
struct Decision {
  enum class Route { Execute, Read, CountFirst };
  Route route = Route::Execute;
  // The count statement of a CountFirst route.
  std::string countStatement;
};

// A query is a text without ";" whose first word, after an alias prefix
// ("sales:"), is SELECT, or WITH followed by a SELECT (its WITH list stays
// in front of the count). It is counted unless its select list holds an
// aggregate or it has no FROM. The count statement is the prefix, then
// "SELECT COUNT(*) FROM (" the statement ") AS fd_count", less a top-level
// trailing ORDER BY that no LIMIT, OFFSET or FETCH follows.
Decision Decide(const std::string& query);

// True when the upper-cased select list calls COUNT, MAX, MIN, AVG or SUM
// at its start or after a comma or a blank.
bool HasAggregateSelectList(const std::string& selectList);

// Runs the statement on the library: a query gives a new collection
// holding its recordset, any other statement SQLExecute's collection. Null
// when the user closed the row-count question without choosing. A count
// that fails is passed over and the statement runs unguarded. Errors
// reach the caller; pointer and grid are restored on every way out.
fdk::CollectionPtr RunSql(QWidget* form, std::string& query, fdk::IDbFerry& man, DataGrid* grid);

}  // namespace SafeSQL

// The wait switch of one RunSql call: the wait pointer (pushed on the
// override-cursor stack) and a disabled grid from SetForm to its end.
class HourGlassOn2 {
 public:
  HourGlassOn2() = default;
  HourGlassOn2(const HourGlassOn2&) = delete;
  HourGlassOn2& operator=(const HourGlassOn2&) = delete;
  ~HourGlassOn2();

  void SetForm(QWidget* form, DataGrid* grid);
  void TurnOff();
  void TurnOn();
  bool IsOff() const { return !pushed_; }

 private:
  void RefreshForm();

  QPointer<QWidget> form_;
  QPointer<DataGrid> grid_;
  bool pushed_ = false;
};

}  // namespace ferrydesk
