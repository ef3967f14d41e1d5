#include "ferrydesk/querywindow/dlg_add_alias.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ado/provider.h"
#include "fdk/facade/secrets.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/notifier.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "grid_result.h"
#include "odbc/data_sources.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr const char* kNoSource = "(None)";

QLineEdit* NamedBox(QWidget* parent, const char* name, const char* label, QFormLayout* form) {
  auto* box = Make<QLineEdit>(parent, name);
  box->setAccessibleName(label);
  form->addRow(label, box);
  return box;
}

QLineEdit* PasswordBox(QWidget* parent, const char* name, QFormLayout* form) {
  QLineEdit* box = NamedBox(parent, name, "Password", form);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

QRadioButton* NamedOption(QWidget* parent, const char* name, const char* caption, QHBoxLayout* row) {
  auto* option = Make<QRadioButton>(parent, name, caption);
  row->addWidget(option);
  return option;
}

// A text box with its button on one form row.
void AddBoxWithButton(QFormLayout* form, const char* label, QLineEdit* box, QPushButton* button) {
  auto* row = new QHBoxLayout;
  row->addWidget(box, 1);
  row->addWidget(button);
  form->addRow(label, row);
}

QGroupBox* TabFrame(QTabWidget* tabs, const char* tab, const char* name, const char* caption) {
  auto* page = new QWidget(tabs);
  auto* frame = Make<QGroupBox>(page, name, caption);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(frame);
  tabs->addTab(page, tab);
  return frame;
}

// Shows the program's file dialog; the chosen name, nothing on a cancel.
std::optional<std::string> BrowseOpen(const std::string& filter) {
  CommonDialog& chooser = TheProgram().CommonDialog1;
  chooser.Filter = filter;
  if (!chooser.ShowOpen()) return std::nullopt;
  return chooser.FileName;
}

}  // namespace

