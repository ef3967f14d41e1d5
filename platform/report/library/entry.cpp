// libferrydesk_report.so: the report library the engine loads. Its one
// export writes a report definition for the caller's recordset.

#include <cstdint>
#include <memory>
#include <string>

#include "ado/recordset.h"
#include "report/report_definition.h"

// a: the address of the caller's recordset pointer; b: the report file;
// c: the data-definition file (unused: the report file holds everything);
// d, e: 1. Answers 1 when the report file was written, else 0.
extern "C" __attribute__((visibility("default"))) int32_t CreateReportOnRuntimeDS(intptr_t a, intptr_t b, intptr_t,
                                                                                  intptr_t, intptr_t) noexcept {
  try {
    auto* recordset = reinterpret_cast<std::shared_ptr<ado::Recordset>*>(a);
    const char* reportFile = reinterpret_cast<const char*>(b);
    if (!recordset || !*recordset || !reportFile || !*reportFile) return 0;
    const std::string path(reportFile);
    report::ReportDefinition definition = report::DefinitionFromRecordset(**recordset, report::TitleForFile(path));
    return report::WriteDefinitionFile(path, definition) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
