/*
 * Turns one SQL statement over aliases into a route and, where the work is split, a source and a
 * target statement. AnalyzeQuery drives it: quoted literals are swapped for numbered placeholders,
 * bracketed aliases are collected and looked up, the number of distinct aliases picks the branch,
 * and the literals are put back last. The keyword searches in between therefore cannot hit words
 * inside strings. Positions passed among the helpers are 1-based with 0 for not found, so string
 * indexes are taken one lower.
 */
#include "fdk/facade/statement_analysis.h"

#include <algorithm>

#include "fdk/facade/alias_record.h"
#include "fdk/facade/jet_references.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/sql_rewrite.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// The number is the literal's 1-based place in the list. The closing marker ends the number even
// when a digit follows it in the statement.
std::string Placeholder(size_t number) {
  std::string text(1, LiteralMarker);
  text += std::to_string(number);
  text += LiteralMarker;
  return text;
}

// Route of a single alias of this kind.
int32_t SingleAliasRoute(int kind) {
  switch (kind) {
    case 1:
    case 2: return route::kAlias;
    case 3: return route::kJet;
    case 4: return route::kEngine;
    default: return route::kJet;
  }
}

// The kind of the alias written to picks one of the caller's three routes; kinds 1 and 2 share the
// first, and an unlisted kind falls back to kJet.
int32_t TargetRoute(int kind, int32_t onAlias, int32_t inJet, int32_t onEngine) {
  switch (kind) {
    case 1:
    case 2: return onAlias;
    case 3: return inJet;
    case 4: return onEngine;
    default: return route::kJet;
  }
}

void RemovePrefixOf(std::string& text, const std::string& alias) {
  // The prefix is removed using a copy, so the caller's alias cannot change.
  std::string name = alias;
  RemoveAliasPrefix(text, name);
}

// 'create table t as select ... from ...' becomes 'select ... into t from ...'.
void RewriteCreateTableAs(std::string& text) {
  // The fixed starts suit the shortest form, 'create table t as select x from': table, as and
  // select stand at 8, 16 and 19, and from at 10 of the select part. Each search is skipped once
  // an earlier word is missing.
  int tablePos = FindKeywordOutsideQuotes(7, text, "table");
  int asPos = tablePos > 0 ? FindKeywordOutsideQuotes(13, text, "as") : 0;
  int selectPos = asPos > 0 ? FindKeywordOutsideQuotes(18, text, "select") : 0;
  // The last test keeps the length computed for the table name below from going negative.
  if (tablePos == 0 || asPos == 0 || selectPos == 0 || asPos < tablePos + 5) {
    RaiseLibError(liberr::kInvalidDistributedQuery);
  }
  std::string selectPart = text.substr(static_cast<size_t>(selectPos - 1));
  // For 'create table [a].t as select', tablePos is 8 and asPos 20, so 7 characters are taken from
  // index 12, which trim to '[a].t'.
  std::string table = TrimSpaces(
      std::string_view(text).substr(static_cast<size_t>(tablePos) + 4, static_cast<size_t>(asPos - tablePos - 5)));
  int fromPos = FindKeywordOutsideQuotes(9, selectPart, "from");
  if (fromPos == 0) RaiseLibError(liberr::kInvalidDistributedQuery);
  text = selectPart.substr(0, static_cast<size_t>(fromPos - 1)) + " into " + table + " " +
         selectPart.substr(static_cast<size_t>(fromPos - 1));
}

}  // namespace

