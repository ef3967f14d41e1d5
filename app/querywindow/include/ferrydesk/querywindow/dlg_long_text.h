#pragma once
// One long text shown whole, with a copy to the clipboard.

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgLongText : public QDialog, public SingleDialog<DlgLongText> {
  Q_OBJECT

 public:
  explicit DlgLongText(QWidget* parent = nullptr);

  QGroupBox* Frame1;
  QPlainTextEdit* Text1;
  QPushButton* CopyCmd;
  QPushButton* OKButton;

 private slots:
  void CopyCmd_Click();
  void OKButton_Click();
};

}  // namespace ferrydesk
