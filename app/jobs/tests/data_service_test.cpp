// The data-service runs on a fresh program folder with the real library and
// a SQLite-file alias: headings, the comparison report, failures reported
// and handed back with the log closed and the box detached.

#include "ferrydesk/jobs/data_service.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "ferrydesk/jobs/busy_flag.h"
#include "jobs_fixture.h"

namespace ferrydesk {
namespace {

using testing::FileLines;
using testing::RecordingBox;

// Two tables that overlap in one row: id 1 'apple' is in both, id 2 is in src alone and id 3 in
// dst alone. The counts and ids expected further down are worked out from that overlap, so a row
// changed here shifts them.
class DataServiceRuns : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    AddLiteAlias(
        {"create table src (id integer primary key, name text)", "insert into src values (1, 'apple'), (2, 'pear')",
         "create table dst (id integer primary key, name text)", "insert into dst values (1, 'apple'), (3, 'fig')"});
    // Just the path; the file comes into being when a run or a test opens it.
    log = folder() + "service.log";
  }
  // Asks the program at each call, so the tests look at the log and box state of the ferry the
  // program holds at that moment.
  fdk::IDbFerry& man() { return TheProgram().Man(); }
  fdk::RecordsetPtr Rows(const std::string& sql) { return man().SQLRead(sql); }
  std::string log;
};

// A source with a bracket gives the text before it, so the first example loses its leading blanks,
// the blank before the bracket and the condition behind it. A query gives the fixed word Source. A
// target has no such way out: without a bracket it raises error 5.
TEST(DisplayNames, BeforeTheBracketTrimmed) {
  using DataService::SourceDisplayName;
  using DataService::TargetDisplayName;
  EXPECT_EQ(SourceDisplayName("  [lite].src (id*, name) on id > 1"), "[lite].src");
  EXPECT_EQ(SourceDisplayName("SELECT id, name FROM [lite].src"), "Source");
  EXPECT_EQ(TargetDisplayName("[lite].dst(*id,name)"), "[lite].dst");
  std::string description;
  EXPECT_EQ(testing::ErrorNumberOf([] { TargetDisplayName("[lite].dst"); }, &description), 5);
  EXPECT_EQ(description, "The target [lite].dst has no column list.");
}

