#include "fdk/foundation/scrambler.h"

#include <cstdint>

namespace fdk {

namespace {

ScramblerKeys& WorkspaceKeysSetting() {
  static ScramblerKeys keys{std::string(kWorkspaceDigitKey), std::string(kWorkspaceLetterKey)};
  return keys;
}

// Rotation count of one digit-key character: its distance from "0", none
// below it; 8 rotates a byte onto itself, 9 acts as 1.
unsigned RotationOf(char digit) {
  int d = static_cast<unsigned char>(digit) - '0';
  return d < 0 ? 0u : static_cast<unsigned>(d) % 8u;
}

uint8_t RotateRight(uint8_t c, unsigned d) { return d == 0 ? c : static_cast<uint8_t>((c >> d) | (c << (8 - d))); }

uint8_t RotateLeft(uint8_t c, unsigned d) { return d == 0 ? c : static_cast<uint8_t>((c << d) | (c >> (8 - d))); }

void RotateStep(std::string& text, std::string_view digitKey, bool right) {
  if (digitKey.empty()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned d = RotationOf(digitKey[i % digitKey.size()]);
    auto c = static_cast<uint8_t>(text[i]);
    text[i] = static_cast<char>(right ? RotateRight(c, d) : RotateLeft(c, d));
  }
}

void XorStep(std::string& text, std::string_view letterKey) {
  if (letterKey.empty()) return;
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>(letterKey[i % letterKey.size()]));
  }
}

}  // namespace

const ScramblerKeys& WorkspaceScramblerKeys() { return WorkspaceKeysSetting(); }

void SetWorkspaceScramblerKeys(ScramblerKeys keys) { WorkspaceKeysSetting() = std::move(keys); }

std::string ScrambleText(std::string_view text, std::string_view digitKey, std::string_view letterKey) {
  std::string result(text);
  RotateStep(result, digitKey, true);
  XorStep(result, letterKey);
  return result;
}

std::string UnscrambleText(std::string_view text, std::string_view digitKey, std::string_view letterKey) {
  std::string result(text);
  XorStep(result, letterKey);
  RotateStep(result, digitKey, false);
  return result;
}

}  // namespace fdk
