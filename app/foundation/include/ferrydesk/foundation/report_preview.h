#pragma once
// Results shown as reports: a report file (the report library's definition
// format) over a clone of a result recordset, laid out as a table in a
// QTextDocument and previewed in Qt's print preview.

#include <memory>
#include <string>

#include "fdk/ferry.h"
#include "report/report_definition.h"

class QTextDocument;

namespace ferrydesk::CrystalFun {

class Report {
 public:
  Report(report::ReportDefinition definition, std::string fileName, fdk::RecordsetPtr rows,
         std::vector<int32_t> fields);

  const report::ReportDefinition& Definition() const { return definition_; }
  const std::string& FileName() const { return fileName_; }
  // The title, a header row of captions and a row per record, every value
  // entered as plain text.
  std::unique_ptr<QTextDocument> BuildDocument() const;
  // Shows the document in a modal print preview owned by the frame.
  void Preview() const;

 private:
  report::ReportDefinition definition_;
  std::string fileName_;
  fdk::RecordsetPtr rows_;  // a clone: the caller's recordset never moves
  std::vector<int32_t> fields_;
};

// Readies the renderer; a failure shows its box once and later reports
// give none.
void CreateReportEngine();
// The report of the file over the recordset; a file that is no report, a
// column whose field the recordset lacks or no recordset show their box
// and give none.
std::shared_ptr<Report> OpenReportWithRecordset(fdk::RecordsetPtr& rs, const std::string& reportFile);
// Nothing for none.
void PreviewReport(const std::shared_ptr<Report>& report);

}  // namespace ferrydesk::CrystalFun
