// Transfer log, record files, text files, the HTML table lister and the
// progress callbacks.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <map>

#include "engine_fixtures.h"
#include "errors.h"
#include "progress.h"
#include "record_files.h"
#include "rowset_file.h"
#include "vorx.h"

namespace {

namespace fs = std::filesystem;

// VORX_TEST_DATA is a folder fixed when the tests are built, so the data is found whatever folder
// the tests run in.
std::string Data(const char* name) { return (fs::path(VORX_TEST_DATA) / name).string(); }

TEST(TransferLog, LinesHeadsAndFields) {
  fdtest::ScratchDir dir;
  const std::string log = (dir / "transfer.log").string();
  EXPECT_EQ(LogFileReady(), 0);
  EXPECT_EQ(WriteLogFile("lost", 0), -1);
  EXPECT_EQ(SetLogHead("head: "), -1);  // no log open: the head stays empty
  ASSERT_EQ(OpenLogFile(log.c_str()), 0);
  EXPECT_EQ(LogFileReady(), 1);
  // The flag 1 asks for the head, but none is set yet, so the line stands alone. "second" gets the
  // head and "third" goes without it because its flag is 0.
  EXPECT_EQ(WriteLogFile("first", 1), 0);
  EXPECT_EQ(SetLogHead("head: "), 0);
  EXPECT_EQ(WriteLogFile("second", 1), 0);
  EXPECT_EQ(WriteLogFile("third", 0), 0);
  EXPECT_EQ(CloseLogFile(), 0);
  EXPECT_EQ(LogFileReady(), 0);
  EXPECT_EQ(fdtest::ReadFile(log), "first\nhead: second\nthird\n");
  EXPECT_EQ(OpenLogFile((dir / "no-such-folder" / "x.log").c_str()), -1);

  // Blanks, tabs and line ends around a name are trimmed and empty entries dropped, so the
  // trailing comma adds nothing. A list with no name left is an error, as the -1 for " , ," shows.
  EXPECT_EQ(vorx::SplitFieldList(" id ,\tname\r\n,"), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(SetLogFields(" id , name ,"), 0);
  EXPECT_EQ(SetLogFields(" , ,"), -1);
  // A full disk reaches the caller.
  ASSERT_EQ(OpenLogFile("/dev/full"), 0);
  // /dev/full opens normally and fails when data reaches it. The error is expected from this very
  // call, so a line must not wait in a buffer until the close.
  EXPECT_EQ(WriteLogFile("does not fit", 1), -1);
  CloseLogFile();
}

// Three rows of a batch: one with characters XML must escape, one NULL-heavy
// row that failed, one plain.
struct Batch {
  // Each name takes a fixed 32 bytes, 31 characters and the terminator, and the column description
  // below passes that same width as the step from row to row.
  char names[3][32] = {"it's <b> & \"q\"", "", "tab\there"};
  SQLLEN nameInd[3] = {SQL_NTS, SQL_NULL_DATA, SQL_NTS};
  int32_t ids[3] = {1, 2, 3};
  SQLLEN idInd[3] = {0, 0, 0};
  SQL_TIMESTAMP_STRUCT stamps[3] = {{2001, 5, 17, 8, 30, 0, 0}, {}, {1999, 12, 31, 23, 59, 59, 0}};
  SQLLEN stampInd[3] = {0, SQL_NULL_DATA, 0};
  // Success with info counts as success, so the batch has two good rows and one failed row.
  SQLUSMALLINT status[3] = {SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS_WITH_INFO};
  // The descriptions point into this object's arrays, so the Batch must outlive them. The element
  // widths are 4 bytes for an id, 32 for a name and 16 for a timestamp: six 2-byte parts and a
  // 4-byte fraction.
  std::vector<vorx::BatchColumn> columns() {
    return {{"Id", SQL_INTEGER, 10, 0, SQL_INTEGER, reinterpret_cast<char*>(ids), 4, idInd},
            {"Name", SQL_VARCHAR, 31, 0, SQL_VARCHAR, &names[0][0], 32, nameInd},
            {"When", SQL_TIMESTAMP, 19, 0, SQL_TIMESTAMP, reinterpret_cast<char*>(stamps), 16, stampInd}};
  }
};

// Values of the z:row elements of a record file, read back with libxml2.
std::vector<std::map<std::string, std::string>> ReadRows(const std::string& path) {
  std::vector<std::map<std::string, std::string>> rows;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr) << path << " is not well-formed";
  if (!doc) return rows;
  // The tree is walked with an explicit stack rather than recursion.
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
  std::vector<xmlNodePtr> found;
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    // Children are pushed from last to first, so they are popped in document order and the rows
    // come back in the order of the file.
    for (xmlNodePtr child = node->last; child; child = child->prev) stack.push_back(child);
    // libxml2 keeps the local name and the namespace prefix apart, so "z:row" has to be checked in
    // two steps.
    if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), "row") == 0 &&
        node->ns && std::strcmp(reinterpret_cast<const char*>(node->ns->prefix), "z") == 0) {
      std::map<std::string, std::string> row;
      for (xmlAttrPtr a = node->properties; a; a = a->next) {
        // The returned string is a copy that must be freed here, and it is null for an empty
        // attribute, which is stored as an empty text.
        xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
        row[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<char*>(value) : "";
        xmlFree(value);
      }
      rows.push_back(row);
    }
  }
  xmlFreeDoc(doc);
  return rows;
}

