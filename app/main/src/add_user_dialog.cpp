/*
 * Adds a user to the repository from a typed name and password. OK checks the lengths, then counts
 * the rows that already have the name, then inserts the row; the first check that fails ends the
 * attempt and leaves the dialog open. When nobody is identified yet, the new user becomes the
 * current one through the program's UserName and UserCode. However the dialog is hidden, the
 * password box is emptied.
 */
#include "ferrydesk/main/add_user_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ado/recordset.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/item_file.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// The first failing check's message, "" when the pair may be added.
std::string CheckNewUser(const std::string& name, const std::string& password) {
  // The limits count characters, not bytes: "Zoë" takes four bytes in UTF-8 but is three
  // characters long, just enough for a name. Both ends are allowed, 3 to 50 for the name and 5 to
  // 50 for the password.
  const int32_t nameLength = CharCount(name);
  const int32_t keyLength = CharCount(password);
  if (name.empty()) return "Empty Name";
  if (password.empty()) return "Empty key";
  if (nameLength < 3) return "Name too short";
  if (nameLength > 50) return "Name too long";
  if (keyLength < 5) return "key too short";
  if (keyLength > 50) return "key too long";
  return {};
}

}  // namespace

DlgAddUser::DlgAddUser(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgAddUser");
  setWindowTitle("Add User");
  auto* grid = new QGridLayout(this);
  QLabel* label1 = Make<QLabel>(this, "Label1", "User Name");
  UserTxt = Put<QLineEdit>(this, "UserTxt");
  QLabel* label2 = Make<QLabel>(this, "Label2", "Password");
  KeyTxt = Put<QLineEdit>(this, "KeyTxt");
  KeyTxt->setEchoMode(QLineEdit::Password);
  label1->setBuddy(UserTxt);
  label2->setBuddy(KeyTxt);
  grid->addWidget(label1, 0, 0);
  grid->addWidget(UserTxt, 0, 1);
  grid->addWidget(label2, 1, 0);
  grid->addWidget(KeyTxt, 1, 1);
  QPushButton* ok = Make<QPushButton>(this, "OKButton", "OK");
  ok->setDefault(true);
  QPushButton* cancel = Make<QPushButton>(this, "CancelButton", "Cancel");
  cancel->setAutoDefault(false);
  grid->addLayout(ButtonRow({}, {ok, cancel}), 2, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, &DlgAddUser::OKButton_Click);
  connect(cancel, &QPushButton::clicked, this, &DlgAddUser::CancelButton_Click);
  // With nobody identified, the program's user name is offered and the focus goes to the password;
  // an empty name box gets the focus itself.
  if (TheProgram().userID.empty()) UserTxt->setText(QString::fromStdString(TheProgram().UserName));
  (UserTxt->text().isEmpty() ? UserTxt : KeyTxt)->setFocus();
}

void DlgAddUser::hideEvent(QHideEvent* event) {
  KeyTxt->clear();
  QDialog::hideEvent(event);
}

void DlgAddUser::OKButton_Click() {
  // Both texts are trimmed before the checks, so a box with only blanks counts as empty, and the
  // trimmed password is the one stored.
  const std::string name = TrimSpaces(UserTxt->text().toStdString());
  const std::string password = TrimSpaces(KeyTxt->text().toStdString());
  if (std::string message = CheckNewUser(name, password); !message.empty()) {
    MsgBox(message, vbOKOnly);
    return;
  }
  Program& program = TheProgram();
  try {
    const std::string count = "SELECT COUNT(*) FROM [fdk_default_dbalias].USER WHERE USER_NAME=" + vb::SqlQuote(name);
    fdk::RecordsetPtr rows = program.Man().SQLRead(count);
    // The count is read before the recordset is closed, as its fields cannot be read afterwards.
    const bool taken = rows && !rows->Eof() && vb::CLng(rows->Fields(0).Value()) > 0;
    if (rows && rows->State() == ado::adStateOpen) rows->Close();
    if (taken) {
      MsgBox("Existing user name in database.", vbOKOnly);
      return;
    }
  } catch (const fdk::Error&) {
    return;  // the count failed: nothing is added, the dialog stays open
  }
  std::string errText;
  if (!AddRepositoryUser(name, password, program.FdkCon, errText)) {
    MsgBox("Add user failed" + (errText.empty() ? std::string(".") : " due to " + errText), vbOKOnly);
  } else if (program.userID.empty()) {
    // SetUserID works from these two fields, so both must be set before the call. If a user is
    // already identified, this branch is skipped and that user stays the current one.
    program.UserName = name;
    program.UserCode = password;
    SetUserID();
  }
  // Reached after a failed insert as well as a good one; hiding also clears the password through
  // hideEvent.
  hide();
}

void DlgAddUser::CancelButton_Click() { hide(); }

}  // namespace ferrydesk
