// Template expansion: a golden table of every token against one pair with
// two keys whose names differ only in case, with and without filters, and
// the one-pass rule for what is put in.

#include "fdk/sync/sql_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fdk/foundation/errors.h"
#include "fdtest/errors.h"

namespace fdk {
namespace {

using fdtest::ErrorOf;

// Tests the expansion of SQL templates from a SpecPair, from the single token up to whole
// statements, and the helpers that build column lists and join filters. TwoKeyPair supplies the
// pair for most of it: its column lists and key flags run in parallel, with the two keys in front,
// and the filters are optional because several tokens vanish without them. The filters already
// carry their s. and t. prefixes, as a parsed pair has them. ExpandToken handles one token, while
// ExpandSqlTemplate finds the tokens in a text and fills each in once.
SpecPair TwoKeyPair(bool withFilters) {
  SpecPair pair;
  pair.sourceTable = "[lite].Src";
  pair.targetTable = "[pg].tgt";
  pair.sourceColumns = {"K1", "k2", "Name", "qty"};
  pair.targetColumns = {"k1", "KEY2", "name", "amount"};
  pair.keyFlags = {true, true, false, false};
  if (withFilters) {
    pair.sourceFilter = "s.qty > 1";
    pair.targetFilter = "t.amount < 5";
  }
  return pair;
}

// Runs each token three times: alone with filters, alone without them, and inside a template.
TEST(ExpandToken, EveryTokenWithAndWithoutFilters) {
  struct Case {
    const char* token;
    const char* withFilters;
    // Filled in just for tokens that depend on a filter; there the expansion is empty, including
    // the WHERE or AND that belongs to it.
    const char* without;  // nullptr: the same
  };
  // A final 2 on a table token drops the alias, as in "[lite].Src" to "Src", while a final 1 on a
  // key token picks the first key. The spaces in the expected texts count, since callers place
  // tokens directly next to SQL words. In {t.TKEY AS SKEY} the first key gets no AS because k1 and
  // K1 differ only in case, whereas KEY2 is renamed to k2. {s.TKEY=t.TKEY} uses the target's names
  // on both sides and {t.SKEY=s.SKEY} the source's, for tables that took over the names of the
  // other side.
  const Case cases[] = {
      {"{SOURCE}", "[lite].Src", nullptr},
      {"{TARGET}", "[pg].tgt", nullptr},
      {"{SOURCE2}", "Src", nullptr},
      {"{TARGET2}", "tgt", nullptr},
      {"{WHERE S_FILTER}", " WHERE (s.qty > 1) ", ""},
      {"{WHERE T_FILTER}", " WHERE (t.amount < 5) ", ""},
      {"{S_FILTER&}", "(s.qty > 1) AND ", ""},
      {"{T_FILTER&}", "(t.amount < 5) AND ", ""},
      {"{WHERE S_FILTER&T_FILTER}", " WHERE ((s.qty > 1) AND (t.amount < 5)) ", ""},
      {"{WHERE T_FILTER&S_FILTER}", " WHERE ((t.amount < 5) AND (s.qty > 1)) ", ""},
      {"{T_FILTER&S_FILTER&}", " ((t.amount < 5) AND (s.qty > 1)) AND ", ""},
      {"{SKEY}", "K1, k2", nullptr},
      {"{TKEY}", "k1, KEY2", nullptr},
      {"{s.SKEY}", "s.K1, s.k2", nullptr},
      {"{t.TKEY}", "t.k1, t.KEY2", nullptr},
      {"{s.SNOKEY}", "s.Name, s.qty", nullptr},
      {"{t.TNOKEY}", "t.name, t.amount", nullptr},
      {"{SALL}", "K1, k2, Name, qty", nullptr},
      {"{TALL}", "k1, KEY2, name, amount", nullptr},
      {"{s.SALL}", "s.K1, s.k2, s.Name, s.qty", nullptr},
      {"{t.TALL}", "t.k1, t.KEY2, t.name, t.amount", nullptr},
      {"{?TALL}", "?, ?, ?, ?", nullptr},
      {"{SKEY1}", "K1", nullptr},
      {"{TKEY1}", "k1", nullptr},
      {"{s.SKEY1}", "s.K1", nullptr},
      {"{c.SKEY1}", "c.K1", nullptr},
      {"{t.TKEY1}", "t.k1", nullptr},
      {"{t.TKEY AS SKEY}", "t.k1, t.KEY2 AS k2", nullptr},
      {"{SUCCESS_UNLIKE}", "[fdk_default_dbalias].SUCCESS_UNLIKE", nullptr},
      {"{SUCCESS_SEXTRA}", "[fdk_default_dbalias].SUCCESS_SEXTRA", nullptr},
      {"{SourceExtraAll}", "[fdk_default_dbalias].SourceExtraAll", nullptr},
      {"{SourceExtraKey}", "[fdk_default_dbalias].SourceExtraKey", nullptr},
      {"{TargetExtraKey}", "[fdk_default_dbalias].TargetExtraKey", nullptr},
      {"{SourceUnlikeAll}", "[fdk_default_dbalias].SourceUnlikeAll", nullptr},
      {"{TargetUnlikeAll}", "[fdk_default_dbalias].TargetUnlikeAll", nullptr},
      {"{TargetUnlikeKey}", "[fdk_default_dbalias].TargetUnlikeKey", nullptr},
      {"{SourceLikeKey}", "[fdk_default_dbalias].SourceLikeKey", nullptr},
      {"{TargetLikeKey}", "[fdk_default_dbalias].TargetLikeKey", nullptr},
      {"{TargetCommonKey}", "[fdk_default_dbalias].TargetCommonKey", nullptr},
      {"{KEY_REGION}", "[fdk_default_dbalias].KEY_REGION", nullptr},
      {"{SourceExtraAll2}", "SourceExtraAll", nullptr},
      {"{SourceExtraKey2}", "SourceExtraKey", nullptr},
      {"{TargetExtraKey2}", "TargetExtraKey", nullptr},
      {"{SourceUnlikeAll2}", "SourceUnlikeAll", nullptr},
      {"{TargetUnlikeAll2}", "TargetUnlikeAll", nullptr},
      {"{TargetUnlikeKey2}", "TargetUnlikeKey", nullptr},
      {"{SourceLikeKey2}", "SourceLikeKey", nullptr},
      {"{TargetLikeKey2}", "TargetLikeKey", nullptr},
      {"{TargetCommonKey2}", "TargetCommonKey", nullptr},
      {"{KEY_REGION2}", "KEY_REGION", nullptr},
      {"{t.TNOKEY=s.SNOKEY,}", "t.name = s.Name, t.amount = s.qty", nullptr},
      {"{TNOKEY=?,}", "name = ?, amount = ?", nullptr},
      {"{TKEY=?&}", "k1 = ? AND KEY2 = ?", nullptr},
      {"{SKEY=?&}", "K1 = ? AND k2 = ?", nullptr},
      {"{t.TKEY=s.SKEY}", "t.k1=s.K1 AND t.KEY2=s.k2", nullptr},
      {"{s.TKEY=t.TKEY}", "s.k1=t.k1 AND s.KEY2=t.KEY2", nullptr},
      {"{t.SKEY=s.SKEY}", "t.K1=s.K1 AND t.k2=s.k2", nullptr},
      {"{c.SKEY=s.SKEY}", "c.K1=s.K1 AND c.k2=s.k2", nullptr},
      // Tokens compare exactly; unknown ones vanish.
      {"{source}", "", nullptr},
      {"{SUCCESS_OTHER}", "", nullptr},
      {"{SourceExtraAll3}", "", nullptr},
  };
  const SpecPair filtered = TwoKeyPair(true);
  const SpecPair bare = TwoKeyPair(false);
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandToken(c.token, filtered), c.withFilters) << c.token;
    // A null entry means that the filters make no difference, so the same text is expected again.
    EXPECT_EQ(ExpandToken(c.token, bare), c.without ? c.without : c.withFilters) << c.token << " without filters";
    // The angle brackets show that the text on both sides of a token is kept and that no space is
    // added or lost.
    EXPECT_EQ(ExpandSqlTemplate(std::string("<") + c.token + ">", filtered), std::string("<") + c.withFilters + ">");
  }
}

