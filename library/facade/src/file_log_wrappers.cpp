// The engine's text files, transfer log and record files, the report link
// and the caller's progress text box.

#include <array>

#include "fdk/facade/db_ferry.h"
#include "fdk/facade/secrets.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"
#include "vorx.h"

namespace fdk {

namespace {

constexpr int16_t kMessageBufferSize = 256;

std::string FileResult(int32_t result) { return result < 0 ? DbFerry::VorxErrorText(result) : std::string(); }

}  // namespace

std::string DbFerry::VorxErrorText(int32_t code) {
  std::array<char, kMessageBufferSize> buffer{};
  char* target = buffer.data();
  if (::GetLastErrorMsg(0, 0, code, &target, kMessageBufferSize) < 0) return {};
  buffer.back() = '\0';
  return std::string(buffer.data());
}

std::string DbFerry::OpenFile(std::string fname, bool Truncate) {
  int32_t result = ::OpenFile2(fname.c_str(), Truncate ? 1 : 0);
  if (result < 0) return VorxErrorText(result);
  currentFile_ = fname;
  return {};
}

std::string DbFerry::WriteFile(std::string fname, std::string msg) {
  return FileResult(::WriteFile2(fname.c_str(), msg.c_str()));
}

std::string DbFerry::CloseFile(std::string fname) {
  currentFile_.clear();
  return FileResult(::CloseFile2(fname.c_str()));
}

std::string DbFerry::SaveStringToFile(std::string fname, std::string msg, bool Truncate) {
  return FileResult(::StringToFile(fname.c_str(), msg.c_str(), Truncate ? 1 : 0));
}

void DbFerry::AttachProgressTextbox(const vb::Variant& txtbox) {
  // Anything but a text box attaches nothing and is no error.
  progressTextBox_ = txtbox.isObject() ? txtbox.objectAs<ProgressTextBox>() : nullptr;
}

void DbFerry::DetachProgressTextBox() { progressTextBox_.reset(); }

void DbFerry::WriteProgressTextbox(std::string msg) {
  if (progressTextBox_) AppendProgressText(progressTextBox_.get(), MaskPasswords(msg));
}

void DbFerry::WriteFile2(std::string msg) {
  if (currentFile_.empty()) return;
  WriteFile(currentFile_, msg);
  WriteProgressTextbox(msg);
}

void DbFerry::ReportLine(const std::string& text) {
  std::string masked = MaskPasswords(text);
  ::WriteLogFile(masked.c_str(), 0);
  WriteProgressTextbox(masked);
}

void DbFerry::CreateCrystalReport(RecordsetPtr& rst, std::string reportFile) {
  size_t at = vb::Upper(reportFile).find(".RPT");
  if (at == std::string::npos) return;
  std::string definitionFile = reportFile.substr(0, at + 1) + "ttx";
  // The report library receives the address of the caller's recordset
  // variable (it may set it again) and the two file names as C texts.
  ::CreateCrystalRptFromRst(::PointerToLong(&rst), ::PointerToLong(reportFile.c_str()),
                            ::PointerToLong(definitionFile.c_str()), 1, 1);
}

bool DbFerry::OpenLogFile(std::string LogName) { return ::OpenLogFile(LogName.c_str()) == 0; }
bool DbFerry::CloseLogFile() { return ::CloseLogFile() == 0; }
bool DbFerry::WriteLogFile(std::string sentence, bool useHeading) {
  return ::WriteLogFile(MaskPasswords(sentence).c_str(), useHeading ? 1 : 0) == 0;
}
bool DbFerry::LogFileReady() { return ::LogFileReady() == 1; }
bool DbFerry::SetLogHead(std::string logHead) { return ::SetLogHead(logHead.c_str()) == 0; }
bool DbFerry::SetLogFields(std::string sfields) { return ::SetLogFields(sfields.c_str()) == 0; }
bool DbFerry::OpenOkRecordFile(std::string fname, std::string flds) {
  return ::OpenOkRecordFile(fname.c_str(), flds.c_str()) == 0;
}
bool DbFerry::CloseOkRecordFile() { return ::CloseOkRecordFile() == 0; }
bool DbFerry::OpenBadRecordFile(std::string fname, std::string flds) {
  return ::OpenBadRecordFile(fname.c_str(), flds.c_str()) == 0;
}
bool DbFerry::CloseBadRecordFile() { return ::CloseBadRecordFile() == 0; }
bool DbFerry::CrystalAutoReportReady() { return ::CrystalAutoReportReady() == 1; }
void DbFerry::DebugPrint(std::string msg) { ::DebugPrint(MaskPasswords(msg).c_str()); }

}  // namespace fdk
