// Probes of a statement's columns.

#include "fdk/facade/statement_probe.h"

#include <array>

#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// Compares without regard to case and needs a non-identifier character or the text's edge on both
// sides, so 'order' is not found in 'orders' or 'reorder'.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  if (!vb::SameName(text.substr(at, word.size()), word)) return false;
  if (at > 0 && IsIdentChar(text[at - 1])) return false;
  size_t after = at + word.size();
  return after >= text.size() || !IsIdentChar(text[after]);
}

// The positions (0-based) of the first WHERE, the first clause that ends a
// WHERE, and the first set operation, each at the statement's own level and
// after its FROM; npos when absent.
struct Clauses {
  size_t where = std::string_view::npos;
  size_t afterWhere = std::string_view::npos;
  size_t setOperation = std::string_view::npos;
};

// One pass that skips quoted text, bracketed names and anything in parentheses, so a where inside
// a subquery is not taken for the outer one.
Clauses FindClauses(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kEndsWhere = {"group", "having", "order", "limit"};
  static constexpr std::array<std::string_view, 3> kSetOperations = {"union", "except", "intersect"};
  Clauses found;
  int depth = 0;
  char quote = 0;
  bool bracket = false;
  bool afterFrom = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (quote) {
      if (ch == quote) quote = 0;
      continue;
    }
    if (bracket) {
      if (ch == ']') bracket = false;
      continue;
    }
    if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '[') {
      bracket = true;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      // A stray closing parenthesis must not push the depth below zero, or later clauses would be
      // missed.
      if (depth > 0) --depth;
    } else if (depth == 0 && IsLetter(ch) && (i == 0 || !IsIdentChar(text[i - 1]))) {
      // The scan stops here, so the clause positions found always belong to the first select of a
      // union.
      for (std::string_view op : kSetOperations) {
        if (WordAt(text, i, op)) {
          found.setOperation = i;
          return found;
        }
      }
      // Clauses count only after the select list, whose names may be anything.
      if (!afterFrom) {
        afterFrom = WordAt(text, i, "from");
      } else if (found.where == std::string_view::npos && found.afterWhere == std::string_view::npos &&
                 WordAt(text, i, "where")) {
        found.where = i;
      } else if (found.afterWhere == std::string_view::npos) {
        for (std::string_view end : kEndsWhere) {
          if (WordAt(text, i, end)) found.afterWhere = i;
        }
      }
    }
  }
  return found;
}

}  // namespace

// Puts 'where 1=2' in place of the conditions: 'select a from t where b=3 order by a' becomes
// 'select a from t where 1=2 order by a'.
std::string EmptyResultProbe(std::string_view select) {
  Clauses clauses = FindClauses(select);
  // With no set operation the position is npos, and substr then takes the whole text.
  std::string_view body = select.substr(0, clauses.setOperation);
  size_t end = clauses.afterWhere;
  std::string head(
      TrimRight(body.substr(0, clauses.where != std::string_view::npos ? clauses.where : std::min(end, body.size()))));
  std::string probe = head + " where 1=2";
  // Grouping has to stay, since a select list mixing columns and aggregates is invalid without it.
  if (end != std::string_view::npos && end < body.size()) probe += " " + TrimRight(body.substr(end));
  return probe;
}

}  // namespace fdk
