#pragma once
// The ADO data types the library knows, each with the family code the
// column type mapping works by, and the three ordered families it widens
// through. Built once for the whole process.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ado {
class Recordset;
}

namespace fdk {

struct AdoTypeEntry {
  std::string_view typeName;   // "adInteger"
  int32_t dataType;            // ADO DataTypeEnum number
  std::string_view groupCode;  // "N", "X", "NX", "O", "D", "T", "C" or "B"
};

inline constexpr size_t kAdoTypeCount = 28;

// The 28 rows in their fixed order.
const std::array<AdoTypeEntry, kAdoTypeCount>& AdoTypeEntries();

// Families in order of preference: the number searches walk the first two
// from the start toward wider types, the date search walks the last from
// its end.
std::span<const int32_t> IntegerFamily();
std::span<const int32_t> ApproxFamily();
std::span<const int32_t> DateFamily();

// The family a group walks ("N" integers, "X" approximate numbers), empty
// for the other groups.
std::span<const int32_t> FamilyOfGroup(std::string_view groupCode);

// The process-wide table as a client-side recordset with the fields
// TYPE_NAME, DATA_TYPE and GROUP_CODE; built on first use.
std::shared_ptr<ado::Recordset> AdoTypeTable();
// A new table recordset, which also becomes the process-wide one.
std::shared_ptr<ado::Recordset> BuildAdoTypeTable();
// True once the process-wide table exists.
bool HasAdoTypeTable();

// GROUP_CODE of a type, read from the process-wide table filtered by
// "DATA_TYPE=" and the number (the table stays filtered). A type the table
// does not hold raises the recordset's no-current-row error.
std::string GetTypeGroup(int32_t dataType);

}  // namespace fdk
