// The main window's binary column values: the query box through the
// library's binary-aware run, one value of a table into a file, and a
// file into a column of the rows a condition chooses.

#include <optional>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/main/form_main.h"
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
  return vb::Trim(condition).empty() ? std::string() : " WHERE " + condition;
}

}  // namespace

std::string FormMain::BlobSelectStatement(fdk::IDbFerry& man, const BlobAnswers& answers) {
  fdk::AliasPtr alias = KnownAlias(man, answers.alias);
  return "SELECT " + QuoteAliasName(*alias, answers.column) + " FROM " + QuotedTableReference(*alias, answers.table) +
         Where(answers.condition);
}

std::string FormMain::BlobUpdateStatement(fdk::IDbFerry& man, const BlobAnswers& answers) {
  fdk::AliasPtr alias = KnownAlias(man, answers.alias);
  return "UPDATE " + QuotedTableReference(*alias, answers.table) + " SET " + QuoteAliasName(*alias, answers.column) +
         "=? " + Where(answers.condition);
}

void FormMain::BuildBlobCommands() {
  connect(Menu("mnuExecBlob"), &QAction::triggered, this, &FormMain::ExecuteBlobQuery);
  connect(Menu("mnySaveBlob"), &QAction::triggered, this, &FormMain::SaveBlobToFile);
  connect(Menu("mnuLoadBlob"), &QAction::triggered, this, &FormMain::LoadBlobFromFile);
}

namespace {

// The dialog's answers, or none when it was cancelled; the dialog is
// unloaded either way.
std::optional<FormMain::BlobAnswers> AskBlobAnswers(const char* caption) {
  DlgBlobFile2& dialog = DlgBlobFile2::Instance();
  dialog.setWindowTitle(caption);
  dialog.Init();
  dialog.exec();
  std::optional<FormMain::BlobAnswers> answers;
  if (dialog.Confirmed)
    answers = FormMain::BlobAnswers{
        dialog.AliasCmb->currentText().toStdString(), dialog.DbTables->currentText().toStdString(),
        dialog.ColLongVar->currentText().toStdString(), dialog.ConditionText->text().toStdString(),
        dialog.FileNameText->text().toStdString()};
  DlgBlobFile2::Unload();
  return answers;
}

}  // namespace

void FormMain::SaveBlobToFile() {
  if (auto answers = AskBlobAnswers("Save Blob To File")) SaveBlobWithAnswers(*answers);
}

void FormMain::LoadBlobFromFile() {
  if (auto answers = AskBlobAnswers("Load Blob From File")) LoadBlobWithAnswers(*answers);
}

// No row-count guard: the text goes to the library as typed.
void FormMain::ExecuteBlobQuery() {
  HourGlassOn wait;
  try {
    const std::string text = txtQuery->toPlainText().toStdString();
    queryResults_.reset();
    resultIndex_ = 0;
    ShowResults(Man().SQLExecuteBlob(text), "No result obtained");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void FormMain::SaveBlobWithAnswers(const BlobAnswers& answers) {
  const std::string fileName = vb::Trim(answers.fileName);
  if (fileName.empty()) {
    MsgBox("No filename");
    return;
  }
  try {
    const std::string statement = BlobSelectStatement(Man(), answers);
    if (!CheckFileName(fileName, "W")) return;
    if (!Man().BlobToFile(statement, fileName)) MsgBox("Failed to save blob to file");
  } catch (const std::exception& e) {
    MsgBox(std::string("Failed to save blob to file. ") + e.what());
  }
}

void FormMain::LoadBlobWithAnswers(const BlobAnswers& answers) {
  const std::string fileName = vb::Trim(answers.fileName);
  if (fileName.empty()) {
    MsgBox("No filename");
    return;
  }
  try {
    const std::string statement = BlobUpdateStatement(Man(), answers);
    if (!CheckFileName(fileName, "R")) return;
    HourGlassOn wait;
    if (!Man().FileToBlob(statement, fileName)) MsgBox("Failed to load file to blob.");
  } catch (const std::exception& e) {
    MsgBox(std::string("Failed to load file to blob. ") + e.what());
  }
}

}  // namespace ferrydesk
