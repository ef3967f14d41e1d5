/*
 * Converts decimal numbers and bytes to and from plain text. The parsing functions return nothing
 * for text they cannot read in full, and do not throw for it.
 */
#include "value_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vb/text.h"

namespace ado {

// Trailing zeros of the fraction are kept, since they carry the scale. "-.5" becomes "-0.5" and
// "5." becomes "5".
std::optional<std::string> CanonicalDecimal(std::string_view text) {
  text = vb::TrimView(text);
  if (text.empty()) return std::nullopt;
  bool neg = false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    ++i;
  }
  std::string whole, frac;
  bool point = false, any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (point ? frac : whole) += c;
      // At least one digit is required, so "-" and "." are refused.
      any = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  if (i < text.size()) {
    // An exponent form: go through a double, printed without exponent.
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    char buf[400];
    // The longest finite double needs 309 whole digits, a sign, a point and 15 decimals, 326
    // characters in all, so the buffer holds it. "1.5e3" prints as 1500 with fifteen zeros and
    // ends as "1500".
    std::snprintf(buf, sizeof buf, "%.15f", d);
    std::string r(buf);
    while (r.back() == '0') r.pop_back();
    if (r.back() == '.') r.pop_back();
    // The new text has no exponent, so this recursion goes one level deep.
    return CanonicalDecimal(r);
  }
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  std::string r = whole;
  if (!frac.empty()) r += "." + frac;
  // A zero loses its minus: "-0.00" gives "0.00".
  bool zero = r.find_first_not_of("0.") == std::string::npos;
  return (neg && !zero) ? "-" + r : r;
}

std::string HexOf(const vb::Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.resize(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    s[2 * i] = digits[bytes[i] >> 4];
    s[2 * i + 1] = digits[bytes[i] & 15];
  }
  return s;
}

std::optional<vb::Bytes> BytesOfHex(std::string_view hex) {
  // Two digits make a byte, so an odd length fails; empty text gives empty bytes.
  if (hex.size() % 2) return std::nullopt;
  vb::Bytes out(hex.size() / 2);
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < out.size(); ++i) {
    int h = nib(hex[2 * i]), l = nib(hex[2 * i + 1]);
    if (h < 0 || l < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(h * 16 + l);
  }
  return out;
}

}  // namespace ado
