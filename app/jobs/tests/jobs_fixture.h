#pragma once
// What the job tests share: a fresh program folder with the real library,
// the library's log read back as lines, and a progress box that keeps what
// the library appends to it.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ado/recordset.h"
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
  // The task's row as "STATUS|RUN_TIME|TIME_USED|NOTES" (NULL as "NULL").
  static std::string TaskRow(const std::string& name) {
    fdk::RecordsetPtr rows = man().SQLRead(
        "SELECT STATUS, RUN_TIME, TIME_USED, NOTES FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + User() +
        " AND JOB_NAME=" + vb::SqlQuote(name));
    if (!rows || rows->Eof()) return "no row";
    std::string text;
    for (const char* column : {"STATUS", "RUN_TIME", "TIME_USED", "NOTES"}) {
      const vb::Variant& value = (*rows)[column];
      if (!text.empty()) text += "|";
      if (value.isNull()) text += "NULL";
      else if (const auto* date = value.get_if<vb::Date>()) text += ProcessBatch::TimeText(*date);
      else text += vb::CStr(value);
    }
    rows->Close();
    return text;
  }
};

}  // namespace ferrydesk::testing
