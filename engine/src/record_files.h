#pragma once
// The transfer log and the ok and bad record files: process-wide, opened by
// the caller around bulk transfers.

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vorx {

// One source column of a transfer batch, column-wise: row r's value is at
// data + r * width with indicator indicators[r].
struct BatchColumn {
  std::string name;
  SQLSMALLINT sqlType = 0;  // for the record files' datatype lines
  SQLULEN columnSize = 0;
  SQLSMALLINT decimalDigits = 0;
  SQLSMALLINT bindType = 0;
  const char* data = nullptr;
  SQLLEN width = 0;
  const SQLLEN* indicators = nullptr;
  // Row r's value read whole when hasWhole[r]: it did not fit its buffer.
  const std::string* whole = nullptr;
  const char* hasWhole = nullptr;
};

// A row counts as ok when its status is 0, 1 or 6.
inline bool RowStatusOk(SQLUSMALLINT status) { return status == 0 || status == 1 || status == 6; }

// "a, b ,c," -> {"a","b","c"}: trimmed of blanks, tabs and line ends, empty
// pieces dropped.
std::vector<std::string> SplitFieldList(const std::string& list);

class TransferFiles {
 public:
  ~TransferFiles();

  int32_t OpenLog(const std::string& path);
  int32_t CloseLog();
  int32_t WriteLog(const std::string& text, bool withHead);
  bool LogReady() const { return log_ != nullptr; }
  int32_t SetLogHead(const std::string& head);
  int32_t SetLogFields(const std::string& list);
  int32_t OpenRecordFile(bool ok, const std::string& path, const std::string& list);
  int32_t CloseRecordFile(bool ok);
  bool RecordFilesOpen() const { return ok_.file != nullptr || bad_.file != nullptr; }

  // Around a transfer. Each raises -31 with the file's path when writing
  // fails, so that a transfer never looks complete with a file cut short.
  void WriteRecordSchemas(const std::vector<BatchColumn>& columns);
  // Logs the failed rows of a batch and writes every row to its record
  // file; returns the number of ok rows.
  int32_t JudgeBatch(const std::vector<BatchColumn>& columns, const SQLUSMALLINT* status, size_t rows);
  void WriteRecordFooters();
  // The record files' rows up to now are those of durable rows (after a
  // commit); DropUndone cuts each file back to that point when the rows
  // written since were rolled back, so that the files list only what stays.
  void MarkDurable();
  void DropUndone();

 private:
  struct RecordFile {
    FILE* file = nullptr;
    std::string path;
    std::vector<std::string> fields;
    std::vector<int> chosen;              // column numbers of the current transfer
    std::vector<std::string> attributes;  // their XML attribute names
    long long durableLength = -1;         // bytes written at the last commit; -1 none
  };
  void Choose(RecordFile& record, const std::vector<BatchColumn>& columns);
  void Put(RecordFile& record, const std::string& text);
  void CloseRecord(RecordFile& record);

  FILE* log_ = nullptr;
  std::string logPath_;
  std::string head_;
  std::vector<std::string> logFields_;
  RecordFile ok_;
  RecordFile bad_;
  std::string line_;   // reused per row
  std::string value_;  // reused per value
};

TransferFiles& Files();

}  // namespace vorx
