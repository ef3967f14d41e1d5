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
#include "vb/error.h"
#include "vb/variant.h"

namespace ferrydesk {

DlgRowMax::DlgRowMax(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgRowMax");
  setWindowTitle("Record Count Control");
  setModal(true);

  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text1->setAccessibleName("Record count");
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName("Frame1");
  Option1 = new QRadioButton("retrieve top", Frame1);
  Option1->setObjectName("Option1");
  Text2 = new QLineEdit("100", Frame1);
  Text2->setObjectName("Text2");
  Text2->setAccessibleName("Records to retrieve");
  Label1 = new QLabel("records", Frame1);
  Label1->setObjectName("Label1");
  Option2 = new QRadioButton("retrieve all records", Frame1);
  Option2->setObjectName("Option2");
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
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
  Text1->setPlainText(QString::fromStdString(n +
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
