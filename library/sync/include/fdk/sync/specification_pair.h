#pragma once
// The first step of every data-service operation: the two specification
// texts become one checked SpecPair. A source query is read into a TEMP_
// table of the application database, key columns are moved to the front,
// both sides' aliases are found and both sides are probed with an empty
// read.

#include <cstdint>
#include <string>
#include <string_view>

#include "fdk/sync/table_specification.h"

namespace fdk {

class SyncHost;

// The alias of "[alias].table", lower-case, and its channel (2 own
// connection, 3 through the application database, 4 the engine). Error 51
// without an alias prefix, 44 for an alias that is not registered.
struct SpecAlias {
  std::string name;
  int32_t channel = 0;
};
SpecAlias AliasOfSpec(SyncHost& ferry, std::string_view table);

// Finds both sides' aliases and channels into the pair: errors 51 and 44 as
// AliasOfSpec, 59 when both tables are in one alias, 29 when a side reached
// through the engine has a "#" outside `...` and "..." in a name (statements
// reach that server as written, and MariaDB reads "#" as a comment).
void CheckSpecPair(SyncHost& ferry, SpecPair& pair);

// Why a filter cannot go into the statements (it leaves its parentheses,
// adds a statement or calls the engine's own functions), or the empty text
// when it is one condition.
std::string CheckFilter(std::string_view filter);

// Runs the statement as a read in the application database. False, with
// the error's text, when it fails or when a field of its result is long
// (error 64 naming the field); never raises.
struct ProbeOutcome {
  bool ok = false;
  std::string error;
};
ProbeOutcome ProbeSpecQuery(SyncHost& ferry, const std::string& statement);

// A source query is read into a new TEMP_ table of the application
// database (its name in tempName) and the source text becomes that table's
// specification with the target's key marks; two tables keep their texts
// unless a key column follows a plain one, when both are rewritten with
// the keys first. A query may carry an alias prefix ("sales: select ...").
// A query that is not one SELECT (a write, an INTO, a second statement)
// raises error 45 before anything runs. Lists of different length raise
// error 30 with the texts as passed
// (for a query after its TEMP_ table exists); a query column that no
// specification can hold (a "(", ")", ",", "*", "]" or ";" in its name)
// raises 29 with the query.
void QueryAsSource(SyncHost& ferry, std::string& source, std::string& target, std::string& tempName);

// The whole first step: QueryAsSource, the filters cut off and qualified,
// ParseColumnLists, error 58 without a key, the pair check, then for each
// side the filter check and the probe, either failing with error 62
// ("source definition" or "target definition"; a refused filter adds its
// reason). Both texts come back without their filters, the source as
// QueryAsSource rewrote it.
SpecPair ParseTableInfo(SyncHost& ferry, std::string& source, std::string& target);

}  // namespace fdk
