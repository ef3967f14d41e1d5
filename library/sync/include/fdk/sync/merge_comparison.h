#pragma once
// The merge comparison: source and target rows walked side by side in
// ascending key order and sorted into row sets, which the work-table writer
// stores. Every merge input is read in binary key order; a side whose keys
// do not rise strictly stops the merge before a wrong row is classified.
// BuildDifferenceSets is the one entry of the operations.

#include <cstdint>
#include <string>
#include <vector>

#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/row_source.h"
#include "fdk/sync/table_specification.h"
#include "vb/variant.h"

namespace fdk {

class RowSets;
class SyncHost;

// -1, 0 or 1 for a source and a target key value; with bridging side 1 the
// target value is brought to the source value's kind, else the reverse. A
// Null on either side gives -1.
int16_t CompareKeyValues(const vb::Variant& a, const vb::Variant& b, int16_t bridgingSide);
bool ValuesEqual(const vb::Variant& a, const vb::Variant& b);
bool NumbersClose(const vb::Variant& a, const vb::Variant& b);
// 16- and 32-bit integers, single and double precision.
bool IsNumberType(const vb::Variant& value);

// Null or Empty: a value the merge matches with nothing.
bool IsNullish(const vb::Variant& value);
// The key columns of the pair: the first fields of every row read.
size_t KeyCount(const SpecPair& pair);
bool HasNullKey(const std::vector<vb::Variant>& row, size_t keys);
// A source and a target row of one key, equal or differing by the values
// after the keys, into the sets that take them.
void AddKeyPair(RowSets& sets, const std::vector<vb::Variant>& source, const std::vector<vb::Variant>& target,
                size_t keys);

// The loop over two sides whose first k fields are the keys (k = the set key
// flags of the pair), filling the work tables of the mask. Raises library
// error 65 for a side whose keys fall or repeat; the tables are then dropped.
void MergeStep(SyncHost& ferry, RowSource& source, RowSource& target, const SpecPair& pair, int32_t mask,
               int16_t bridgingSide);

// Both sides read whole in binary key order (or paired on the server, see
// server_comparison.h).
void MergeCompare(SyncHost& ferry, const SpecPair& pair, int32_t mask);
// The smaller side's keys go into KEY_REGION; the larger side is read only
// for them, through a RecordsetChain (one key per query when single >= 1).
void MergeCompareByRegion(SyncHost& ferry, int32_t sourceCount, int32_t targetCount, const SpecPair& pair, int32_t mask,
                          int32_t single);

// One side empty: every row of the other is an extra row.
void BuildSetBasedSets(SyncHost& ferry, int32_t sourceCount, int32_t targetCount, int32_t mask, const SpecPair& pair);

// "s.k1 IS NULL OR s.k2 IS NULL" (isNull) or "s.k1 IS NOT NULL AND ..."
// over one side's keys ("t." for the target).
std::string KeyNullTest(const SpecPair& pair, bool source, bool isNull);

// The rows of each side, under its filter, whose key holds a Null.
NullKeyRows CountNullKeyRows(SyncHost& ferry, const SpecPair& pair);

// Fills the work tables of the task type's mask (handed back in mask). The
// pair's filters come back narrowed when a key region was used. A row whose
// key holds a Null, on either side, is in no set: it can match no row, and
// as a row "missing" on the other side it would be written again on every
// run. The counts of such rows come back.
NullKeyRows BuildDifferenceSets(SyncHost& ferry, int32_t taskType, int32_t& mask, SpecPair& pair);

}  // namespace fdk
