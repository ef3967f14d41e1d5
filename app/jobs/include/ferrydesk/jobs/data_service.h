#pragma once
// The four data-service runs between a source and a target table text:
// compare, transfer, relocate and delete. Each brackets one library call
// with the library's log file and an optional progress box, reports a
// heading that names the two tables, and hands a failure back as a text
// (empty on success). A transfer, relocation or deletion then reports the
// row counts the library returned. A failure is also reported to the log
// and the box before they are closed, so a logged run never ends looking
// clean.

#include <cstdint>
#include <memory>
#include <string>

#include "vb/collection.h"

namespace ferrydesk::DataService {

// A progress box for the library: an object that is also an
// fdk::ProgressTextBox; null for none.
using ProgressBox = std::shared_ptr<vb::Object>;

void DoCompareData(const std::string& source, const std::string& target, std::string& failure,
                   const std::string& logFileName, const ProgressBox& box);
void DoTransferData(const std::string& source, const std::string& target, int32_t taskType, std::string& failure,
                    const std::string& logFileName, const ProgressBox& box);
void DoRelocateData(const std::string& source, const std::string& target, std::string& failure,
                    const std::string& logFileName, const ProgressBox& box);
void DoDeleteData(const std::string& source, const std::string& target, int32_t taskType, std::string& failure,
                  const std::string& logFileName, const ProgressBox& box);

// The name a heading shows for a table text: the text before its first "(",
// trimmed. Without a "(" a source is "Source"; a target raises 5.
std::string SourceDisplayName(const std::string& source);
std::string TargetDisplayName(const std::string& target);

// Reports the library's comparison results (ReportProgress, one call per
// part) and closes each recordset among them, also when a report fails.
void ReportComparison(vb::Collection& results, const std::string& sourceName, const std::string& targetName);

}  // namespace ferrydesk::DataService