// {S_FILTER&} brings its own AND, so the fixed (1=2) completes the WHERE in both cases. Without a
// filter the token leaves nothing but the two spaces around it, which SQL ignores.
TEST(ExpandSqlTemplate, TheProbeKeepsAValidConditionWithoutFilters) {
  const char* probe = "SELECT {s.SALL} FROM {SOURCE} s WHERE {S_FILTER&} (1=2)";
  EXPECT_EQ(ExpandSqlTemplate(probe, TwoKeyPair(false)),
            "SELECT s.K1, s.k2, s.Name, s.qty FROM [lite].Src s WHERE  (1=2)");
  EXPECT_EQ(ExpandSqlTemplate(probe, TwoKeyPair(true)),
            "SELECT s.K1, s.k2, s.Name, s.qty FROM [lite].Src s WHERE (s.qty > 1) AND  (1=2)");
}

// Filters may contain braces in their literals, even unpaired ones such as '{TARGET}{'. They must
// arrive unchanged: a second pass would put a table name into the literal or stop at the open
// brace.
TEST(ExpandSqlTemplate, WhatIsPutInIsNeverReadAgain) {
  SpecPair pair = TwoKeyPair(true);
  pair.sourceFilter = "s.note = '{SourceExtraAll}' OR s.b = '}'";
  pair.targetFilter = "t.note = '{TARGET}{'";
  EXPECT_EQ(
      ExpandSqlTemplate("DELETE FROM {TARGET} WHERE {T_FILTER&S_FILTER&} 1=1", pair),
      "DELETE FROM [pg].tgt WHERE  ((t.note = '{TARGET}{') AND (s.note = '{SourceExtraAll}' OR s.b = '}')) AND  1=1");

  // A name holding "$2" is filled in whole, not replaced a second time.
  pair.targetColumns = {"k1", "KEY2", "x$2", "amount"};
  // Column patterns use $1 and $2 as placeholders. Replacing them one after the other over the
  // same text could turn the name x$2 into xName; filling both in a single pass keeps it.
  EXPECT_EQ(ExpandSqlTemplate("SET {t.TNOKEY=s.SNOKEY,}", pair), "SET t.x$2 = s.Name, t.amount = s.qty");
}

