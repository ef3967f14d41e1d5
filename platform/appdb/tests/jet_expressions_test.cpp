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
      {"SELECT 'a' & 1 + 2", "SELECT fd_concat('a', 1 + 2)"},
      {"SELECT x FROM t WHERE a & b = 'xy' AND c = 1", "SELECT x FROM t WHERE fd_concat(a, b) = 'xy' AND c = 1"},
      {"SELECT Left(a & 'x', 2), (a) & (b + 1) FROM t",
       "SELECT fd_left(fd_concat(a, 'x'), 2), fd_concat((a), (b + 1)) FROM t"},
      {"SELECT s.NAME & '-' & s.K AS L FROM SRC s", "SELECT fd_concat(fd_concat(s.NAME, '-'), s.K) AS L FROM SRC s"},
  });
}

TEST(JetExpressions, WordsAndFunctionNames) {
  ExpectTranslations({
      {"SELECT True, False, 7 MOD 3", "SELECT 1, 0, 7 % 3"},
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
