#pragma once
// Tokens of a Jet statement: literals, bracketed names, #dates# and comments
// are single tokens, so rewrites never look inside them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace appdb {

enum class TokKind { Space, Comment, Word, Bracket, Str, DqStr, Date, Number, Punct, Raw };

struct Tok {
  TokKind kind;
  std::string text;
  std::string prefix = {};  // text inserted before this token by a rewrite
  std::string suffix = {};  // and after it (the token's own text stays what it is)
};

using Toks = std::vector<Tok>;

// Throws fdk::Error on an unterminated literal or bracket.
Toks Tokenize(std::string_view sql);

// The content of a quoted literal or bracket token.
std::string Unquote(const Tok& tok);
// A name as written ("t", "[My Table]") without its brackets.
std::string BareName(const Tok& tok);

// Walking a statement's tokens. Blanks and comments are not significant; a
// rewrite blanks the tokens it replaces (empty Space tokens), so positions
// stay valid for the passes after it.
bool Sig(const Tok& tok);
size_t NextSig(const Toks& t, size_t i);             // first significant index >= i, or t.size()
size_t PrevSig(const Toks& t, size_t i);             // last significant index < i, or npos
bool IsWord(const Tok& tok, std::string_view word);  // case-blind
bool IsPunct(const Tok& tok, std::string_view punct);
bool WordAt(const Toks& t, size_t i, std::string_view word);
bool PunctAt(const Toks& t, size_t i, std::string_view punct);
// The text of tokens [from, to), with what rewrites put before them.
std::string Join(const Toks& t, size_t from, size_t to);
// Tokens [from, to) blanked.
void Blank(Toks& t, size_t from, size_t to);
// Index of the parenthesis that closes the one at open; throws when none does.
size_t MatchParen(const Toks& t, size_t open);
// Positions of significant tokens at parenthesis depth 0 in [from, to),
// the parentheses that open and close each group included.
std::vector<size_t> TopLevel(const Toks& t, size_t from, size_t to);
std::optional<size_t> FindTopWord(const Toks& t, size_t from, size_t to, std::string_view word);
// SQL's keywords that begin or join clauses and end an operand ("FROM", "AND",
// "JOIN", ...), upper-case.
bool IsClauseWord(std::string_view upper);

}  // namespace appdb