TEST(RecordFiles, OkAndBadFilesReadBackWhole) {
  fdtest::ScratchDir dir;
  const std::string ok = (dir / "ok.xml").string();
  const std::string bad = (dir / "bad.xml").string();
  const std::string log = (dir / "t.log").string();
  ASSERT_EQ(OpenLogFile(log.c_str()), 0);
  ASSERT_EQ(SetLogHead("Failed: "), 0);
  // "missing" matches no column of the batch, and the name of the failed row is NULL. The log line
  // checked below is "Failed: , 2": three names asked for, but only one empty place before the id.
  ASSERT_EQ(SetLogFields("name, missing, id"), 0);
  ASSERT_EQ(OpenOkRecordFile(ok.c_str(), "When, Id, Name"), 0);
  ASSERT_EQ(OpenBadRecordFile(bad.c_str(), "id,nosuch"), 0);
  Batch batch;
  auto columns = batch.columns();
  auto& files = vorx::Files();
  files.WriteRecordSchemas(columns);
  // Judging sorts the rows by status: good ones go to the ok file, failed ones to the bad file and
  // the log. The return value counts the good ones, here 2 of 3.
  EXPECT_EQ(files.JudgeBatch(columns, batch.status, 3), 2);
  // The footers have to be written while the files are still open, or the XML would end unclosed
  // and could not be parsed below.
  files.WriteRecordFooters();
  CloseOkRecordFile();
  CloseBadRecordFile();
  CloseLogFile();
  EXPECT_EQ(fdtest::ReadFile(log), "Failed: , 2\n");

  // With this variable set, the run first replaces the stored files with its own output, so the
  // comparison that follows cannot fail. The checks on single values further down still apply.
  if (std::getenv("VORX_UPDATE_GOLDEN")) {
    fdtest::WriteFile(Data("record_ok.xml"), fdtest::ReadFile(ok));
    fdtest::WriteFile(Data("record_bad.xml"), fdtest::ReadFile(bad));
  }
  const std::string golden_ok = fdtest::ReadFile(Data("record_ok.xml"));
  const std::string golden_bad = fdtest::ReadFile(Data("record_bad.xml"));
  EXPECT_EQ(fdtest::ReadFile(ok), golden_ok);
  EXPECT_EQ(fdtest::ReadFile(bad), golden_bad);

  auto okRows = ReadRows(ok);
  ASSERT_EQ(okRows.size(), 2u);
  EXPECT_EQ(okRows[0]["Name"], "it's <b> & \"q\"");
  EXPECT_EQ(okRows[0]["Id"], "1");
  EXPECT_EQ(okRows[0]["When"], "2001/05/17 08:30:00");
  EXPECT_EQ(okRows[1]["Name"], "tab\there");
  auto badRows = ReadRows(bad);
  ASSERT_EQ(badRows.size(), 1u);
  // Only Id is present: the bad file was opened with "id,nosuch", and a name without a column adds
  // no attribute. Names match without regard to letter case, but the attribute is spelled as the
  // column is.
  EXPECT_EQ(badRows[0], (std::map<std::string, std::string>{{"Id", "2"}}));

  // Quoting: apostrophes choose double quotes; otherwise apostrophes.
  EXPECT_EQ(vorx::QuoteAttributeValue("a<b"), "'a&lt;b'");
  EXPECT_EQ(vorx::QuoteAttributeValue("it's"), "\"it's\"");
  EXPECT_EQ(vorx::QuoteAttributeValue("it's \"x\""), "\"it's &quot;x&quot;\"");
  EXPECT_EQ(vorx::QuoteAttributeValue("a&b>c"), "'a&amp;b&gt;c'");
  // The control character and the stray byte 0xFF each become U+FFFD, which is EF BF BD in UTF-8,
  // so the file stays well-formed.
  EXPECT_EQ(vorx::QuoteAttributeValue(std::string("bad\x01\xff")), "'bad\xEF\xBF\xBD\xEF\xBF\xBD'");
  // A long value must come through whole, without being cut at some buffer size.
  const std::string longValue(1000, 'v');
  EXPECT_EQ(vorx::QuoteAttributeValue(longValue), "'" + longValue + "'");
}