DlgAddAlias::DlgAddAlias(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgAddAlias");
  setWindowTitle("Define DbAlias");
  setModal(true);
  SSTab1 = Make<QTabWidget>(this, "SSTab1");

  Frame1 = TabFrame(SSTab1, "ODBC", "Frame1", "DB Alias For ODBC Data Source");
  auto* form1 = new QFormLayout(Frame1);
  txtAliaName1 = NamedBox(Frame1, "txtAliaName1", "Alias Name", form1);
  cboDSNList = Make<QComboBox>(Frame1, "cboDSNList");
  cboDSNList->setEditable(true);
  cboDSNList->setAccessibleName("DSN");
  cmdRefresh = Make<QPushButton>(Frame1, "cmdRefresh", "Refresh");
  auto* dsnRow = new QHBoxLayout;
  dsnRow->addWidget(cboDSNList, 1);
  dsnRow->addWidget(cmdRefresh);
  form1->addRow("DSN", dsnRow);
  txtUID1 = NamedBox(Frame1, "txtUID1", "UID", form1);
  txtPWD1 = PasswordBox(Frame1, "txtPWD1", form1);
  txtDatabase = NamedBox(Frame1, "txtDatabase", "Database", form1);

  Frame2 = TabFrame(SSTab1, "File Database", "Frame2", "Db Alias For HTML/XLS/MDB File ");
  auto* form2 = new QFormLayout(Frame2);
  txtAliaName2 = NamedBox(Frame2, "txtAliaName2", "Alias Name", form2);
  txtFileName = Make<QLineEdit>(Frame2, "txtFileName");
  txtFileName->setAccessibleName("File Name");
  cmdBrowseFile = Make<QPushButton>(Frame2, "cmdBrowseFile", "Browse...");
  AddBoxWithButton(form2, "File Name", txtFileName, cmdBrowseFile);
  auto* fileKinds = new QHBoxLayout;
  OptionHTML = NamedOption(Frame2, "OptionHTML", "HTML", fileKinds);
  OptionXLS = NamedOption(Frame2, "OptionXLS", "XLS", fileKinds);
  OptionMDB = NamedOption(Frame2, "OptionMDB", "MDB", fileKinds);
  fileKinds->addStretch();
  form2->addRow("", fileKinds);
  txtUID2 = NamedBox(Frame2, "txtUID2", "User ID", form2);
  txtPWD2 = PasswordBox(Frame2, "txtPWD2", form2);

  Frame3 = TabFrame(SSTab1, "Dir Database", "Frame3", "Db Alias for Text/Dbase/Paradox");
  auto* form3 = new QFormLayout(Frame3);
  txtAliaName3 = NamedBox(Frame3, "txtAliaName3", "Alias Name", form3);
  txtDirName = Make<QLineEdit>(Frame3, "txtDirName");
  txtDirName->setAccessibleName("Database Dir");
  cmdBrowse2 = Make<QPushButton>(Frame3, "cmdBrowse2", "Browse...");
  AddBoxWithButton(form3, "Database Dir", txtDirName, cmdBrowse2);
  auto* dirKinds = new QHBoxLayout;
  OptionTXT = NamedOption(Frame3, "OptionTXT", "txt", dirKinds);
  OptionDbase = NamedOption(Frame3, "OptionDbase", "dBase", dirKinds);
  OptionFoxpro = NamedOption(Frame3, "OptionFoxpro", "FoxPro", dirKinds);
  OptionParadox = NamedOption(Frame3, "OptionParadox", "Paradox", dirKinds);
  dirKinds->addStretch();
  form3->addRow("", dirKinds);
  txtUID3 = NamedBox(Frame3, "txtUID3", "User ID", form3);
  txtPWD3 = PasswordBox(Frame3, "txtPWD3", form3);

  cmdOK = Make<QPushButton>(this, "cmdOK", "OK");
  cmdOK->setDefault(true);
  cmdCancel = Make<QPushButton>(this, "cmdCancel", "Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSTab1, 1);
  AddDialogButtons(layout, cmdOK, cmdCancel);
  resize(480, 300);

  connect(cmdRefresh, &QPushButton::clicked, this, &DlgAddAlias::cmdRefresh_Click);
  connect(cmdBrowseFile, &QPushButton::clicked, this, &DlgAddAlias::cmdBrowseFile_Click);
  connect(cmdBrowse2, &QPushButton::clicked, this, &DlgAddAlias::cmdBrowse2_Click);
  connect(cmdOK, &QPushButton::clicked, this, &DlgAddAlias::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &DlgAddAlias::cmdCancel_Click);
  RegisterLoadedForm(this, "DlgAddAlias");
  GetDSNsAndDrivers();
}

void DlgAddAlias::GetDSNsAndDrivers() {
  cboDSNList->addItem(kNoSource);
  for (const odbc::DataSource& source : odbc::ListDataSources())
    if (!vb::Trim(source.name).empty()) cboDSNList->addItem(Q(source.name));
  cboDSNList->setCurrentIndex(0);
}

void DlgAddAlias::cmdRefresh_Click() {
  cboDSNList->clear();
  GetDSNsAndDrivers();
}

void DlgAddAlias::cmdBrowseFile_Click() {
  std::string filter;
  if (OptionHTML->isChecked()) {
    filter = "(*.html;*.htm)|*.html;*.htm";
  } else if (OptionXLS->isChecked()) {
    filter = "(*.xls)|*.xls";
  } else if (OptionMDB->isChecked()) {
    // A SQLite file stands where an Access file does.
    filter = "(*.mdb;*.db;*.sqlite;*.sqlite3)|*.mdb;*.db;*.sqlite;*.sqlite3";
  }
  // A cancel keeps what the box held, not a name chosen elsewhere.
  if (std::optional<std::string> chosen = BrowseOpen(filter)) txtFileName->setText(Q(*chosen));
}

void DlgAddAlias::cmdBrowse2_Click() {
  std::string filter;
  if (OptionTXT->isChecked()) {
    filter = "(*.txt)|*.txt";
  } else if (OptionDbase->isChecked() || OptionFoxpro->isChecked()) {
    filter = "(*.dbf)|*.dbf";
  } else if (OptionParadox->isChecked()) {
    filter = "(*.db)|*.db";
  }
  std::optional<std::string> chosen = BrowseOpen(filter);
  if (!chosen) return;
  // The folder that holds the picked file, without a final "/".
  const size_t slash = chosen->rfind('/');
  std::string folder = *chosen;
  if (slash != std::string::npos) folder = slash == 0 ? "/" : chosen->substr(0, slash);
  txtDirName->setText(Q(folder));
}

void DlgAddAlias::cmdOK_Click() {
  switch (SSTab1->currentIndex()) {
    case 0:
      txtAliaName2->clear();
      txtAliaName3->clear();
      break;
    case 1:
      txtAliaName1->clear();
      txtAliaName3->clear();
      break;
    default:
      txtAliaName1->clear();
      txtAliaName2->clear();
      break;
  }
  if (TextBoxIsEmpty(txtAliaName1) && TextBoxIsEmpty(txtAliaName2) && TextBoxIsEmpty(txtAliaName3)) {
    MsgBox("Dbalias name is a must");
    return;
  }
  if (!TextBoxIsEmpty(txtAliaName1)) {
    const std::string source = cboDSNList->currentText().toStdString();
    const bool noSource = source.empty() || source == kNoSource;
    if (noSource && TextBoxIsEmpty(txtDatabase)) {
      MsgBox("No datasource specified");
      return;
    }
    AliasName = vb::Lower(Trimmed(txtAliaName1));
    DSN = noSource ? std::string() : source;
    Database = Trimmed(txtDatabase);
    UID = Trimmed(txtUID1);
    PWD = Trimmed(txtPWD1);
  } else if (!TextBoxIsEmpty(txtAliaName2)) {
    if (TextBoxIsEmpty(txtFileName)) {
      MsgBox("Database file not specified");
      return;
    }
    AliasName = vb::Lower(Trimmed(txtAliaName2));
    DSN.clear();
    Database = Trimmed(txtFileName);
    UID = Trimmed(txtUID2);
    PWD = Trimmed(txtPWD2);
  } else {
    if (TextBoxIsEmpty(txtDirName)) {
      MsgBox("Directory for database files not specified");
      return;
    }
    AliasName = vb::Lower(Trimmed(txtAliaName3));
    DSN.clear();
    Database = Trimmed(txtDirName);
    if (OptionTXT->isChecked()) {
      Database += "/*.txt";
    } else if (OptionDbase->isChecked()) {
      Database += "/*.dbf";
    }
    UID = Trimmed(txtUID3);
    PWD = Trimmed(txtPWD3);
  }
  Confirmed = true;
  hide();
}

void DlgAddAlias::cmdCancel_Click() {
  Confirmed = false;
  hide();
}

void DlgAddAlias::reject() { cmdCancel_Click(); }

std::string FailureCause(const std::exception& error) {
  std::string cause;
  if (const auto* driver = dynamic_cast<const ado::ProviderError*>(&error)) {
    for (const ado::ErrorRecord& record : driver->records()) {
      if (!cause.empty()) cause += "\r\n";
      if (!record.sqlState.empty()) cause += "[" + record.sqlState + "] ";
      cause += vb::TrimView(record.description);
    }
  }
  if (cause.empty()) cause = error.what();
  return fdk::MaskPasswords(cause);
}

std::string ConnectionFailure(fdk::IDbAlias& alias) {
  // The cause is reported once, by the caller: the library's own box about
  // the connection is held back meanwhile.
  struct QuietLibrary {
    std::shared_ptr<fdk::Notifier> saved = fdk::SetNotifier(std::make_shared<fdk::RecordingNotifier>());
    ~QuietLibrary() { fdk::SetNotifier(saved); }
  } quiet;
  try {
    if (alias.GetConnection()) return {};
    return "No connection was opened.";
  } catch (const std::exception& error) {
    return FailureCause(error);
  }
}

std::string AddFailedText(const std::string& aliasName, const std::string& cause) {
  std::string text = "Failed to add dbalias " + aliasName + ", cannot open it";
  if (!cause.empty()) text += "\r\n" + cause;
  return text;
}

std::string AddAliasByDialog(const std::function<void(const std::string& aliasName)>& open) {
  DlgAddAlias& dialog = DlgAddAlias::Instance();
  ClearTextControls(&dialog);
  // A failure shows why and brings the dialog back with what was typed.
  for (;;) {
    dialog.exec();
    if (!DlgAddAlias::Confirmed) return {};
    HourGlassOn busy;
    const std::string name = DlgAddAlias::AliasName;
    fdk::IDbFerry& man = TheProgram().Man();
    try {
      // The password goes to the library only, never to the trace.
      TraceProcName("MainForm.doAddAlias");
      TraceLine("call man.AddDbAlias for " + name);
      man.AddDbAlias(name, DlgAddAlias::Database, DlgAddAlias::DSN, DlgAddAlias::UID, DlgAddAlias::PWD);
      TraceLine("man.AddDbAlias Ok");
    } catch (const std::exception& e) {
      MsgBox(FailureCause(e));
      continue;
    }
    std::string cause;
    try {
      fdk::AliasPtr alias = man.GetDbAlias(name);
      cause = alias ? ConnectionFailure(*alias) : "The alias was not registered.";
    } catch (const std::exception& e) {
      cause = FailureCause(e);
    }
    if (!cause.empty()) {
      TraceLine("open connection failed");
      try {
        man.RemoveDbAlias(name);
      } catch (const std::exception&) {}
      MsgBox(AddFailedText(name, cause));
      continue;
    }
    if (open) open(name);
    return name;
  }
}

}  // namespace ferrydesk
