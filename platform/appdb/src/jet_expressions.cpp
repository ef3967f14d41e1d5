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

// Index of the parenthesis that opens the one that closes at close.
size_t OpeningParen(const Toks& t, size_t close) {
  int depth = 0;
  for (size_t j = close;; --j) {
    if (IsPunct(t[j], ")")) ++depth;
    if (IsPunct(t[j], "(") && --depth == 0) return j;
    if (j == 0) throw Fail("Syntax error: a parenthesis is not opened.");
  }
}

// Where an operand of & ends: a clause word, a comparison, a list's comma.
bool EndsOperand(const Tok& t) {
  if (t.kind == TokKind::Word) return IsClauseWord(Upper(t.text));
  if (t.kind == TokKind::Punct)
    return t.text == "," || t.text == ";" || t.text == "=" || t.text == "<" || t.text == ">" || t.text == "<>" ||
           t.text == "<=" || t.text == ">=" || t.text == "!=" || t.text == "==" || t.text == "&";
  return false;
}

// First token of the operand left of position i: back to "(" or a token
// for which ends(t, j) holds, skipping parenthesised groups; i when none.
template <class Ends>
size_t LeftOperandUntil(const Toks& t, size_t i, Ends ends) {
  size_t l = i;
  for (size_t j = i; j > 0;) {
    --j;
    if (!Sig(t[j])) continue;
    if (IsPunct(t[j], ")")) {
      j = OpeningParen(t, j);
      l = j;
      continue;
    }
    if (IsPunct(t[j], "(") || ends(t, j)) break;
    l = j;
  }
  return l;
}

size_t LeftOperand(const Toks& t, size_t i) {
  return LeftOperandUntil(t, i, [](const Toks& toks, size_t j) { return EndsOperand(toks[j]); });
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

// Jet's arithmetic levels, tightest first: * and /, Mod, + and -. An
// operand of Mod or + runs over what binds tighter and stops at the rest.
enum class Level { Mod, Plus };

bool IsComparison(const Tok& t) {
  static const char* kOps[] = {"=", "<", ">", "<>", "<=", ">=", "!=", "=="};
  if (t.kind != TokKind::Punct) return false;
  for (const char* op : kOps)
    if (t.text == op) return true;
  return false;
}

// Where every operand ends: a list's comma, a comparison, &, a clause word.
bool StopsOperand(const Tok& t) {
  if (t.kind == TokKind::Word) return IsClauseWord(Upper(t.text)) || IsWord(t, "MOD");
  if (t.kind == TokKind::Punct)
    return t.text == "," || t.text == ";" || t.text == "&" || t.text == "||" || IsComparison(t);
  return false;
}

// A token a binary operator may follow: a value, a name, a closing parenthesis.
bool EndsValue(const Tok& t) {
  switch (t.kind) {
    case TokKind::Word: return !StopsOperand(t);
    case TokKind::Raw: return t.text != ", " && t.text != "DISTINCT";
    case TokKind::Punct: return t.text == ")" || t.text == "?";
    case TokKind::Space:
    case TokKind::Comment: return false;
    default: return true;
  }
}

bool IsBinaryAt(const Toks& t, size_t i) {
  const size_t prev = PrevSig(t, i);
  return prev != std::string::npos && EndsValue(t[prev]);
}

// Binds tighter than + and Mod: the operand goes on after it.
bool IsTightOperator(const Tok& t) {
  return (t.kind == TokKind::Punct &&
          (t.text == "*" || t.text == "/" || t.text == "%" || t.text == "^" || t.text == "\\" || t.text == ".")) ||
         (t.kind == TokKind::Raw && t.text == ", ");
}

// First token of the left operand of the operator at i (i when there is none).
size_t LeftArithmeticOperand(const Toks& t, size_t i, Level level) {
  return LeftOperandUntil(t, i, [level](const Toks& toks, size_t j) {
    // Left of Mod a binary + or - ends the operand; left of + the sum goes on.
    return StopsOperand(toks[j]) ||
           (level == Level::Mod && (IsPunct(toks[j], "+") || IsPunct(toks[j], "-")) && IsBinaryAt(toks, j));
  });
}

// Last token of the right operand of the operator at i (i when there is none).
size_t RightArithmeticOperand(const Toks& t, size_t i) {
  size_t r = i;
  bool expectValue = true;
  for (size_t j = i + 1; j < t.size(); ++j) {
    if (!Sig(t[j])) continue;
    const Tok& tok = t[j];
    if (expectValue && (IsPunct(tok, "-") || IsPunct(tok, "+"))) {
      r = j;  // a sign
      continue;
    }
    if (IsPunct(tok, "(")) {
      j = MatchParen(t, j);
      r = j;
      expectValue = false;
      continue;
    }
    if (IsPunct(tok, ")") || StopsOperand(tok) || IsPunct(tok, "+") || IsPunct(tok, "-")) break;
    if (IsTightOperator(tok)) {
      expectValue = true;
      r = j;
      continue;
    }
    if (!expectValue) break;  // a name after a value: "SELECT a + b c" names the column c
    expectValue = false;
    r = j;
  }
  return r;
}

// The binary operator at i between the operands [l, i) and (i, r] becomes a
// call of function: the operands are wrapped where they stand, so operators
// inside them are still translated.
void Wrap(Toks& t, size_t l, size_t i, size_t r, const char* function) {
  t[l].prefix = std::string(function) + "(" + t[l].prefix;
  // The blank before the operator goes, unless it ends a comment.
  if (t[i - 1].kind == TokKind::Space && (i < 2 || t[i - 2].kind != TokKind::Comment)) t[i - 1].text.clear();
  t[i] = {TokKind::Raw, ", "};
  // After the token, so that a closing parenthesis stays one for later passes.
  t[r].suffix += ")";
}

void WrapOperands(Toks& t, size_t i, Level level, const char* function) {
  const size_t l = LeftArithmeticOperand(t, i, level), r = RightArithmeticOperand(t, i);
  if (l != i && r != i) Wrap(t, l, i, r, function);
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
    // Wrapped where they stand, so that an & inside an operand's parentheses
    // is translated too.
    Wrap(t, l, i, r, "fd_concat");
  }
}

void TranslateArithmetic(Toks& t) {
  // SQLite divides two whole numbers as whole numbers; Jet never does.
  for (auto& tok : t)
    if (IsPunct(tok, "/")) tok.prefix += "* 1.0 ";
  for (size_t i = 0; i < t.size(); ++i)
    if (IsWord(t[i], "MOD") && IsBinaryAt(t, i)) WrapOperands(t, i, Level::Mod, "fd_mod");
  for (size_t i = 0; i < t.size(); ++i)
    if (IsPunct(t[i], "+") && IsBinaryAt(t, i)) WrapOperands(t, i, Level::Plus, "fd_plus");
}

}  // namespace appdb
