#include "statement_text.h"

#include <algorithm>
#include <cctype>

#include "vb/text.h"

namespace vorx {

std::optional<DsnLogon> ParseConnectString(const std::string& text) {
  DsnLogon logon;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ';' || text[i] == ' ')) ++i;
    if (i >= text.size()) break;
    size_t keyEnd = text.find_first_of("= ;", i);
    if (keyEnd == std::string::npos) keyEnd = text.size();
    std::string key = vb::Lower(text.substr(i, keyEnd - i));
    std::string value;
    i = keyEnd;
    if (i < text.size() && text[i] == '=') {
      ++i;
      size_t valueEnd = text.find_first_of(" ;", i);
      if (valueEnd == std::string::npos) valueEnd = text.size();
      value = text.substr(i, valueEnd - i);
      i = valueEnd;
    }
    if (key == "dsn") logon.dsn = value;
    else if (key == "uid" || key == "usr") logon.uid = value;
    else if (key == "pwd") logon.pwd = value;
    else return std::nullopt;  // unknown key, or "=" without a key
  }
  if (logon.dsn.empty()) return std::nullopt;
  return logon;
}

namespace {

// Calls visit(position) for every character outside quotes.
template <typename Visit>
void ForEachOutsideQuotes(const std::string& text, Visit&& visit) {
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    visit(i);
  }
}

bool IsColumnChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '[' || c == ']' ||
         (static_cast<unsigned char>(c) & 0x80);
}

// The column written before each "?" ("a = ?"), from `from` on; nothing when
// a marker has no column before it.
std::optional<std::string> ColumnsBeforeMarkers(const std::string& text, size_t from) {
  std::vector<std::string> columns;
  bool ok = true;
  ForEachOutsideQuotes(text, [&](size_t i) {
    if (!ok || text[i] != '?') return;
    if (i < from) {
      ok = false;
      return;
    }
    size_t p = i;
    while (p > from && text[p - 1] == ' ') --p;
    if (p == from || text[p - 1] != '=') {
      ok = false;
      return;
    }
    --p;
    while (p > from && text[p - 1] == ' ') --p;
    size_t end = p;
    while (p > from && IsColumnChar(text[p - 1])) --p;
    if (p == end) {
      ok = false;
      return;
    }
    columns.push_back(text.substr(p, end - p));
  });
  if (!ok || columns.empty()) return std::nullopt;
  std::string list;
  for (const auto& column : columns) list += (list.empty() ? "" : ", ") + column;
  return list;
}

}  // namespace

int CountParameterMarkers(const std::string& text) {
  int count = 0;
  ForEachOutsideQuotes(text, [&](size_t i) { count += text[i] == '?'; });
  return count;
}

std::optional<std::string> DescribingStatement(const std::string& statement) {
  // Positions come from a lower-cased copy; names keep their letter case.
  const std::string text = vb::Trim(statement);
  const std::string lower = vb::Lower(text);
  auto result = [](const std::string& columns, const std::string& table) {
    return "select " + columns + " from " + vb::Trim(table) + " where 1=2";
  };
  if (lower.rfind("insert ", 0) == 0) {
    size_t into = lower.find(" into ");
    size_t values = lower.find("values");
    if (into == std::string::npos || values == std::string::npos) return std::nullopt;
    size_t tableStart = into + 6;
    size_t open = lower.find('(', tableStart);
    if (open != std::string::npos && open < values) {
      size_t close = lower.find(')', open);
      if (close == std::string::npos || close > values) return std::nullopt;
      return result(text.substr(open + 1, close - open - 1), text.substr(tableStart, open - tableStart));
    }
    if (values < tableStart) return std::nullopt;
    return result("*", text.substr(tableStart, values - tableStart));
  }
  if (lower.rfind("update ", 0) == 0) {
    size_t set = lower.find(" set ");
    if (set == std::string::npos) return std::nullopt;
    auto columns = ColumnsBeforeMarkers(text, set + 5);
    if (!columns) return std::nullopt;
    return result(*columns, text.substr(7, set - 7));
  }
  if (lower.rfind("delete ", 0) == 0) {
    size_t where = lower.find(" where ");
    if (where == std::string::npos) return std::nullopt;
    size_t tableStart = 7;
    std::string afterDelete = lower.substr(tableStart, where - tableStart);
    size_t from = afterDelete.find("from");
    if (from != std::string::npos &&
        vb::Trim(afterDelete.substr(0, from)).find_first_not_of("*") == std::string::npos) {
      tableStart += from + 4;
    }
    auto columns = ColumnsBeforeMarkers(text, where + 7);
    if (!columns) return std::nullopt;
    return result(*columns, text.substr(tableStart, where - tableStart));
  }
  return std::nullopt;
}

