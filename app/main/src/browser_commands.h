#pragma once
// The main window's object browser: the chosen alias's data source, its
// tables, a table's columns with their key marks and its indexes, and the
// Refresh and Copy commands. FormMain owns one and hands it its window.

#include <string>

#include <QObject>

namespace ferrydesk {

class FormMain;

class BrowserCommands : public QObject {
 public:
  // Adds the channel-type box and connects the browser's controls and
  // menu entries of `main`.
  explicit BrowserCommands(FormMain& main);

  void DBO_AliasCombo_Click();
  void DBO_TableList_DblClick();
  void RefreshAlias();
  // Menu Edit, Copy: the table list's SELECT, else the active control.
  void CopyToClipboard();
  // "[alias].table" of the table list's selection ("" when none).
  const std::string& SelectedTable() const { return selectedTable_; }

 private:
  void DBO_TableList_Click();
  void DBO_TableCombo_Click();
  void DBO_IndexTableCombo_Click();
  void DBO_IndexCombo_Click();
  void CopySelectStatement();
  // The browser's control of that name.
  template <class T>
  T* Control(const char* name) const;

  FormMain& main_;
  std::string selectedTable_;
};

}  // namespace ferrydesk
