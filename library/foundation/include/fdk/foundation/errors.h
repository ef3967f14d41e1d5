#pragma once
// Numbered library errors: a fixed table of message texts with "$$" slots,
// raised as fdk::Error with number 0x80040100 + code and source "Ordwick".

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vb/error.h"
#include "vb/errors.h"

namespace fdk {

inline constexpr int kErrorTableSize = 66;
inline constexpr int32_t kLibErrorBase = static_cast<int32_t>(0x80040100u);
inline constexpr std::string_view kLibErrorSource = "Ordwick";

// Lead character of the placeholders that stand for quoted literals.
inline constexpr char LiteralMarker = '\x01';

// VB run-time error numbers the library raises where its own routines hit
// the limits of their data or of the file system.
inline constexpr int32_t kRuntimeInvalidCall = vb::kErrInvalidCall;
inline constexpr int32_t kRuntimeOverflow = vb::kErrOverflow;
inline constexpr int32_t kRuntimeSubscriptOutOfRange = vb::kErrSubscript;
inline constexpr int32_t kRuntimeTypeMismatch = vb::kErrTypeMismatch;
inline constexpr int32_t kRuntimePathFileAccess = vb::kErrPathFileAccess;

// Codes of the error table by name, index = code; every raise and every test
// uses these names.
namespace liberr {
inline constexpr int kNoSheetName = 0;
inline constexpr int kCannotLaunchWorkbookApp = 1;
inline constexpr int kCannotOpenWorkbook = 2;
inline constexpr int kInvalidArgumentIn = 3;
inline constexpr int kNoSuchWorksheet = 4;
inline constexpr int kBadSheetReference = 5;
inline constexpr int kInvalidFilter = 6;
inline constexpr int kPrimaryKeyDefined = 7;
inline constexpr int kPrimaryKeyNotDefined = 8;
inline constexpr int kInvalidFieldName = 9;
inline constexpr int kForeignKeyDefined = 10;
inline constexpr int kInvalidKeyFile = 11;
inline constexpr int kCannotOpenFile = 12;
inline constexpr int kInvalidNameReplacement = 13;
inline constexpr int kDuplicatePrimaryKeyName = 14;
inline constexpr int kKeyNameUsed = 15;
inline constexpr int kNoForeignKey = 16;
inline constexpr int kForeignKeyNotFound = 17;
inline constexpr int kNoDefaultBook = 18;
inline constexpr int kCannotConnect = 19;
inline constexpr int kQueryFailed = 20;
inline constexpr int kTooManyKeyParameters = 21;
inline constexpr int kTooFewKeyParameters = 22;
inline constexpr int kInternalError = 23;
inline constexpr int kInvalidObjectName = 24;
inline constexpr int kDatabaseOpened = 25;
inline constexpr int kNoConnection = 26;
inline constexpr int kNoDatabaseOpen = 27;
inline constexpr int kBadQuery = 28;
inline constexpr int kInvalidTableSpecification = 29;
inline constexpr int kColumnCountMismatch = 30;
inline constexpr int kPrimaryKeyMismatch = 31;
inline constexpr int kPrimaryKeyIndicator = 32;
inline constexpr int kPrimaryKeyInUse = 33;
inline constexpr int kServerNotRegistered = 34;
inline constexpr int kAppDatabaseMissing = 35;
inline constexpr int kUnsupportedServer = 36;
inline constexpr int kNeedsOracleDriver = 37;
inline constexpr int kOracleNestedTransaction = 38;
inline constexpr int kAliasAlreadyDefined = 39;
inline constexpr int kRemoveNonExisting = 40;
inline constexpr int kBadKeyCheckArguments = 41;
inline constexpr int kKeyChecksNeedJet = 42;
inline constexpr int kEngine = 43;
inline constexpr int kAliasNotDefined = 44;
inline constexpr int kInvalidQuery = 45;
inline constexpr int kInvalidDistributedQuery = 46;
inline constexpr int kUnbalancedQuote = 47;
inline constexpr int kNeedsTableAlias = 48;
inline constexpr int kNoConnectionFor = 49;
inline constexpr int kBadSetClause = 50;
inline constexpr int kNoAliasInTableName = 51;
inline constexpr int kIsamNotSupported = 52;
inline constexpr int kSyntaxError = 53;
inline constexpr int kEmptyMessage = 54;
inline constexpr int kNoSuchTable = 55;
inline constexpr int kInvalidBlobQuery = 56;
inline constexpr int kBlobQueryNotSupported = 57;
inline constexpr int kNeedsKeyFields = 58;
inline constexpr int kSameAliasBothSides = 59;
inline constexpr int kJobTooLarge = 60;
inline constexpr int kBothSidesEmpty = 61;
inline constexpr int kInvalidData = 62;
inline constexpr int kRelocateFromQuery = 63;
inline constexpr int kLongDataNotSupported = 64;
inline constexpr int kFreeText = 65;
}  // namespace liberr
static_assert(liberr::kFreeText == kErrorTableSize - 1, "every code of the table has its name");

// The table of message texts, index = error code.
const std::array<std::string_view, kErrorTableSize>& ErrorTable();

// 0x80040100 + code as a signed 32-bit number.
constexpr int32_t LibErrorNumber(int code) { return kLibErrorBase + code; }

// True when the error is library error `code`.
bool IsLibError(const Error& error, int code);

// Only the empty text counts as missing.
inline bool IsMissingText(std::string_view text) { return text.empty(); }

// The message of `code` with its "$$" slots filled by the non-empty
// arguments in order. A code outside the table raises a subscript error.
std::string FormatErrorText(int code, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {},
                            std::string_view a4 = {});

// Throws library error `code`.
[[noreturn]] void RaiseLibError(int code, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {},
                                std::string_view a4 = {});

// Throws a VB run-time error (number and its standard text), source "Ordwick".
[[noreturn]] void RaiseRuntimeError(int32_t number);

// Inside a catch block: raises the error being handled again with its own
// number and source; with its own description when `description` is empty,
// otherwise with `description`. Exceptions other than fdk::Error are rethrown
// unchanged when `description` is empty, else become an fdk::Error with the
// run-time number 5 ("Invalid procedure call") and the library's source.
[[noreturn]] void ReRaiseError(std::string_view description = {});

}  // namespace fdk
