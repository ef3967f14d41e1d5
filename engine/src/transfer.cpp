#include "transfer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "column_binding.h"
#include "connection_loss.h"
#include "engine_state.h"
#include "errors.h"
#include "progress.h"
#include "record_files.h"
#include "sqlite_copy.h"
#include "statement_text.h"
#include "vb/date_text.h"

namespace vorx {
namespace {

std::vector<SQLCHAR> CText(const std::string& text) {
  std::vector<SQLCHAR> copy(text.begin(), text.end());
  copy.push_back(0);
  return copy;
}

// The count of the source's rows, or kUnknownTotal when it cannot be had. A
// failing count inside the caller's transaction is undone by a savepoint,
// so that it does not poison that transaction.
int64_t CountSourceRows(OdbcConnection& source, const std::string& select) {
  if (ContainsUnion(select)) return kUnknownTotal;
  const bool inTransaction = !source.AutocommitOn();
  const bool savepoint = inTransaction && source.ExecOwn("SAVEPOINT vorx_count");
  OdbcHandle statement = source.NewStatement();
  auto text = CText(CountStatement(select));
  SQLBIGINT count = 0;
  SQLLEN indicator = 0;
  bool ok = SQL_SUCCEEDED(SQLExecDirect(statement.get(), text.data(), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLBindCol(statement.get(), 1, SQL_C_SBIGINT, &count, 0, &indicator)) &&
            SQL_SUCCEEDED(SQLFetch(statement.get()));
  statement.reset();
  if (savepoint) {
    if (!ok) source.ExecOwn("ROLLBACK TO SAVEPOINT vorx_count");
    source.ExecOwn("RELEASE SAVEPOINT vorx_count");
  }
  if (!ok || indicator == SQL_NULL_DATA) return kUnknownTotal;
  return count;
}

std::string DatabaseName(OdbcConnection& c) {
  char buffer[4096] = {};
  SQLSMALLINT length = 0;
  SQLGetInfo(c.dbc(), SQL_DATABASE_NAME, buffer, sizeof(buffer) - 1, &length);
  return buffer;
}

// Two SQLite connections to one file: the target reads as well, so that the
// open read does not hold off the writes' commits and the user's file keeps
// its journal mode (leaving WAL needs the file to one connection).
OdbcConnection& ReaderOf(OdbcConnection& source, OdbcConnection& target) {
  using drivermap::DriverFamily;
  if (&source == &target || source.family() != DriverFamily::Sqlite || target.family() != DriverFamily::Sqlite)
    return source;
  const std::string file = DatabaseName(source);
  return !file.empty() && file == DatabaseName(target) ? target : source;
}

// One column moved by the transfer: the same buffer is a result column of the
// source and a parameter of the target.
struct MovedColumn {
  ColumnDescription description;
  BindPlan plan;
  std::vector<char> data;
  std::vector<SQLLEN> indicators;
  std::vector<char> single;  // one-row copy for retries
  SQLLEN singleIndicator = 0;
  // Per row of the batch: the value read whole where it did not fit.
  std::vector<std::string> whole;
  std::vector<char> hasWhole;
  SQLLEN wholeIndicator = 0;
  // A SQLite timestamp moved as its text: per row of the batch, whether that
  // text is no date (the driver's conversion would give no value).
  bool stampText = false;
  std::vector<char> noDate;
  // The second set of a batch's buffers, filled by the source while the
  // target writes the first.
  struct Set {
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
    std::vector<std::string> whole;
    std::vector<char> hasWhole;
    std::vector<char> noDate;
  } spare;
  void SwapSets() {
    data.swap(spare.data);
    indicators.swap(spare.indicators);
    whole.swap(spare.whole);
    hasWhole.swap(spare.hasWhole);
    noDate.swap(spare.noDate);
  }
};

// One target execution at a time on a thread of its own: the source fills
// the other set of buffers meanwhile. The thread makes no other call, so
// each connection is used by one thread at a time.
class BackgroundExecute {
 public:
  ~BackgroundExecute() {
    if (!thread_.joinable()) return;
    Wait();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Start(SQLHSTMT statement) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      statement_ = statement;
      pending_ = true;
    }
    wake_.notify_all();
  }
  SQLRETURN Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !pending_; });
    return rc_;
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return pending_ || stop_; });
      if (stop_) return;
      SQLHSTMT statement = statement_;
      lock.unlock();
      const SQLRETURN rc = SQLExecute(statement);
      lock.lock();
      rc_ = rc;
      pending_ = false;
      done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::thread thread_;
  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  SQLRETURN rc_ = SQL_SUCCESS;
  bool pending_ = false;
  bool stop_ = false;
};

class Transfer {
 public:
  Transfer(const std::string& insert, OdbcConnection& target, const std::string& select, OdbcConnection& source,
           TransferResult& result)
      : insert_(insert), select_(select), target_(target), source_(ReaderOf(source, target)), result_(result) {}

