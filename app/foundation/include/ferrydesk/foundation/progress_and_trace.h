#pragma once
// Progress lines to the library's log file and progress box, and the
// trace log for finding faults in the field.

#include <string>

namespace ferrydesk {

// One line to the library's log file and progress box.
void ReportProgress(const std::string& text);

// The trace log "FdkDebug.txt" in the program folder, written while the
// environment variable FdkDebugTrace is set: lines "In <proc>, <text>".
// Tracing never fails the traced routine: when the file cannot be opened
// or written, tracing stops for the run.
void InitTraceFlag();
void TraceProcName(const std::string& procName);
void TraceLine(const std::string& text);
void CloseTraceFile();

}  // namespace ferrydesk
