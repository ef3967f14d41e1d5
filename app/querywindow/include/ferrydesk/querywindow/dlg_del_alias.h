#pragma once
// The alias removal dialog: the caller fills Combo1 and removes the alias
// named by its text when Confirmed.

#include <string>
#include <vector>

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ferrydesk {

class DlgDelAlias : public QDialog, public SingleDialog<DlgDelAlias> {
  Q_OBJECT

 public:
  explicit DlgDelAlias(QWidget* parent = nullptr);

  bool Confirmed = false;

  QLabel* Label1;
  QGroupBox* AddAiasFrame;
  QComboBox* Combo1;
  QPushButton* cmdOK;
  QPushButton* Command1;

 public slots:
  void reject() override;

 private slots:
  void cmdOK_Click();
  void Command1_Click();
};

// The main window's "Remove Alias": the dialog listing the names; the
// chosen alias removed from the library. Answers its name, "" on Cancel or
// when the library refused (its box shown).
std::string RemoveAliasByDialog(const std::vector<std::string>& names);

}  // namespace ferrydesk