bool IsCatalogCommand(const std::string& text) {
  return text.find("SQLPrimaryKey") != std::string::npos || text.find("SQLForeignKey") != std::string::npos ||
         text.find("SQLTables") != std::string::npos;
}

CatalogCommand ParseCatalogCommand(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '(' || c == ',' || c == ')' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  CatalogCommand command;
  if (words.empty()) {
    command.kind = CatalogKind::Unknown;
    return command;
  }
  std::string first = vb::Lower(words[0]);
  if (first == "sqlprimarykey" || first == "sqlforeignkey") {
    command.kind = first == "sqlprimarykey" ? CatalogKind::PrimaryKeys : CatalogKind::ForeignKeys;
    if (words.size() > 1) command.argument = words[1];
    return command;
  }
  if (first.rfind("sqltables", 0) == 0) {
    command.kind = CatalogKind::Tables;
    size_t open = text.find('(');
    size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
    if (open != std::string::npos) {
      command.argument =
          vb::Trim(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    if (vb::Lower(command.argument) == "all") command.argument.clear();
    return command;
  }
  command.kind = CatalogKind::Unknown;
  command.argument = words[0];
  return command;
}

bool ContainsUnion(const std::string& text) {
  const std::string lower = vb::Lower(text);
  bool found = false;
  ForEachOutsideQuotes(lower, [&](size_t i) {
    if (!found && lower.compare(i, 5, "union") == 0) found = true;
  });
  return found;
}

std::string CountStatement(const std::string& select) {
  std::string inner = vb::Trim(select);
  while (!inner.empty() && inner.back() == ';') inner = vb::Trim(inner.substr(0, inner.size() - 1));
  return "select count(*) from (" + inner + ") vorx_count";
}

std::optional<std::string> MultiRowInsert(const std::string& insert, int columns, int rows) {
  const std::string text = vb::Trim(insert);
  const std::string lower = vb::Lower(text);
  if (lower.rfind("insert into ", 0) != 0 || columns < 1 || rows < 1) return std::nullopt;
  size_t open = lower.find('(');
  if (open == std::string::npos) return std::nullopt;
  // Without a column list the first "(" opens the tuple after VALUES (the
  // form the library writes for a new table's rows).
  size_t values = lower.find_last_not_of(" \t\r\n", open - 1);
  if (values != std::string::npos && values >= 5 && lower.compare(values - 5, 6, "values") == 0 &&
      (values == 5 || lower[values - 6] == ' ' || lower[values - 6] == ')')) {
    values -= 5;
  } else {
    size_t close = lower.find(')', open);
    if (close == std::string::npos) return std::nullopt;
    values = lower.find_first_not_of(" \t\r\n", close + 1);
    if (values == std::string::npos || lower.compare(values, 6, "values") != 0) return std::nullopt;
  }
  size_t tupleOpen = lower.find_first_not_of(" \t\r\n", values + 6);
  if (tupleOpen == std::string::npos || lower[tupleOpen] != '(') return std::nullopt;
  size_t tupleClose = lower.find(')', tupleOpen);
  if (tupleClose == std::string::npos) return std::nullopt;
  int markers = 0;
  for (size_t i = tupleOpen + 1; i < tupleClose; ++i) {
    char c = lower[i];
    if (c == '?') ++markers;
    else if (c != ',' && c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
  }
  if (markers != columns) return std::nullopt;
  if (lower.find_first_not_of(" \t\r\n;", tupleClose + 1) != std::string::npos) return std::nullopt;
  std::string tuple = "(";
  for (int k = 0; k < columns; ++k) tuple += k ? ",?" : "?";
  tuple += ")";
  std::string out = text.substr(0, values) + "values ";
  out.reserve(out.size() + static_cast<size_t>(rows) * (tuple.size() + 1));
  for (int r = 0; r < rows; ++r) {
    if (r) out += ',';
    out += tuple;
  }
  return out;
}

std::string InsertTableName(const std::string& insert) {
  const std::string upper = vb::Upper(insert);
  size_t into = upper.find(" INTO ");
  if (into == std::string::npos) return {};
  size_t start = into + 6;
  while (start < insert.size() && insert[start] == ' ') ++start;
  size_t end = insert.find_first_of("( \t\r\n", start);
  return insert.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vorx
