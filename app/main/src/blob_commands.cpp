// One binary value of a table into a file, and a file into a column of the
// rows a condition chooses.

#include <optional>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "blob_commands.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/querywindow/dlg_blob_file2.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "form_browser.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// " WHERE " and the condition as typed, when it holds more than blanks.
std::string Where(const std::string& condition) {
  // Trimming is used only for the test; the text itself goes in untouched. "ID=3" gives " WHERE
  // ID=3", while "   " gives an empty string, and the statement then applies to every row of the
  // table.
  return vb::Trim(condition).empty() ? std::string() : " WHERE " + condition;
}

}  // namespace

std::string BlobCommands::BlobSelectStatement(fdk::IDbFerry& man, const Answers& answers) {
  // KnownAlias raises an error for an alias the library does not know, so the pointer can be
  // dereferenced below without a check.
  fdk::AliasPtr alias = KnownAlias(man, answers.alias);
  return "SELECT " + QuoteAliasName(*alias, answers.column) + " FROM " + QuotedTableReference(*alias, answers.table) +
         Where(answers.condition);
}

std::string BlobCommands::BlobUpdateStatement(fdk::IDbFerry& man, const Answers& answers) {
  fdk::AliasPtr alias = KnownAlias(man, answers.alias);
  // The question mark is the parameter marker for the file's content, so the value never becomes
  // part of the statement text. The condition must follow it, as Where brings its own keyword.
  return "UPDATE " + QuotedTableReference(*alias, answers.table) + " SET " + QuoteAliasName(*alias, answers.column) +
         "=? " + Where(answers.condition);
}

BlobCommands::BlobCommands(FormMain& main) : QObject(&main), main_(main) {
  // The entries are looked up by name, so each string has to match the menu entry's name exactly,
  // mnySaveBlob included. The first entry goes straight to FormMain; the other two come to this
  // object.
  connect(main_.Menu("mnuExecBlob"), &QAction::triggered, &main_, &FormMain::ExecuteBlobQuery);
  connect(main_.Menu("mnySaveBlob"), &QAction::triggered, this, &BlobCommands::SaveBlobToFile);
  connect(main_.Menu("mnuLoadBlob"), &QAction::triggered, this, &BlobCommands::LoadBlobFromFile);
}

namespace {

// The dialog's answers, or none when it was cancelled; the dialog is
// unloaded either way.
std::optional<BlobCommands::Answers> AskBlobAnswers(const char* caption) {
  // The dialog is one shared instance, so Init runs before each showing.
  DlgBlobFile2& dialog = DlgBlobFile2::Instance();
  dialog.setWindowTitle(caption);
  dialog.Init();
  dialog.exec();
  std::optional<BlobCommands::Answers> answers;
  // The texts are copied out here because the controls are not to be read after Unload below.
  if (dialog.Confirmed)
    answers = BlobCommands::Answers{
        dialog.AliasCmb->currentText().toStdString(), dialog.DbTables->currentText().toStdString(),
        dialog.ColLongVar->currentText().toStdString(), dialog.ConditionText->text().toStdString(),
        dialog.FileNameText->text().toStdString()};
  DlgBlobFile2::Unload();
  return answers;
}

}  // namespace

void BlobCommands::SaveBlobToFile() {
  if (auto answers = AskBlobAnswers("Save Blob To File")) SaveBlobWithAnswers(*answers);
}

void BlobCommands::LoadBlobFromFile() {
  if (auto answers = AskBlobAnswers("Load Blob From File")) LoadBlobWithAnswers(*answers);
}

// Takes the answers as a plain value, so it also runs without the dialog, as FormMain's member of
// the same name does.
void BlobCommands::SaveBlobWithAnswers(const Answers& answers) {
  const std::string fileName = vb::Trim(answers.fileName);
  if (fileName.empty()) {
    MsgBox("No filename");
    return;
  }
  try {
    // Building the statement first means that an unknown alias ends in the catch below before the
    // file name is checked at all.
    const std::string statement = BlobSelectStatement(main_.Man(), answers);
    if (!CheckFileName(fileName, "W")) return;
    // Failure comes in two forms: a false result gives the bare message, an exception adds its own
    // text to it.
    if (!main_.Man().BlobToFile(statement, fileName)) MsgBox("Failed to save blob to file");
  } catch (const std::exception& e) {
    MsgBox(std::string("Failed to save blob to file. ") + e.what());
  }
}

void BlobCommands::LoadBlobWithAnswers(const Answers& answers) {
  const std::string fileName = vb::Trim(answers.fileName);
  if (fileName.empty()) {
    MsgBox("No filename");
    return;
  }
  try {
    // Same order as in SaveBlobWithAnswers, but the file is checked for reading ("R") and the
    // statement is an UPDATE.
    const std::string statement = BlobUpdateStatement(main_.Man(), answers);
    if (!CheckFileName(fileName, "R")) return;
    // Starts after the file check and lasts to the end of the try block. When an exception is
    // thrown, unwinding destroys it before the catch shows its message.
    HourGlassOn wait;
    if (!main_.Man().FileToBlob(statement, fileName)) MsgBox("Failed to load file to blob.");
  } catch (const std::exception& e) {
    MsgBox(std::string("Failed to load file to blob. ") + e.what());
  }
}

// FormMain's members of the group.
void FormMain::SaveBlobToFile() { blobCommands_->SaveBlobToFile(); }
void FormMain::LoadBlobFromFile() { blobCommands_->LoadBlobFromFile(); }
void FormMain::SaveBlobWithAnswers(const BlobAnswers& answers) { blobCommands_->SaveBlobWithAnswers(answers); }
void FormMain::LoadBlobWithAnswers(const BlobAnswers& answers) { blobCommands_->LoadBlobWithAnswers(answers); }
std::string FormMain::BlobSelectStatement(fdk::IDbFerry& man, const BlobAnswers& answers) {
  return BlobCommands::BlobSelectStatement(man, answers);
}
std::string FormMain::BlobUpdateStatement(fdk::IDbFerry& man, const BlobAnswers& answers) {
  return BlobCommands::BlobUpdateStatement(man, answers);
}

}  // namespace ferrydesk