TEST(RecordFiles, EmptyListAndWriteErrors) {
  fdtest::ScratchDir dir;
  const std::string ok = (dir / "ok.xml").string();
  // No field names: -1, but the file is created and open, with every column.
  EXPECT_EQ(OpenOkRecordFile(ok.c_str(), ""), -1);
  EXPECT_TRUE(fs::exists(ok));
  Batch batch;
  auto columns = batch.columns();
  vorx::Files().WriteRecordSchemas(columns);
  vorx::Files().JudgeBatch(columns, batch.status, 3);
  vorx::Files().WriteRecordFooters();
  CloseOkRecordFile();
  auto rows = ReadRows(ok);
  ASSERT_EQ(rows.size(), 2u);
  // This is the third row of the batch, which has no NULL, so all three columns appear although no
  // field was named.
  EXPECT_EQ(rows[1].size(), 3u);
  EXPECT_EQ(OpenOkRecordFile((dir / "none" / "ok.xml").c_str(), "a"), -1);

  // A full disk is an error of the transfer, never a quiet short file.
  ASSERT_EQ(OpenBadRecordFile("/dev/full", "id"), 0);
  // Buffering decides which of the three calls meets the full disk, so they share one Guard, which
  // turns the raised error into its code.
  int32_t code = vorx::Guard([&] {
    vorx::Files().WriteRecordSchemas(columns);
    vorx::Files().JudgeBatch(columns, batch.status, 3);
    vorx::Files().WriteRecordFooters();
    return 0;
  });
  EXPECT_EQ(code, -31);
  EXPECT_EQ(enginetest::Message(-31), "Cannot write file /dev/full");
  CloseBadRecordFile();
}

TEST(TextFiles, SlotsWritesAndErrors) {
  fdtest::ScratchDir dir;
  const std::string a = (dir / "a.txt").string();
  ASSERT_EQ(OpenFile2(a.c_str(), 1), 0);
  EXPECT_EQ(WriteFile2(a.c_str(), "one"), 0);
  // The whole path is put in upper case, folder included. No such file exists on disk, so the
  // write can only succeed by finding the slot already open.
  std::string upper = a;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(WriteFile2(upper.c_str(), "two"), 0);  // names compare without letter case
  EXPECT_EQ(CloseFile2(a.c_str()), 0);
  // A closed file has no slot any more, so the second close gets the same code as a write to a
  // file that was never opened.
  EXPECT_EQ(CloseFile2(a.c_str()), -32);
  EXPECT_EQ(fdtest::ReadFile(a), "one\ntwo\n");
  ASSERT_EQ(OpenFile2(a.c_str(), 0), 0);  // append
  EXPECT_EQ(WriteFile2(a.c_str(), "three"), 0);
  EXPECT_EQ(CloseFile2(a.c_str()), 0);
  EXPECT_EQ(fdtest::ReadFile(a), "one\ntwo\nthree\n");

  EXPECT_EQ(WriteFile2((dir / "never.txt").c_str(), "x"), -32);
  EXPECT_EQ(enginetest::Message(-32).rfind("File ", 0), 0u);
  EXPECT_EQ(OpenFile2((dir / "no" / "x.txt").c_str(), 1), -29);

  std::vector<std::string> paths;
  // Twenty files fill the table and the next open gets -35. The count works only if the steps
  // above have closed their files.
  for (int i = 0; i < 20; ++i) {
    paths.push_back((dir / ("f" + std::to_string(i))).string());
    ASSERT_EQ(OpenFile2(paths.back().c_str(), 1), 0) << i;
  }
  EXPECT_EQ(OpenFile2((dir / "f21").c_str(), 1), -35);
  for (const auto& p : paths) EXPECT_EQ(CloseFile2(p.c_str()), 0);

  const std::string s = (dir / "s.txt").string();
  EXPECT_EQ(StringToFile(s.c_str(), "abc", 1), 0);
  // Mode 2 appends and mode 1 starts the file anew; neither adds a line end, hence "abcabc" and
  // then "new".
  EXPECT_EQ(StringToFile(s.c_str(), "abc", 2), 0);
  EXPECT_EQ(fdtest::ReadFile(s), "abcabc");
  EXPECT_EQ(StringToFile(s.c_str(), "new", 1), 0);
  EXPECT_EQ(fdtest::ReadFile(s), "new");
  // A full disk shows on the write or on the close, never as success.
  EXPECT_LT(StringToFile("/dev/full", "abc", 1), -30);
  ASSERT_EQ(OpenFile2("/dev/full", 1), 0);
  int32_t written = WriteFile2("/dev/full", "line");
  int32_t closed = CloseFile2("/dev/full");
  // The line may stay in a buffer until the file is closed, so the error may come from either
  // call, but one of them must report it.
  EXPECT_TRUE(written == -31 || closed == -33) << written << " " << closed;
}

