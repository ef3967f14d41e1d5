#include "ferrydesk/querywindow/dlg_long_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/form_building.h"
#include "grid_result.h"

namespace ferrydesk {

DlgLongText::DlgLongText(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgLongText");
  setWindowTitle("Long Text Display");
  Frame1 = Make<QGroupBox>(this, "Frame1");
  Text1 = Make<QPlainTextEdit>(Frame1, "Text1");
  Text1->setAccessibleName("Long text");
  auto* inFrame = new QVBoxLayout(Frame1);
  inFrame->addWidget(Text1);
  CopyCmd = Make<QPushButton>(this, "CopyCmd", "Copy To Clipboard");
  OKButton = Make<QPushButton>(this, "OKButton", "Exit");
  OKButton->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame1, 1);
  AddDialogButtons(layout, CopyCmd, OKButton);
  resize(560, 400);

  connect(CopyCmd, &QPushButton::clicked, this, &DlgLongText::CopyCmd_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgLongText::OKButton_Click);
  RegisterLoadedForm(this, "DlgLongText");
}

void DlgLongText::CopyCmd_Click() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Text1->toPlainText());
}

void DlgLongText::OKButton_Click() { hide(); }

}  // namespace ferrydesk
