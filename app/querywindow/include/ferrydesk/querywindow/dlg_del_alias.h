#pragma once
// The alias removal dialog: the caller fills Combo1 and removes the alias
// named by its text when Confirmed.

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

}  // namespace ferrydesk
