#pragma once
// Collects what moving one long binary value between a table and a file
// needs: alias, table, column, row condition and file. The caption tells
// the direction ("Load" in it: file into the column).

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrydesk {

class DlgBlobFile2 : public QDialog, public SingleDialog<DlgBlobFile2> {
  Q_OBJECT

 public:
  explicit DlgBlobFile2(QWidget* parent = nullptr);

  bool Confirmed = false;

  // Lists the library's aliases in AliasCmb.
  void Init();

  QComboBox* AliasCmb;
  QComboBox* DbTables;
  QComboBox* ColLongVar;
  QLineEdit* ConditionText;
  QLineEdit* FileNameText;
  QPushButton* Command1;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void AliasCmb_Click();
  void DbTables_Click();
  void Command1_Click();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  bool Loading() const;
};

}  // namespace ferrydesk
