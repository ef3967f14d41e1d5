#include "fdk/foundation/sql_rewrite.h"

#include <algorithm>
#include <vector>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

std::string_view Mid(std::string_view text, int from, int to_exclusive) {
  if (from < 1) from = 1;
  if (to_exclusive > static_cast<int>(text.size()) + 1) to_exclusive = static_cast<int>(text.size()) + 1;
  if (to_exclusive <= from) return {};
  return text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to_exclusive - from));
}

std::string_view From(std::string_view text, int from) { return Mid(text, from, static_cast<int>(text.size()) + 1); }

// Position of the first white character at or after `from` that is not
// inside a bracketed name ("[My Table]"); 0 when none.
int FirstWhiteOutsideBrackets(std::string_view text, int from) {
  bool in_brackets = false;
  for (int p = from < 1 ? 1 : from; p <= static_cast<int>(text.size()); ++p) {
    char ch = text[static_cast<size_t>(p - 1)];
    if (ch == '[') in_brackets = true;
    if (ch == ']') in_brackets = false;
    if (!in_brackets && IsWhiteChar(ch)) return p;
  }
  return 0;
}

std::vector<std::string> QualifiedColumnNames(std::string_view text, std::string_view prefix, int start) {
  // The prefix is a correlation name: matched as a whole word, outside
  // literals and without regard to letter case, as SQL reads it.
  const std::string qualifier = std::string(prefix) + ".";
  std::vector<std::string> names;
  int from = start < 1 ? 1 : start;
  while (from <= static_cast<int>(text.size())) {
    int hit = FindKeywordOutsideQuotes(from, text, qualifier);
    if (hit == 0) break;
    int position = hit + static_cast<int>(qualifier.size());
    std::string name = NextIdentifier(text, position);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(name);
    }
    from = position > hit ? position : hit + 1;
  }
  return names;
}

// The table name of a reference: the part after a bracketed alias prefix.
std::string TableNameOfReference(std::string_view table) {
  std::string_view name = table;
  if (!name.empty() && name.front() == '[') {
    size_t close = name.find("].");
    if (close != std::string_view::npos) name.remove_prefix(close + 2);
  }
  return std::string(name);
}

}  // namespace

std::string GetClause(std::string_view text, std::string_view startKeyword, std::string_view endKeyword, int& startPos,
                      int& endPos) {
  int p = FindKeywordOutsideQuotes(1, text, startKeyword);
  if (p == 0) {
    startPos = 0;
    endPos = 0;
    return {};
  }
  int q = p + static_cast<int>(startKeyword.size());
  if (endKeyword.empty()) {
    startPos = p;
    endPos = static_cast<int>(text.size()) + 1;
    return vb::Trim(From(text, q));
  }
  int e = FindKeywordOutsideQuotes(q, text, endKeyword);
  if (e == 0) {
    startPos = 0;
    endPos = 0;
    return {};
  }
  startPos = p;
  endPos = e;
  return vb::Trim(Mid(text, q, e));
}

std::optional<std::string> GetTargetTable(std::string_view statement, int& startPos, int& endPos) {
  CheckStatementLength(statement);
  if (StartsWithKeyword(statement, "select")) {
    if (FindKeywordOutsideQuotes(6, statement, "into") == 0) RaiseLibError(liberr::kInvalidDistributedQuery);
    return GetClause(statement, "into", "from", startPos, endPos);
  }
  if (StartsWithKeyword(statement, "insert")) {
    if (FindKeywordOutsideQuotes(6, statement, "into") == 0) RaiseLibError(liberr::kInvalidDistributedQuery);
    std::string target = GetClause(statement, "into", "values", startPos, endPos);
    if (target.empty()) target = GetClause(statement, "into", "select", startPos, endPos);
    return target;
  }
  if (StartsWithKeyword(statement, "update")) {
    return GetClause(statement, "update", "set", startPos, endPos);
  }
  if (StartsWithKeyword(statement, "delete")) {
    std::string target = GetClause(statement, "delete", "from", startPos, endPos);
    if (target == "*") {
      target = GetClause(statement, "from", "join", startPos, endPos);
      if (target.empty()) target = GetClause(statement, "from", "where", startPos, endPos);
      if (target.empty()) target = GetClause(statement, "from", "", startPos, endPos);
    }
    return target;
  }
  return std::nullopt;
}

int ParseSetClause(std::string_view setClause, std::string& columns, std::string& values) {
  std::vector<std::string> parts = SplitText(setClause, ",");
  for (size_t i = 0; i < parts.size(); ++i) {
    size_t equals = parts[i].find('=');
    if (equals == std::string::npos) RaiseLibError(liberr::kBadSetClause);
    if (i > 0) {
      columns += ", ";
      values += ", ";
    }
    columns += vb::Trim(std::string_view(parts[i]).substr(0, equals));
    values += vb::Trim(std::string_view(parts[i]).substr(equals + 1));
  }
  return static_cast<int>(parts.size());
}

std::string CollectQualifiedColumns(std::string_view text, std::string_view prefix, int start) {
  CheckStatementLength(text);
  std::vector<std::string> names = QualifiedColumnNames(text, prefix, start);
  return names.empty() ? std::string() : nerFormalist("$1", names, ", ");
}