  ~Transfer() {
    // The counts tell what stays; the policy then undoes the rest.
    if (policy_) result_ = policy_->Durable(result_);
  }

  void Run() {
    const int64_t count = CountSourceRows(source_, select_);
    if (count == 0) return;
    // Every value the record files would list goes through the row path.
    if (!Files().RecordFilesOpen()) {
      if (auto moved = CopyBetweenSqliteFiles(insert_, target_, select_, source_, count)) {
        result_.rowsRead = result_.ok = *moved;
        return;
      }
    }
    const bool arrays = source_.AcceptsArrays(false) && target_.AcceptsArrays(true);
    if (count > kArrayRows) {
      total_ = count;
      rows_ = arrays ? BatchRows(source_.traits(), target_.traits()) : 1;
    } else {
      total_ = kUnknownTotal;
      rows_ = arrays ? static_cast<SQLULEN>(count > 0 ? count : kArrayRows) : 1;
    }
    arrays_ = arrays;
    // Two connections can work at once where one of them waits on a server;
    // two SQLite files in one process contend for the library's own locks
    // and move slower side by side (measured by bench_transfer).
    using drivermap::DriverFamily;
    const bool bothSqlite = source_.family() == DriverFamily::Sqlite && target_.family() == DriverFamily::Sqlite;
    const char* serial = std::getenv("FERRYDESK_TRANSFER_SERIAL");
    overlap_ = arrays_ && &source_ != &target_ && !bothSqlite && !(serial && std::strcmp(serial, "1") == 0);
    Start();
    Loop();
    Finish();
  }

