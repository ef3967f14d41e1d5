#pragma once
// Texts are UTF-8 byte strings throughout; this writes one code point.

#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

// Appends the UTF-8 bytes of a code point; one above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

// The length (1 to 4) of the well-formed UTF-8 sequence text starts with; 0
// when it starts with none (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a sequence cut short).
size_t Utf8SequenceLength(std::string_view text);
// text with each byte that starts no well-formed sequence replaced by
// U+FFFD, so that what a writer saves can be read again.
void AppendValidUtf8(std::string& out, std::string_view text);

}  // namespace vb
