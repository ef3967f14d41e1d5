#pragma once
// A light scan of Jet text: names, bracketed names, quoted texts and the
// rest, enough to find parameters, calls and the top-level operators of a
// select item. The translator does the real work.

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

struct JetToken {
  enum Kind { Word, Bracket, Text, Number, Punct, Space };
  Kind kind;
  std::string text;
};

// Throws fdk::Error (source "Nimbrel") for an unclosed quote or bracket.
std::vector<JetToken> ScanJet(std::string_view text);
// The name a word or a bracketed name stands for.
std::string NameOf(const JetToken& token);
bool IsIdentifier(std::string_view text);

}  // namespace nimbrel
