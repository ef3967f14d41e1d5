#pragma once
// ADO's numbers: data types, field attributes, cursor and lock settings,
// object states, schema codes and the error numbers this layer raises.

#include <cstdint>
#include <string>

namespace ado {

// DataTypeEnum.
enum DataType : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

// FieldAttributeEnum.
enum FieldAttribute : int32_t {
  adFldUnspecified = -1,
  adFldMayDefer = 0x2,
  adFldUpdatable = 0x4,
  adFldUnknownUpdatable = 0x8,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldRowID = 0x100,
  adFldRowVersion = 0x200,
  adFldCacheDeferred = 0x1000,
  adFldKeyColumn = 0x8000,
};

enum CursorLocation : int32_t { adUseServer = 2, adUseClient = 3 };
enum CursorType : int32_t {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3
};
enum LockType : int32_t {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4
};
enum ObjectState : int32_t { adStateClosed = 0, adStateOpen = 1 };

// CommandTypeEnum and ExecuteOptionEnum bits passed as Open/Execute options.
enum CommandOption : int32_t {
  adOptionUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adExecuteNoRecords = 128,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};

enum AffectEnum : int32_t { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3 };
enum FilterGroup : int32_t { adFilterNone = 0, adFilterPendingRecords = 1 };
enum SearchDirection : int32_t { adSearchBackward = -1, adSearchForward = 1 };
enum StringFormat : int32_t { adClipString = 2 };
enum PersistFormat : int32_t { adPersistADTG = 0, adPersistXML = 1 };
enum PositionEnum : int32_t { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum EditModeEnum : int32_t { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };

enum ParameterDirection : int32_t {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4
};

// SchemaEnum codes of the rowsets this layer serves.
enum Schema : int32_t {
  adSchemaCatalogs = 1,
  adSchemaColumns = 4,
  adSchemaTableConstraints = 10,  // named in traces only; no rowset here
  adSchemaIndexes = 12,
  adSchemaProcedures = 16,
  adSchemaSchemata = 17,
  adSchemaTables = 20,
  adSchemaProviderTypes = 22,
  adSchemaViews = 23,  // named in traces only; no rowset here
  adSchemaProcedureParameters = 26,
  adSchemaForeignKeys = 27,  // named in traces only; no rowset here
  adSchemaPrimaryKeys = 28,
};

// ErrorValueEnum numbers raised by this layer.
enum ErrorNumber : int32_t {
  adErrProviderFailed = 3000,
  adErrInvalidArgument = 3001,
  adErrNoCurrentRecord = 3021,
  adErrIllegalOperation = 3219,
  adErrFeatureNotAvailable = 3251,
  adErrItemNotFound = 3265,
  adErrObjectInCollection = 3367,
  adErrDataConversion = 3421,
  adErrObjectClosed = 3704,
  adErrObjectOpen = 3705,
  adErrProviderNotFound = 3706,
  adErrInvalidConnection = 3709,
};
// The number a provider's own failure carries (E_FAIL), with the driver's text.
inline constexpr int32_t kProviderError = static_cast<int32_t>(0x80004005u);

// ADO's name of a data type ("adInteger"), empty for numbers it has none for.
std::string DataTypeName(int32_t type);

// True for the types whose values are texts, bytes, long data.
bool IsTextType(int32_t type);
bool IsBinaryType(int32_t type);
bool IsLongType(int32_t type);
bool IsDateType(int32_t type);
// Numbers: the integer, floating, currency and decimal types.
bool IsNumberType(int32_t type);
// Types of a fixed width, which carry adFldFixed.
bool IsFixedType(int32_t type);

}  // namespace ado
