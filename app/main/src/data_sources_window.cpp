/*
 * Shows the ODBC data sources of the user and the system in a dialog, and opens the user's own
 * file for editing. The constructor builds the controls and then calls Refresh, which reads the
 * sources anew each time and keeps no copy outside the tree. Editing first passes through
 * EnsureUserOdbcIni, so that there is a file to open, and then leaves the work to the desktop.
 * Changes made there appear in the list after the next Refresh.
 */
#include "ferrydesk/main/data_sources_window.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "odbc/data_sources.h"
#include "registry/registry.h"
#include "vb/error.h"
#include "vb/errors.h"

namespace ferrydesk {

namespace {

// Each line starts with a semicolon, the comment sign of such files, so a newly made file defines
// no data source until the user edits it.
const char kExample[] =
    "; ODBC data sources of this user: one section per data source, its name\n"
    "; in brackets. Remove the \"; \" before an example's lines and fill in the\n"
    "; server, the database and the user; the password is asked when an alias\n"
    "; connects, or give it in the alias.\n"
    ";\n"
    "; [MyPostgres]\n"
    "; Driver=PostgreSQL Unicode\n"
    "; Servername=db.example.org\n"
    "; Port=5432\n"
    "; Database=sales\n"
    "; Username=me\n"
    ";\n"
    "; [MyMariaDB]\n"
    "; Driver=MariaDB Unicode\n"
    "; Server=db.example.org\n"
    "; Port=3306\n"
    "; Database=sales\n"
    "; User=me\n";

}  // namespace

void EnsureUserOdbcIni(const std::string& path) {
  std::error_code error;
  // An existing file is left as it is, with its content and its permissions.
  if (std::filesystem::exists(path, error)) return;
  // Creates the file empty. The mode is narrowed to reading and writing by the owner before any
  // text goes in, and chmod needs the file to exist by then.
  std::ofstream file(path, std::ios::binary);
  if (!file) throw fdk::Error(vb::kErrPathFileAccess, "DlgDataSources", "The file " + path + " cannot be made.");
  ::chmod(path.c_str(), 0600);  // data sources may hold passwords
  file << kExample;
  // Closing flushes the buffer, so the test after it also catches a write that fails only at this
  // point, such as on a full disk.
  file.close();
  if (!file) throw fdk::Error(vb::kErrPathFileAccess, "DlgDataSources", "The file " + path + " cannot be written.");
}

DlgDataSources::DlgDataSources(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDataSources");
  setWindowTitle("ODBC Data Sources");
  SourceList = Put<QTreeWidget>(this, "SourceList");
  SourceList->setAccessibleName("Data sources");
  SourceList->setHeaderLabels({"Data Source", "Driver", "Defined In"});
  SourceList->setRootIsDecorated(false);
  SourceList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Both labels start empty and get their paths from Refresh.
  UserFileLbl = Make<QLabel>(this, "UserFileLbl", {});
  SystemFileLbl = Make<QLabel>(this, "SystemFileLbl", {});
  for (QLabel* label : {UserFileLbl, SystemFileLbl}) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  EditCmd = Make<QPushButton>(this, "EditCmd", "Edit My Data Sources");
  RefreshCmd = Make<QPushButton>(this, "RefreshCmd", "Refresh");
  CloseCmd = Make<QPushButton>(this, "CloseCmd", "Close");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SourceList);
  layout->addWidget(UserFileLbl);
  layout->addWidget(SystemFileLbl);
  layout->addLayout(ButtonRow({EditCmd, RefreshCmd}, {CloseCmd}));
  connect(EditCmd, &QPushButton::clicked, this, &DlgDataSources::EditCmd_Click);
  connect(RefreshCmd, &QPushButton::clicked, this, &DlgDataSources::Refresh);
  connect(CloseCmd, &QPushButton::clicked, this, &QDialog::accept);
  resize(560, 320);
  // Has to come after the controls are made, since it writes into the tree and both labels.
  Refresh();
}

void DlgDataSources::Refresh() {
  // Deletes the old items, which the tree owns; the new ones below are handed to it through their
  // parent argument.
  SourceList->clear();
  for (const odbc::DataSource& source : odbc::ListDataSources())
    new QTreeWidgetItem(SourceList, {QString::fromStdString(source.name), QString::fromStdString(source.driver),
                                     source.user ? "user" : "system"});
  UserFileLbl->setText(QString::fromStdString("Your data sources: " + fdk::UserOdbcIni()));
  SystemFileLbl->setText(QString::fromStdString("System data sources: " + fdk::SystemOdbcIni()));
}

void DlgDataSources::EditCmd_Click() {
  const std::string path = fdk::UserOdbcIni();
  try {
    // Throws when the file cannot be made or written; the catch then shows the reason and nothing
    // is opened.
    EnsureUserOdbcIni(path);
    TheDesktop().OpenUrl(path);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly | vbExclamation);
  }
}

}  // namespace ferrydesk
