#include "ferrydesk/foundation/small_dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

myMsgBox::myMsgBox(QWidget* parent) : QDialog(parent) {
  setObjectName("myMsgBox");
  setWindowTitle("Dialog Caption");
  Message = Make<QLabel>(this, "Message");
  Message->setWordWrap(true);
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Message);
  layout->addLayout(buttons);
  resize(360, 120);
  connect(OKButton, &QPushButton::clicked, this, &myMsgBox::OKButton_Click);
  RegisterLoadedForm(this, "myMsgBox");
}

void myMsgBox::TurnOff() {
  hide();
  OKButton->setVisible(true);
}

void myMsgBox::SetText(const std::string& text, int16_t fontSize) {
  Message->setText(Q(text));
  QFont font = Message->font();
  font.setPointSize(fontSize < 1 ? 8 : fontSize);
  Message->setFont(font);
}

void myMsgBox::ButtonOff() { OKButton->setVisible(false); }

void myMsgBox::WaitUntilPainted() {
  if (isPainted || !isVisible()) return;
  QEventLoop loop;
  waiting_ = &loop;
  loop.exec();
  waiting_ = nullptr;
}

void myMsgBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  isPainted = true;
  if (waiting_) waiting_->quit();
}

void myMsgBox::OKButton_Click() { TurnOff(); }

namespace {

QPointer<DlgFileName>& FileNameDialog() {
  static QPointer<DlgFileName> dialog;
  return dialog;
}

}  // namespace

DlgFileName::DlgFileName(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgFileName");
  setWindowTitle("File Name");
  setModal(true);
  Label1 = Make<QLabel>(this, "Label1", "File Name:");
  Text1 = Make<QLineEdit>(this, "Text1");
  Text1->setAccessibleName("File Name:");
  Label1->setBuddy(Text1);
  Command1 = BrowseButton(this, "Command1");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");

  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(Text1, 1);
  row->addWidget(Command1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(ButtonRow({}, {OKButton, CancelButton}));
  resize(460, 110);

  connect(Command1, &QPushButton::clicked, this, &DlgFileName::Command1_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgFileName::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgFileName::CancelButton_Click);
  RegisterLoadedForm(this, "DlgFileName");
}

DlgFileName& DlgFileName::Instance() {
  QPointer<DlgFileName>& dialog = FileNameDialog();
  if (!dialog) dialog = new DlgFileName(TheProgram().frame.data());
  return *dialog;
}

void DlgFileName::Unload() {
  QPointer<DlgFileName>& dialog = FileNameDialog();
  delete dialog.data();
  dialog = nullptr;
}

void DlgFileName::SetFilter(const std::string& filter) {
  if (filter.find('|') != std::string::npos) {
    filter_ = filter;
    return;
  }
  std::string s = filter;
  if (s.find("*.") == std::string::npos) s = "*." + s;
  filter_ = "(" + s + ")|" + s;
}

void DlgFileName::SetMode(const std::string& mode) {
  const std::string m = vb::Upper(mode);
  if (m == "OPEN" || m == "READ") mode_ = "R";
  else if (m == "SAVE" || m == "WRITE") mode_ = "W";
  else if (!m.empty() && m.front() == 'R') mode_ = "R";
  else if (!m.empty() && m.front() == 'W') mode_ = "W";
}

std::string DlgFileName::GetFileName() const { return Trimmed(Text1); }

void DlgFileName::Command1_Click() {
  CommonDialog& chooser = TheProgram().CommonDialog1;
  chooser.Filter = filter_.empty() ? "(*.txt)|*.txt" : filter_;
  const bool chosen = mode_ == "R" ? chooser.ShowOpen() : chooser.ShowSave();
  // A cancel keeps what the box held, not a name chosen elsewhere.
  if (chosen) Text1->setText(Q(chooser.FileName));
}

void DlgFileName::OKButton_Click() {
  fileNameOk = true;
  accept();
}

void DlgFileName::CancelButton_Click() { reject(); }

void DlgFileName::reject() {
  // A close through the frame or Escape is a Cancel.
  fileNameOk = false;
  QDialog::reject();
}

HourGlassOn::HourGlassOn() { QApplication::setOverrideCursor(Qt::BusyCursor); }

HourGlassOn::~HourGlassOn() {
  QApplication::restoreOverrideCursor();
  if (form_) form_->repaint();
}

void HourGlassOn::SetForm(QWidget* form) {
  form_ = form;
  if (form_) form_->repaint();
}

size_t MyList::Slot(int16_t i) {
  if (i < 0 || i >= kSlots) vb::Raise(vb::kErrSubscript);
  return static_cast<size_t>(i);
}

void MyList::clear() {
  text_.fill({});
  order_.fill(0);
  count = 0;
}

const std::string& MyList::text(int16_t i) const { return text_[Slot(i)]; }
void MyList::setText(int16_t i, std::string value) { text_[Slot(i)] = std::move(value); }
int16_t MyList::order(int16_t i) const { return order_[Slot(i)]; }
void MyList::setOrder(int16_t i, int16_t value) { order_[Slot(i)] = value; }

}  // namespace ferrydesk
