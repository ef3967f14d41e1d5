#include "ferrydesk/foundation/dlg_row_max.h"

#include <string>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace ferrydesk {

DlgRowMax::DlgRowMax(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgRowMax");
  setWindowTitle("Record Count Control");
  setModal(true);

  Text1 = Make<QPlainTextEdit>(this, "Text1");
  Text1->setReadOnly(true);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setAccessibleName("Record count");
  Frame1 = Make<QGroupBox>(this, "Frame1");
  Option1 = Make<QRadioButton>(Frame1, "Option1", "retrieve top");
  Text2 = Make<QLineEdit>(Frame1, "Text2", "100");
  Text2->setAccessibleName("Records to retrieve");
  Label1 = Make<QLabel>(Frame1, "Label1", "records");
  Option2 = Make<QRadioButton>(Frame1, "Option2", "retrieve all records");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);

  auto* top = new QHBoxLayout;
  top->addWidget(Option1);
  top->addWidget(Text2);
  top->addWidget(Label1);
  top->addStretch();
  auto* frameLayout = new QVBoxLayout(Frame1);
  frameLayout->addLayout(top);
  frameLayout->addWidget(Option2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text1);
  layout->addWidget(Frame1);
  layout->addLayout(buttons);

  const std::string n = std::to_string(RecordCount);
  Text1->setPlainText(Q(n +
                        " records can be retrieve by the query.\n"
                        "If you do need all of them, choose 'retrieve all'.\n"
                        "If not, please choose 'retrieve top 100 records'.\n"
                        "100 is a default value, which can be replaced\n"
                        "by any number between 1 and " +
                        n + "."));
  Option1->setChecked(true);
  resize(460, 260);

  connect(OKButton, &QPushButton::clicked, this, &DlgRowMax::OKButton_Click);
}

void DlgRowMax::OKButton_Click() {
  if (Option2->isChecked()) {
    RowMax = -1;
  } else {
    int32_t n = 0;
    try {
      n = vb::CLng(vb::Variant(Text2->text().toStdString()));
    } catch (const fdk::Error& e) {
      MsgBox(e.description(), vbOKOnly);
      return;
    }
    if (n < 1 || n > RecordCount) {
      MsgBox("Invalid Number of Records specified.", vbOKOnly);
      return;
    }
    RowMax = n;
  }
  chosen_ = true;
  accept();
}

}  // namespace ferrydesk
