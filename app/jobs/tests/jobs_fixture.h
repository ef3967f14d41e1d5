#pragma once
// What the job tests share: a fresh program folder with the real library,
// the library's log read back as lines, and a progress box that keeps what
// the library appends to it.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdk/ferry.h"
#include "fdk/foundation/text_scan.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/process_batch.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ferrydesk::testing {

class RecordingBox : public vb::Object, public fdk::ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

// The file's lines, split at LF (a CR LF inside a logged text stays as CR
// at the end of its piece).
inline std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string bytes = fdtest::ReadFile(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A clock that answers the queued times one by one, then the last again.
class FakeClock : public Clock {
 public:
  explicit FakeClock(vb::Date start) : now(start) {}
  vb::Date Now() override {
    if (!queue.empty()) {
      now = queue.front();
      queue.pop_front();
    }
    return now;
  }
  vb::Date now;
  std::deque<vb::Date> queue;
};

// The rows of a SQLite statement on the repository file, read through a
// connection of its own: each row's values joined by "|", NULL written
// "NULL".
inline std::vector<std::string> RepositoryRows(const std::string& path, const std::string& sql) {
  auto db = appdb::Database::Open(path);
  std::vector<std::string> out;
  for (const auto& row : db->ExecuteSqlite(sql).rows) {
    std::string line;
    for (const appdb::Value& value : row) {
      if (!line.empty()) line += "|";
      if (const auto* text = std::get_if<std::string>(&value)) line += *text;
      else if (const auto* number = std::get_if<int64_t>(&value)) line += std::to_string(*number);
      else if (std::holds_alternative<std::monostate>(value)) line += "NULL";
      else line += "?";
    }
    out.push_back(line);
  }
  return out;
}

inline vb::Date At(const std::string& text) { return *vb::ParseDateText(text); }
inline vb::Date Later(vb::Date time, double seconds) { return {time.serial + seconds / 86400.0}; }

// A program folder with a repository user (TheProgram().userID) whose jobs
// and tasks the tests write.
class RepositoryFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Write("INSERT INTO [fdk_default_dbalias].USER(USER_NAME, USER_CODE) VALUES('runner', 'x')");
    TheProgram().userID =
        vb::CStr(man().SQLReadOne("SELECT USER_ID FROM [fdk_default_dbalias].USER WHERE USER_NAME='runner'"));
  }
  static fdk::IDbFerry& man() { return TheProgram().Man(); }
  static void Write(const std::string& sql) { man().SQLWrite(sql); }
  static std::string User() { return TheProgram().userID; }
  static void AddBatchJob(const std::string& name, const std::string& script) {
    Write("INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF) VALUES(" + User() + ", " +
          vb::SqlQuote(name) + ", 'JOB_BATCH', " + vb::SqlQuote(script) + ")");
  }
  static void AddTask(const std::string& name, const std::string& logFile, const std::string& status,
                      vb::Date askTime) {
    Write("INSERT INTO [fdk_default_dbalias].TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) VALUES(" +
          User() + ", " + vb::SqlQuote(name) + ", " + vb::SqlQuote(logFile) + ", " + vb::SqlQuote(status) + ", '" +
          ProcessBatch::TimeText(askTime) + "')");
  }
  // Rows of the repository as another process sees them.
  std::vector<std::string> OutsideRows(const std::string& sql) const {
    return RepositoryRows(folder() + "FDK.mdb", sql);
  }
  // The task's row as "STATUS|RUN_TIME|TIME_USED|NOTES" (NULL as "NULL"),
  // read from outside the program.
  std::string TaskRow(const std::string& name) const {
    const std::vector<std::string> rows =
        OutsideRows("SELECT STATUS, RUN_TIME, TIME_USED, NOTES FROM TASK WHERE USER_ID=" + User() +
                    " AND JOB_NAME=" + vb::SqlQuote(name));
    return rows.empty() ? "no row" : rows.front();
  }
};

}  // namespace ferrydesk::testing
