/*
 * Pins the text helpers to literal results: ASCII case folding, trimming, string literals and
 * identifier quoting for SQL. Each identifier row goes through both QuoteIdentifier and
 * QuoteIdentifierIfNeeded, so the table shows where the two differ.
 */
#include "vb/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(vb::Lower("AbC_Ä9"), "abc_Ä9");
  EXPECT_EQ(vb::Upper("abc_ä9"), "ABC_ä9");
  EXPECT_TRUE(vb::SameName("Orders", "ORDERS"));
  // In UTF-8 the two letters differ in their second byte, which folding A to Z does not touch.
  EXPECT_FALSE(vb::SameName("Ä", "ä"));
  EXPECT_FALSE(vb::SameName("abc", "abcd"));
  EXPECT_TRUE(vb::StartsWithNoCase("SELECT * FROM t", "select"));
  EXPECT_TRUE(vb::EndsWithNoCase("book.XLSX", ".xlsx"));
  EXPECT_FALSE(vb::EndsWithNoCase("x", ".xlsx"));
}

TEST(Text, TrimsTakeSpacesTabsAndLineBreaks) {
  EXPECT_EQ(vb::Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(vb::TrimLeft("  a "), "a ");
  EXPECT_EQ(vb::TrimRight("  a \n"), "  a");
  EXPECT_EQ(vb::Trim("   "), "");
  EXPECT_EQ(vb::Trim(""), "");
}

TEST(Text, LiteralsDoubleTheirQuotes) {
  EXPECT_EQ(vb::SqlQuote("O'Brien"), "'O''Brien'");
  EXPECT_EQ(vb::SqlQuote(""), "''");
  // Both the backslash and the quote are doubled: the four characters a\'b become a\\''b between
  // quotes.
  EXPECT_EQ(vb::SqlQuoteBackslash("a\\'b"), "'a\\\\''b'");
}

TEST(Text, IdentifierQuoting) {
  struct Case {
    std::string name, quote, always, ifNeeded;
  };
  // A quote character inside the name is doubled. With "[" the closing mark is "]", and a name
  // that contains "]" gets double quotes instead. An empty or blank quote string turns quoting
  // off, so both results are the bare name.
  const Case cases[] = {
      {"Plain", "\"", "\"Plain\"", "Plain"},
      {"_x1", "`", "`_x1`", "_x1"},
      {"two words", "\"", "\"two words\"", "\"two words\""},
      {"say \"hi\"", "\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"a`b", "`", "`a``b`", "`a``b`"},
      {"select", "\"", "\"select\"", "\"select\""},
      {"Order", "`", "`Order`", "`Order`"},
      {"1st", "\"", "\"1st\"", "\"1st\""},
      {"a]b", "[", "\"a]b\"", "\"a]b\""},
      {"ab", "[", "[ab]", "ab"},
      {"a integer); DELETE FROM victim; --", "\"", "\"a integer); DELETE FROM victim; --\"",
       "\"a integer); DELETE FROM victim; --\""},
      {"Grüße", "\"", "\"Grüße\"", "\"Grüße\""},
      {"raw", "", "raw", "raw"},
      {"raw", " ", "raw", "raw"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vb::QuoteIdentifier(c.name, c.quote), c.always) << c.name;
    EXPECT_EQ(vb::QuoteIdentifierIfNeeded(c.name, c.quote), c.ifNeeded) << c.name;
  }
  // Words reserved in one dialect only are quoted everywhere.
  for (const char* word : {"Where", "range", "Fulltext", "analyse", "nothing", "Autoincrement", "key", "div"})
    EXPECT_TRUE(vb::IsSqlKeyword(word)) << word;
  EXPECT_FALSE(vb::IsSqlKeyword("customer"));
  EXPECT_FALSE(vb::IsPlainIdentifier(""));
}

}  // namespace
