#pragma once
// The fixed table of the data access layer's type names and codes.

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QPushButton;
class QTreeWidget;

namespace ferrydesk {

class DlgTypeHelp : public QDialog, public SingleDialog<DlgTypeHelp> {
  Q_OBJECT

 public:
  explicit DlgTypeHelp(QWidget* parent = nullptr);

  QTreeWidget* ListView1;
  QPushButton* OKButton;

 private slots:
  void OKButton_Click();
};

}  // namespace ferrydesk
