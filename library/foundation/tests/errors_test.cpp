/*
 * Checks the library's error handling from the numbered text table to the exceptions built on it.
 * A code picks a text, the arguments fill its "$$" slots, and RaiseLibError throws the result with
 * a number derived from the code. ReRaiseError works on the exception being handled, so its tests
 * call it from inside catch blocks. The last test covers the notifiers, which are installed for a
 * scope and give way to the previous one at its end.
 */
#include "fdk/foundation/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fdk/foundation/notifier.h"

namespace fdk {
namespace {

// Samples the table by position, its first and last entries included. Texts are compared letter
// for letter, so a respelled entry or one inserted in the middle fails here.
TEST(ErrorTable, HasEveryTextInItsSlot) {
  const auto& table = ErrorTable();
  EXPECT_EQ(table.size(), 66u);
  EXPECT_EQ(table[0], "No sheet name is given");
  EXPECT_EQ(table[3], "Invlaid argument in $$");
  EXPECT_EQ(table[35], "Cannot find $$\\FDK.mdb.");
  EXPECT_EQ(table[43], "$$");
  EXPECT_EQ(table[53], "Syntax error in query.");
  EXPECT_EQ(table[54], "");
  EXPECT_EQ(table[55], "No table by the nameof $$.");
  EXPECT_EQ(table[64], "Currently, Data service cannot deal with blob/clob data like $$.");
  EXPECT_EQ(table[65], "$$");
}

// The names callers raise by point at the texts they mean.
TEST(ErrorTable, NamesPointAtTheirTexts) {
  // Pairs a named code with the text expected at its position, so that renumbering a constant or
  // shifting the table shows up.
  struct Case {
    int code;
    std::string_view text;
  };
  const Case cases[] = {
      {liberr::kInternalError, "Internal Error: $$"},
      {liberr::kInvalidObjectName, "Invalid object name: $$"},
      {liberr::kNoConnection, "No database connection opened for $$"},
      {liberr::kBadQuery, "Bad query"},
      {liberr::kInvalidTableSpecification, "Invalid table specification in $$"},
      {liberr::kAppDatabaseMissing, "Cannot find $$\\FDK.mdb."},
      {liberr::kUnsupportedServer, "FDK does not support this server yet."},
      {liberr::kAliasAlreadyDefined, "Alias '$$' already defined."},
      {liberr::kRemoveNonExisting, "Cannot remove a non-existing element $$ from $$"},
      {liberr::kBadKeyCheckArguments, "Bad arguments to fuction IsUnique() or IsRelated()"},
      {liberr::kEngine, "$$"},
      {liberr::kAliasNotDefined, "Alias $$ is not defined yet"},
      {liberr::kInvalidDistributedQuery, "Invalid distributed query"},
      {liberr::kUnbalancedQuote, "Unbalanced quote"},
      {liberr::kNeedsTableAlias, "Distributed query needs table alias."},
      {liberr::kNoConnectionFor, "No connection for $$."},
      {liberr::kBadSetClause, "Bad set clause."},
      {liberr::kSyntaxError, "Syntax error in query."},
      {liberr::kInvalidBlobQuery, "Invalid blob query. Expecting select, insert, update, delete."},
      {liberr::kBlobQueryNotSupported, "This blob query is not supported yet."},
      {liberr::kFreeText, "$$"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorTable()[static_cast<size_t>(c.code)], c.text) << "code " << c.code;
}

TEST(FormatErrorText, FillsSlotsWithNonEmptyArgumentsInOrder) {
  struct Case {
    int code;
    const char* a1;
    const char* a2;
    const char* a3;
    const char* a4;
    const char* expected;
  };
  // Empty arguments are skipped and do not use up a slot: code 30 with only the second argument
  // puts "b" in the first slot and leaves the other "$$" standing. Arguments without a slot are
  // dropped. For code 16, "p$$q" goes in first, "r" then fills the "$$" it brought along, giving
  // "prq", and "s" takes the last slot.
  const Case cases[] = {
      {40, "x", "Alias List", "", "", "Cannot remove a non-existing element x from Alias List"},
      {30, "", "b", "", "", "Column count do not match in b and $$"},
      {43, "", "", "", "", "$$"},
      {65, "", "", "", "free text", "free text"},
      {28, "ignored", "", "", "", "Bad query"},
      {4, "a", "b", "c", "d", "a does not contain worksheet b"},
      // A later argument fills the "$$" that an earlier one brought in.
      {16, "p$$q", "r", "s", "", "No foreign key defined for prq vs s"},
      {54, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatErrorText(c.code, c.a1, c.a2, c.a3, c.a4), c.expected) << "code " << c.code;
  }
}

TEST(FormatErrorText, CodeOutsideTheTableIsAnIndexError) {
  // The valid codes are 0 to 65, so -1 and 66 are the nearest ones outside on either side.
  for (int code : {-1, 66, 1000}) {
    try {
      FormatErrorText(code);
      // Reached only if nothing was thrown; a quiet return must not pass as success.
      FAIL() << code;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kRuntimeSubscriptOutOfRange);
    }
  }
}

TEST(RaiseLibError, CarriesNumberSourceAndMessage) {
  struct Case {
    int code;
    int32_t number;
  };
  // The number is 0x80040100 plus the code: 65 is 0x41, which gives 0x80040141. Read as a signed
  // 32-bit value the base is -2147221248, the form used for code 44.
  for (Case c : {Case{0, static_cast<int32_t>(0x80040100u)}, Case{65, static_cast<int32_t>(0x80040141u)},
                 Case{44, -2147221248 + 44}}) {
    try {
      RaiseLibError(c.code, "t");
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.source(), "Ordwick");
      EXPECT_TRUE(IsLibError(e, c.code));
      // The neighbouring code must be refused, so a test for any library error at all would not be
      // enough.
      EXPECT_FALSE(IsLibError(e, c.code + 1));
      EXPECT_EQ(std::string(e.what()), e.description());
    }
  }
  try {
    RaiseLibError(44, "sales");
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), "Alias sales is not defined yet");
  }
}