// Returns the 1-based position of token, or 0. An empty token matches either kind of quote and
// receives the one found, so a second call with the same variable looks for the matching closing
// quote.
int FindQuoteOrText(int start, std::string_view text, std::string& token) {
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size()) return 0;
  if (token.empty()) {
    size_t at = text.find_first_of("'\"", static_cast<size_t>(start - 1));
    if (at == std::string_view::npos) return 0;
    token = std::string(1, text[at]);
    return static_cast<int>(at) + 1;
  }
  size_t at = text.find(token, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Literals keep their quotes in the list. A doubled quote needs no special case: 'it''s' is stored
// as two neighbouring literals, 'it' and 's', which join again when restored.
std::vector<std::string> HideQuotedLiterals(std::string& statement) {
  CheckStatementLength(statement);
  std::vector<std::string> literals;
  int position = 1;
  while (true) {
    std::string quote;
    int open = FindQuoteOrText(position, statement, quote);
    if (open == 0) break;
    int close = FindQuoteOrText(open + 1, statement, quote);
    if (close == 0) RaiseLibError(liberr::kUnbalancedQuote);
    literals.push_back(statement.substr(static_cast<size_t>(open - 1), static_cast<size_t>(close - open + 1)));
    std::string placeholder = Placeholder(literals.size());
    statement.replace(static_cast<size_t>(open - 1), static_cast<size_t>(close - open + 1), placeholder);
    // Continues behind the placeholder, whose length may differ from the literal's. In a='x' the
    // quote opens at 3 and a one-digit placeholder takes 3 characters, so position 6 is past the
    // end and the loop stops.
    position = open + static_cast<int>(placeholder.size());
    if (static_cast<size_t>(position) > statement.size()) break;
  }
  return literals;
}

// The result is built in a separate string and restored text is never scanned again, so a marker
// character inside a literal cannot be taken for a placeholder.
void RestoreQuotedLiterals(std::string& statement, const std::vector<std::string>& literals) {
  if (statement.find(LiteralMarker) == std::string::npos) return;
  std::string result;
  result.reserve(statement.size());
  size_t i = 0;
  while (i < statement.size()) {
    if (statement[i] == LiteralMarker) {
      size_t digits = i + 1;
      while (digits < statement.size() && IsDigit(statement[digits])) ++digits;
      // Only digits enclosed by two markers and within the list's range are replaced; anything
      // else is copied unchanged, marker included.
      if (digits > i + 1 && digits < statement.size() && statement[digits] == LiteralMarker) {
        size_t number = std::stoul(statement.substr(i + 1, digits - i - 1));
        if (number >= 1 && number <= literals.size()) {
          result += literals[number - 1];
          i = digits + 1;
          continue;
        }
      }
    }
    result += statement[i++];
  }
  statement = std::move(result);
}

// Returns the distinct aliases in order of first appearance and rewrites each reference in the
// statement to the same normal form, so '[ Sales ].t' becomes '[sales].t'. Text inside quotes is
// copied without a search for brackets.
std::vector<std::string> CollectAliasRefs(std::string& statement) {
  std::vector<std::string> aliases;
  std::string copied;
  copied.reserve(statement.size());
  char quote = 0;
  size_t i = 0;
  while (i < statement.size()) {
    char ch = statement[i];
    if (quote != 0) {
      if (ch == quote) quote = 0;
      copied += ch;
      ++i;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
      copied += ch;
      ++i;
    } else if (ch == '[') {
      size_t close = statement.find(']', i + 1);
      // An unclosed bracket ends the scan, and the rest of the statement is kept as it was.
      if (close == std::string::npos) {
        copied.append(statement, i, std::string::npos);
        break;
      }
      // Only a bracket directly followed by a dot is an alias reference.
      if (close + 1 < statement.size() && statement[close + 1] == '.') {
        std::string name;
        for (size_t k = i + 1; k < close; ++k) {
          if (!IsWhiteChar(statement[k])) name += statement[k];
        }
        name = vb::Lower(name);
        copied += "[" + name + "]";
        if (std::find(aliases.begin(), aliases.end(), name) == aliases.end()) aliases.push_back(name);
      } else {
        // A bracketed column or table name: its letters and blanks stay.
        copied.append(statement, i, close - i + 1);
      }
      i = close + 1;
    } else {
      copied += ch;
      ++i;
    }
  }
  statement = std::move(copied);
  return aliases;
}

// The from clause must start with a bracketed alias. '[sales].Orders as o' gives alias sales,
// table Orders and correlation o; the word as is optional. The source and target statements are
// filled only for a target of kind 4, and for the other kinds they stay as passed in.
void ParseDistributedDelete(std::string& statement, std::string& sourceStatement, std::string& targetStatement,
                            std::string& targetName, const AliasDirectory& aliases) {
  int startPos = 0;
  int endPos = 0;
  std::string clause = TrimSpaces(GetClause(statement, "from", "where", startPos, endPos));
  if (startPos == 0 || endPos == 0) RaiseLibError(liberr::kSyntaxError);
  size_t close = clause.find("].");
  if (clause.empty() || clause[0] != '[' || close == std::string::npos) RaiseLibError(liberr::kSyntaxError);
  std::string alias = clause.substr(1, close - 1);
  std::string rest = TrimSpaces(std::string_view(clause).substr(close + 2));
  size_t blank = rest.find(' ');
  std::string table = rest.substr(0, blank);
  std::string correlation;
  if (blank != std::string::npos) {
    correlation = TrimSpaces(std::string_view(rest).substr(blank + 1));
    if (correlation.size() >= 3 && vb::SameName(correlation.substr(0, 3), "as ")) {
      correlation = TrimSpaces(std::string_view(correlation).substr(3));
    }
  }
  // The whole clause is handed back; AnalyzeQuery cuts it down to the alias afterwards.
  targetName = clause;
  AliasFacts target = aliases.Lookup(alias);
  switch (target.channelType) {
    case 1: {
      // Column prefixes change from the correlation to the table name, so o.id becomes Orders.id.
      // Each search resumes behind the replacement, which keeps a table name containing the search
      // text from being replaced again.
      if (correlation.empty()) break;
      const std::string find = correlation + ".";
      const std::string replacement = table + ".";
      int position = FindKeywordOutsideQuotes(1, statement, find);
      while (position > 0) {
        statement.replace(static_cast<size_t>(position - 1), find.size(), replacement);
        position = FindKeywordOutsideQuotes(position + static_cast<int>(replacement.size()), statement, find);
      }
      break;
    }
    // The delete is split in two: a select that reads the keys of the matching rows, and a
    // parameterized delete on those keys. With o.id inside the exists part, the source starts with
    // 'select id from' and the target ends with 'where id=?'.
    case 4: {
      int existsPos = FindKeywordOutsideQuotes(1, statement, "exists");
      if (existsPos == 0) RaiseLibError(liberr::kSyntaxError);
      const std::string prefix = (correlation.empty() ? table : correlation) + ".";
      std::vector<std::string> keys;
      int position = FindKeywordOutsideQuotes(existsPos, statement, prefix);
      while (position > 0) {
        int after = position + static_cast<int>(prefix.size());
        std::string name = NextIdentifier(statement, after);
        // A key used twice, even in different letter case, is listed once, so the column list and
        // the parameters stay in step.
        if (!name.empty() &&
            std::none_of(keys.begin(), keys.end(), [&](const std::string& key) { return vb::SameName(key, name); })) {
          keys.push_back(name);
        }
        // Moves at least one character forward whatever after holds, so the loop must end.
        position = FindKeywordOutsideQuotes(std::max(after, position + 1), statement, prefix);
      }
      // Without a correlated key the rows to delete cannot be matched.
      if (keys.empty()) RaiseLibError(liberr::kSyntaxError);
      int fromPos = FindKeywordOutsideQuotes(1, statement, "from");
      std::string keyList;
      std::string keyMatch;
      for (const std::string& key : keys) {
        AppendListItem(keyList, key, ", ");
        AppendListItem(keyMatch, key + "=?", " and ");
      }
      sourceStatement = "select " + keyList + " " + statement.substr(static_cast<size_t>(fromPos - 1));
      targetStatement = (target.dbType == "JET" ? "delete * from " : "delete from ") + table + " where " + keyMatch;
      break;
    }
    default: break;
  }
}

// All work is done on local copies and the reference arguments are assigned only at the end, so an
// error raised on the way leaves the caller's values untouched.
void AnalyzeQuery(std::string& statement, std::string& mode, std::string& sourceStatement, std::string& targetStatement,
                  std::string& targetName, int32_t& queryRoute, const AliasDirectory& aliases) {
  std::string text = TrimSpaces(statement);
  const std::vector<std::string> literals = HideQuotedLiterals(text);
  const std::vector<std::string> referenced = CollectAliasRefs(text);
  std::vector<AliasFacts> facts;
  facts.reserve(referenced.size());
  for (const std::string& name : referenced) facts.push_back(aliases.Lookup(name));
  const std::string prefix = StatementAliasPrefix(text);

  std::string newMode = mode;
  std::string source;
  std::string target;
  std::string name = targetName;
  int32_t chosen = route::kJet;

  // Without bracketed references the statement must carry an alias prefix of its own, and that
  // alias may not be of kind 3.
  if (referenced.empty()) {
    if (prefix.empty()) RaiseLibError(liberr::kBadQuery);
    AliasFacts alias = aliases.Lookup(prefix);
    if (alias.channelType == 3) RaiseLibError(liberr::kBadQuery);
    StripStatementAlias(text);
    name = prefix;
    chosen = SingleAliasRoute(alias.channelType);
  } else if (referenced.size() == 1) {
    name = referenced.front();
    // A prefix is allowed beside the single reference only if both name the same alias.
    if (!prefix.empty() && prefix != name) RaiseLibError(liberr::kBadQuery);
    StripStatementAlias(text);
    // For kind 3 the bracketed reference stays in the text.
    if (facts.front().channelType != 3) RemovePrefixOf(text, name);
    chosen = SingleAliasRoute(facts.front().channelType);
  } else {
    if (!prefix.empty()) RaiseLibError(liberr::kBadQuery);
    // The rewritten text starts with select and contains into, so it goes on through the select
    // branch below rather than a branch of its own.
    if (StartsWithKeyword(text, "create")) {
      RewriteCreateTableAs(text);
      source.clear();
      target.clear();
      name.clear();
    }
    if (StartsWithKeyword(text, "select")) {
      // Without into this is a read across aliases. With into, the target's kind decides the route
      // and the mode keeps the caller's value.
      if (FindKeywordOutsideQuotes(6, text, "into") == 0) {
        newMode = "R";
        chosen = route::kMultiSelect;
      } else {
        SplitSelectInto(text, source, target, name);
        const std::string targetAlias = AliasOfName(name);
        AliasFacts alias = aliases.Lookup(targetAlias);
        chosen = TargetRoute(alias.channelType, route::kIntoAlias, route::kIntoJet, route::kIntoEngine);
        if (chosen == route::kIntoEngine) RemovePrefixOf(target, targetAlias);
      }
    } else {
      newMode = "W";
      if (StartsWithKeyword(text, "insert")) {
        SplitInsertSelect(text, source, target, name);
      } else if (StartsWithKeyword(text, "update")) {
        BuildUpdateFromSelect(text, source, target, name);
      } else if (StartsWithKeyword(text, "delete")) {
        ParseDistributedDelete(text, source, target, name, aliases);
      } else {
        RaiseLibError(liberr::kInvalidDistributedQuery);
      }
      // The lookup raises error 44 with the alias name when it is unknown.
      const std::string targetAlias = AliasOfName(name);
      AliasFacts alias = aliases.Lookup(targetAlias);
      chosen = TargetRoute(alias.channelType, route::kWriteOnAlias, route::kWriteInJet, route::kWriteByTransfer);
      if (chosen == route::kWriteByTransfer) RemovePrefixOf(target, targetAlias);
      name = targetAlias;
    }
  }

  // The split statements were cut from text with placeholders, so each needs its own restore; one
  // literal may occur in more than one of them.
  RestoreQuotedLiterals(text, literals);
  RestoreQuotedLiterals(source, literals);
  RestoreQuotedLiterals(target, literals);
  statement = std::move(text);
  mode = std::move(newMode);
  sourceStatement = std::move(source);
  targetStatement = std::move(target);
  targetName = std::move(name);
  queryRoute = chosen;
}

}  // namespace fdk
