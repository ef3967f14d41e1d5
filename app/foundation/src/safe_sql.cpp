#include "ferrydesk/foundation/safe_sql.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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

bool IsWordAt(std::string_view text, size_t i, std::string_view word) {
  return (i == 0 || !IsWordChar(text[i - 1])) && i + word.size() <= text.size() &&
         vb::SameName(text.substr(i, word.size()), word) &&
         (i + word.size() == text.size() || !IsWordChar(text[i + word.size()]));
}

// Where the word stands outside quotes, brackets and parentheses.
std::vector<size_t> TopLevelWords(std::string_view text, std::string_view word) {
  std::vector<size_t> found;
  char quote = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == (quote == '[' ? ']' : quote)) quote = 0;
    } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && IsWordAt(text, i, word)) {
      found.push_back(i);
    }
  }
  return found;
}

// The statement less a trailing ORDER BY: it orders nothing that is
// counted, and some servers refuse it in a derived table. One followed by
// LIMIT, OFFSET or FETCH chooses rows and stays.
std::string WithoutTrailingOrderBy(std::string_view statement) {
  size_t cut = std::string_view::npos;
  for (size_t order : TopLevelWords(statement, "order")) {
    size_t by = order + 5;
    while (by < statement.size() && IsBlank(statement[by])) ++by;
    if (by > order + 5 && IsWordAt(statement, by, "by")) cut = order;
  }
  if (cut != std::string_view::npos) {
    for (std::string_view word : {"limit", "offset", "fetch"}) {
      const std::vector<size_t> at = TopLevelWords(statement, word);
      if (!at.empty() && at.back() > cut) cut = std::string_view::npos;
    }
  }
  std::string kept(statement.substr(0, cut));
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
  const std::string_view rest = std::string_view(query).substr(s);
  // The statement's own SELECT: the first word, or the first after a WITH
  // list when no INSERT, UPDATE or DELETE comes before it.
  size_t select = s;
  if (IsWordAt(rest, 0, "with")) {
    const std::vector<size_t> selects = TopLevelWords(rest, "select");
    if (selects.empty()) return decision;
    for (std::string_view change : {"insert", "update", "delete"}) {
      const std::vector<size_t> at = TopLevelWords(rest, change);
      if (!at.empty() && at.front() < selects.front()) return decision;
    }
    select = s + selects.front();
  } else if (!IsWordAt(rest, 0, "select")) {
    return decision;
  }
  decision.route = Decision::Route::Read;
  const size_t listStart = select + 6;  // 0-based, just after "select"
  const int f = fdk::FindKeywordOutsideQuotes(static_cast<int>(listStart) + 1, query, "from");
  if (f == 0) return decision;
  const size_t from = static_cast<size_t>(f) - 1;
  if (HasAggregateSelectList(query.substr(listStart, from - listStart))) return decision;
  decision.route = Decision::Route::CountFirst;
  // The rows the statement returns, whatever it does with them (UNION,
  // DISTINCT, GROUP BY, LIMIT): counted around it, the alias prefix outside.
  // A WITH list stays in front, where every server takes it.
  decision.countStatement = query.substr(0, select) + "SELECT COUNT(*) FROM (" +
                            WithoutTrailingOrderBy(std::string_view(query).substr(select)) + ") AS fd_count";
  return decision;
}

fdk::CollectionPtr RunSql(QWidget* form, std::string& query, fdk::IDbFerry& man, DataGrid* grid) {
  HourGlassOn2 wait;
  wait.SetForm(form, grid);
  const Decision decision = Decide(query);
  if (decision.route == Decision::Route::Execute) return man.SQLExecute(query);
  int32_t rowLimit = -1;
  if (decision.route == Decision::Route::CountFirst) {
    // A count the server refuses guards nothing: the statement runs as it is
    // and answers for itself.
    std::optional<int32_t> counted;
    try {
      counted = vb::CLng(man.SQLReadOne(decision.countStatement));
    } catch (const std::exception&) {}
    if (counted && *counted > kAskAbove) {
      const int32_t n = *counted;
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