TEST(HtmlTables, NamesAndTagErrors) {
  struct Case {
    const char* file;
    int32_t result;
    const char* names;
  };
  // A tag error does not throw away the result: the names found before it are still delivered
  // along with -34.
  const Case cases[] = {
      {"two_tables.html", 0, "Orders,Name"},
      {"nested_tables.html", 0, "Outer,Deep,After"},
      {"unbalanced_tag.html", -34, "Kept"},
      {"tag_in_tag.html", -34, "First"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Data(c.file);
    // The export takes no length, so the caller must provide enough room. The buffer is sized from
    // the file, plus one byte for the terminator, and the 'x' filling shows whether the engine
    // writes that terminator.
    std::vector<char> out(fs::file_size(path) + 1, 'x');
    EXPECT_EQ(GetTablesFromHTML(path.c_str(), out.data()), c.result);
    EXPECT_STREQ(out.data(), c.names);
  }
  fdtest::ScratchDir dir;
  char out[16] = "untouched";
  EXPECT_EQ(GetTablesFromHTML((dir / "missing.html").c_str(), out), -29);
  EXPECT_EQ(enginetest::Message(-29).find("missing.html") != std::string::npos ||
                enginetest::Message(-29).size() == std::string("Cannot open file ").size() + 39,
            true);
  // A lone ">" after the table counts as a tag error, yet the table's name "a" is still returned.
  fdtest::WriteFile(dir / "gt.html", "<table><tr><td>a</td></tr></table> > ");
  EXPECT_EQ(GetTablesFromHTML((dir / "gt.html").c_str(), out), -34);
  EXPECT_STREQ(out, "a");
}

// The engine takes plain function pointers, which cannot carry a test's own data, so the callbacks
// record into globals that each check clears first.
std::vector<std::pair<int32_t, int32_t>> gCalls;
void Record(int32_t count, int32_t phase) { gCalls.emplace_back(count, phase); }
std::vector<std::pair<int32_t, int32_t>> gOther;
void RecordOther(int32_t count, int32_t phase) { gOther.emplace_back(count, phase); }

TEST(Progress, CallsThresholdsAndRegistration) {
  gCalls.clear();
  gOther.clear();
  ASSERT_EQ(VorxAdvise(&Record), 0);
  ASSERT_EQ(VorxAdvise(&RecordOther), 0);
  // Phase 1 announces the total and sets the step between reports to a twentieth of it, here 60.
  // The moves below are all at least that far apart, so each one is reported.
  vorx::NotifyProgress(1200, 1);
  for (int moved : {500, 1000, 1200}) vorx::NotifyProgress(moved, 2);
  vorx::NotifyProgress(1200, 3);
  const std::vector<std::pair<int32_t, int32_t>> expected{{1200, 1}, {500, 2}, {1000, 2}, {1200, 2}, {1200, 3}};
  EXPECT_EQ(gCalls, expected);
  EXPECT_EQ(gOther, expected);

  gCalls.clear();
  vorx::NotifyProgress(10, 1);  // a step of 1: every row reports
  for (int moved = 1; moved <= 3; ++moved) vorx::NotifyProgress(moved, 2);
  // A twentieth of 10 rounds down to 0, and the step is then 1: one opening call and three rows
  // make four.
  EXPECT_EQ(gCalls.size(), 4u);
  gCalls.clear();
  vorx::NotifyProgress(1000, 1);  // step 50
  vorx::NotifyProgress(30, 2);
  vorx::NotifyProgress(60, 2);
  vorx::NotifyProgress(100, 2);
  vorx::NotifyProgress(120, 2);
  // Each report moves the next threshold to the reported count plus the step. 30 is below 50; 60
  // is reported and sets 110; 100 is below that; 120 is reported.
  EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{{1000, 1}, {60, 2}, {120, 2}}));

  // Registered twice, removed with one call; the others stay.
  ASSERT_EQ(VorxAdvise(&Record), 0);
  // One call removes both registrations of Record, so it stays silent below while RecordOther
  // still gets its call.
  EXPECT_EQ(VorxUnadvise(&Record), 0);
  gCalls.clear();
  gOther.clear();
  vorx::NotifyProgress(5, 3);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(gOther.size(), 1u);
  EXPECT_EQ(VorxUnadvise(&RecordOther), 0);
  // The list holds 20.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(VorxAdvise(&Record), 0);
  EXPECT_EQ(VorxAdvise(&RecordOther), -1);
  // Clears all twenty entries at once; the list belongs to the process, and a full one would make
  // later registrations fail.
  VorxUnadvise(&Record);
}

}  // namespace
