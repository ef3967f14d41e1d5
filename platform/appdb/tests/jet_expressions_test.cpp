// Jet's expressions as SQLite text: literals, operators, words and function
// names. translation_test.cpp runs the same forms for their rows.

#include "jet_cases.h"

namespace appdb {
namespace {

using test::ExpectRefusals;
using test::ExpectTranslations;

TEST(JetExpressions, LiteralsBecomeSqliteLiterals) {
  ExpectTranslations({
      {"SELECT \"Ann\"", "SELECT 'Ann'"},
      {"SELECT \"it's \"\"so\"\"\"", "SELECT 'it''s \"so\"'"},
      {"SELECT #1/2/2026#", "SELECT '2026-01-02 00:00:00'"},
      {"SELECT #12/31/2026 8:00:00 PM#", "SELECT '2026-12-31 20:00:00'"},
      {"SELECT #2026-03-04 05:06:07#", "SELECT '2026-03-04 05:06:07'"},
      // A # that opens no date is an operator's character, left to SQLite.
      {"SELECT a FROM t WHERE n = #x#", "SELECT a FROM t WHERE n = #x#"},
      // Texts, names in brackets and comments are never rewritten.
      {"SELECT 'a & \"b\" #1/1/2000#', [x & True] FROM t -- Mod & True",
       "SELECT 'a & \"b\" #1/1/2000#', [x & True] FROM t -- Mod & True"},
  });
}

TEST(JetExpressions, ConcatenationTakesWholeOperands) {
  ExpectTranslations({
      {"SELECT a & b FROM t", "SELECT fd_concat(a, b) FROM t"},
      {"SELECT a & b & c FROM t", "SELECT fd_concat(fd_concat(a, b), c) FROM t"},
      // & binds looser than arithmetic.
      {"SELECT 'a' & 1 + 2", "SELECT fd_concat('a', fd_plus(1, 2))"},
      {"SELECT x FROM t WHERE a & b = 'xy' AND c = 1", "SELECT x FROM t WHERE fd_concat(a, b) = 'xy' AND c = 1"},
      {"SELECT Left(a & 'x', 2), (a) & (b + 1) FROM t",
       "SELECT fd_left(fd_concat(a, 'x'), 2), fd_concat((a), (fd_plus(b, 1))) FROM t"},
      {"SELECT s.NAME & '-' & s.K AS L FROM SRC s", "SELECT fd_concat(fd_concat(s.NAME, '-'), s.K) AS L FROM SRC s"},
      {"SELECT Chr(13) & Chr(10) & (a) & Left(b, 1) FROM t",
       "SELECT fd_concat(fd_concat(fd_concat(fd_chr(13), fd_chr(10)), (a)), fd_left(b, 1)) FROM t"},
      {"SELECT a & (b & c), Left(a & b, 1) & c FROM t",
       "SELECT fd_concat(a, (fd_concat(b, c))), fd_concat(fd_left(fd_concat(a, b), 1), c) FROM t"},
  });
}

TEST(JetExpressions, WordsAndFunctionNames) {
  ExpectTranslations({
      {"SELECT True, False, 7 MOD 3", "SELECT 1, 0, fd_mod(7, 3)"},
      {"SELECT DISTINCTROW a FROM t", "SELECT DISTINCT a FROM t"},
      {"SELECT IIf(IsNull(b), Nz(c, 0), Format(d, 'yyyy')) FROM t",
       "SELECT iif(fd_isnull(b), fd_nz(c, 0), fd_format(d, 'yyyy')) FROM t"},
      {"SELECT UCase$(Mid$(a, 2)), CSng(b), CVDate(c) FROM t",
       "SELECT fd_ucase(fd_mid(a, 2)), fd_cdbl(b), fd_cdate(c) FROM t"},
      // Only a call is renamed: columns named like functions stay, qualified or not.
      {"SELECT Date, [Date], t.Year, Date() FROM t", "SELECT Date, [Date], t.Year, fd_date() FROM t"},
      // Functions Jet lacks are SQLite's own.
      {"SELECT COUNT(*), MAX(a), substr(b, 1) FROM t", "SELECT COUNT(*), MAX(a), substr(b, 1) FROM t"},
  });
}

// Jet's precedence: * and / bind tighter than Mod, Mod tighter than + and -,
// and all of them tighter than & and the comparisons.
TEST(JetExpressions, ArithmeticKeepsJetsPrecedence) {
  ExpectTranslations({
      {"SELECT 7 / 2", "SELECT 7 * 1.0 / 2"},
      {"SELECT a - b / c * d FROM t", "SELECT a - b * 1.0 / c * d FROM t"},
      {"SELECT a + b FROM t", "SELECT fd_plus(a, b) FROM t"},
      {"SELECT a + b + c FROM t", "SELECT fd_plus(fd_plus(a, b), c) FROM t"},
      {"SELECT a - b + c FROM t", "SELECT fd_plus(a - b, c) FROM t"},
      {"SELECT a + b - c FROM t", "SELECT fd_plus(a, b) - c FROM t"},
      {"SELECT a * b + c * d FROM t", "SELECT fd_plus(a * b, c * d) FROM t"},
      {"SELECT a + (b + c) FROM t", "SELECT fd_plus(a, (fd_plus(b, c))) FROM t"},
      {"SELECT (a) + Len(b) + (c) Mod (d) FROM t", "SELECT fd_plus(fd_plus((a), fd_len(b)), fd_mod((c), (d))) FROM t"},
      {"SELECT a + -b, -a + b FROM t", "SELECT fd_plus(a, -b), fd_plus(-a, b) FROM t"},
      {"SELECT t.a + Len(t.b) AS n FROM t", "SELECT fd_plus(t.a, fd_len(t.b)) AS n FROM t"},
      {"SELECT a + b c FROM t", "SELECT fd_plus(a, b) c FROM t"},
      {"SELECT x FROM t WHERE a + 1 = b AND c BETWEEN d + 1 AND e",
       "SELECT x FROM t WHERE fd_plus(a, 1) = b AND c BETWEEN fd_plus(d, 1) AND e"},
      {"SELECT a & b + c FROM t", "SELECT fd_concat(a, fd_plus(b, c)) FROM t"},
      {"UPDATE t SET n = n + 1 WHERE k = ?", "UPDATE t SET n = fd_plus(n, 1) WHERE (k = ?)"},
      {"SELECT a Mod b FROM t", "SELECT fd_mod(a, b) FROM t"},
      {"SELECT a Mod b Mod c FROM t", "SELECT fd_mod(fd_mod(a, b), c) FROM t"},
      {"SELECT a + b Mod c - d FROM t", "SELECT fd_plus(a, fd_mod(b, c)) - d FROM t"},
      {"SELECT a Mod b / c FROM t", "SELECT fd_mod(a, b * 1.0 / c) FROM t"},
      {"SELECT x - a Mod (b + 1) FROM t", "SELECT x - fd_mod(a, (fd_plus(b, 1))) FROM t"},
      // A sign, not an operator; a text's "+" and a comment's are never touched.
      {"SELECT +1, '1 + 2' FROM t -- a + b", "SELECT +1, '1 + 2' FROM t -- a + b"},
  });
}

TEST(JetExpressions, LikePatterns) {
  ExpectTranslations({
      {"SELECT a FROM t WHERE a LIKE 'a*b?'", "SELECT a FROM t WHERE a LIKE 'a%b_'"},
      {"SELECT a FROM t WHERE a LIKE \"x*\"", "SELECT a FROM t WHERE a LIKE 'x%'"},
      {"SELECT a FROM t WHERE a LIKE '%n'", "SELECT a FROM t WHERE a LIKE '%n'"},
      // A pattern that only the row knows is converted when it is read.
      {"SELECT a FROM t, u WHERE a LIKE u.p", "SELECT a FROM t, u WHERE a LIKE fd_likepattern(u.p)"},
      {"SELECT a FROM t WHERE a LIKE Trim(b)", "SELECT a FROM t WHERE a LIKE fd_likepattern(fd_trim(b))"},
      {"SELECT a FROM t WHERE a LIKE ?", "SELECT a FROM t WHERE a LIKE fd_likepattern(?)"},
  });
}

TEST(JetExpressions, RefusesWhatItCannotTranslate) {
  ExpectRefusals({
      {"SELECT & a", "needs a value on both sides"},
      {"SELECT a &", "needs a value on both sides"},
      {"SELECT a) & b", "not opened"},
      {"SELECT #2/30/2026#", "Syntax error in date"},
      {"SELECT a FROM t WHERE a LIKE 'a#'", "\"#\""},
      {"SELECT \"open", "not closed"},
  });
}

}  // namespace
}  // namespace appdb
