#pragma once
// A binary value shown as a picture, and the long-text viewer beside it.

#include <cstdint>

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QFrame;
class QLabel;
class QPushButton;

namespace ferrydesk {

class DlgPicture : public QDialog, public SingleDialog<DlgPicture> {
  Q_OBJECT

 public:
  explicit DlgPicture(QWidget* parent = nullptr);

  // The designed size of Image1 in twips, for fitting a picture into it.
  int32_t ImageHeight = 0;
  int32_t ImageWidth = 0;

  QLabel* Image1;
  QFrame* Line1;
  QPushButton* CopyCmd;
  QPushButton* OKButton;

 private slots:
  void CopyCmd_Click();
  void OKButton_Click();
};

}  // namespace ferrydesk