 private:
  void Start() {
    if (total_ > 0) NotifyProgress(total_, 1);
    sourceStatement_ = source_.NewStatement();
    targetStatement_ = target_.NewStatement();
    SQLHSTMT s = sourceStatement_.get();
    SQLHSTMT t = targetStatement_.get();
    if (arrays_) {
      Source(SQLSetStmtAttr(s, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
    }
    auto selectText = CText(select_);
    Source(SQLExecDirect(s, selectText.data(), SQL_NTS));
    columns_.clear();
    for (auto& description : DescribeColumns(source_, s, nullptr)) {
      MovedColumn column;
      column.description = description;
      columns_.push_back(std::move(column));
    }
    if (columns_.empty()) Raise(VORX_NO_COLUMN_INFO, select_.substr(0, 39));
    SQLLEN rowBytes = 0;
    for (auto& column : columns_) {
      // The SQLite3 driver's timestamp conversion gives no value for a text
      // that is no date: such columns move as their text.
      column.stampText =
          source_.family() == drivermap::DriverFamily::Sqlite && column.description.sqlType == SQL_TIMESTAMP;
      column.plan =
          column.stampText ? PlanResultColumn(column.description, source_) : PlanColumn(column.description, target_);
      // A 4-byte float moves as the double it is exactly: MariaDB's driver
      // fills float arrays out of step, and writes a float parameter in
      // too few digits for the largest one.
      if (column.plan.bindType == SQL_REAL) {
        column.plan.bindType = SQL_DOUBLE;
        column.plan.width = 8;
      }
      if (column.plan.isLong) Raise(VORX_LONG_COLUMN);
      rowBytes += column.plan.width + static_cast<SQLLEN>(sizeof(SQLLEN));
    }
    // Wide rows: fewer rows per array, so one array stays within its budget.
    const size_t budget = overlap_ ? kArrayBudgetBytes / 2 : kArrayBudgetBytes;
    if (rowBytes > 0) rows_ = std::clamp<SQLULEN>(budget / static_cast<size_t>(rowBytes), 1, rows_);
    // One INSERT of many rows, prepared once per batch size: the SQLite3
    // driver prepares anew for every parameter row, and the servers' drivers
    // send an array as one statement per row.
    const int ncols = static_cast<int>(columns_.size());
    if (arrays_) {
      const SQLULEN perStatement = MultiRowsPerStatement(target_.traits(), ncols, rows_);
      if (perStatement > 0 && MultiRowInsert(insert_, ncols, 1)) {
        multiRow_ = true;
        rows_ = perStatement;
      }
    }
    // Parameter arrays stay at the rows they were measured with.
    if (!multiRow_) rows_ = std::min<SQLULEN>(rows_, kArrayRows);
    rowStatus_.assign(rows_, SQL_ROW_SUCCESS);
    paramStatus_.assign(rows_, SQL_PARAM_SUCCESS);
    judged_.assign(rows_, SQL_PARAM_SUCCESS);
    if (arrays_) {
      Source(SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows_)), 0));
      Source(SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0));
      Source(SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0));
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
      MovedColumn& column = columns_[i];
      column.data.assign(static_cast<size_t>(column.plan.width) * rows_, '\0');
      column.indicators.assign(rows_, 0);
      column.single.assign(static_cast<size_t>(column.plan.width), '\0');
      column.whole.assign(rows_, std::string());
      column.hasWhole.assign(rows_, 0);
      column.noDate.assign(column.stampText ? rows_ : 0, 0);
      if (overlap_) {
        column.spare.data.assign(column.data.size(), '\0');
        column.spare.indicators.assign(rows_, 0);
        column.spare.whole.assign(rows_, std::string());
        column.spare.hasWhole.assign(rows_, 0);
        column.spare.noDate.assign(column.noDate.size(), 0);
      }
    }
    Source(BindSourceTo(false));
    batch_ = MakeBatch();
    PrepareTarget(t);
    if (overlap_) {
      for (auto& column : columns_) column.SwapSets();
      spareBatch_ = MakeBatch();
      spareStatement_ = target_.NewStatement();
      PrepareTarget(spareStatement_.get());
      for (auto& column : columns_) column.SwapSets();
    }
    // Each batch is all or nothing on the target, inside a savepoint of the
    // caller's transaction or of the engine's own one.
    policy_.emplace(target_, &source_ == &target_);
    if (multiRow_) policy_->BatchesAreSingleStatements();
    Files().WriteRecordSchemas(batch_);
    policy_->FollowFiles(Files());
  }

  // The source's columns bound to the current or the spare set of buffers.
  SQLRETURN BindSourceTo(bool spare) {
    SQLRETURN rc = SQL_SUCCESS;
    for (size_t i = 0; i < columns_.size() && SQL_SUCCEEDED(rc); ++i) {
      MovedColumn& column = columns_[i];
      rc = SQLBindCol(sourceStatement_.get(), static_cast<SQLUSMALLINT>(i + 1), CTypeForColumn(column.plan.bindType),
                      spare ? column.spare.data.data() : column.data.data(), column.plan.width,
                      spare ? column.spare.indicators.data() : column.indicators.data());
    }
    return rc;
  }

  // The current set of buffers as the record files read it.
  std::vector<BatchColumn> MakeBatch() {
    std::vector<BatchColumn> batch;
    for (auto& column : columns_) {
      batch.push_back({column.description.name, column.description.sqlType, column.description.columnSize,
                       column.description.decimalDigits, column.plan.bindType, column.data.data(), column.plan.width,
                       column.indicators.data(), column.whole.data(), column.hasWhole.data()});
    }
    return batch;
  }

  // The INSERT prepared on `statement` with its markers bound to the current
  // set of buffers.
  void PrepareTarget(SQLHSTMT t) {
    if (multiRow_) {
      PrepareMultiRow(t, rows_);
      return;
    }
    if (arrays_) {
      Target(SQLSetStmtAttr(t, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0), t);
      SetParamsetSize(t, rows_);
      Target(SQLSetStmtAttr(t, SQL_ATTR_PARAM_STATUS_PTR, paramStatus_.data(), 0), t);
      Target(SQLSetStmtAttr(t, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed_, 0), t);
    }
    auto insertText = CText(insert_);
    Target(SQLPrepare(t, insertText.data(), SQL_NTS), t);
    for (size_t i = 0; i < columns_.size(); ++i) {
      BindParameter(t, static_cast<SQLUSMALLINT>(i + 1), columns_[i], columns_[i].data.data(),
                    columns_[i].indicators.data());
    }
  }

  // Swaps the current set of buffers (with its statements) for the spare one.
  void SwapSets() {
    for (auto& column : columns_) column.SwapSets();
    std::swap(batch_, spareBatch_);
    std::swap(targetStatement_, spareStatement_);
    std::swap(remainderStatement_, spareRemainder_);
    std::swap(remainderRows_, spareRemainderRows_);
  }

  // The INSERT for `rows` rows, each row's markers bound to that row of the
  // column buffers.
  void PrepareMultiRow(SQLHSTMT statement, SQLULEN rows) {
    std::string sql = *MultiRowInsert(insert_, static_cast<int>(columns_.size()), static_cast<int>(rows));
    // The SQLite3 driver keeps the compiled statement only for a text that
    // reads as a query (it starts with SELECT or WITH); an INSERT it compiles
    // again on every execution, a third of a transfer's time. A WITH in
    // front keeps it compiled.
    if (target_.family() == drivermap::DriverFamily::Sqlite) sql = "WITH vorx_multirow(n) AS (SELECT 1) " + sql;
    auto text = CText(sql);
    Target(SQLPrepare(statement, text.data(), SQL_NTS), statement);
    SQLUSMALLINT number = 1;
    for (SQLULEN r = 0; r < rows; ++r) {
      for (auto& column : columns_) {
        BindParameter(statement, number++, column, column.data.data() + r * column.plan.width, &column.indicators[r]);
      }
    }
  }

  SQLHSTMT MultiRowStatement(SQLULEN rows) {
    if (rows == rows_) return targetStatement_.get();
    if (!remainderStatement_ || remainderRows_ != rows) {
      remainderStatement_ = target_.NewStatement();
      remainderRows_ = rows;
      PrepareMultiRow(remainderStatement_.get(), rows);
    }
    return remainderStatement_.get();
  }

  void BindParameter(SQLHSTMT statement, SQLUSMALLINT number, const MovedColumn& column, char* data,
                     SQLLEN* indicators) {
    const ColumnDescription& d = column.description;
    SQLULEN size = d.columnSize;
    if (IsCharacterBindType(column.plan.bindType) && size == 0) size = static_cast<SQLULEN>(column.plan.width - 1);
    const bool character = IsCharacterBindType(column.plan.bindType);
    // Date and time columns travel as text; the target converts them. A
    // timestamp text goes as text, which the server reads: the PostgreSQL
    // driver's own conversion turns a text that is no date into a zero date.
    const SQLSMALLINT cType = character ? SQL_C_CHAR : CTypeForParameter(column.plan.bindType);
    const SQLSMALLINT sqlType = column.stampText ? SQL_VARCHAR : DriverSqlType(d.sqlType);
    if (column.stampText) size = static_cast<SQLULEN>(column.plan.width - 1);
    Target(SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType, sqlType, size, d.decimalDigits, data,
                            character ? column.plan.width : 0, indicators),
           statement);
  }

  // A value read whole goes as it is, however long.
  void BindWhole(SQLHSTMT statement, SQLUSMALLINT number, MovedColumn& column, std::string& value) {
    const ColumnDescription& d = column.description;
    column.wholeIndicator = static_cast<SQLLEN>(value.size());
    const SQLULEN size = std::max<SQLULEN>(d.columnSize, value.size());
    Target(SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR,
                            column.stampText ? SQL_VARCHAR : DriverSqlType(d.sqlType), size, d.decimalDigits,
                            value.data(), column.wholeIndicator + 1, &column.wholeIndicator),
           statement);
  }

  void SetParamsetSize(SQLHSTMT statement, SQLULEN size) {
    Target(SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(size), 0), statement);
  }

  // The next block into the current set of buffers, or into the spare one;
  // its row count in `rows`. Raises nothing: the caller judges the code
  // once the batch before is done.
  SQLRETURN Fetch(bool spare, SQLULEN& rows) {
    rows = 0;
    if (spare) {
      const SQLRETURN rc = BindSourceTo(true);
      if (!SQL_SUCCEEDED(rc)) return rc;
    }
    fetched_ = 0;
    const SQLRETURN rc =
        arrays_ ? SQLFetchScroll(sourceStatement_.get(), SQL_FETCH_NEXT, 0) : SQLFetch(sourceStatement_.get());
    rows = arrays_ ? fetched_ : 1;
    return rc;
  }

  void Loop() {
    SQLULEN rows = 0;
    SQLRETURN rc = Fetch(false, rows);
    while (rc != SQL_NO_DATA) {
      if (rc == SQL_ERROR) Source(rc);
      if (rows == 0) {
        rc = Fetch(false, rows);
        continue;
      }
      if (target_.oracle()) ZeroNullDates(rows);
      std::fill(judged_.begin(), judged_.begin() + rows, SQL_PARAM_SUCCESS);
      bool needsRows = MarkUnreadable(rows);
      DatesAsText(rows);
      FloatsAsFloats(rows);
      // While the target writes this batch, the source reads the next one
      // into the spare buffers.
      prefetched_ = false;
      if (!needsRows) needsRows = !ExecuteBatch(rows);
      if (overlap_ && !prefetched_) Prefetch();
      if (needsRows) RetryRowByRow(rows);
      const int32_t okRows = Files().JudgeBatch(batch_, judged_.data(), rows);
      result_.ok += okRows;
      result_.bad += static_cast<int64_t>(rows) - okRows;
      result_.rowsRead += static_cast<int64_t>(rows);
      policy_->BatchDone(rows, result_);
      if (total_ > 0) ReportProgress();
      if (overlap_) {
        SwapSets();
        rc = nextRc_;
        rows = nextRows_;
      } else {
        rc = Fetch(false, rows);
      }
    }
  }

  // Progress every 500 rows, however many rows a batch holds.
  void ReportProgress() {
    for (int64_t at = (reported_ / kArrayRows + 1) * kArrayRows; at < result_.rowsRead; at += kArrayRows)
      NotifyProgress(at, 2);
    NotifyProgress(result_.rowsRead, 2);
    reported_ = result_.rowsRead;
  }

  void Prefetch() {
    nextRc_ = Fetch(true, nextRows_);
    prefetched_ = true;
  }

  // Rows that the source could not read are bad. A value that did not fit
  // its buffer is read whole and its row goes on its own; where it cannot be
  // read whole the row is bad: a cut value is never written.
  bool MarkUnreadable(SQLULEN rows) {
    bool any = false;
    for (auto& column : columns_) std::fill(column.hasWhole.begin(), column.hasWhole.begin() + rows, 0);
    for (SQLULEN r = 0; r < rows; ++r) {
      if (arrays_ && (rowStatus_[r] == SQL_ROW_ERROR || rowStatus_[r] == SQL_ROW_NOROW)) {
        judged_[r] = SQL_PARAM_ERROR;
        any = true;
        continue;
      }
      bool cut = false;
      for (const auto& column : columns_) cut = cut || Overflows(column, r);
      if (!cut) continue;
      any = true;
      if (!ReadWhole(r)) judged_[r] = SQL_PARAM_ERROR;
    }
    rowsBefore_ += rows;
    return any;
  }

  // A 4-byte float read as a double may come as its shortest text parsed
  // as a double (3.4028235e38 for the largest float, above it): rounded to
  // the float it is, which every float column takes.
  void FloatsAsFloats(SQLULEN rows) {
    for (auto& column : columns_) {
      if (column.description.sqlType != SQL_REAL || column.plan.bindType != SQL_DOUBLE) continue;
      for (SQLULEN r = 0; r < rows; ++r) {
        if (column.indicators[r] == SQL_NULL_DATA) continue;
        char* at = column.data.data() + r * sizeof(double);
        double value;
        std::memcpy(&value, at, sizeof value);
        value = static_cast<double>(static_cast<float>(value));
        std::memcpy(at, &value, sizeof value);
      }
    }
  }

  // A timestamp text in ISO form goes as it is; another date form is
  // written in ISO form, which every target reads; a text that is no date
  // goes as it is and is marked, so that a target that refuses it says why.
  void DatesAsText(SQLULEN rows) {
    for (auto& column : columns_) {
      if (!column.stampText) continue;
      for (SQLULEN r = 0; r < rows; ++r) {
        column.noDate[r] = 0;
        SQLLEN& indicator = column.indicators[r];
        if (indicator == SQL_NULL_DATA) continue;
        if (column.hasWhole[r]) {
          column.noDate[r] = !vb::ReadDateText(column.whole[r]).has_value();
          continue;
        }
        if (Overflows(column, r)) continue;  // its row is bad already
        char* text = column.data.data() + r * column.plan.width;
        const std::string_view value(text, static_cast<size_t>(indicator));
        size_t size = 0;
        switch (vb::ToIsoDateText(value, text, size)) {
          case vb::DateTextForm::Iso: break;
          case vb::DateTextForm::Rewritten:
            indicator = static_cast<SQLLEN>(size);
            text[indicator] = '\0';
            break;
          case vb::DateTextForm::NoDate: column.noDate[r] = 1; break;
        }
      }
    }
  }

  // The log line for row r refused by the target while it held a text that
  // is no date in a timestamp column.
  void ReportNoDate(SQLULEN r, SQLULEN rows) {
    for (const auto& column : columns_) {
      if (!column.stampText || !column.noDate[r]) continue;
      const std::string value = column.hasWhole[r] ? column.whole[r]
                                                   : std::string(column.data.data() + r * column.plan.width,
                                                                 static_cast<size_t>(column.indicators[r]));
      const std::string line = "Row " + std::to_string(rowsBefore_ - rows + r + 1) + ": the value of " +
                               column.description.name + ", \"" + value.substr(0, 64) +
                               "\", is no date and the target did not take it as text: " + lastFailure_;
      if (Files().LogReady() && Files().WriteLog(line, true) != 0) Raise(VORX_CANNOT_WRITE_FILE);
      return;
    }
  }

  static bool Overflows(const MovedColumn& column, SQLULEN r) {
    if (!IsCharacterBindType(column.plan.bindType)) return false;
    const SQLLEN indicator = column.indicators[r];
    return indicator != SQL_NULL_DATA && (indicator == SQL_NO_TOTAL || indicator >= column.plan.width);
  }

  // Reads row r's cut values whole: inside the block where the driver can
  // position on a row (SQLSetPos), else from a second cursor on the same
  // SELECT stepped along to that row (the SQLite3 driver's SQLGetData after
  // SQLSetPos reads the block's last row). A read whose length differs from
  // what the fetch reported is not taken.
  bool ReadWhole(SQLULEN r) {
    // The SQLite3 driver's SQLGetData of a bound column goes on where the
    // bound buffer ended, even on a single row; where a driver's positioned
    // read fails or comes short, the second cursor reads the row.
    if (source_.family() != drivermap::DriverFamily::Sqlite) {
      SQLHSTMT from = sourceStatement_.get();
      const bool positioned =
          !arrays_ || rows_ == 1 ||
          SQL_SUCCEEDED(SQLSetPos(from, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
      if (positioned && ReadWholeFrom(from, r)) return true;
    }
    if (ReadWholeFrom(StepRefetchTo(rowsBefore_ + r), r)) return true;
    for (const auto& column : columns_) {
      if (Overflows(column, r)) {
        ReportUnreadable(r, column);
        break;
      }
    }
    return false;
  }

  bool ReadWholeFrom(SQLHSTMT from, SQLULEN r) {
    if (!from) return false;
    for (size_t i = 0; i < columns_.size(); ++i) {
      MovedColumn& column = columns_[i];
      if (!Overflows(column, r)) continue;
      std::string& value = column.whole[r];
      const SQLLEN expected = column.indicators[r];
      if (!ReadPieces(from, static_cast<SQLUSMALLINT>(i + 1), value) ||
          (expected != SQL_NO_TOTAL && static_cast<SQLLEN>(value.size()) != expected)) {
        return false;
      }
      column.hasWhole[r] = 1;
    }
    return true;
  }

  bool ReadPieces(SQLHSTMT statement, SQLUSMALLINT number, std::string& value) {
    value.clear();
    piece_.resize(64 * 1024);
    while (true) {
      SQLLEN indicator = 0;
      SQLRETURN rc =
          SQLGetData(statement, number, SQL_C_CHAR, piece_.data(), static_cast<SQLLEN>(piece_.size()), &indicator);
      if (rc == SQL_NO_DATA) return true;
      if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) return false;
      // A full piece holds its buffer but the terminating NUL.
      const size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) >= piece_.size())
                             ? piece_.size() - 1
                             : static_cast<size_t>(indicator);
      value.append(piece_.data(), got);
      if (rc == SQL_SUCCESS) return true;
    }
  }

  SQLHSTMT StepRefetchTo(SQLULEN index) {
    if (!refetch_) {
      refetch_ = source_.NewStatement();
      auto text = CText(select_);
      if (!SQL_SUCCEEDED(SQLExecDirect(refetch_.get(), text.data(), SQL_NTS))) return SQL_NULL_HSTMT;
      refetchNext_ = 0;
    }
    if (index < refetchNext_) return SQL_NULL_HSTMT;
    while (refetchNext_ <= index) {
      if (!SQL_SUCCEEDED(SQLFetch(refetch_.get()))) return SQL_NULL_HSTMT;
      ++refetchNext_;
    }
    return refetch_.get();
  }

  void ReportUnreadable(SQLULEN r, const MovedColumn& column) {
    lastFailure_ = "Row " + std::to_string(rowsBefore_ + r + 1) + ": the value of " + column.description.name +
                   " is longer than " + std::to_string(column.plan.width - 1) +
                   " bytes and the driver cannot read it whole; the row is not written.";
    if (Files().LogReady() && Files().WriteLog(lastFailure_, true) != 0) Raise(VORX_CANNOT_WRITE_FILE);
  }

  bool ExecuteBatch(SQLULEN rows) {
    SQLHSTMT t = multiRow_ ? MultiRowStatement(rows) : targetStatement_.get();
    if (arrays_ && !multiRow_) SetParamsetSize(t, rows);
    const bool savepoint = policy_->BeginStep("vorx_batch");
    processed_ = 0;
    SQLRETURN rc;
    if (overlap_) {
      background_.Start(t);
      Prefetch();
      rc = background_.Wait();
    } else {
      rc = SQLExecute(t);
    }
    bool ok = SQL_SUCCEEDED(rc) && (!arrays_ || multiRow_ || processed_ == 0 || processed_ == rows);
    // A driver that reports rows one by one may still have failed some.
    if (ok && arrays_ && !multiRow_ && rc == SQL_SUCCESS_WITH_INFO) {
      for (SQLULEN r = 0; r < rows; ++r) ok = ok && !(paramStatus_[r] == SQL_PARAM_ERROR);
    }
    bool kept = true;
    if (!ok) {
      if (rc == SQL_ERROR) {
        StopIfLost(target_, t);
        lastFailure_ = target_.DriverText(t);
      }
      kept = policy_->UndoStep("vorx_batch", savepoint, lastFailure_);
    }
    policy_->EndStep("vorx_batch", savepoint && kept);
    return ok;
  }

  // The batch failed as a whole: each row goes on its own from a one-row
  // copy, so that exactly the rows that fail are bad.
  void RetryRowByRow(SQLULEN rows) {
    if (!singleStatement_) {
      singleStatement_ = target_.NewStatement();
      auto insertText = CText(insert_);
      Target(SQLPrepare(singleStatement_.get(), insertText.data(), SQL_NTS), singleStatement_.get());
      for (size_t i = 0; i < columns_.size(); ++i) {
        BindParameter(singleStatement_.get(), static_cast<SQLUSMALLINT>(i + 1), columns_[i], columns_[i].single.data(),
                      &columns_[i].singleIndicator);
      }
    }
    SQLHSTMT s = singleStatement_.get();
    // Each row on its own, inside a savepoint; without savepoints in
    // autocommit mode.
    policy_->BeginRowByRow();
    // A lost savepoint undid this batch's rows written so far: they go again
    // (each pass marks one more row bad, so this ends).
    for (bool again = true; again;) {
      again = false;
      SQLULEN written = 0;
      for (SQLULEN r = 0; r < rows && !again; ++r) {
        if (judged_[r] == SQL_PARAM_ERROR) continue;
        bool whole = false;
        for (size_t i = 0; i < columns_.size(); ++i) {
          MovedColumn& column = columns_[i];
          std::memcpy(column.single.data(), column.data.data() + r * column.plan.width, column.plan.width);
          column.singleIndicator = column.indicators[r];
          if (column.hasWhole[r]) {
            BindWhole(s, static_cast<SQLUSMALLINT>(i + 1), column, column.whole[r]);
            whole = true;
          }
        }
        const bool savepoint = policy_->BeginStep("vorx_row");
        SQLRETURN rc = SQLExecute(s);
        if (whole) {
          for (size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i].hasWhole[r]) {
              BindParameter(s, static_cast<SQLUSMALLINT>(i + 1), columns_[i], columns_[i].single.data(),
                            &columns_[i].singleIndicator);
            }
          }
        }
        bool kept = true;
        if (!SQL_SUCCEEDED(rc)) {
          StopIfLost(target_, s);
          judged_[r] = SQL_PARAM_ERROR;
          lastFailure_ = target_.DriverText(s);
          ReportNoDate(r, rows);
          kept = policy_->UndoStep("vorx_row", savepoint, lastFailure_);
          again = !kept && written > 0;
        } else {
          ++written;
        }
        policy_->EndStep("vorx_row", savepoint && kept);
      }
    }
    policy_->EndRowByRow();
  }

  void ZeroNullDates(SQLULEN rows) {
    for (auto& column : columns_) {
      if (column.plan.bindType != SQL_TIMESTAMP) continue;
      for (SQLULEN r = 0; r < rows; ++r) {
        if (column.indicators[r] != SQL_NULL_DATA) continue;
        std::memset(column.data.data() + r * column.plan.width, 0, sizeof(SQL_TIMESTAMP_STRUCT));
        column.indicators[r] = 0;
        zeroDatesWritten_ = true;
      }
    }
  }

  void Finish() {
    policy_->Finish(result_);
    Files().WriteRecordFooters();
    sourceStatement_.reset();
    targetStatement_.reset();
    spareStatement_.reset();
    singleStatement_.reset();
    remainderStatement_.reset();
    spareRemainder_.reset();
    refetch_.reset();
    if (total_ > 0) NotifyProgress(total_, 3);
    if (zeroDatesWritten_) RestoreNullDates();
  }

  // The zero dates written for NULLs on an Oracle target become NULL again.
  void RestoreNullDates() {
    const std::string table = InsertTableName(insert_);
    if (table.empty()) return;
    OdbcHandle describe = target_.NewStatement();
    auto text = CText("SELECT * FROM " + table + " WHERE 1=2");
    Target(SQLExecDirect(describe.get(), text.data(), SQL_NTS), describe.get());
    auto columns = DescribeColumns(target_, describe.get(), nullptr);
    describe.reset();
    for (const auto& column : columns) {
      if (column.sqlType != SQL_DATE && column.sqlType != SQL_TIMESTAMP) continue;
      OdbcHandle update = target_.NewStatement();
      auto sql = CText("UPDATE " + table + " SET " + column.name + "=NULL WHERE " + column.name + "=?");
      SQL_TIMESTAMP_STRUCT zero{};
      SQLLEN indicator = 0;
      const bool date = column.sqlType == SQL_DATE;
      Target(SQLBindParameter(update.get(), 1, SQL_PARAM_INPUT, date ? SQL_C_TYPE_DATE : SQL_C_TYPE_TIMESTAMP,
                              date ? SQL_TYPE_DATE : SQL_TYPE_TIMESTAMP, date ? 10 : 19, 0, &zero, 0, &indicator),
             update.get());
      SQLRETURN rc = SQLExecDirect(update.get(), sql.data(), SQL_NTS);
      if (rc != SQL_NO_DATA) Target(rc, update.get());
    }
  }

  SQLRETURN Source(SQLRETURN rc) {
    if (rc == SQL_ERROR) StopIfLost(source_, sourceStatement_.get());
    return source_.CheckReturn(rc, sourceStatement_.get());
  }
  SQLRETURN Target(SQLRETURN rc, SQLHSTMT statement = SQL_NULL_HSTMT) {
    if (!statement) statement = targetStatement_.get();
    if (rc == SQL_ERROR) StopIfLost(target_, statement);
    return target_.CheckReturn(rc, statement);
  }

  // A lost connection ends the transfer: its rows are neither bad nor tried
  // again, and the counts are those of the committed rows.
  void StopIfLost(OdbcConnection& side, SQLHSTMT statement) {
    const bool target = &side == &target_;
    RaiseIfConnectionLost(side, statement, target ? "target database" : "source database", kTransferStopped,
                          target ? &source_ : &target_);
  }

  const std::string insert_;
  const std::string select_;
  OdbcConnection& target_;
  OdbcConnection& source_;
  TransferResult& result_;
  int64_t total_ = kUnknownTotal;
  SQLULEN rows_ = 1;
  bool arrays_ = false;
  OdbcHandle sourceStatement_;
  OdbcHandle targetStatement_;
  OdbcHandle singleStatement_;
  OdbcHandle remainderStatement_;
  OdbcHandle refetch_;       // second cursor for rows the block cannot re-read
  SQLULEN refetchNext_ = 0;  // rows fetched by it so far
  SQLULEN rowsBefore_ = 0;   // source rows of the batches before this one
  std::vector<char> piece_;
  SQLULEN remainderRows_ = 0;
  bool multiRow_ = false;
  std::vector<MovedColumn> columns_;
  std::vector<BatchColumn> batch_;
  // The spare set of buffers and its statements, where source and target
  // overlap; the next block's fetch code and rows.
  bool overlap_ = false;
  std::vector<BatchColumn> spareBatch_;
  OdbcHandle spareStatement_;
  OdbcHandle spareRemainder_;
  SQLULEN spareRemainderRows_ = 0;
  bool prefetched_ = false;
  int64_t reported_ = 0;  // rows of the last progress call
  SQLRETURN nextRc_ = SQL_NO_DATA;
  SQLULEN nextRows_ = 0;
  std::vector<SQLUSMALLINT> rowStatus_;
  std::vector<SQLUSMALLINT> paramStatus_;
  std::vector<SQLUSMALLINT> judged_;
  SQLULEN fetched_ = 0;
  SQLULEN processed_ = 0;
  std::optional<TransactionPolicy> policy_;
  bool zeroDatesWritten_ = false;
  std::string lastFailure_;
  // Last: it waits for a running execution before the statements go.
  BackgroundExecute background_;
};

}  // namespace

