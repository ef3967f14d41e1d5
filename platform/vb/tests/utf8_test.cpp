/*
 * Checks the UTF-8 helpers on byte strings written as hex escapes, so the expected results don't
 * depend on the encoding of the source. The first test mends broken input, the second cuts and
 * counts by character, the third encodes single code points.
 */
#include "vb/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Foreign bytes: each byte that starts no well-formed character becomes
// U+FFFD, whole characters pass as they are.
TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  // Replacement goes byte by byte, not by sequence: in E2 82 z the z breaks a three-byte
  // character, so E2 and 82 each become U+FFFD and z stays. The NUL row passes its length, because
  // a plain literal would end at the NUL.
  struct Case {
    const char* what;
    std::string bytes;
    std::string mended;
  } cases[] = {
      {"ASCII", "plain", "plain"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"cut inside a character at the end", "a\xC3", "a" + kFffd},
      {"cut inside a three-byte character", "\xE2\x82z", kFffd + kFffd + "z"},
      {"stray continuation byte", "a\x80z", "a" + kFffd + "z"},
      {"Latin-1 byte", "caf\xE9", "caf" + kFffd},
      {"overlong slash", "\xC0\xAF", kFffd + kFffd},
      {"overlong three-byte form", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"lead byte F5", "\xF5\x80", kFffd + kFffd},
      {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"NUL is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vb::ToValidUtf8(c.bytes), c.mended) << c.what;
    // Text counts as valid exactly when mending changes nothing.
    EXPECT_EQ(vb::IsValidUtf8(c.bytes), c.bytes == c.mended) << c.what;
    EXPECT_TRUE(vb::IsValidUtf8(vb::ToValidUtf8(c.bytes))) << c.what;
  }
}

// A cut never ends inside a character: it moves back to the character's start.
TEST(Utf8, CutsFallOnCharacterBoundaries) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z: 1+2+3+4+1 bytes
  // The euro sign fills bytes 3 to 5, so limits 4 and 5 fall back to 3. The emoji fills 6 to 9, so
  // 7 and 9 fall back to 6. A limit beyond the text gives its full 11 bytes.
  struct Case {
    size_t maxBytes, cut;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}, {11, 11}, {99, 11}};
  for (const auto& c : cases) EXPECT_EQ(vb::Utf8CutLength(text, c.maxBytes), c.cut) << c.maxBytes;
  EXPECT_EQ(vb::Utf8Length(text), 5u);
  EXPECT_EQ(vb::Utf8Offset(text, 0), 0u);
  // Takes a count of characters and returns bytes: a and é take 1 + 2 = 3.
  EXPECT_EQ(vb::Utf8Offset(text, 2), 3u);
  EXPECT_EQ(vb::Utf8Offset(text, 4), 10u);
  EXPECT_EQ(vb::Utf8Offset(text, 5), text.size());
  EXPECT_EQ(vb::Utf8Offset(text, 50), text.size());
  EXPECT_EQ(vb::Utf8Length(""), 0u);
}

TEST(Utf8, CodePointsAreWrittenWhole) {
  struct Case {
    uint32_t codePoint;
    std::string bytes;
  } cases[] = {{0x41, "A"},
               {0xE9, "\xC3\xA9"},
               {0x20AC, "\xE2\x82\xAC"},
               {0x1F600, "\xF0\x9F\x98\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"},
               {0x110000, kFffd}};
  for (const auto& c : cases) {
    // The leading x shows that the bytes are appended and earlier content stays. 0x110000 lies one
    // past the last code point and yields U+FFFD.
    std::string out = "x";
    vb::AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, "x" + c.bytes) << c.codePoint;
  }
}

}  // namespace
