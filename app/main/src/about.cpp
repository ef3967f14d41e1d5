/*
 * Shows the program's version, its notice and its rights line in an about box, and opens a modal
 * contact box from there. Both dialogs build their controls in the constructor and end through
 * accept(). The about box enters itself in the program's loaded forms as the last step of
 * construction and leaves them in its destructor. Apart from that, StartSysInfo looks for a system
 * information program through GetKeyValue's registry reads and has the desktop start it, or says
 * that there is none.
 */
#include "ferrydesk/main/about.h"

#include <filesystem>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/program_icon.h"
#include "registry/registry.h"

namespace ferrydesk {

namespace {

const char kNotice[] =
    "Ferrydesk is free to use, copy and change. It comes with no warranty: "
    "check what a job or a transfer did before you rely on it.";
const char kRights[] = "Copyright (c) the Ferrydesk developers.";

}  // namespace

// The minor number is padded with zeros to three digits and a major number of 0 is left out: (1,
// 2) gives "1.002", (0, 5) gives ".005" and (1, 1234) gives "1.1234". A minus sign is put back
// after the padding, so (1, -5) gives "1.-005".
std::string FormatVersion(int32_t major, int32_t minor) {
  std::string text = major == 0 ? std::string() : std::to_string(major);
  std::string minorText = std::to_string(minor < 0 ? -minor : minor);
  if (minorText.size() < 3) minorText.insert(0, 3 - minorText.size(), '0');
  return text + "." + (minor < 0 ? "-" : "") + minorText;
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(QString("About ") + kProgramTitle);
  auto* grid = new QGridLayout(this);
  QLabel* picIcon = Make<QLabel>(this, "picIcon", {});
  picIcon->setPixmap(ProgramIcon().pixmap(48, 48));
  picIcon->setAccessibleName("Program icon");
  grid->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(Make<QLabel>(this, "Label2", "Ferry Works for Linux "), 0, 1);
  lblVersion = Make<QLabel>(this, "lblVersion", QString::fromStdString("Version " + FormatVersion(1, 2)));
  grid->addWidget(lblVersion, 1, 1);
  QLabel* description = Make<QLabel>(this, "lblDescription", kNotice);
  description->setWordWrap(true);
  grid->addWidget(description, 2, 1);
  grid->addWidget(Make<QLabel>(this, "Label1", kRights), 3, 1);
  QPushButton* ok = Make<QPushButton>(this, "cmdOK", "OK");
  ok->setDefault(true);
  QPushButton* contact = Make<QPushButton>(this, "cmdContact", "Contact Info...");
  grid->addLayout(ButtonRow({}, {ok, contact}), 4, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
  connect(contact, &QPushButton::clicked, this, &frmAbout::cmdContact_Click);
  TheProgram().LoadedForms.Add(this, "frmAbout");
}

frmAbout::~frmAbout() {
  // The name must be the one the constructor registered. The test skips the removal when the entry
  // has already gone.
  if (TheProgram().LoadedForms.Exists("frmAbout")) TheProgram().LoadedForms.Remove("frmAbout");
}

bool frmAbout::GetKeyValue(const std::string& rootKey, const std::string& keyName, const std::string& valueName,
                           std::string& value) {
  // Cleared first, so a failed read leaves an empty text and not the caller's earlier value.
  value.clear();
  std::string text;
  if (!fdk::RegGetByPath(rootKey + "\\" + keyName + "\\" + valueName, text)) return false;
  // Registry strings can be stored with their terminator, which a std::string would keep as a real
  // last character and carry into a path. One such character is dropped.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  value = text;
  return true;
}

// The first value names the program itself and is started as it stands. The second names only a
// folder, so the file name is added and the file must exist. Once the first value is read, the
// second is not looked at.
void frmAbout::StartSysInfo() {
  std::string path;
  if (GetKeyValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path)) {
    TheDesktop().StartProgram(path, {});
    return;
  }
  if (GetKeyValue("HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path)) {
    std::error_code error;
    const std::string program = path + "/MSINFO32.EXE";
    // The error_code form does not throw on a file system error; the program then counts as not
    // found and the message below appears.
    if (std::filesystem::exists(program, error)) {
      TheDesktop().StartProgram(program, {});
      return;
    }
  }
  MsgBox("System Information Is Unavailable At This Time", vbOKOnly);
}

void frmAbout::cmdOK_Click() { accept(); }

void frmAbout::cmdContact_Click() {
  DlgContactInfo contact(this);
  contact.exec();
}

DlgContactInfo::DlgContactInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgContactInfo");
  setWindowTitle("Contact Information");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Make<QLabel>(this, "Label3", "The Ferrydesk developers"));
  auto* text = new QPlainTextEdit(this);
  text->setObjectName("Text1");
  text->setReadOnly(true);
  text->setAccessibleName("Contacts");
  text->setPlainText(
      "Questions, faults and ideas: the Ferrydesk project's issue tracker.\r\n"
      "The README beside the program says how to build and run it.");
  layout->addWidget(text);
  layout->addWidget(Make<QLabel>(this, "Label2",
                                 "Please name the version from the about box\r\n"
                                 "and what you did before the fault."));
  QPushButton* web = Make<QPushButton>(this, "cmdVisitWeb", "Visit Web Site");
  QPushButton* ok = Make<QPushButton>(this, "OKButton", "OK");
  ok->setDefault(true);
  layout->addLayout(ButtonRow({web}, {ok}));
  connect(ok, &QPushButton::clicked, this, &DlgContactInfo::OKButton_Click);
}

void DlgContactInfo::OKButton_Click() { accept(); }

}  // namespace ferrydesk
