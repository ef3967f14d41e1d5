#include "ferrydesk/foundation/safe_sql.h"

#include <array>
#include <memory>
#include <string_view>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include "ado/recordset.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/dlg_row_max.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "vb/text.h"

namespace ferrydesk {

namespace SafeSQL {

namespace {

bool IsWordChar(char c) { return fdk::IsIdentChar(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the statement starts once an alias prefix ("sales:") is taken away:
// a first ":" counts as the prefix's end only after one plain word.
size_t StatementStart(std::string_view query) {
  size_t colon = query.find(':');
  if (colon == std::string_view::npos) return 0;
  std::string_view head = query.substr(0, colon);
  size_t first = head.find_first_not_of(" \t\r\n");
  size_t last = head.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos) return 0;
  for (size_t i = first; i <= last; ++i)
    if (!IsWordChar(head[i])) return 0;
  return colon + 1;
}

// The text less a trailing ORDER BY outside quotes and brackets (a count
// statement with one is refused by some servers).
std::string WithoutTrailingOrderBy(std::string_view tail) {
  size_t cut = std::string_view::npos;
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && (i == 0 || !IsWordChar(tail[i - 1])) && i + 5 <= tail.size() &&
               vb::SameName(tail.substr(i, 5), "order") && (i + 5 == tail.size() || !IsWordChar(tail[i + 5]))) {
      size_t j = i + 5;
      while (j < tail.size() && IsBlank(tail[j])) ++j;
      if (j > i + 5 && j + 2 <= tail.size() && vb::SameName(tail.substr(j, 2), "by") &&
          (j + 2 == tail.size() || !IsWordChar(tail[j + 2])))
        cut = i;
    }
  }
  std::string kept(cut == std::string_view::npos ? tail : tail.substr(0, cut));
  while (!kept.empty() && IsBlank(kept.back())) kept.pop_back();
  return kept;
}

}  // namespace

bool HasAggregateSelectList(const std::string& selectList) {
  static const std::array<std::string_view, 5> kAggregates = {"COUNT", "MAX", "MIN", "AVG", "SUM"};
  const std::string u = vb::Upper(selectList);
  for (std::string_view name : kAggregates) {
    for (size_t p = u.find(name); p != std::string::npos; p = u.find(name, p + name.size())) {
      if (p != 0 && u[p - 1] != ',' && !IsBlank(u[p - 1])) continue;
      size_t q = p + name.size();
      if (q >= u.size()) break;
      if (u[q] == '(') return true;
      if (IsBlank(u[q])) {
        size_t r = u.find('(', p);
        if (r != std::string::npos && u.find_first_not_of(" \t\r\n", q) == r) return true;
      }
    }
  }
  return false;
}

Decision Decide(const std::string& query) {
  Decision decision;
  if (query.find(';') != std::string::npos) return decision;
  size_t s = StatementStart(query);
  while (s < query.size() && IsBlank(query[s])) ++s;
  std::string_view rest = std::string_view(query).substr(s);
  if (rest.size() < 6 || !vb::SameName(rest.substr(0, 6), "select") || (rest.size() > 6 && IsWordChar(rest[6])))
    return decision;
  decision.route = Decision::Route::Read;
  const size_t listStart = s + 6;  // 0-based, just after "select"
  const int f = fdk::FindKeywordOutsideQuotes(static_cast<int>(listStart) + 1, query, "from");
  if (f == 0) return decision;
  const size_t from = static_cast<size_t>(f) - 1;
  if (HasAggregateSelectList(query.substr(listStart, from - listStart))) return decision;
  decision.route = Decision::Route::CountFirst;
  decision.countStatement =
      query.substr(0, listStart) + " COUNT(*) " + WithoutTrailingOrderBy(std::string_view(query).substr(from));
  return decision;
}

fdk::CollectionPtr RunSql(QWidget* form, std::string& query, fdk::IDbFerry& man, DataGrid* grid) {
  HourGlassOn2 wait;
  wait.SetForm(form, grid);
  const Decision decision = Decide(query);
  if (decision.route == Decision::Route::Execute) return man.SQLExecute(query);
  int32_t rowLimit = -1;
  if (decision.route == Decision::Route::CountFirst) {
    const int32_t n = vb::CLng(man.SQLReadOne(decision.countStatement));
    if (n > kAskAbove) {
      wait.TurnOff();
      DlgRowMax::RecordCount = n;
      bool chosen = false;
      {
        auto dialog = std::make_unique<DlgRowMax>(TheProgram().frame.data());
        dialog->exec();
        chosen = dialog->Chosen();
      }
      if (form) form->repaint();
      if (!chosen) return nullptr;
      rowLimit = DlgRowMax::RowMax;
    }
  }
  if (wait.IsOff()) wait.TurnOn();
  fdk::RecordsetPtr rows = rowLimit == -1 ? man.SQLRead(query) : man.SQLReadTop(query, rowLimit);
  auto results = std::make_shared<vb::Collection>();
  results->Add(vb::Variant(rows));
  return results;
}

}  // namespace SafeSQL

HourGlassOn2::~HourGlassOn2() {
  TurnOff();
  if (grid_) grid_->setEnabled(true);
  RefreshForm();
}

void HourGlassOn2::SetForm(QWidget* form, DataGrid* grid) {
  form_ = form;
  grid_ = grid;
  if (grid_) grid_->setEnabled(false);
  RefreshForm();
  TurnOn();
}

void HourGlassOn2::TurnOff() {
  if (!pushed_) return;
  QApplication::restoreOverrideCursor();
  pushed_ = false;
  RefreshForm();
}

void HourGlassOn2::TurnOn() {
  if (pushed_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pushed_ = true;
  RefreshForm();
}

void HourGlassOn2::RefreshForm() {
  if (form_) form_->repaint();
}

}  // namespace ferrydesk