// Covers a closing brace without an opening one, a token that never ends, and a brace opened
// inside a token. Templates are part of the library, so this is reported as an internal error and
// not as a fault in the user's input.
TEST(ExpandSqlTemplate, AnUnbalancedTemplateBraceIsAnInternalError) {
  for (const char* bad : {"SELECT } FROM {SOURCE}", "SELECT * FROM {SOURCE", "SELECT {SOURCE{TARGET} FROM x", "}"}) {
    const Error error = ErrorOf([&] { ExpandSqlTemplate(bad, TwoKeyPair(false)); });
    EXPECT_EQ(error.number(), LibErrorNumber(liberr::kInternalError)) << bad;
    // The message has to contain the template, as the error number alone does not tell which one
    // is broken.
    EXPECT_NE(error.description().find(bad), std::string::npos) << error.description();
  }
  EXPECT_EQ(ExpandSqlTemplate("no tokens at all", TwoKeyPair(false)), "no tokens at all");
}

// The last argument selects positions by their key flag: "p" takes the keys, "N" the others, and
// the empty kind or "X" the whole list. With the flags true, false, true, "p" gives a and c and
// "N" gives b.
TEST(ExpandColumnList, KindsSelectPositions) {
  const std::vector<std::string> columns = {"a", "b", "c"};
  const std::vector<bool> keys = {true, false, true};
  EXPECT_EQ(ExpandColumnList("x.$1", columns, keys, "p"), "x.a, x.c");
  EXPECT_EQ(ExpandColumnList("x.$1", columns, keys, "N"), "x.b");
  // Only the first $1 of the pattern is filled in; the second stays as text.
  EXPECT_EQ(ExpandColumnList("$1 $1", columns, keys, ""), "a $1, b $1, c $1");
  EXPECT_EQ(ExpandColumnList("$1", columns, {true, true, true}, "N"), "") << "nothing to set when all are keys";
  // $1 stands for the first list and $2 for the second, whatever their order in the pattern, and
  // the separator is passed in.
  EXPECT_EQ(ExpandColumnPairs("$2<$1", columns, {"p", "q", "r"}, keys, " | ", "X"), "p<a | q<b | r<c");
}

// A filter of blanks counts as empty, and a single one is trimmed but gets no parentheses. With
// two, each is wrapped, so that an OR inside one of them cannot reach across the AND.
TEST(JoinFilters, EmptySidesDropOut) {
  EXPECT_EQ(JoinFilters("", "  "), "");
  EXPECT_EQ(JoinFilters(" a = 1 ", ""), "a = 1");
  EXPECT_EQ(JoinFilters("", "b = 2"), "b = 2");
  EXPECT_EQ(JoinFilters("a = 1", "b = 2"), "(a = 1) AND (b = 2)");
}

}  // namespace
}  // namespace fdk
