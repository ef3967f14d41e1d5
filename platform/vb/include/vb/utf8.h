#pragma once
// Texts are UTF-8 byte strings throughout: writing a code point, checking
// and mending foreign bytes, counting characters and cutting at a character
// boundary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

// Appends the UTF-8 bytes of a code point; one above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

// Bytes of the well-formed character that starts at text[at]; 0 when none
// does (a stray continuation byte, a lead byte without its continuations, an
// overlong form, a surrogate, a code point above U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t at);
bool IsValidUtf8(std::string_view text);
// The text with each byte that starts no well-formed character replaced by
// U+FFFD.
std::string ToValidUtf8(std::string_view text);

// Characters in the text: bytes other than continuation bytes.
size_t Utf8Length(std::string_view text);
// Byte offset of character `chars` (0-based), or the text's size.
size_t Utf8Offset(std::string_view text, size_t chars);
// The longest prefix of at most maxBytes bytes that does not end inside a
// character.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

}  // namespace vb
