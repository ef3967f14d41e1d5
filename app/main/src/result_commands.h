#pragma once
// The main window's statements and their results: the row-count guard
// runs the statement, the first result shows, Next Result steps through the
// others. Long values stay whole in the recordset; the grid shows stand-ins
// for them and the view command shows the whole value of the current cell.
// FormMain owns one and hands it its window.

#include <memory>
#include <string>

#include <QObject>

namespace ado {
class Recordset;
}

namespace vb {
class Collection;
class Variant;
}  // namespace vb

namespace ferrydesk {

class FormMain;

class ResultCommands : public QObject {
 public:
  // Connects the Query menu's statement and result entries of `main`.
  explicit ResultCommands(FormMain& main);

  // An empty text runs the query box.
  void RunQuery(const std::string& statement = {});
  // The query box through the library's binary-aware run.
  void ExecuteBlobQuery();
  void NewQuery();
  void ShowResult(const vb::Variant& result);
  void ShowRecordset(std::shared_ptr<ado::Recordset> rs);
  void ShowTextResult(const vb::Variant& value);
  void ShowQueryList();
  void ShowNextResult();
  // The grid's recordset through the save-result dialog; nothing for a text.
  void SaveResult();
  // The toolbar's "picture": the whole long value of the grid's current cell.
  void ShowCellPicture();
  // True while the shown recordset has long values kept out of the grid.
  bool LongValuesPresent() const { return binaryPresent_ || longTextPresent_; }
  // No result shown yet (start-up).
  void ResetPosition() { resultIndex_ = 0; }

 private:
  void ShowResults(std::shared_ptr<vb::Collection> results, const char* noneMessage);
  void PrepareLongFields(const std::shared_ptr<ado::Recordset>& rs);
  bool ShowCellLongText(const vb::Variant& value);
  void ToolEnabled(const char* key, bool enabled);

  FormMain& main_;
  int resultIndex_ = 0;
  // The results of the last statement still to be shown (null when none).
  std::shared_ptr<vb::Collection> queryResults_;
  // The recordset whose long values are shown as stand-ins.
  std::weak_ptr<ado::Recordset> preparedRecordset_;
  bool binaryPresent_ = false;
  bool longTextPresent_ = false;
};

}  // namespace ferrydesk
