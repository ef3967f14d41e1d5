#pragma once
// Column type texts for CREATE TABLE on a target database, chosen from the
// target's provider-types rowset (one row per type it offers: TYPE_NAME,
// DATA_TYPE as an ADO type number, COLUMN_SIZE, CREATE_PARAMS, IS_LONG,
// IS_FIXEDLENGTH, AUTO_UNIQUE_VALUE) for a source column described by its
// ADO type, size, precision, scale and attributes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ado {
class Recordset;
}

namespace fdk {

// The type text for one source column. The rowset is the target's shared
// one: the mapping works on a clone of it, so neither the caller's filter,
// sort and position nor those of an earlier column affect the result, and
// the rowset is left as it was. Empty when no character or binary type
// fits. Errors of the rowset (a source type the library does not know)
// reach the caller unchanged.
std::string MapColumnType(ado::Recordset& providerTypes, int32_t dataType, int64_t definedSize, int32_t numericScale,
                          int32_t precision, int32_t attributes);

// A character or binary type (one of 128-130, 200-205) as a long or short
// type of at least definedSize; empty when nothing fits. Works on the
// rowset as given.
std::string MapTextOrBinaryType(ado::Recordset& providerTypes, int32_t dataType, bool isLong, bool isFixed,
                                int64_t definedSize);

// Counts the non-long or long, fixed or variable types of one ADO type with
// COLUMN_SIZE at least minSize (a type without a stated size only when
// unstatedSizeFits; ENUM and SET never); chosen is the smallest that takes
// create parameters, else the smallest of them. Leaves the rowset
// unfiltered and in the order it had.
int32_t CountTypeCandidates(std::string& chosen, ado::Recordset& providerTypes, int32_t dataType, bool wantLong,
                            bool wantFixed, int64_t minSize, bool unstatedSizeFits = false);

// The type name with the size written in when the type takes create
// parameters ("varchar" -> "varchar(50)", "CHAR () FOR BIT DATA" ->
// "CHAR (10) FOR BIT DATA"); long types get their COLUMN_SIZE for a size
// out of range, at most 1000000000.
std::string FormatSizedType(ado::Recordset& providerTypes, std::string_view typeName, int64_t size);

// The text between single quotes, nothing doubled.
std::string QuoteText(std::string_view text);

// Diagnostic notes of the mapping; they change nothing.
void TraceNote(std::string_view text);

// A provider-types rowset for SQLite targets, declaring the types the way
// the application database does: short text as VARCHAR(n), only long text
// as TEXT, INTEGER, DOUBLE, BOOLEAN, DATETIME and BLOB.
std::shared_ptr<ado::Recordset> SqliteProviderTypes();

}  // namespace fdk
