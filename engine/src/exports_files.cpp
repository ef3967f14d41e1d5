// Exports of the file families: text files, HTML tables, transfer log,
// record files, progress callbacks and the report library.
#include <cstring>

#include "errors.h"
#include "progress.h"
#include "record_files.h"
#include "text_files.h"
#include "vorx.h"

using namespace vorx;

namespace {
// Building a std::string from a null pointer is undefined, so null arguments of the C interface
// become empty texts here.
std::string Text(const char* text) { return text ? text : ""; }
}  // namespace

extern "C" {

int32_t OpenFile2(const char* path, int32_t truncate) {
  // The engine's result goes straight to the caller; Guard only turns exceptions into codes, so
  // none crosses the C boundary.
  return Guard([&] { return OpenTextFiles().Open(Text(path), truncate != 0); });
}

int32_t WriteFile2(const char* path, const char* line) {
  return Guard([&] { return OpenTextFiles().Write(Text(path), Text(line)); });
}

int32_t CloseFile2(const char* path) {
  return Guard([&] { return OpenTextFiles().Close(Text(path)); });
}

int32_t StringToFile(const char* path, const char* text, int32_t mode) {
  // Only mode 1 sets the flag; 0, 2 or a negative mode all count as false. The qualified name
  // picks the engine's function over this export of the same name.
  return Guard([&] { return vorx::StringToFile(Text(path), Text(text), mode == 1); });
}

int32_t GetTablesFromHTML(const char* path, char* outList) {
  return Guard([&]() -> int32_t {
    std::string names;
    int32_t rc = TablesFromHtml(Text(path), names);
    // Filled before the result is checked, so the list is written on failure too.
    if (outList) {
      std::memcpy(outList, names.c_str(), names.size() + 1);
    }
    if (rc == 0) return 0;
    // The messages of these three codes contain "$", so they are raised with the path for
    // ErrorMessage to show. Another nonzero result is reported as an internal error.
    if (rc == VORX_CANNOT_OPEN_FILE || rc == VORX_CANNOT_READ_FILE || rc == VORX_UNBALANCED_TAG) Raise(rc, Text(path));
    return VORX_INTERNAL_ERROR;
  });
}

int32_t OpenLogFile(const char* path) {
  return Guard([&] { return Files().OpenLog(Text(path)); });
}

int32_t CloseLogFile(void) {
  return Guard([&] { return Files().CloseLog(); });
}

int32_t WriteLogFile(const char* text, int32_t withHead) {
  return Guard([&] { return Files().WriteLog(Text(text), withHead != 0); });
}

int32_t LogFileReady(void) { return Files().LogReady() ? 1 : 0; }

int32_t SetLogHead(const char* text) {
  return Guard([&] { return Files().SetLogHead(Text(text)); });
}

int32_t SetLogFields(const char* commaList) {
  return Guard([&] { return Files().SetLogFields(Text(commaList)); });
}

int32_t OpenOkRecordFile(const char* path, const char* commaList) {
  // The flag selects the record file: true here and in the matching close, false for the bad
  // records. A pair must use the same value.
  return Guard([&] { return Files().OpenRecordFile(true, Text(path), Text(commaList)); });
}

int32_t CloseOkRecordFile(void) {
  return Guard([&] { return Files().CloseRecordFile(true); });
}

int32_t OpenBadRecordFile(const char* path, const char* commaList) {
  return Guard([&] { return Files().OpenRecordFile(false, Text(path), Text(commaList)); });
}

int32_t CloseBadRecordFile(void) {
  return Guard([&] { return Files().CloseRecordFile(false); });
}

int32_t VorxAdvise(VorxProgressCallback callback) {
  return Guard([&] { return Advise(callback); });
}

int32_t VorxUnadvise(VorxProgressCallback callback) {
  return Guard([&] { return Unadvise(callback); });
}

// Lets a caller ask for the library before making the call below; the answer is 1 or 0.
int32_t CrystalAutoReportReady(void) { return ReportLibraryLoaded() ? 1 : 0; }

int32_t CreateCrystalRptFromRst(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
  // The five values are passed on in order and unread, each wide enough to hold a pointer.
  return Guard([&] { return CallReportLibrary(a, b, c, d, e); });
}

}  // extern "C"
