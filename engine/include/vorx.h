/* The VORX engine: a flat set of C functions over ODBC (unixODBC).
 *
 * Connections and statements are named by small integer handles (0..49).
 * Every function returns a 32-bit result; a negative result is an engine
 * error code whose message GetLastErrorMsg gives. Texts are UTF-8. Length
 * and indicator arrays are 64-bit (ODBC's SQLLEN on x86-64 Linux). */
#ifndef VORX_H
#define VORX_H

#include <stdint.h>

#if defined(__GNUC__)
#define VORX_API __attribute__((visibility("default")))
#else
#define VORX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes (VorxErrorCode). */
enum {
  VORX_OK = 0,
  VORX_INVALID_HANDLE = -1,
  VORX_TOO_MANY_CONNECTIONS = -2,
  VORX_TOO_MANY_QUERIES = -3,
  VORX_INVALID_CONNECTION_STRING = -4,
  VORX_SQL_ERROR = -5,
  VORX_INVALID_ARRAY_SIZE = -11,
  VORX_UNKNOWN_DATA_TYPE = -12,
  VORX_BINDING_INCOMPLETE = -13,
  VORX_ARRAY_ENLARGED = -14,
  VORX_INTERNAL_ERROR = -15,
  VORX_BAD_PARAMETER_COUNT = -16,
  VORX_CANNOT_CREATE_FILE = -17,
  VORX_CANNOT_WRITE_TO_FILE = -18,
  VORX_TYPE_NOT_SUPPORTED = -19,
  VORX_BAD_CONVERSION = -20,
  VORX_OUT_OF_MEMORY = -21,
  VORX_LONG_COLUMN = -22,
  VORX_NO_COLUMN_INFO = -23,
  VORX_NO_DATA = -28,
  VORX_CANNOT_OPEN_FILE = -29,
  VORX_CANNOT_READ_FILE = -30,
  VORX_CANNOT_WRITE_FILE = -31,
  VORX_FILE_NOT_OPENED = -32,
  VORX_CANNOT_CLOSE_FILE = -33,
  VORX_UNBALANCED_TAG = -34,
  VORX_TOO_MANY_FILES = -35
};

/* Progress of a bulk transfer: phase 1 start (count = total), 2 rows moved
 * so far, 3 end (count = total).
 *
 * Row counts (of TransferData, its ok and bad counts, progress counts, the
 * results of Execute and ExecuteDirect and NextResult's rowsAffected) are
 * counted in 64 bits inside the engine and given here as 32-bit values
 * that stop at 2,147,483,647 (INT32_MAX) when the count is larger: they
 * never wrap into negative numbers. */
typedef void (*VorxProgressCallback)(int32_t count, int32_t phase);

/* Connections. A text naming an Access-kind file (".mdb") opens the file by
 * its contents: a SQLite database read-write, a Jet file read-only. Other
 * texts are "dsn=..;uid=..;pwd=..". GetDbProperty "CONNECTION_DEAD" answers
 * "Y" once the driver knows the connection is lost (no round trip), else "N";
 * "CONNECTION_ALIVE" asks the server a catalog question about no table and
 * answers "N" when that finds the connection lost. */
VORX_API int32_t OpenDatabase(const char* connectionText);
VORX_API int32_t CloseDatabase(int32_t c);
VORX_API int32_t IsFastReadOk(int32_t c);
VORX_API int32_t IsFastWriteOk(int32_t c);
VORX_API int32_t BeginTrans(int32_t c);
VORX_API int32_t CommitTrans(int32_t c);
VORX_API int32_t RollbackTrans(int32_t c);
VORX_API int32_t GetDbProperty(int32_t c, const char* name, char* buffer, int32_t length);

/* Statements and parameter arrays. For type "char" the data argument points
 * at a pointer to the first element. An array holds 1 to
 * VORX_MAX_ARRAY_ROWS rows (a larger first bind gives
 * VORX_INVALID_ARRAY_SIZE): GetActionStatus tells rows by 16-bit numbers. */
#define VORX_MAX_ARRAY_ROWS 32767
VORX_API int32_t MakeSQL(int32_t c, const char* statement);
VORX_API int32_t BindParamArray(int32_t c, int32_t q, int32_t parameter, const char* typeName, void* data,
                                int64_t* indicators, int32_t rows, int32_t elementWidth);
VORX_API int32_t Execute(int32_t c, int32_t q, int32_t rows);
VORX_API int32_t ExecuteDirect(int32_t c, const char* statement);
VORX_API int32_t FreeSQL(int32_t c, int32_t q);
VORX_API int32_t HasResult(int32_t c, int32_t q);
/* Writes the zero-based numbers of the failed parameter rows. capacity, when
 * not null, bounds how many entries are written; the result is the number of
 * failed rows all the same. */
VORX_API int32_t GetActionStatus(int32_t c, int32_t q, int16_t* rowNumbers, const int32_t* capacity);

/* Results. path receives RootDir plus the 17-character file name. A value
 * longer than the caller's buffer gives VORX_BAD_CONVERSION, never a cut
 * or overrun. */
VORX_API int32_t NextResult(int32_t c, int32_t q, char* path, int32_t* rowsAffected);
VORX_API int32_t NextRecord(int32_t c, int32_t q);
VORX_API int32_t GetFieldByIndex(int32_t c, int32_t q, int32_t column, char* buffer, int32_t length);
VORX_API int32_t GetDoubleFieldByIndex(int32_t c, int32_t q, int32_t column, double* value);

