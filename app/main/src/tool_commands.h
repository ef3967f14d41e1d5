#pragma once
// The main window's smaller commands: the Edit menu and the copy format,
// the report commands, the data-source window, the hidden Help Index and
// the toolbar's click handler. FormMain owns one and hands it its window.

#include <string>

#include <QObject>

namespace ferrydesk {

class FormMain;

class ToolCommands : public QObject {
 public:
  // Gives the toolbar its pictures and connects the menu entries and the
  // toolbar of `main`.
  explicit ToolCommands(FormMain& main);

  // By the button's key (case counts).
  void Toolbar1_ButtonClick(const std::string& key);
  void SetCopyFormat(const std::string& format);
  void FilterResult();
  void SortResult();
  void mnuMakeRpt_Click();
  void mnuRstToRpt_Click();
  void mnuEditCrystal_Click();

 private:
  FormMain& main_;
  bool designerLookedUp_ = false;
};

}  // namespace ferrydesk