// The report of each shape the library answers, line by line in the log.
TEST_F(DataServiceRuns, ComparisonReportShapes) {
  // One call of the report: the items enter the collection in this order, and the lines are the
  // whole log expected, not an excerpt.
  struct Case {
    const char* name;
    std::vector<std::string> items;  // "rows:SQL" is a recordset, "n:N" a number, else a text
    std::vector<std::string> lines;
  };
  // The carriage return is part of the expected line, while the blank separator lines are expected
  // without one.
  const std::string key = "Difference in Key Values\r";
  const std::string keyDashes = std::string(24, '-') + "\r";
  const std::string nonKey = "Difference in Non-Key Values\r";
  // 30 dashes stand under a heading of 28 characters, whereas the 24 above match their heading;
  // the width cannot be derived from the text.
  const std::string nonKeyDashes = std::string(30, '-') + "\r";
  // The number of items picks the shape. One is a complete answer; three are source keys, target
  // keys and a non-key text; four are two key items and two non-key items; two give a single line
  // saying so. Columns are padded to the longer of heading and value, plus one blank: 'name' has 4
  // characters and 'apple' 5, so the heading line is 'id name  ' and the row '1  apple '.
  const Case cases[] = {
      {"identical", {"No difference found."}, {"No difference found."}},
      {"key differences only",
       {"rows:SELECT id FROM [lite].src WHERE id=2", "rows:SELECT id FROM [lite].dst WHERE id=3",
        "No difference found in non-key values."},
       {key, keyDashes, "S has key values outside common region.\r", "id \r", "2  \r", "",
        "T has key values outside common region.\r", "id \r", "3  \r", "", nonKey, nonKeyDashes,
        "No difference found in non-key values.\r", ""}},
      {"non-key differences only",
       {"No key values outside common region.", "None.", "rows:SELECT id, name FROM [lite].src WHERE id=1",
        "rows:SELECT id, name FROM [lite].dst WHERE id=1"},
       {key, keyDashes, "No key values outside common region.\r", "", "None.\r", "", nonKey, nonKeyDashes, "S has: \r",
        "id name  \r", "1  apple \r", "", "T has:\r", "id name  \r", "1  apple \r", ""}},
      {"counts",
       {"n:4", "n:0", "No difference found in non-key values."},
       {key, keyDashes, "S has key values outside common region.\r", "4 rows \r", "",
        "T has key values outside common region.\r", "0 rows \r", "", nonKey, nonKeyDashes,
        "No difference found in non-key values.\r", ""}},
      {"two items", {"a", "b"}, {"Only 2 results available"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vb::Collection results;
    // Handles of the test's own, because the state of the recordsets is read after the report has
    // finished with them.
    std::vector<fdk::RecordsetPtr> recordsets;
    for (const std::string& item : c.items) {
      // Searching backwards from position 0 can match at the start alone, so this is a starts-with
      // test; substr(5) then drops the five characters of the prefix.
      if (item.rfind("rows:", 0) == 0) {
        recordsets.push_back(Rows(item.substr(5)));
        results.Add(vb::Variant(std::static_pointer_cast<vb::Object>(recordsets.back())));
      } else if (item.rfind("n:", 0) == 0) {
        results.Add(vb::Variant(std::stoi(item.substr(2))));
      } else {
        results.Add(vb::Variant(item));
      }
    }
    // The cases share one file name and each expects just its own lines, so the test relies on
    // opening to start the log afresh.
    ASSERT_TRUE(man().OpenLogFile(log));
    DataService::ReportComparison(results, "S", "T");
    // Closed before it is read back, so that no line is still waiting in a buffer.
    man().CloseLogFile();
    EXPECT_EQ(FileLines(log), c.lines);
    for (const auto& rows : recordsets) EXPECT_EQ(rows->State(), ado::adStateClosed);
  }
}

// A failing report still closes every recordset of the results.
TEST_F(DataServiceRuns, FailingReportClosesTheRecordsets) {
  vb::Collection results;
  auto first = Rows("SELECT id FROM [lite].src");
  auto second = Rows("SELECT id FROM [lite].dst");
  results.Add(vb::Variant(std::static_pointer_cast<vb::Object>(first)));
  results.Add(vb::Variant(std::static_pointer_cast<vb::Object>(second)));
  // Four items ask for the two-part report, with the recordsets in the key half. The Null after
  // them is neither a recordset, a number nor a text.
  results.Add(vb::Variant(vb::Variant::Null()));
  results.Add(vb::Variant(std::string("x")));
  // The number itself is left open; what matters is that an error comes out and the recordsets are
  // closed all the same.
  EXPECT_NE(testing::ErrorNumberOf([&] { DataService::ReportComparison(results, "S", "T"); }), 0);
  EXPECT_EQ(first->State(), ado::adStateClosed);
  EXPECT_EQ(second->State(), ado::adStateClosed);
}

// Each run's heading first; a failure (any of them, the operations still
// pending included) reported after it, handed back, the log closed and the
// box detached.
TEST_F(DataServiceRuns, HeadingsAndFailures) {
  struct Case {
    const char* name;
    std::function<void(std::string&, const DataService::ProgressBox&)> run;
    std::vector<std::string> headings;
  };
  const std::string source = "[lite].src(id*, name)";
  // The column list is well formed, so the heading can be built and the run fails later, at the
  // table that does not exist.
  const std::string missing = "[lite].no_such_table(id*, name)";
  const Case cases[] = {
      {"transfer",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoTransferData(source, missing, 3, f, log, b);
       },
       {"Transfer data from [lite].src to [lite].no_such_table"}},
      {"relocate",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoRelocateData(source, missing, f, log, b);
       },
       {"Relocate data from [lite].src to [lite].no_such_table", "insert and update [lite].no_such_table"}},
      {"delete",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoDeleteData("SELECT id, name FROM [lite].src", missing, 8, f, log, b);
       },
       {"Delete [lite].no_such_table in comparison to Source"}},
      {"compare",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoCompareData(source, missing, f, log, b);
       },
       {"Compare [lite].no_such_table with [lite].src"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = std::make_shared<RecordingBox>();
    // A run that left this value alone would pass the check for a non-empty text, but not the
    // later comparison with the last log line.
    std::string failure = "old";
    c.run(failure, box);
    ASSERT_NE(failure, "");
    EXPECT_FALSE(man().LogFileReady());
    // The headings first and the failure last; lines between are the
    // library's own (a query source's temporary table, say).
    const std::vector<std::string> lines = FileLines(log);
    // Strictly more lines than headings, since the failure needs one of its own. As an ASSERT it
    // also keeps the iterator range below within the vector.
    ASSERT_GT(lines.size(), c.headings.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.headings.size()), c.headings);
    EXPECT_EQ(lines.back(), failure);
    std::string boxText;
    // The box holds the same lines as the log, with a break between them and none after the last.
    for (const std::string& line : lines) boxText += (boxText.empty() ? "" : "\r\n") + line;
    EXPECT_EQ(box->text, boxText);
    // A box still attached would grow by this line.
    man().WriteProgressTextbox("after");
    EXPECT_EQ(box->text, boxText) << "the box is detached";
  }
}

