#pragma once
// Shared pieces of the file kinds: errors, column makers, value kinds,
// dates, names and an in-memory table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filekinds/file_database.h"
#include "vb/calendar.h"
#include "vb/date_text.h"
#include "vb/error.h"
#include "vb/utf8.h"

namespace filekinds::detail {

// Error numbers in the range the Jet engine uses for the same failures.
enum ErrorNumber : int32_t {
  kErrCannotOpen = 3051,    // the file cannot be opened or read
  kErrNoSuchTable = 3078,   // the table is not in the database
  kErrReadOnly = 3027,      // the database or object is read-only
  kErrNoIsam = 3170,        // no such ISAM kind
  kErrNotSupported = 3251,  // the operation is not supported here
  kErrTableExists = 3010,   // the table already exists
  kErrBadValue = 3163,      // a value does not fit its field
};

[[noreturn]] void Fail(int32_t number, const std::string& description);

// Column makers with the declared type and ADO type the application
// database reads back.
Column TextColumn(const std::string& name, int64_t size = 255);
Column LongTextColumn(const std::string& name);
Column IntegerColumn(const std::string& name);
Column SmallIntColumn(const std::string& name);
Column ByteColumn(const std::string& name);
Column DoubleColumn(const std::string& name);
Column SingleColumn(const std::string& name);
Column CurrencyColumn(const std::string& name);
Column NumericColumn(const std::string& name, int precision, int scale);
Column DateColumn(const std::string& name);
Column BitColumn(const std::string& name);
Column BinaryColumn(const std::string& name, int64_t size = 0);
Column GuidColumn(const std::string& name);

// What a writer makes of a column it is asked to create.
enum class ValueKind { Text, LongText, Integer, SmallInt, BigInt, Double, Currency, Date, Bit, Binary };
ValueKind KindOf(const Column& column);

// Dates through the one date-text reader and writer: files hold ISO texts
// ("YYYY-MM-DD[ HH:MM[:SS[.fff]]]"), written "YYYY-MM-DD HH:MM:SS[.fff]".
using DateTime = vb::DateTimeParts;
inline std::optional<DateTime> ParseDateTime(std::string_view text) {
  return vb::ReadDateText(text, vb::DateForms::IsoOnly);
}
inline std::string FormatDateTime(const DateTime& value) { return vb::DateText(value); }
// Days since 1899-12-30 (the spreadsheet serial date) and back.
inline double SerialFromDateTime(const DateTime& value) { return vb::SerialOfParts(value); }
inline DateTime DateTimeFromSerial(double serial) { return vb::PartsOfSerial(serial); }
// Days from 1970-01-01 for a civil date, and back.
using vb::CivilFromDays;
using vb::DaysFromCivil;

// Value conversions used by writers; false when the value has no such form.
bool AsInteger(const Value& value, int64_t& out);
bool AsDouble(const Value& value, double& out);
std::string AsText(const Value& value);
// Number to text without a needless fraction or exponent where possible.
std::string FormatNumber(double value);

// Column names from header cells: empty ones become "F<n>" and repeated ones
// get a number, so every column can be named in SQL.
std::vector<std::string> UniqueColumnNames(const std::vector<std::string>& header);

// Text in a single-byte code page ("CP1252", "CP437") to UTF-8.
std::string ToUtf8(std::string_view bytes, const char* codePage);
using vb::IsValidUtf8;
// UTF-8 to a single-byte code page; false when a character has no byte there.
bool FromUtf8(std::string_view text, const char* codePage, std::string& out);

// A table held in memory: the reader of the kinds whose files are read whole.
class MemoryTable : public TableReader {
 public:
  MemoryTable(std::vector<Column> columns, std::vector<Value> cells);
  const std::vector<Column>& columns() const override { return columns_; }
  bool next(std::vector<Value>& row) override;
  void rewind() override { position_ = 0; }

 private:
  std::vector<Column> columns_;
  std::vector<Value> cells_;  // row after row
  size_t position_ = 0;
};

// Picks a column type from the values found in it: integers, numbers, dates,
// booleans, else text (long text past 255 characters).
class ColumnTypeGuess {
 public:
  void see(const Value& value, bool isDate = false, bool isBool = false);
  // integers: whole numbers that fit 32 bits make an INTEGER column.
  Column column(const std::string& name, bool integers = false) const;
  bool isText() const;

 private:
  bool any_ = false, allInteger_ = true, allNumber_ = true, allDate_ = true, allBool_ = true;
  size_t longest_ = 0;
};

// Turns the values of a guessed text column into text, and integer columns
// read as doubles into integers.
void ConformCells(const std::vector<Column>& columns, std::vector<Value>& cells);

// A name for writing before the final rename: `<base of path>` inside a
// fresh folder beside `path` that only its owner can enter (mkdtemp), so no
// one else can pre-create or redirect the files written there. Fails when
// no such folder can be made.
std::string TemporarySibling(const std::string& path);

// Removes the folder of a TemporarySibling name once it is empty.
void RemoveTemporaryFolder(const std::string& sibling);

// Removes the file of a TemporarySibling name, if it is still there, and
// then its folder.
void RemoveTemporary(const std::string& sibling);

}  // namespace filekinds::detail
