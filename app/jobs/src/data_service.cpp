/*
 * Runs the compare, transfer, relocate and delete operations of the ferry library and reports
 * their progress and outcome as text. Each Do function hands its own work as a lambda to
 * RunFramed, which sets up the progress box and log, works out the two display names, calls the
 * lambda and tidies up. Exceptions thrown inside that frame end up as text in the failure
 * parameter, so the caller checks that string instead of catching. A comparison has one more step:
 * ReportComparison turns the returned collection into report text and closes the recordsets in it.
 */
#include "ferrydesk/jobs/data_service.h"

#include <functional>
#include <vector>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "vb/error.h"
#include "vb/errors.h"

namespace ferrydesk::DataService {

namespace {

const char kCrLf[] = "\r\n";
const char kKeyHeading[] = "Difference in Key Values\r\n------------------------\r\n";
const char kNonKeyHeading[] = "Difference in Non-Key Values\r\n------------------------------\r\n";

// Gives null for an item that is no object, such as a count or a message, so callers can test the
// pointer instead of the item's type.
std::shared_ptr<ado::Recordset> RecordsetOf(const vb::Variant& item) {
  return item.isObject() ? item.objectAs<ado::Recordset>() : nullptr;
}

// Each entry has its own try, so one recordset that fails to close does not keep the rest open.
// Nothing derived from std::exception leaves here, which matters because ReportComparison also
// calls this while it is handling another exception.
void CloseRecordsets(vb::Collection& results) {
  for (const auto& entry : results) {
    try {
      CloseIfOpen(RecordsetOf(entry.value));
    } catch (const std::exception&) {
      // A recordset that cannot close is released with the results.
    }
  }
}

// The library's own error carries its text in description(), so that type is looked for first;
// other exceptions give what().
std::string Description(const std::exception& e) {
  if (const auto* error = dynamic_cast<const fdk::Error*>(&e)) return error->description();
  return e.what();
}

// The frame the four runs share: log and box for the run, the failure
// reported and handed back, both closed again however the run ends.
void RunFramed(
    const std::string& source, const std::string& target, std::string& failure, const std::string& logFileName,
    const ProgressBox& box,
    const std::function<void(fdk::IDbFerry& man, const std::string& sourceName, const std::string& targetName)>& run) {
  // Cleared before anything else, so text from an earlier run cannot be taken for a failure of
  // this one.
  failure.clear();
  // Fetched outside the try: an exception from here goes to the caller and not into failure, and
  // at this point there is nothing to close.
  fdk::IDbFerry& man = TheProgram().Man();
  // The two flags record what was really set up. If the log cannot be opened, the box is detached
  // at the end but no log is closed.
  bool logOpened = false;
  bool boxAttached = false;
  try {
    // The box first, so that a log that cannot be opened is told there.
    if (box) {
      man.AttachProgressTextbox(vb::Variant(box));
      boxAttached = true;
    }
    if (!logFileName.empty()) {
      // A refused log becomes an exception, so it takes the same way out as a failed run: the
      // operation is not started and the message reaches failure and the progress report.
      if (!man.OpenLogFile(logFileName))
        vb::Raise(vb::kErrPathFileAccess, "DataService", "Cannot open log file " + logFileName + ".");
      logOpened = true;
    }
    // Both names are worked out before the operation starts, so a target without a column list is
    // refused before the library is asked to touch data.
    const std::string sourceName = SourceDisplayName(source);
    const std::string targetName = TargetDisplayName(target);
    run(man, sourceName, targetName);
  } catch (const std::exception& e) {
    // Stored before it is reported, because ReportProgress may itself throw.
    failure = Description(e);
    try {
      ReportProgress(failure);
    } catch (const std::exception&) {
      // The failure is still handed back.
    }
  }
  // Undone in the reverse order of the set-up, after success and failure alike.
  if (logOpened) man.CloseLogFile();
  if (boxAttached) man.DetachProgressTextBox();
}

// "[db].EMP (ID, NAME)" gives "[db].EMP". Without a bracket, find returns npos and substr then
// keeps the whole text.
std::string TextBeforeBracket(const std::string& table) { return TrimSpaces(table.substr(0, table.find('('))); }

// The counts the library hands back, so the log and the box say what the
// run did whatever lines the library wrote on the way.
void ReportCounts(int32_t updated, int32_t inserted, int32_t deleted) {
  ReportProgress(std::to_string(updated) + " rows updated, " + std::to_string(inserted) + " rows inserted, " +
                 std::to_string(deleted) + " rows deleted.");
}

}  // namespace

// A source without a bracket has no table name to cut out, so it goes by the fixed word "Source".
std::string SourceDisplayName(const std::string& source) {
  if (source.find('(') == std::string::npos) return "Source";
  return TextBeforeBracket(source);
}

// Stricter than the source: a target must name its columns in brackets, and one that does not
// raises an error that RunFramed turns into the failure text.
std::string TargetDisplayName(const std::string& target) {
  if (target.find('(') == std::string::npos)
    vb::Raise(vb::kErrInvalidCall, "DataService", "The target " + target + " has no column list.");
  return TextBeforeBracket(target);
}

// The number of results decides how they are read: one is a single value to print, three or four
// are slots with fixed meanings, and any other number is only reported as a count. The recordsets
// are closed on each way out, so the collection is of no further use for reading rows.
void ReportComparison(vb::Collection& results, const std::string& sourceName, const std::string& targetName) {
  try {
    const int32_t count = results.Count();
    if (count == 1) {
      ReportProgress(vb::CStr(results.Item(1)));
    } else if (count == 3 || count == 4) {
      // Slots 1 and 2 are the key differences of source and target, slots 3 and 4 the non-key
      // ones. The labels stand above rows or a row count; the headings go before a slot that
      // already holds a finished message. Slots 2 and 4 have an empty heading because they
      // continue the section opened by the slot before.
      const std::string labels[] = {kKeyHeading + sourceName + " has key values outside common region.",
                                    targetName + " has key values outside common region.",
                                    kNonKeyHeading + sourceName + " has: ", targetName + " has:"};
      const std::string headings[] = {kKeyHeading, "", kNonKeyHeading, ""};
      // The collection counts from 1 and the arrays from 0, so slot 3 uses labels[2] and
      // headings[2].
      for (int32_t i = 1; i <= count; ++i) {
        const vb::Variant& item = results.Item(i);
        if (item.isString()) {
          ReportProgress(headings[i - 1] + item.str() + kCrLf);
          // A message in slot 3 speaks for the whole non-key section, so slot 4 is not printed
          // after it.
          if (i == 3) break;
        } else if (auto rows = RecordsetOf(item)) {
          ReportProgress(labels[i - 1] + kCrLf + RecordsetToReportText(*rows));
          // Closed as soon as its rows are text, so that it does not stay open while later slots
          // are written.
          rows->Close();
        } else {
          // Neither text nor recordset: the value is printed as a number of rows.
          ReportProgress(labels[i - 1] + kCrLf + vb::CStr(item) + " rows " + kCrLf);
        }
      }
    } else {
      ReportProgress("Only " + std::to_string(count) + " results available");
    }
  } catch (...) {
    // The original exception is rethrown unchanged after the closing, so RunFramed can still
    // describe it.
    CloseRecordsets(results);
    throw;
  }
  CloseRecordsets(results);
}

void DoCompareData(const std::string& source, const std::string& target, std::string& failure,
                   const std::string& logFileName, const ProgressBox& box) {
  RunFramed(source, target, failure, logFileName, box,
            [&](fdk::IDbFerry& man, const std::string& sourceName, const std::string& targetName) {
              ReportProgress("Compare " + targetName + " with " + sourceName);
              fdk::CollectionPtr results = man.CompareData(source, target);
              // Without a collection there is nothing to report, and the run still counts as a
              // success.
              if (results) ReportComparison(*results, sourceName, targetName);
            });
}

void DoTransferData(const std::string& source, const std::string& target, int32_t taskType, std::string& failure,
                    const std::string& logFileName, const ProgressBox& box) {
  RunFramed(source, target, failure, logFileName, box,
            [&](fdk::IDbFerry& man, const std::string& sourceName, const std::string& targetName) {
              ReportProgress("Transfer data from " + sourceName + " to " + targetName);
              // The library fills these through its parameters; they start at zero so that
              // ReportCounts has defined values whatever it sets.
              int32_t updated = 0, inserted = 0, deleted = 0;
              man.TransferData(source, target, taskType, updated, inserted, deleted);
              ReportCounts(updated, inserted, deleted);
            });
}

void DoRelocateData(const std::string& source, const std::string& target, std::string& failure,
                    const std::string& logFileName, const ProgressBox& box) {
  RunFramed(source, target, failure, logFileName, box,
            [&](fdk::IDbFerry& man, const std::string& sourceName, const std::string& targetName) {
              ReportProgress("Relocate data from " + sourceName + " to " + targetName);
              ReportProgress("insert and update " + targetName);
              int32_t updated = 0, inserted = 0, deleted = 0;
              man.RelocateData(source, target, updated, inserted, deleted);
              ReportCounts(updated, inserted, deleted);
            });
}

void DoDeleteData(const std::string& source, const std::string& target, int32_t taskType, std::string& failure,
                  const std::string& logFileName, const ProgressBox& box) {
  RunFramed(source, target, failure, logFileName, box,
            [&](fdk::IDbFerry& man, const std::string& sourceName, const std::string& targetName) {
              ReportProgress("Delete " + targetName + " in comparison to " + sourceName);
              // Here the count is the return value, not an output parameter, and it is the only
              // one, so ReportCounts is not used.
              const int16_t deleted = man.ClearData(source, target, taskType);
              // A negative answer is the library's "not counted".
              if (deleted >= 0) ReportProgress(std::to_string(deleted) + " rows deleted.");
            });
}

}  // namespace ferrydesk::DataService
