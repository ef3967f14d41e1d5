#pragma once
// Texts are UTF-8 byte strings throughout; this writes one code point.

#include <cstdint>
#include <string>

namespace vb {

// Appends the UTF-8 bytes of a code point; one above U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace vb