void SplitSelectInto(std::string_view statement, std::string& sourceQuery, std::string& insertStatement,
                     std::string& target) {
  int into_pos = 0;
  int from_pos = 0;
  std::optional<std::string> found = GetTargetTable(statement, into_pos, from_pos);
  // Without "from" after the target there is nothing to read from.
  if (!found || found->empty() || into_pos == 0) RaiseLibError(liberr::kInvalidDistributedQuery);
  target = *found;
  sourceQuery = std::string(Mid(statement, 1, into_pos)) + std::string(From(statement, from_pos));
  insertStatement = "insert into " + target + " " + " values()";
}

void SplitInsertSelect(std::string_view statement, std::string& sourceQuery, std::string& insertStatement,
                       std::string& target) {
  int start_pos = 0;
  int end_pos = 0;
  std::optional<std::string> found = GetTargetTable(statement, start_pos, end_pos);
  int select_pos = FindKeywordOutsideQuotes(1, statement, "select");
  if (select_pos == 0) return;
  target = found.value_or(std::string());
  sourceQuery = std::string(From(statement, select_pos));
  insertStatement = "insert into " + target + " values()";
}

void BuildUpdateFromSelect(std::string_view statement, std::string& sourceQuery, std::string& updateStatement,
                           std::string& target) {
  int start_pos = 0;
  int end_pos = 0;
  std::optional<std::string> update_clause = GetTargetTable(statement, start_pos, end_pos);
  if (!StartsWithKeyword(statement, "update") || !update_clause || update_clause->empty()) {
    RaiseLibError(liberr::kInvalidDistributedQuery);
  }

  const int from_pos = FindKeywordOutsideQuotes(1, statement, "from");
  const int set_pos = FindKeywordOutsideQuotes(1, statement, "set");
  const int where_pos = FindKeywordOutsideQuotes(1, statement, "where");
  // A FROM ends the SET clause only when it stands before the WHERE clause
  // (a FROM further on belongs to a subquery of the condition).
  const bool from_after_set = from_pos > 0 && set_pos < from_pos && (where_pos == 0 || from_pos < where_pos);
  std::string set_clause;
  if (from_after_set) {
    set_clause = GetClause(statement, "set", "from", start_pos, end_pos);
  } else if (where_pos > 0) {
    set_clause = GetClause(statement, "set", "where", start_pos, end_pos);
  } else {
    set_clause = GetClause(statement, "set", "", start_pos, end_pos);
  }

  std::string columns;
  std::string values;
  ParseSetClause(set_clause, columns, values);
  std::vector<std::string> set_columns = SplitText(columns, ",");

  // The correlation prefix is that of the first set column.
  const size_t first_dot = set_columns.front().find('.');
  if (first_dot == std::string::npos) RaiseLibError(liberr::kNeedsTableAlias);
  const std::string prefix = vb::Trim(std::string_view(set_columns.front()).substr(0, first_dot));

  // The updated table is the reference whose correlation name is the prefix
  // (letter case aside, as SQL reads it), or, for a reference without one,
  // whose table name is. A prefix that names no reference is refused rather
  // than guessed, so no other table is ever updated.
  std::string chosen;
  for (const std::string& piece : SplitText(*update_clause, ",")) {
    std::string reference = vb::Trim(piece);
    int space = FirstWhiteOutsideBrackets(reference, 1);
    bool matches = vb::SameName(GetCorrelationName(reference), prefix) ||
                   (space == 0 && vb::SameName(TableNameOfReference(reference), prefix));
    if (matches) {
      chosen = reference;
      break;
    }
  }
  if (chosen.empty()) RaiseLibError(liberr::kNeedsTableAlias);

  std::vector<std::string> names;
  for (const std::string& column : set_columns) {
    size_t dot = column.find('.');
    if (dot == std::string::npos || !vb::SameName(vb::Trim(std::string_view(column).substr(0, dot)), prefix)) {
      RaiseLibError(liberr::kFreeText, "only one table can be updated");
    }
    names.push_back(vb::Trim(std::string_view(column).substr(dot + 1)));
  }

  // Without a WHERE clause that names keys of the updated table, the rows to
  // update cannot be found again.
  if (where_pos == 0) RaiseLibError(liberr::kInvalidDistributedQuery);
  std::vector<std::string> keys = QualifiedColumnNames(statement, prefix, where_pos);
  if (keys.empty()) RaiseLibError(liberr::kInvalidDistributedQuery);

  // Tables of a FROM clause after the SET clause are read along with the
  // updated ones, or the values that name them could not be read.
  std::string tables = *update_clause;
  if (from_after_set) {
    std::string from_tables = vb::Trim(Mid(statement, from_pos + 4, where_pos));
    if (!from_tables.empty()) tables += ", " + from_tables;
  }
  sourceQuery = "select " + values + ", " + nerFormalist(prefix + ".$1", keys, ", ") + " from " + tables +
                std::string(From(statement, where_pos - 1));
  const int table_end = FirstWhiteOutsideBrackets(chosen, 1);
  const std::string table = table_end == 0 ? chosen : chosen.substr(0, static_cast<size_t>(table_end - 1));
  updateStatement =
      "update " + table + " set " + nerFormalist("$1=?", names, ", ") + " where " + nerFormalist("$1=?", keys, " and ");
  target = chosen;
}

std::string GetCorrelationName(std::string_view reference) {
  std::string trimmed = vb::Trim(reference);
  int p = FindKeywordOutsideQuotes(1, trimmed, "as");
  if (p == 0) p = 1;
  int q = FirstWhiteOutsideBrackets(trimmed, p);
  if (q == 0) return vb::Lower(trimmed);
  return vb::Lower(vb::Trim(From(trimmed, q + 1)));
}

}  // namespace fdk
