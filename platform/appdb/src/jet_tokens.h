#pragma once
// Tokens of a Jet statement: literals, bracketed names, #dates# and comments
// are single tokens, so rewrites never look inside them.

#include <string>
#include <string_view>
#include <vector>

namespace appdb {

enum class TokKind { Space, Comment, Word, Bracket, Str, DqStr, Date, Number, Punct, Raw };

struct Tok {
  TokKind kind;
  std::string text;
  std::string prefix = {};  // text inserted before this token by a rewrite
};

// Throws fdk::Error on an unterminated literal or bracket.
std::vector<Tok> Tokenize(std::string_view sql);

// The content of a quoted literal or bracket token.
std::string Unquote(const Tok& tok);

}  // namespace appdb
