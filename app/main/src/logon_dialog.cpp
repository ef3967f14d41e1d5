#include "ferrydesk/main/logon_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/item_file.h"

namespace ferrydesk {

namespace {

constexpr char kCrLf[] = "\r\n";

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  QPushButton* button = Make<QPushButton>(parent, name, text);
  button->setAutoDefault(false);
  return button;
}

std::string Text(const QLineEdit* box) { return TrimSpaces(box->text().toStdString()); }

}  // namespace

std::string LogonInfoPath() { return TheProgram().AppFolder + kLogonInfoFile; }

FDKLogonDlg::FDKLogonDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FDKLogonDlg");
  setWindowTitle("Welcome to Ferry Works");
  auto* outer = new QVBoxLayout(this);
  Frame1 = Put<QGroupBox>(this, "Frame1");
  auto* grid = new QGridLayout(Frame1);
  const struct {
    const char* label;
    const char* caption;
    const char* box;
  } rows[] = {{"Label1", "User Name", "UserTxt"},
              {"PwdLabel", "Password", "PasswordTxt"},
              {"Label2", "FDK Database", "FdkTxt"},
              {"Label3", "Workspace File", "WksTxt"}};
  QLineEdit* boxes[4];
  for (int i = 0; i < 4; ++i) {
    QLabel* label = Make<QLabel>(Frame1, rows[i].label, rows[i].caption);
    boxes[i] = Put<QLineEdit>(Frame1, rows[i].box);
    label->setBuddy(boxes[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(boxes[i], i, 1);
  }
  UserTxt = boxes[0];
  PasswordTxt = boxes[1];
  FdkTxt = boxes[2];
  WksTxt = boxes[3];
  PasswordTxt->setEchoMode(QLineEdit::Password);
  QPushButton* fdkSelect = Button(Frame1, "fdkSelect", "...");
  QPushButton* wrkSelect = Button(Frame1, "wrkSelect", "...");
  fdkSelect->setAccessibleName("Choose FDK Database");
  wrkSelect->setAccessibleName("Choose Workspace File");
  grid->addWidget(fdkSelect, 2, 2);
  grid->addWidget(wrkSelect, 3, 2);
  QPushButton* ok = Button(Frame1, "OKButton", "OK");
  ok->setDefault(true);
  QPushButton* cancel = Button(Frame1, "CancelButton", "Cancel");
  QPushButton* save = Button(Frame1, "cmdSave", "Save LogOn Info");
  grid->addLayout(ButtonRow({ok, cancel}, {save}), 4, 0, 1, 3);
  outer->addWidget(Frame1);

  LoadMsgCmd = Button(this, "LoadMsgCmd", "Loading.Please wait.");
  LoadMsgTxt = Put<QPlainTextEdit>(this, "LoadMsgTxt");
  LoadMsgTxt->setReadOnly(true);
  LoadMsgTxt->setAccessibleName("Loading notice");
  LoadMsgTxt->setMaximumHeight(60);
  outer->addWidget(LoadMsgCmd);
  outer->addWidget(LoadMsgTxt);
  LoadMsgCmd->hide();
  LoadMsgTxt->hide();
  LoadMsgTxt->setPlainText(QString(kCrLf) + "  Loading. Please wait.");

  connect(ok, &QPushButton::clicked, this, &FDKLogonDlg::OKButton_Click);
  connect(cancel, &QPushButton::clicked, this, &FDKLogonDlg::CancelButton_Click);
  connect(save, &QPushButton::clicked, this, &FDKLogonDlg::cmdSave_Click);
  connect(wrkSelect, &QPushButton::clicked, this, &FDKLogonDlg::wrkSelect_Click);
  LoadLogonInfo();
  // The cursor where typing starts: the password once a name is saved.
  (UserTxt->text().isEmpty() ? UserTxt : PasswordTxt)->setFocus();
}

FDKLogonDlg::~FDKLogonDlg() {
  if (cursorPushed_) QApplication::restoreOverrideCursor();
}

void FDKLogonDlg::WaitOn() {
  Frame1->hide();
  if (!cursorPushed_) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    cursorPushed_ = true;
  }
}

// The password is never stored, so its box is never filled from the file.
void FDKLogonDlg::LoadLogonInfo() {
  std::vector<std::string> items(4);
  const fdk::ScramblerKeys& keys = LogonKeys();
  if (!LoadItemList(LogonInfoPath(), kCrLf, keys.digitKey, keys.letterKey, items).empty()) return;
  UserTxt->setText(QString::fromStdString(items[0]));
  FdkTxt->setText(QString::fromStdString(items[2]));
  WksTxt->setText(QString::fromStdString(items[3]));
}

void FDKLogonDlg::cmdSave_Click() {
  const std::vector<std::string> items{Text(UserTxt), std::string(), Text(FdkTxt), Text(WksTxt)};
  const fdk::ScramblerKeys& keys = LogonKeys();
  const std::string error = SaveItemList(LogonInfoPath(), kCrLf, keys.digitKey, keys.letterKey, items);
  if (!error.empty()) MsgBox(error, vbOKOnly);
}

// A cancelled chooser leaves the box as it was.
void FDKLogonDlg::wrkSelect_Click() {
  CommonDialog& dialog = TheProgram().CommonDialog1;
  dialog.Filter = "(*.fdk)|*.fdk";
  if (dialog.ShowOpen()) WksTxt->setText(QString::fromStdString(dialog.FileName));
}

void FDKLogonDlg::Answer(bool ok) {
  if (answered_) return;
  answered_ = true;
  logonOk = ok;
  LoadMsgCmd->show();
  LoadMsgTxt->show();
  repaint();
  TheProgram().GoOn = true;
  emit answered();
}

void FDKLogonDlg::OKButton_Click() { Answer(true); }
void FDKLogonDlg::CancelButton_Click() { Answer(false); }

// The close box and Escape count as Cancel; the dialog stays as the
// loading notice until the main window ends it.
void FDKLogonDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  Answer(false);
}

void FDKLogonDlg::reject() { Answer(false); }

}  // namespace ferrydesk
