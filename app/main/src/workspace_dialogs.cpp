/*
 * Builds the two modal dialogs that ask for a workspace file, one for loading and one for saving,
 * out of a shared file row and shared answer handling. OK and Cancel record the answer in
 * Confirmed and merely hide the dialog, so the caller can still read the file box afterwards.
 * Rejecting a dialog, for example with Escape, is sent through Cancel and so also sets the flag.
 * Each dialog enters itself in the program's LoadedForms at the end of its constructor and leaves
 * the list in its destructor.
 */
#include "ferrydesk/main/workspace_dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// Description and pattern, separated by a bar.
const char kWorkspaceFilter[] = "(*.fdk)|*.fdk";

// The program's file dialog; a cancel leaves the box as it was.
void BrowseInto(QLineEdit* box, bool save) {
  // The dialog object belongs to the program and is shared, so the filter is set before each
  // showing.
  CommonDialog& dialog = TheProgram().CommonDialog1;
  dialog.Filter = kWorkspaceFilter;
  if (save ? dialog.ShowSave() : dialog.ShowOpen()) box->setText(QString::fromStdString(dialog.FileName));
}

// The label, box and button come back through the reference parameters, which are the calling
// dialog's own members. `parent` owns the widgets; the row only arranges them, with the box taking
// the spare width.
QHBoxLayout* FileRow(QWidget* parent, QLabel*& label, QLineEdit*& box, QPushButton*& browse, const char* browseName) {
  label = Make<QLabel>(parent, "Label1", "File Name");
  box = Put<QLineEdit>(parent, "txtFileName");
  box->setAccessibleName("File Name");
  label->setBuddy(box);
  browse = Make<QPushButton>(parent, browseName, "...");
  browse->setAccessibleName("Browse");
  // In a QDialog a push button is an auto-default by default, and Enter in the file box could
  // press Browse.
  browse->setAutoDefault(false);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(box, 1);
  row->addWidget(browse);
  return row;
}

// OK and Cancel set the flag and hide the dialog, which ends its showing.
void ConnectAnswers(QDialog* dialog, bool* confirmed, QPushButton* ok, QPushButton* cancel) {
  // Hiding a dialog ends its exec(), so the flag has to be set before hide() for the code after
  // exec() to see it.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, confirmed] {
    *confirmed = true;
    dialog->hide();
    dialog->repaint();
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, confirmed] {
    *confirmed = false;
    dialog->hide();
  });
}

}  // namespace

DlgLoadWS::DlgLoadWS(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgLoadWS");
  setWindowTitle("Load Workspace");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FileRow(this, Label1, txtFileName, cmdBrowse, "cmdBrowse"));
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  // With no auto-default button left, Enter in the file box is decided by eventFilter alone.
  OKButton->setAutoDefault(false);
  CancelButton->setAutoDefault(false);
  layout->addStretch();
  layout->addLayout(ButtonRow({}, {OKButton, CancelButton}));
  resize(440, 110);
  txtFileName->installEventFilter(this);
  connect(cmdBrowse, &QPushButton::clicked, this, [this] { BrowseInto(txtFileName, false); });
  ConnectAnswers(this, &Confirmed, OKButton, CancelButton);
  TheProgram().LoadedForms.Add(this, "DlgLoadWS");
}

DlgLoadWS::~DlgLoadWS() {
  // Asks first, because the entry may already have been taken out of the list by the time the
  // dialog ends.
  if (TheProgram().LoadedForms.Exists("DlgLoadWS")) TheProgram().LoadedForms.Remove("DlgLoadWS");
}

// Enter in the file box: OK with a name, Cancel without one.
bool DlgLoadWS::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtFileName && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The name is trimmed for the test, so a box holding just blanks counts as empty and
      // cancels. Returning true afterwards keeps the key from reaching the box and the dialog.
      if (vb::Trim(txtFileName->text().toStdString()).empty()) CancelButton->click();
      else OKButton->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DlgLoadWS::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog can be shown again after it was hidden, so the focus is put back into the file box
  // at each showing.
  txtFileName->setFocus();
}

// QDialog calls this for Escape and for closing the window. Going through Cancel clears Confirmed;
// otherwise a true from an earlier showing would remain.
void DlgLoadWS::reject() { CancelButton->click(); }

DlgSaveWS::DlgSaveWS(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSaveWS");
  setWindowTitle("Save Workspace");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FileRow(this, Label1, txtFileName, Command1, "Command1"));
  Check1 = Put<QCheckBox>(this, "Check1");
  Check1->setText("Do Encryption");
  layout->addWidget(Check1);
  Frame1 = Put<QGroupBox>(this, "Frame1");
  Frame1->setTitle("Notice");
  // The scrambling is no encryption; the notice says what it does.
  Label2 = Make<QLabel>(Frame1, "Label2",
                        "Encryption only scrambles the file: it hides the passwords from a casual look, not from "
                        "anyone who has the file and this program. Keep your workspace file in a secure place.");
  Label2->setWordWrap(true);
  auto* notice = new QVBoxLayout(Frame1);
  notice->addWidget(Label2);
  layout->addWidget(Frame1);
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  layout->addLayout(ButtonRow({}, {OKButton, CancelButton}));
  resize(440, 220);
  // Passes true to get the save dialog, where DlgLoadWS asks for an existing file.
  connect(Command1, &QPushButton::clicked, this, [this] { BrowseInto(txtFileName, true); });
  ConnectAnswers(this, &Confirmed, OKButton, CancelButton);
  TheProgram().LoadedForms.Add(this, "DlgSaveWS");
}

DlgSaveWS::~DlgSaveWS() {
  if (TheProgram().LoadedForms.Exists("DlgSaveWS")) TheProgram().LoadedForms.Remove("DlgSaveWS");
}

// As in DlgLoadWS, so that Escape cannot leave an earlier OK standing.
void DlgSaveWS::reject() { CancelButton->click(); }

}  // namespace ferrydesk
