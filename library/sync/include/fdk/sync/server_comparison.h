#pragma once
// The merge of two tables of one PostgreSQL database reached through one
// data source, run where the rows are: the server pairs the two sides by
// key and hands back only the rows of one side and the pairs whose values
// it cannot prove identical; the merge's own value rule decides for those.
// Rows the server proves identical the merge would have called equal: each
// column pair has one type, the values are equal under the type's equality
// (texts by their bytes, others by their text form), and one session reads
// both sides.

#include <cstdint>

#include "fdk/sync/table_specification.h"

namespace fdk {

class SyncHost;

// Fills the work tables of the mask as MergeCompare does, or returns false
// having written nothing: when a side is not such a table, a key is not
// unique by an index or has a type other than integer or text, a column
// pair differs in type, the mask wants the equal or common rows (they would
// be read whole), or FERRYDESK_SERVER_COMPARE=0.
bool MergeCompareOnServer(SyncHost& ferry, const SpecPair& pair, int32_t mask);

}  // namespace fdk