// Nothing is trimmed: a single blank already counts as a given text.
TEST(IsMissingText, OnlyTheEmptyTextIsMissing) {
  EXPECT_TRUE(IsMissingText(""));
  EXPECT_FALSE(IsMissingText(" "));
  EXPECT_FALSE(IsMissingText("x"));
}

TEST(ReRaiseError, KeepsOrReplacesTheDescription) {
  // ReRaiseError needs an exception in flight, so the lambda throws one and calls it from the
  // handler. Number and source must survive in both cases; only a non-empty text replaces the
  // description.
  auto rethrow = [](std::string_view text) {
    try {
      throw Error(1234, "ADODB.Recordset", "original");
    } catch (...) {
      ReRaiseError(text);
    }
  };
  try {
    rethrow("");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 1234);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(e.description(), "original");
  }
  try {
    rethrow("x");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 1234);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(e.description(), "x");
  }
}

TEST(ReRaiseError, PassesOtherExceptionsOnUnchanged) {
  // The inner handler passes the exception on and the outer one checks its type. Without a
  // replacement text it must still be a std::out_of_range.
  try {
    try {
      throw std::out_of_range("range");
    } catch (...) {
      ReRaiseError();
    }
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "range");
  }
  try {
    try {
      throw std::out_of_range("range");
    } catch (...) {
      // With a text the foreign exception does not keep its type: it arrives as an Error with that
      // description.
      ReRaiseError("replaced");
    }
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), "replaced");
  }
}

TEST(Notifier, RecordsWhileInstalledAndRestoresThePrevious) {
  auto outer = std::make_shared<RecordingNotifier>();
  ScopedNotifier outer_guard(outer);
  {
    // The argument is the answer this notifier gives to questions: true here, while the outer one,
    // made without it, answers false.
    auto inner = std::make_shared<RecordingNotifier>(true);
    ScopedNotifier inner_guard(inner);
    CurrentNotifier().Notify("hello", "");
    EXPECT_TRUE(CurrentNotifier().AskYesNo("sure?", "Ferry"));
    ASSERT_EQ(inner->messages().size(), 2u);
    EXPECT_EQ(inner->messages()[0].text, "hello");
    EXPECT_FALSE(inner->messages()[0].question);
    EXPECT_EQ(inner->messages()[1].caption, "Ferry");
    EXPECT_TRUE(inner->messages()[1].question);
  }
  // The inner guard has ended, so the outer notifier answers again. Its count of 1 is this
  // question alone, which shows that the two messages above never reached it.
  EXPECT_FALSE(CurrentNotifier().AskYesNo("again?", ""));
  EXPECT_EQ(outer->messages().size(), 1u);
}

}  // namespace
}  // namespace fdk
