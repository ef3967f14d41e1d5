/*
 * Encodes, checks, repairs and measures UTF-8. Utf8SequenceLength makes the strict check of one
 * sequence, and IsValidUtf8 and ToValidUtf8 walk the text with it. Utf8Length, Utf8Offset and
 * Utf8CutLength just tell continuation bytes from others, so they expect text that is already
 * valid.
 */
#include "vb/utf8.h"

namespace vb {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this path: its 16 bits split into 4, 6 and 6 and give E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  // C0 and C1 could start only overlong forms, and F5 and up would pass U+10FFFF, so they get 0,
  // as a stray continuation byte does.
  const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (length == 0 || text.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k)
    if (!IsContinuation(byte(k))) return 0;
  // The second byte's range rules out overlong forms, surrogates and code
  // points above U+10FFFF.
  const unsigned char second = byte(1);
  if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
      (c == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      // Each bad byte gives its own U+FFFD, and moving on by one byte lets the next good sequence
      // be found: E2 82 at the end of the text gives two.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

size_t Utf8Offset(std::string_view text, size_t chars) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    // In "€a" character 0 is at offset 0 and character 1 at offset 3; a count past the last
    // character gives text.size().
    if (chars-- == 0) return i;
  }
  return text.size();
}

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
  if (maxBytes >= text.size()) return text.size();
  // text[n] is the first byte left out; while it is a continuation byte the cut lies inside a
  // character and moves back. "a€" cut at 3 gives 1.
  size_t n = maxBytes;
  while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return n;
}

}  // namespace vb
