/*
 * Guesses the type of each column of a SELECT from its text alone, without running the query. The
 * text is split into Jet tokens, the outer select list is cut at its top-level commas, and each
 * piece is judged by its operators or by the result kind of a user function it calls. Parenthesis
 * depth is tracked throughout, so commas, operators and keywords inside a call or subquery do not
 * count. An item that gives no hint becomes FromValues, while a list that cannot be lined up with
 * columns gives an empty vector.
 */
#include "select_items.h"

#include "jet_scan.h"
#include "vb/error.h"
#include "vb/text.h"

namespace nimbrel {

namespace {

bool IsWordToken(const JetToken& t, std::string_view word) {
  return t.kind == JetToken::Word && vb::SameName(t.text, word);
}
bool IsPunctToken(const JetToken& t, std::string_view punct) { return t.kind == JetToken::Punct && t.text == punct; }

using Tokens = std::vector<JetToken>;

ItemType TypeOfItem(Tokens item, const UserFunctions* functions) {
  std::erase_if(item, [](const JetToken& t) { return t.kind == JetToken::Space; });
  // "expression AS name": the alias goes.
  if (item.size() >= 3 && IsWordToken(item[item.size() - 2], "AS")) item.resize(item.size() - 2);
  if (item.empty()) return ItemType::FromValues;
  int depth = 0;
  bool boolean = false;
  for (const JetToken& t : item) {
    if (IsPunctToken(t, "(")) ++depth;
    if (IsPunctToken(t, ")")) --depth;
    // An operator inside parentheses says nothing about the whole item: IIf(a > 1, 2, 3) must not
    // become Boolean.
    if (depth != 0) continue;
    if (t.kind == JetToken::Punct && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                      t.text == "<=" || t.text == ">=" || t.text == "!="))
      boolean = true;
    for (const char* word : {"LIKE", "BETWEEN", "IS", "IN", "NOT", "AND", "OR"})
      if (IsWordToken(t, word)) boolean = true;
  }
  if (boolean) return ItemType::Boolean;
  // One call: name ( ... ) with the closing parenthesis last.
  if (functions && item.size() >= 3 && item[0].kind == JetToken::Word && IsPunctToken(item[1], "(") &&
      IsPunctToken(item.back(), ")")) {
    // Finds the parenthesis closing the first call. Label(a) & Label(b) also starts with a name
    // and ends with ")", but its first call closes at token 3 of 0 to 8, so it is not one call.
    int level = 0;
    size_t close = 0;
    for (size_t i = 1; i < item.size(); ++i) {
      if (IsPunctToken(item[i], "(")) ++level;
      if (IsPunctToken(item[i], ")") && --level == 0) {
        close = i;
        break;
      }
    }
    if (close == item.size() - 1) {
      if (auto kind = functions->KindOf(item[0].text)) {
        switch (*kind) {
          case ResultKind::Text: return ItemType::Text;
          case ResultKind::Boolean: return ItemType::Boolean;
          case ResultKind::Integer: return ItemType::Long;
        }
      }
    }
  }
  return ItemType::FromValues;
}

}  // namespace

std::vector<ItemType> SelectItemTypes(std::string_view query, const UserFunctions* functions) {
  Tokens tokens;
  try {
    tokens = ScanJet(query);
  } catch (const fdk::Error&) {
    return {};
  }
  size_t i = 0;
  while (i < tokens.size() && tokens[i].kind == JetToken::Space) ++i;
  if (i >= tokens.size() || !IsWordToken(tokens[i], "SELECT")) return {};
  ++i;
  std::vector<ItemType> types;
  Tokens item;
  int depth = 0;
  bool leading = true;
  for (; i < tokens.size(); ++i) {
    const JetToken& t = tokens[i];
    if (leading && t.kind == JetToken::Space) continue;
    if (leading && (IsWordToken(t, "DISTINCT") || IsWordToken(t, "DISTINCTROW") || IsWordToken(t, "ALL"))) continue;
    if (leading && IsWordToken(t, "TOP")) {
      // Steps over the count, the blanks after it and an optional PERCENT. Otherwise these tokens
      // would become part of the first item.
      while (++i < tokens.size() && tokens[i].kind == JetToken::Space) {}
      while (i + 1 < tokens.size() && tokens[i + 1].kind == JetToken::Space) ++i;
      if (i + 1 < tokens.size() && IsWordToken(tokens[i + 1], "PERCENT")) ++i;
      continue;
    }
    leading = false;
    if (IsPunctToken(t, "(")) ++depth;
    if (IsPunctToken(t, ")")) --depth;
    if (depth == 0 && (IsWordToken(t, "FROM") || IsWordToken(t, "INTO") || IsPunctToken(t, ";"))) break;
    if (depth == 0 && IsPunctToken(t, ",")) {
      types.push_back(TypeOfItem(std::move(item), functions));
      // The vector was moved from, so clearing it gives the next item a known empty start.
      item.clear();
      continue;
    }
    if (depth == 0 && IsPunctToken(t, "*")) {
      // "*" and "t.*" stand for columns the text does not show; "a * b" does not.
      bool operand = false;
      // Looks back past blanks: nothing or a "." before the star means a column wildcard, anything
      // else a multiplication. Count(*) never gets here, its star being at depth 1.
      for (auto it = item.rbegin(); it != item.rend(); ++it) {
        if (it->kind == JetToken::Space) continue;
        operand = !IsPunctToken(*it, ".");
        break;
      }
      if (!operand) return {};
    }
    item.push_back(t);
  }
  types.push_back(TypeOfItem(std::move(item), functions));
  return types;
}

}  // namespace nimbrel