/* Block reads. NextRecordBlock reads up to maxRows records of the current
 * result at once (fewer where the driver reads one row at a time) and
 * answers how many, 0 at its end; a result with a long column gives
 * VORX_LONG_COLUMN, as NextRecord does. GetColumnBlock then shows one column
 * of those records in the engine's own buffers, valid until the next call
 * on the query: the values as they were bound, not as texts. Row r's value
 * lies at values + r * width; lengths[r] is VORX_BLOCK_NULL for a NULL, and
 * for the text kinds the bytes of the text, which starts at texts[r] (a text
 * longer than its buffer lies elsewhere, whole). The text of kind
 * VORX_BLOCK_TEXT is the one GetFieldByIndex gives. A result read in blocks
 * is read in blocks to its end: NextRecord and GetFieldByIndex give
 * VORX_INTERNAL_ERROR on it. */
enum {
  VORX_BLOCK_INT8 = 1,
  VORX_BLOCK_INT16 = 2,
  VORX_BLOCK_INT32 = 3,
  VORX_BLOCK_INT64 = 4,
  VORX_BLOCK_FLOAT = 5,
  VORX_BLOCK_DOUBLE = 6,
  VORX_BLOCK_TIMESTAMP = 7, /* a VorxTimestamp */
  VORX_BLOCK_TEXT = 8,      /* UTF-8 text */
  VORX_BLOCK_STAMP_TEXT = 9 /* a timestamp as the driver's own text */
};
#define VORX_BLOCK_NULL (-1)
#define VORX_BLOCK_MAX_ROWS 512
typedef struct VorxTimestamp {
  int16_t year;
  uint16_t month, day, hour, minute, second;
  uint32_t fraction; /* nanoseconds */
} VorxTimestamp;
typedef struct VorxColumnBlock {
  int32_t kind;
  int32_t width;
  const void* values;
  const int64_t* lengths;
  const char* const* texts;
} VorxColumnBlock;
VORX_API int32_t NextRecordBlock(int32_t c, int32_t q, int32_t maxRows);
VORX_API int32_t GetColumnBlock(int32_t c, int32_t q, int32_t column, VorxColumnBlock* block);
/* The text GetFieldByIndex gives of row `row` (from 0) of the last block:
 * 1, or 0 for a NULL. */
VORX_API int32_t GetBlockFieldText(int32_t c, int32_t q, int32_t column, int32_t row, char* buffer, int32_t length);

/* Bulk transfer. The result is the rows read from the source; okCount and
 * badCount count the rows judged ok and bad. When the transfer fails they
 * count only the rows that stay (committed, or written into the caller's
 * transaction). All three saturate at INT32_MAX. A lost server connection
 * ends a transfer, a read or a statement with VORX_SQL_ERROR and a text
 * beginning "The connection to the"; its rows are never counted bad. */
VORX_API int32_t TransferData(const char* insertText, int32_t targetC, const char* selectText, int32_t sourceC,
                              int32_t* okCount, int32_t* badCount);
VORX_API int32_t WaitForTableReady(int32_t c, const char* table, int32_t expectedRows, int32_t budgetMs);

/* Errors and settings. *buffer is the caller's buffer of length bytes. */
VORX_API int32_t GetLastErrorMsg(int32_t c, int32_t q, int32_t code, char** buffer, int16_t length);
/* Why the latest OpenDatabase failed (no password is ever in it). */
VORX_API int32_t GetOpenErrorMsg(char* buffer, int32_t length);
VORX_API int32_t PassSetting(const char* name, const char* value);
VORX_API int32_t DebugPrint(const char* text);
VORX_API int32_t Mimiz(char* buffer, int32_t length, const char* key);
VORX_API intptr_t PointerToLong(const void* pointer);

/* Text files and HTML tables. The table list is never longer than the HTML
 * file, so a buffer of the file's size plus one always holds it. */
VORX_API int32_t OpenFile2(const char* path, int32_t truncate);
VORX_API int32_t WriteFile2(const char* path, const char* line);
VORX_API int32_t CloseFile2(const char* path);
VORX_API int32_t StringToFile(const char* path, const char* text, int32_t mode);
VORX_API int32_t GetTablesFromHTML(const char* path, char* outList);

/* Transfer log and record files. */
VORX_API int32_t OpenLogFile(const char* path);
VORX_API int32_t CloseLogFile(void);
VORX_API int32_t WriteLogFile(const char* text, int32_t withHead);
VORX_API int32_t LogFileReady(void);
VORX_API int32_t SetLogHead(const char* text);
VORX_API int32_t SetLogFields(const char* commaList);
VORX_API int32_t OpenOkRecordFile(const char* path, const char* commaList);
VORX_API int32_t CloseOkRecordFile(void);
VORX_API int32_t OpenBadRecordFile(const char* path, const char* commaList);
VORX_API int32_t CloseBadRecordFile(void);

/* Progress callbacks and the report library. */
VORX_API int32_t VorxAdvise(VorxProgressCallback callback);
VORX_API int32_t VorxUnadvise(VorxProgressCallback callback);
VORX_API int32_t CrystalAutoReportReady(void);
VORX_API int32_t CreateCrystalRptFromRst(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);

/* The report library's entry: answers 1 on success. */
typedef int32_t (*VorxReportEntry)(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
#define VORX_REPORT_LIBRARY "libferrydesk_report.so"
#define VORX_REPORT_ENTRY "CreateReportOnRuntimeDS"

#ifdef __cplusplus
}
#endif

#endif /* VORX_H */
