/*
 * Writes the log of failed rows and two XML row files, one for ok rows and one for bad ones,
 * through a single process-wide object. For a transfer, WriteRecordSchemas must come before
 * JudgeBatch, because it picks the columns and attribute names that the rows are written with;
 * WriteRecordFooters ends the files. MarkDurable and DropUndone keep the row files in step with
 * commits and rollbacks by remembering a byte length.
 */
#include "record_files.h"

#include <unistd.h>

#include "column_binding.h"
#include "errors.h"
#include "rowset_file.h"
#include "vb/text.h"

namespace vorx {

TransferFiles& Files() {
  static TransferFiles files;
  return files;
}

std::vector<std::string> SplitFieldList(const std::string& list) {
  std::vector<std::string> fields;
  size_t start = 0;
  // After a trailing comma start equals the size: substr then gives an empty piece, which is
  // dropped, and the loop ends.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const char* blanks = " \t\r\n";
    size_t first = piece.find_first_not_of(blanks);
    if (first != std::string::npos) fields.push_back(piece.substr(first, piece.find_last_not_of(blanks) - first + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

TransferFiles::~TransferFiles() {
  if (log_) std::fclose(log_);
  if (ok_.file) std::fclose(ok_.file);
  if (bad_.file) std::fclose(bad_.file);
}

// Closing the earlier log also clears the head and the field list, so both have to be set after
// this call. The earlier log is gone even when the new one cannot be opened.
int32_t TransferFiles::OpenLog(const std::string& path) {
  CloseLog();
  log_ = std::fopen(path.c_str(), "w");
  if (!log_) return VORX_INVALID_HANDLE;
  logPath_ = path;
  return 0;
}

int32_t TransferFiles::CloseLog() {
  if (log_) std::fclose(log_);
  log_ = nullptr;
  logPath_.clear();
  head_.clear();
  logFields_.clear();
  return 0;
}

int32_t TransferFiles::WriteLog(const std::string& text, bool withHead) {
  if (!log_) return VORX_INVALID_HANDLE;
  // The head gets no line end of its own: it stands in front of the text on the same line.
  if (withHead) std::fputs(head_.c_str(), log_);
  std::fputs(text.c_str(), log_);
  std::fputc('\n', log_);
  // Flushed at once: a full disk shows on the line that did not get written.
  if (std::fflush(log_) != 0 || std::ferror(log_)) {
    // Clears the sticky error mark, so that the next line is judged by its own write.
    std::clearerr(log_);
    return VORX_INVALID_HANDLE;
  }
  return 0;
}

int32_t TransferFiles::SetLogHead(const std::string& head) {
  head_.clear();
  if (!log_) return VORX_INVALID_HANDLE;
  head_ = head;
  return 0;
}

// An empty list returns an error code but still takes effect: JudgeBatch then logs all columns.
int32_t TransferFiles::SetLogFields(const std::string& list) {
  logFields_ = SplitFieldList(list);
  return logFields_.empty() ? VORX_INVALID_HANDLE : VORX_OK;
}

int32_t TransferFiles::OpenRecordFile(bool ok, const std::string& path, const std::string& list) {
  RecordFile& record = ok ? ok_ : bad_;
  CloseRecord(record);
  record.fields = SplitFieldList(list);
  record.file = std::fopen(path.c_str(), "w");
  if (!record.file) {
    record.fields.clear();
    return VORX_INVALID_HANDLE;
  }
  record.path = path;
  // With an empty field list the file stays open despite the error code, and Choose then takes all
  // columns.
  return record.fields.empty() ? VORX_INVALID_HANDLE : VORX_OK;
}

void TransferFiles::CloseRecord(RecordFile& record) {
  if (record.file) std::fclose(record.file);
  // Also resets the durable length to -1, so a mark of the old file is never applied to the next
  // one.
  record = RecordFile{};
}

int32_t TransferFiles::CloseRecordFile(bool ok) {
  CloseRecord(ok ? ok_ : bad_);
  return 0;
}

// Writes into the stream's buffer, so a full disk may show only at a later flush;
// WriteRecordFooters checks for that.
void TransferFiles::Put(RecordFile& record, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), record.file) != text.size()) Raise(VORX_CANNOT_WRITE_FILE, record.path);
}

// Columns follow the order of the field list, not that of the source, and a name without a column
// is skipped. The chosen numbers and the attribute names are parallel lists, which JudgeBatch
// reads with one index.
void TransferFiles::Choose(RecordFile& record, const std::vector<BatchColumn>& columns) {
  record.chosen.clear();
  if (record.fields.empty()) {
    for (size_t i = 0; i < columns.size(); ++i) record.chosen.push_back(static_cast<int>(i));
  } else {
    for (const auto& field : record.fields) {
      for (size_t i = 0; i < columns.size(); ++i) {
        if (vb::SameName(field, columns[i].name)) {
          record.chosen.push_back(static_cast<int>(i));
          break;
        }
      }
    }
  }
  std::vector<std::string> names;
  for (int i : record.chosen) names.push_back(columns[i].name);
  record.attributes.clear();
  std::string schema = kRowsetHead;
  auto rowsetNames = RowsetNames(names);
  for (size_t k = 0; k < record.chosen.size(); ++k) {
    const BatchColumn& column = columns[record.chosen[k]];
    ColumnDescription description;
    description.name = column.name;
    description.sqlType = column.sqlType;
    description.columnSize = column.columnSize;
    description.decimalDigits = column.decimalDigits;
    // Attribute numbers start at 1 and count the chosen columns, not the source's.
    schema += AttributeTypeLines(static_cast<int>(k + 1), rowsetNames[k], description);
    record.attributes.push_back(rowsetNames[k].attribute);
  }
  schema += kRowsetSchemaEnd;
  Put(record, schema);
}

void TransferFiles::WriteRecordSchemas(const std::vector<BatchColumn>& columns) {
  if (bad_.file) Choose(bad_, columns);
  if (ok_.file) Choose(ok_, columns);
}

namespace {

ValueKind BatchValue(const BatchColumn& c, size_t r, std::string& out) {
  // A value read whole takes precedence, since the batch buffer holds it cut off.
  if (c.hasWhole && c.hasWhole[r]) {
    out = c.whole[r];
    return ValueKind::Text;
  }
  return FormatValue(c.bindType, c.data + r * c.width, c.indicators[r], c.width, out);
}

}  // namespace

// Statuses 0, 5 and 6 give a result of 2: rows 0 and 2 go to the ok file, row 1 goes to the log
// and the bad file. Rows are counted even when no record file is open.
int32_t TransferFiles::JudgeBatch(const std::vector<BatchColumn>& columns, const SQLUSMALLINT* status, size_t rows) {
  // Log fields matched to columns once per batch; unmatched names are skipped.
  std::vector<int> logColumns;
  if (logFields_.empty()) {
    for (size_t i = 0; i < columns.size(); ++i) logColumns.push_back(static_cast<int>(i));
  } else {
    for (const auto& field : logFields_) {
      for (size_t i = 0; i < columns.size(); ++i) {
        if (vb::SameName(field, columns[i].name)) {
          logColumns.push_back(static_cast<int>(i));
          break;
        }
      }
    }
  }
  int32_t okRows = 0;
  for (size_t r = 0; r < rows; ++r) {
    const bool ok = RowStatusOk(status[r]);
    if (ok) {
      ++okRows;
    } else if (log_) {
      line_.clear();
      for (size_t k = 0; k < logColumns.size(); ++k) {
        const BatchColumn& c = columns[logColumns[k]];
        BatchValue(c, r, value_);
        if (k) line_ += ", ";
        line_ += value_;
      }
      // WriteLog reports failure by its return code; raising here stops the transfer.
      if (WriteLog(line_, true) != 0) Raise(VORX_CANNOT_WRITE_FILE, logPath_);
    }
    RecordFile& record = ok ? ok_ : bad_;
    if (!record.file) continue;
    line_ = "\t<z:row";
    for (size_t k = 0; k < record.chosen.size(); ++k) {
      const BatchColumn& c = columns[record.chosen[k]];
      // A NULL leaves its attribute out, as the persistence format reads it.
      if (BatchValue(c, r, value_) != ValueKind::Text) continue;
      line_ += ' ';
      line_ += record.attributes[k];
      line_ += '=';
      line_ += QuoteAttributeValue(value_);
    }
    line_ += "/>\n";
    Put(record, line_);
  }
  return okRows;
}

void TransferFiles::WriteRecordFooters() {
  for (RecordFile* record : {&bad_, &ok_}) {
    if (!record->file) continue;
    Put(*record, kRowsetEnd);
    // The flush brings out write errors that buffering has held back so far.
    if (std::fflush(record->file) != 0 || std::ferror(record->file)) {
      std::clearerr(record->file);
      Raise(VORX_CANNOT_WRITE_FILE, record->path);
    }
  }
}

// The mark counts all bytes so far, the schema included. Until a first mark is set, DropUndone
// leaves the file alone.
void TransferFiles::MarkDurable() {
  for (RecordFile* record : {&bad_, &ok_}) {
    if (!record->file) continue;
    // A file that cannot be flushed (a full disk) keeps its last mark; its
    // write error ends the transfer all the same.
    if (std::fflush(record->file) == 0) record->durableLength = ftello(record->file);
  }
}

void TransferFiles::DropUndone() {
  for (RecordFile* record : {&bad_, &ok_}) {
    if (!record->file || record->durableLength < 0) continue;
    // Flushed before the cut: rows still in the buffer would otherwise be written after it and
    // come back.
    std::fflush(record->file);
    std::clearerr(record->file);
    // After the cut the stream must move back too, or the next row would leave a gap. With a mark
    // at 900 and 1400 bytes written, the file shrinks to 900 and the next row starts there. The
    // mark stays, so a second rollback cuts to the same point.
    if (ftruncate(fileno(record->file), static_cast<off_t>(record->durableLength)) == 0)
      fseeko(record->file, static_cast<off_t>(record->durableLength), SEEK_SET);
  }
}

}  // namespace vorx
