/*
 * Raises the library's errors and builds their texts. A library code is an index into a constant
 * table of message templates: FormatErrorText fills the "$$" slots of the template, and
 * RaiseLibError throws the text under a number made by LibErrorNumber. IsLibError recognises such
 * an error by the same number and source. RaiseRuntimeError bypasses the table and takes its text
 * from vb::ErrorText. ReRaiseError belongs inside a catch block, since it works on the exception
 * being handled there.
 */
#include "fdk/foundation/errors.h"

#include <exception>

#include "vb/errors.h"

namespace fdk {

namespace {

// The position of a text is its error code, counted from 0: code 2 is "Cannot open workbook $$".
// Inserting, removing or moving an entry changes the meaning of every code after it, so even the
// empty text has to keep its place.
constexpr std::array<std::string_view, kErrorTableSize> kErrorTexts = {
    "No sheet name is given",
    "Cannot launch Excel application",
    "Cannot open workbook $$",
    "Invlaid argument in $$",
    "$$ does not contain worksheet $$",
    "$$ not in 'BookName!SheetName' format",
    "Invalid definition for a filter: $$",
    "Primary key for $$ is defined already",
    "Primary key for $$ is not defined yet",
    "Invalid field name in ( $$ )",
    "Foreign key for $$ is already defined.",
    "Key file contains invalid key definition: $$",
    "Cannot open file $$",
    "Invalid name replacement string: $$",
    "Duplicate key name for primary key $$",
    "Key name $$ already used",
    "No foreign key defined for $$ vs $$",
    "Cannot find foreign key $$",
    "Default book name is not set.",
    "Cannot connect to $$",
    "Query failed : $$",
    "Too many parameters in key definition",
    "Too few parameters in key definition",
    "Internal Error: $$",
    "Invalid object name: $$",
    "Database $$ already opened.",
    "No database connection opened for $$",
    "No database is open",
    "Bad query",
    "Invalid table specification in $$",
    "Column count do not match in $$ and $$",
    "Primary key columns do not match in $$ and $$",
    "Primary key indicator not in right position: $$",
    "Failed to remove Primary key $$. It is used by ForeignKey $$.",
    "FDK server is not registered or not registered correctly",
    "Cannot find $$\\FDK.mdb.",
    "FDK does not support this server yet.",
    "This product needs oracle ODBC driver for connection to Oracle database",
    "When connected to Oracle, FDK does not support nested transactions.",
    "Alias '$$' already defined.",
    "Cannot remove a non-existing element $$ from $$",
    "Bad arguments to fuction IsUnique() or IsRelated()",
    "Currently, IsUnique and IsRelated work only with MS Access Database.",
    "$$",
    "Alias $$ is not defined yet",
    "Invalid query",
    "Invalid distributed query",
    "Unbalanced quote",
    "Distributed query needs table alias.",
    "No connection for $$.",
    "Bad set clause.",
    "No DbAlias in table name.",
    "This ISAM type not supported yet.",
    "Syntax error in query.",
    "",
    "No table by the nameof $$.",
    "Invalid blob query. Expecting select, insert, update, delete.",
    "This blob query is not supported yet.",
    "You have to specify key fields for source and target.",
    "DbAlias for source and target must be different.",
    "Job size is too large. Please reduce job size by defining filter.",
    "Both source and target contain nothing.",
    "Invalid data in $$.",
    "Cannot do RELOCATE when using query as source",
    "Currently, Data service cannot deal with blob/clob data like $$.",
    "$$",
};

}  // namespace

const std::array<std::string_view, kErrorTableSize>& ErrorTable() { return kErrorTexts; }

// The source is compared as well as the number, because an error from another component may carry
// the same number.
bool IsLibError(const Error& error, int code) {
  return error.number() == LibErrorNumber(code) && error.source() == kLibErrorSource;
}

std::string FormatErrorText(int code, std::string_view a1, std::string_view a2, std::string_view a3,
                            std::string_view a4) {
  // RaiseRuntimeError throws, so the table is not indexed with a negative code or one past its
  // end.
  if (code < 0 || code >= kErrorTableSize) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  std::string message(kErrorTexts[static_cast<size_t>(code)]);
  for (std::string_view argument : {a1, a2, a3, a4}) {
    // A missing argument uses up no slot, so the next one given moves forward into it. A slot that
    // gets no argument stays in the text as "$$".
    if (IsMissingText(argument)) continue;
    // Every replacement searches from the start, so a "$$" inside an earlier
    // argument is filled by a later one.
    if (auto slot = message.find("$$"); slot != std::string::npos) {
      // With "Cannot open workbook $$", the arguments "A$$" and "b" give "A$$" first and then
      // "Ab". An argument that finds no slot is dropped.
      message.replace(slot, 2, argument);
    }
  }
  return message;
}

void RaiseLibError(int code, std::string_view a1, std::string_view a2, std::string_view a3, std::string_view a4) {
  // An invalid code throws here already, so the caller then sees the subscript error instead of a
  // library error.
  std::string description = FormatErrorText(code, a1, a2, a3, a4);
  throw Error(LibErrorNumber(code), std::string(kLibErrorSource), std::move(description));
}

void RaiseRuntimeError(int32_t number) { throw Error(number, std::string(kLibErrorSource), vb::ErrorText(number)); }

void ReRaiseError(std::string_view description) {
  std::exception_ptr current = std::current_exception();
  if (!current) RaiseRuntimeError(kRuntimeInvalidCall);
  try {
    // Throwing the exception again locally lets the catch clauses below sort it by type.
    std::rethrow_exception(current);
  } catch (const Error& error) {
    // A bare throw passes on the original object, including a type derived from Error, which a
    // copy would lose.
    if (description.empty()) throw;
    throw Error(error.number(), error.source(), std::string(description));
  } catch (...) {
    if (description.empty()) throw;
    // A foreign exception has no number or source to keep, so a new description turns it into an
    // invalid call error of this library.
    throw Error(kRuntimeInvalidCall, std::string(kLibErrorSource), std::string(description));
  }
}

}  // namespace fdk
