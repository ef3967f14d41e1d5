#include "jet_expressions.h"

#include <map>

#include "appdb_error.h"
#include "jet_dates.h"
#include "vb/text.h"

namespace appdb {
namespace {

using vb::SqlQuote;
using vb::Trim;
using vb::Upper;

// Jet's functions and the SQLite functions that serve them. A function is
// added here and registered under its fd_ name in engine_functions.cpp.
struct NameMap {
  const char* jet;
  const char* sqlite;
};
constexpr NameMap kFunctions[] = {
    {"IIF", "iif"},
    {"ISNULL", "fd_isnull"},
    {"NZ", "fd_nz"},
    {"NOW", "fd_now"},
    {"DATE", "fd_date"},
    {"TIME", "fd_time"},
    {"CDATE", "fd_cdate"},
    {"CVDATE", "fd_cdate"},
    {"DATEVALUE", "fd_datevalue"},
    {"TIMEVALUE", "fd_timevalue"},
    {"ISDATE", "fd_isdate"},
    {"ISNUMERIC", "fd_isnumeric"},
    {"FORMAT", "fd_format"},
    {"LEN", "fd_len"},
    {"MID", "fd_mid"},
    {"LEFT", "fd_left"},
    {"RIGHT", "fd_right"},
    {"UCASE", "fd_ucase"},
    {"LCASE", "fd_lcase"},
    {"TRIM", "fd_trim"},
    {"LTRIM", "fd_ltrim"},
    {"RTRIM", "fd_rtrim"},
    {"VAL", "fd_val"},
    {"CSTR", "fd_cstr"},
    {"CLNG", "fd_clng"},
    {"CINT", "fd_cint"},
    {"CDBL", "fd_cdbl"},
    {"CSNG", "fd_cdbl"},
    {"CCUR", "fd_ccur"},
    {"CBOOL", "fd_cbool"},
    {"INSTR", "fd_instr"},
    {"DAY", "fd_day"},
    {"MONTH", "fd_month"},
    {"YEAR", "fd_year"},
    {"HOUR", "fd_hour"},
    {"MINUTE", "fd_minute"},
    {"SECOND", "fd_second"},
    {"WEEKDAY", "fd_weekday"},
    {"DATEADD", "fd_dateadd"},
    {"DATEDIFF", "fd_datediff"},
    {"DATESERIAL", "fd_dateserial"},
    {"INT", "fd_int"},
    {"FIX", "fd_fix"},
    {"SGN", "fd_sgn"},
    {"ROUND", "fd_round"},
    {"SPACE", "fd_space"},
    {"ASC", "fd_asc"},
    {"CHR", "fd_chr"},
    {"STRCOMP", "fd_strcomp"},
    {"SWITCH", "fd_switch"},
    {"CHOOSE", "fd_choose"},
    {"DATEPART", "fd_datepart"},
    {"STR", "fd_str"},
    {"SQR", "fd_sqr"},
    {"EXP", "fd_exp"},
    {"LOG", "fd_log"},
    {"STRREVERSE", "fd_strreverse"},
    {"STRING", "fd_string"},
    // The "$" forms of the text functions give the same texts.
    {"LEFT$", "fd_left"},
    {"RIGHT$", "fd_right"},
    {"MID$", "fd_mid"},
    {"TRIM$", "fd_trim"},
    {"LTRIM$", "fd_ltrim"},
    {"RTRIM$", "fd_rtrim"},
    {"UCASE$", "fd_ucase"},
    {"LCASE$", "fd_lcase"},
    {"FORMAT$", "fd_format"},
    {"SPACE$", "fd_space"},
    {"CHR$", "fd_chr"},
    {"STR$", "fd_str"},
    {"STRING$", "fd_string"},
};

// Words that stand for an operator or a value, where no "(" follows.
constexpr NameMap kWords[] = {
    {"TRUE", "1"},
    {"FALSE", "0"},
    {"MOD", "%"},
    {"DISTINCTROW", "DISTINCT"},
};

const char* Find(const std::map<std::string, const char*, std::less<>>& names, const std::string& upper) {
  auto it = names.find(upper);
  return it == names.end() ? nullptr : it->second;
}

template <size_t N>
std::map<std::string, const char*, std::less<>> MapOf(const NameMap (&pairs)[N]) {
  std::map<std::string, const char*, std::less<>> names;
  for (const NameMap& p : pairs) names.emplace(p.jet, p.sqlite);
  return names;
}

// LIKE's pattern: Jet's * and ? become % and _; a pattern from a column or a
// parameter is converted when the row is read.
void TranslateLikePattern(Toks& t, size_t at) {
  Tok& pat = t[at];
  if (pat.kind == TokKind::Str) {
    std::string body = Unquote(pat), conv;
    for (char c : body) {
      if (c == '[' || c == '#')
        throw Fail("LIKE patterns with character lists or \"#\" are not supported: " + pat.text);
      conv += c == '*' ? '%' : c == '?' ? '_' : c;
    }
    pat = {TokKind::Raw, SqlQuote(conv)};
    return;
  }
  size_t end = at;
  if (PunctAt(t, NextSig(t, at + 1), "(")) end = MatchParen(t, NextSig(t, at + 1));
  while (PunctAt(t, end + 1, ".") && end + 2 < t.size()) end += 2;
  t[at].prefix = "fd_likepattern(" + t[at].prefix;
  t[end].text += ")";
}

// Where an operand of & ends: a clause word, a comparison, a list's comma.
bool EndsOperand(const Tok& t) {
  if (t.kind == TokKind::Word) return IsClauseWord(Upper(t.text));
  if (t.kind == TokKind::Punct)
    return t.text == "," || t.text == ";" || t.text == "=" || t.text == "<" || t.text == ">" || t.text == "<>" ||
           t.text == "<=" || t.text == ">=" || t.text == "!=" || t.text == "==" || t.text == "&";
  return false;
}

// First token of the operand left of position i: back to a boundary,
// skipping parenthesised groups.
size_t LeftOperand(const Toks& t, size_t i) {
  size_t l = i;
  for (size_t j = i; j > 0;) {
    --j;
    if (!Sig(t[j])) continue;
    if (IsPunct(t[j], ")")) {
      int depth = 0;
      for (;; --j) {
        if (IsPunct(t[j], ")")) ++depth;
        if (IsPunct(t[j], "(") && --depth == 0) break;
        if (j == 0) throw Fail("Syntax error: a parenthesis is not opened.");
      }
      l = j;
      continue;
    }
    if (IsPunct(t[j], "(") || EndsOperand(t[j])) break;
    l = j;
  }
  return l;
}

// Last token of the operand right of position i.
size_t RightOperand(const Toks& t, size_t i) {
  size_t r = i;
  for (size_t j = i + 1; j < t.size(); ++j) {
    if (!Sig(t[j])) continue;
    if (IsPunct(t[j], "(")) {
      j = MatchParen(t, j);
      r = j;
      continue;
    }
    if (IsPunct(t[j], ")") || EndsOperand(t[j])) break;
    r = j;
  }
  return r;
}

}  // namespace

void TranslateLiterals(Toks& toks) {
  for (auto& tok : toks) {
    if (tok.kind == TokKind::DqStr) {
      // Jet reads a double-quoted text as a text literal.
      tok = {TokKind::Str, SqlQuote(Unquote(tok))};
    } else if (tok.kind == TokKind::Date) {
      auto dt = ParseDateText(std::string_view(tok.text).substr(1, tok.text.size() - 2));
      if (!dt) throw Fail("Syntax error in date in query expression " + tok.text + ".");
      tok = {TokKind::Str, SqlQuote(FormatCanonical(*dt))};
    }
  }
}

void TranslateFunctionsAndWords(Toks& t) {
  static const auto functions = MapOf(kFunctions);
  static const auto words = MapOf(kWords);
  for (size_t i = 0; i < t.size(); ++i) {
    Tok& tok = t[i];
    if (tok.kind != TokKind::Word) continue;
    size_t prev = PrevSig(t, i);
    if (prev != std::string::npos && IsPunct(t[prev], ".")) continue;  // a qualified column
    size_t next = NextSig(t, i + 1);
    const std::string up = Upper(tok.text);
    if (PunctAt(t, next, "(")) {
      if (const char* name = Find(functions, up)) tok.text = name;
    } else if (const char* word = Find(words, up)) {
      tok = {TokKind::Raw, word};
    } else if (up == "LIKE" && next < t.size()) {
      TranslateLikePattern(t, next);
    }
  }
}

void TranslateConcatenation(Toks& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (!IsPunct(t[i], "&")) continue;
    const size_t l = LeftOperand(t, i), r = RightOperand(t, i);
    if (l == i || r == i) throw Fail("Syntax error: \"&\" needs a value on both sides.");
    const std::string left = Trim(Join(t, l, i)), right = Trim(Join(t, i + 1, r + 1));
    Blank(t, l, r + 1);
    t[l] = {TokKind::Raw, "fd_concat(" + left + ", " + right + ")"};
    i = r;
  }
}

}  // namespace appdb
