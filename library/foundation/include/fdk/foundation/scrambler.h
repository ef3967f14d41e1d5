#pragma once
// The scrambler of workspace and logon-info files: a bit rotation by a digit
// key and an XOR with a letter key, byte by byte. It hides text from a casual
// look; it is obfuscation, not encryption.

#include <string>
#include <string_view>

namespace fdk {

struct ScramblerKeys {
  std::string digitKey;
  std::string letterKey;
};

// The default key pair of workspace files; every component that writes or
// reads workspace files must use the same pair.
inline constexpr std::string_view kWorkspaceDigitKey = "80706050403";
inline constexpr std::string_view kWorkspaceLetterKey = "HalfMoonOver7";

// The library's setting for the workspace key pair (default: the pair above).
const ScramblerKeys& WorkspaceScramblerKeys();
void SetWorkspaceScramblerKeys(ScramblerKeys keys);

// Same length as the text; an empty key leaves its step out.
std::string ScrambleText(std::string_view text, std::string_view digitKey, std::string_view letterKey);
std::string UnscrambleText(std::string_view text, std::string_view digitKey, std::string_view letterKey);

}  // namespace fdk
