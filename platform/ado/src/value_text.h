#pragma once
// Text forms of values: decimal texts, hex bytes, the XML date forms.

#include <optional>
#include <string>
#include <string_view>

#include "vb/variant.h"

namespace ado {

// A decimal number text made canonical ("+01.50" -> "1.50"); exponent
// forms are expanded. Nothing when the text is not a number.
std::optional<std::string> CanonicalDecimal(std::string_view text);
std::string HexOf(const vb::Bytes& bytes);
std::optional<vb::Bytes> BytesOfHex(std::string_view hex);

}  // namespace ado
