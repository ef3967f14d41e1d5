#pragma once
// Statement analysis: which aliases a statement names, how it is split when
// rows move between aliases, and the route (QueryRoute) that runs it.
//
// Two ways of naming an alias: a prefix ("sales: select ...", the text
// before the first ":" outside literals and brackets) and references
// ("[sales].orders"). Quoted literals are hidden behind placeholders while
// the statement is taken apart, so nothing inside them counts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/facade/alias_facts.h"
#include "fdk/foundation/alias_names.h"

namespace fdk {

namespace route {
inline constexpr int32_t kJet = 0;              // one alias reached through Jet
inline constexpr int32_t kAlias = 1;            // one alias, its own ADO connection
inline constexpr int32_t kEngine = 2;           // one alias, the engine
inline constexpr int32_t kMultiSelect = 4;      // SELECT over several aliases, in Jet
inline constexpr int32_t kWriteInJet = 5;       // INSERT/UPDATE/DELETE, target through Jet
inline constexpr int32_t kWriteOnAlias = 6;     // target on its own ADO connection
inline constexpr int32_t kWriteByTransfer = 7;  // target on the engine: bulk transfer
inline constexpr int32_t kIntoAlias = 8;        // SELECT ... INTO, target on its ADO connection
inline constexpr int32_t kIntoJet = 9;          // SELECT ... INTO, target through Jet
inline constexpr int32_t kIntoEngine = 10;      // SELECT ... INTO, target on the engine
}  // namespace route

// With an empty token: the position (1-based) of the first ' or " at or
// after start, 0 when none, and token becomes that quote. With a token: the
// position of the token at or after start, 0 when absent.
int FindQuoteOrText(int start, std::string_view text, std::string& token);

// Replaces every quoted literal (quotes included) by a placeholder and
// returns the literals in order; error 47 for a quote without its twin.
// Placeholder n is "\x01" n "\x01", so no placeholder is the start of
// another one.
std::vector<std::string> HideQuotedLiterals(std::string& statement);
// Puts every placeholder back in one pass over the text.
void RestoreQuotedLiterals(std::string& statement, const std::vector<std::string>& literals);

// The distinct aliases of "[alias]." references, lower-case, in order of
// appearance. Those references are written lower-case and without white
// space in the statement; other bracketed names are left as they are.
std::vector<std::string> CollectAliasRefs(std::string& statement);

// Splits a DELETE across aliases (see AnalyzeQuery).
void ParseDistributedDelete(std::string& statement, std::string& sourceStatement, std::string& targetStatement,
                            std::string& targetName, const AliasDirectory& aliases);

// Analyses the statement and chooses its route. On failure a library error
// is raised and no argument has changed.
void AnalyzeQuery(std::string& statement, std::string& mode, std::string& sourceStatement, std::string& targetStatement,
                  std::string& targetName, int32_t& queryRoute, const AliasDirectory& aliases);

}  // namespace fdk