void RunTransfer(const std::string& insert, OdbcConnection& target, const std::string& select, OdbcConnection& source,
                 TransferResult& result) {
  Transfer transfer(insert, target, select, source, result);
  transfer.Run();
}

SQLULEN BatchRows(const drivermap::DriverTraits& source, const drivermap::DriverTraits& target) {
  return static_cast<SQLULEN>(std::max({kArrayRows, source.transferRows, target.transferRows}));
}

SQLULEN MultiRowsPerStatement(const drivermap::DriverTraits& traits, int columns, SQLULEN rows) {
  if (traits.statementParameters <= 0 || columns < 1) return 0;
  if (traits.family != drivermap::DriverFamily::Sqlite) {
    const char* arrays = std::getenv("FERRYDESK_TRANSFER_ARRAYS");
    if (arrays && std::strcmp(arrays, "1") == 0) return 0;
  }
  const int widest = traits.statementParameters / columns;
  if (widest < traits.multiRowMinimum) return 0;
  SQLULEN fit = std::min<SQLULEN>(rows, static_cast<SQLULEN>(widest));
  // Past 500 rows a batch, a size that the commit size is a multiple of, so
  // that commits fall on the same rows as with 500.
  if (fit > static_cast<SQLULEN>(kArrayRows)) {
    fit -= fit % kArrayRows;
    while (fit > static_cast<SQLULEN>(kArrayRows) && TransactionPolicy::kCommitRows % fit != 0) fit -= kArrayRows;
  }
  return fit;
}

int32_t WaitForRows(OdbcConnection& connection, const std::string& table, int32_t expected, int32_t budgetMs) {
  if (budgetMs <= 0) return VORX_INVALID_HANDLE;
  auto text = CText("SELECT count(*) cnt from " + table);
  while (budgetMs > 0) {
    OdbcHandle statement;
    if (SQL_SUCCEEDED(statement.Allocate(connection.dbcHandle()))) {
      SQLHSTMT raw = statement.stmt();
      SQLBIGINT count = -1;
      SQLLEN indicator = 0;
      if (SQL_SUCCEEDED(SQLExecDirect(raw, text.data(), SQL_NTS)) &&
          SQL_SUCCEEDED(SQLBindCol(raw, 1, SQL_C_SBIGINT, &count, 0, &indicator)) && SQL_SUCCEEDED(SQLFetch(raw)) &&
          indicator != SQL_NULL_DATA && count == expected) {
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    budgetMs -= 10;
  }
  return VORX_INVALID_HANDLE;
}

}  // namespace vorx