// Each run that changes rows ends with the counts the library returned,
// in the log and the box; the rows are checked from outside.
TEST_F(DataServiceRuns, RunsReportTheLibrarysCounts) {
  // A second database, so that source and target of a run lie in different files; the path is kept
  // to look into it at the end.
  const std::string file = AddLiteAlias(
      {"create table moving (id integer primary key, name text)",
       "insert into moving values (5, 'kiwi'), (6, 'lime'), (7, 'date')",
       "create table src (id integer primary key, name text)", "insert into src values (1, 'apple'), (2, 'pear')"},
      "spare");
  struct Case {
    const char* name;
    std::function<void(std::string&, const DataService::ProgressBox&)> run;
    std::string counts;
    std::string dst;  // the ids of dst afterwards
  };
  // The cases build on each other and must keep their order. dst starts with 1 and 3; the transfer
  // adds 2 and leaves the identical row 1 alone; the relocation adds 5, 6 and 7 and removes them
  // from moving; the deletion takes the four ids that spare's src lacks (3, 5, 6, 7), leaving 1
  // and 2.
  const Case cases[] = {
      {"transfer",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoTransferData("[spare].src(id*, name)", "[lite].dst(id*, name)", 3, f, log, b);
       },
       "0 rows updated, 1 rows inserted, 0 rows deleted.", "1 2 3"},
      {"relocate",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoRelocateData("[spare].moving(id*, name)", "[lite].dst(id*, name)", f, log, b);
       },
       "0 rows updated, 3 rows inserted, 3 rows deleted.", "1 2 3 5 6 7"},
      {"delete",
       [&](std::string& f, const DataService::ProgressBox& b) {
         DataService::DoDeleteData("[spare].src(id*, name)", "[lite].dst(id*, name)", 8, f, log, b);
       },
       "4 rows deleted.", "1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = std::make_shared<RecordingBox>();
    std::string failure;
    c.run(failure, box);
    EXPECT_EQ(failure, "");
    const std::vector<std::string> lines = FileLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.counts) << ::testing::PrintToString(lines);
    EXPECT_NE(box->text.find(c.counts), std::string::npos) << box->text;
    std::string ids;
    for (const std::string& id : testing::RepositoryRows(folder() + "lite.db", "SELECT id FROM dst ORDER BY id"))
      ids += (ids.empty() ? "" : " ") + id;
    EXPECT_EQ(ids, c.dst);
  }
  EXPECT_TRUE(testing::RepositoryRows(file, "SELECT id FROM moving").empty()) << "relocated rows leave the source";
}

// The heading needs the target's display name, so the run fails before a heading is written. The
// log is open by then, which is why the failure is its one line.
TEST_F(DataServiceRuns, TargetWithoutColumnsFailsBeforeTheLibrary) {
  auto box = std::make_shared<RecordingBox>();
  std::string failure;
  DataService::DoCompareData("[lite].src(id*, name)", "[lite].dst", failure, log, box);
  EXPECT_EQ(failure, "The target [lite].dst has no column list.");
  EXPECT_EQ(FileLines(log), std::vector<std::string>{failure});
  EXPECT_EQ(box->text, failure);
}

// No log name: no log opened, the lines still reach the box; a log that
// cannot be opened fails the run before it starts.
TEST_F(DataServiceRuns, LogNames) {
  auto box = std::make_shared<RecordingBox>();
  std::string failure;
  DataService::DoCompareData("[lite].src(id*, name)", "[lite].src(id*, name)", failure, "", box);
  EXPECT_FALSE(man().LogFileReady());
  EXPECT_EQ(box->text.rfind("Compare [lite].src with [lite].src", 0), 0u) << box->text;
  // The comparison's own outcome is left open here; its answer is checked just when the run
  // reports no failure.
  if (failure.empty()) {
    EXPECT_NE(box->text.find("No difference found."), std::string::npos);
  }

  box->text.clear();
  // The folder in the path does not exist, so the file cannot be created.
  const std::string unopenable = folder() + "no-such-folder/x.log";
  DataService::DoTransferData("[lite].src(id*, name)", "[lite].dst(id*, name)", 3, failure, unopenable, box);
  EXPECT_EQ(failure, "Cannot open log file " + unopenable + ".");
  EXPECT_EQ(box->text, failure);
  EXPECT_FALSE(man().LogFileReady());
  // Id 2 is in src but not in dst, so a transfer that had run in spite of the failure would show
  // up as 1.
  auto rows = Rows("SELECT COUNT(*) AS n FROM [lite].dst WHERE id=2");
  EXPECT_EQ(vb::CLng((*rows)["n"]), 0) << "nothing was transferred";
}

// A guard takes the flag if it is free and gives it back at the end of its scope. The inner blocks
// matter: they make the guards end at the points where the flag is checked.
TEST(BusyFlag, OneHolderAtATime) {
  bool flag = false;
  {
    BusyGuard first(flag);
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(flag);
    {
      BusyGuard second(flag);
      EXPECT_FALSE(second.Held());
    }
    EXPECT_TRUE(flag) << "a guard that did not take the flag leaves it";
  }
  EXPECT_FALSE(flag);
  // This test has no fixture, so the program is reset by hand before its own flag is used.
  ResetProgram();
  {
    // Without an argument the guard works on the program's flag.
    BusyGuard program;
    EXPECT_TRUE(program.Held());
    EXPECT_TRUE(ProgramIsBusy());
  }
  EXPECT_FALSE(ProgramIsBusy());
}

}  // namespace
}  // namespace ferrydesk
