#include "ferrydesk/jobs/dlg_expr_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "job_forms.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

QPointer<dlgExprEditor>& TheEditor() {
  static QPointer<dlgExprEditor> editor;
  return editor;
}

const std::vector<std::string> kOperators = {"+",       "-",   "*",  "/",   "=", ">", "<",    "<>",   "LIKE",
                                             "BETWEEN", "AND", "OR", "NOT", "(", ")", "NULL", "TRUE", "FALSE"};
const std::vector<std::string> kFunctions = {
    "IsNULL()", "Now()",    "IIF()",  "CDate()", "CStr()",   "InStr()", "LCase()", "UCase()", "Trim()",
    "Len()",    "Left()",   "Mid()",  "Right()", "CDbl()",   "CLng()",  "Day()",   "Hour()",  "Minute()",
    "Month()",  "Second()", "Year()", "Date()",  "IsDate()", "Time()",  "Weekday"};

void ToClipboard(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Q(text));
}

}  // namespace

dlgExprEditor::dlgExprEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("dlgExprEditor");
  setWindowTitle("Expression Editor");
  FieldFrame = Make<QGroupBox>(this, "FieldFrame", "Field");
  auto* labelAlias = Make<QLabel>(FieldFrame, "Label1", "DB Alias");
  DBAliasCmb = Make<QComboBox>(FieldFrame, "DBAliasCmb");
  auto* labelTable = Make<QLabel>(FieldFrame, "Label2", "table");
  TableCmb = Make<QComboBox>(FieldFrame, "TableCmb");
  auto* labelColumns = Make<QLabel>(FieldFrame, "Label3", "columns");
  ColumnLst = Make<QListWidget>(FieldFrame, "ColumnLst");
  ColumnLst->setAccessibleName("columns");
  copyDbAliasCmd = Make<QPushButton>(FieldFrame, "copyDbAliasCmd", "copy db alias name ");
  CopyTableCmd = Make<QPushButton>(FieldFrame, "CopyTableCmd", "copy table name");
  labelAlias->setBuddy(DBAliasCmb);
  labelTable->setBuddy(TableCmb);
  labelColumns->setBuddy(ColumnLst);
  auto* field = new QGridLayout(FieldFrame);
  field->addWidget(labelAlias, 0, 0);
  field->addWidget(DBAliasCmb, 0, 1);
  field->addWidget(labelTable, 1, 0);
  field->addWidget(TableCmb, 1, 1);
  field->addWidget(labelColumns, 2, 0, Qt::AlignTop);
  field->addWidget(ColumnLst, 2, 1);
  auto* copyRow = new QHBoxLayout;
  copyRow->addWidget(copyDbAliasCmd);
  copyRow->addWidget(CopyTableCmd);
  field->addLayout(copyRow, 3, 0, 1, 2);

  OperatorFrame = Make<QGroupBox>(this, "OperatorFrame", "Operator");
  OpLst = Make<QListWidget>(OperatorFrame, "OpLst");
  OpLst->setAccessibleName("Operator");
  (new QVBoxLayout(OperatorFrame))->addWidget(OpLst);
  FunctionFrame = Make<QGroupBox>(this, "FunctionFrame", "Function");
  FunLst = Make<QListWidget>(FunctionFrame, "FunLst");
  FunLst->setAccessibleName("Function");
  cmdFunHelp = Make<QPushButton>(FunctionFrame, "cmdFunHelp", "Help");
  auto* function = new QVBoxLayout(FunctionFrame);
  function->addWidget(FunLst);
  function->addWidget(cmdFunHelp);

  ExpressionFrame = Make<QGroupBox>(this, "ExpressionFrame", "Expression");
  ResultTxt = Make<QPlainTextEdit>(ExpressionFrame, "ResultTxt");
  ResultTxt->setAccessibleName("Expression");
  cutCmd = Make<QPushButton>(ExpressionFrame, "cutCmd", "Cut");
  CopyCmd = Make<QPushButton>(ExpressionFrame, "CopyCmd", "Copy");
  pasteCmd = Make<QPushButton>(ExpressionFrame, "pasteCmd", "Paste");
  clearCmd = Make<QPushButton>(ExpressionFrame, "clearCmd", "Clear");
  auto* expression = new QVBoxLayout(ExpressionFrame);
  expression->addWidget(ResultTxt);
  auto* editRow = new QHBoxLayout;
  for (QPushButton* button : {cutCmd, CopyCmd, pasteCmd, clearCmd}) editRow->addWidget(button);
  editRow->addStretch();
  expression->addLayout(editRow);
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(FieldFrame, 0, 0);
  grid->addWidget(OperatorFrame, 0, 1);
  grid->addWidget(FunctionFrame, 0, 2);
  grid->addWidget(ExpressionFrame, 1, 0, 1, 3);
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch();
  exitRow->addWidget(ExitCmd);
  grid->addLayout(exitRow, 2, 0, 1, 3);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  AddItemsToControl(OpLst, kOperators);
  AddItemsToControl(FunLst, kFunctions);

  DBAliasCmb->installEventFilter(this);
  TableCmb->installEventFilter(this);
  connect(DBAliasCmb, &QComboBox::currentIndexChanged, this, &dlgExprEditor::DBAliasCmb_Click);
  connect(TableCmb, &QComboBox::currentIndexChanged, this, &dlgExprEditor::TableCmb_Click);
  connect(copyDbAliasCmd, &QPushButton::clicked, this, &dlgExprEditor::DBAliasCmb_DblClick);
  connect(CopyTableCmd, &QPushButton::clicked, this, &dlgExprEditor::TableCmb_DblClick);
  connect(ColumnLst, &QListWidget::itemDoubleClicked, this, &dlgExprEditor::ColumnLst_DblClick);
  connect(OpLst, &QListWidget::itemDoubleClicked, this, [this] { InsertListItem(OpLst); });
  connect(FunLst, &QListWidget::itemDoubleClicked, this, [this] { InsertListItem(FunLst); });
  connect(cutCmd, &QPushButton::clicked, this, &dlgExprEditor::cutCmd_Click);
  connect(CopyCmd, &QPushButton::clicked, this, &dlgExprEditor::CopyCmd_Click);
  connect(pasteCmd, &QPushButton::clicked, this, &dlgExprEditor::pasteCmd_Click);
  connect(clearCmd, &QPushButton::clicked, this, &dlgExprEditor::clearCmd_Click);
  connect(cmdFunHelp, &QPushButton::clicked, this, &dlgExprEditor::cmdFunHelp_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &dlgExprEditor::ExitCmd_Click);

  resize(640, 460);
  RegisterLoadedForm(this, "DlgExprEditor");
}

dlgExprEditor::~dlgExprEditor() {
  // When the editor ends with its owner, the owner is half gone: leave it be.
  if (callerWindow_ && callerWindow_ != parentWidget()) ReleaseCaller();
}

dlgExprEditor& dlgExprEditor::Instance() {
  QPointer<dlgExprEditor>& editor = TheEditor();
  if (!editor) editor = new dlgExprEditor;
  return *editor;
}

dlgExprEditor* dlgExprEditor::Existing() { return TheEditor().data(); }

void dlgExprEditor::HideIfShown() {
  if (dlgExprEditor* editor = Existing()) editor->hide();
}

void dlgExprEditor::ShowFor(ExprEditorCaller* caller) {
  jobforms::ShowOwnedBy(&Instance(), caller->ExprEditorWindow());
}

void dlgExprEditor::ExecFor(ExprEditorCaller* caller) {
  dlgExprEditor& editor = Instance();
  jobforms::OwnBy(&editor, caller->ExprEditorWindow());
  editor.exec();
}

void dlgExprEditor::Toggle(ExprEditorCaller* caller, bool on, bool& initDone, bool modal) {
  if (!on) {
    if (dlgExprEditor* editor = Existing(); editor && editor->Caller() == caller) editor->hide();
    return;
  }
  dlgExprEditor& editor = Instance();
  if (!initDone) initDone = editor.Init();
  editor.SetForm(caller);
  if (modal) {
    ExecFor(caller);
  } else {
    ShowFor(caller);
  }
}

void dlgExprEditor::Release(ExprEditorCaller* caller) {
  dlgExprEditor* editor = Existing();
  if (!editor) return;
  if (editor->Caller() == caller) {
    editor->caller_ = nullptr;
    editor->callerWindow_.clear();
    editor->hide();
  }
  // Out of the ending window, so the editor and its expression outlive it;
  // an Exit unbinds the caller but leaves the editor owned by it.
  if (editor->parentWidget() == caller->ExprEditorWindow()) editor->setParent(nullptr, editor->windowFlags());
}

ExprEditorCaller* dlgExprEditor::Caller() const { return callerWindow_ ? caller_ : nullptr; }

bool dlgExprEditor::Init() {
  const QSignalBlocker quiet(DBAliasCmb);
  DBAliasCmb->clear();
  try {
    const std::shared_ptr<vb::Collection> names = GetAliasList();
    for (const auto& entry : *names) DBAliasCmb->addItem(Q(vb::CStr(entry.value)));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
  DBAliasCmb->setCurrentIndex(-1);
  lastAlias_.clear();
  lastTable_.clear();
  return true;
}

void dlgExprEditor::SetForm(ExprEditorCaller* caller) {
  caller_ = caller;
  callerWindow_ = caller ? caller->ExprEditorWindow() : nullptr;
  if (caller && caller->TakesRuleFunctions()) {
    AddNewItemToControl(FunLst, "Inside()");
    AddNewItemToControl(FunLst, "Unique()");
  } else {
    RemoveItemFromControl(FunLst, "Inside()");
    RemoveItemFromControl(FunLst, "Unique()");
  }
}

bool dlgExprEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == DBAliasCmb) DBAliasCmb_DblClick();
    if (watched == TableCmb) TableCmb_DblClick();
  }
  return QDialog::eventFilter(watched, event);
}

void dlgExprEditor::closeEvent(QCloseEvent* event) {
  ExitCmd_Click();
  event->ignore();
}

void dlgExprEditor::Insert(const std::string& text) { ResultTxt->insertPlainText(Q(text)); }

void dlgExprEditor::DBAliasCmb_DblClick() {
  const std::string alias = Text(DBAliasCmb->currentText());
  if (!alias.empty()) Insert("[" + alias + "].");
}

void dlgExprEditor::TableCmb_DblClick() {
  const std::string table = Text(TableCmb->currentText());
  if (!table.empty()) Insert(table);
}

void dlgExprEditor::ColumnLst_DblClick() {
  QListWidgetItem* item = ColumnLst->currentItem();
  if (item && !item->text().isEmpty()) Insert(Text(item->text()));
}

void dlgExprEditor::InsertListItem(QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  if (!item || item->text().isEmpty()) return;
  ToClipboard(Text(item->text()));
  Insert(Text(QGuiApplication::clipboard()->text()));
}

void dlgExprEditor::DBAliasCmb_Click() {
  const std::string alias = Text(DBAliasCmb->currentText());
  if (alias.empty() || alias == lastAlias_) return;
  try {
    std::shared_ptr<vb::Collection> tables = DbInforStore::GetAliasInfo(alias);
    {
      const QSignalBlocker quiet(TableCmb);
      TableCmb->clear();
      if (tables) {
        for (const auto& entry : *tables) TableCmb->addItem(Q(vb::CStr(entry.value)));
      }
      TableCmb->setCurrentIndex(-1);
    }
    ColumnLst->clear();
    lastTable_.clear();
    lastAlias_ = alias;
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void dlgExprEditor::TableCmb_Click() {
  const std::string alias = vb::Trim(Text(DBAliasCmb->currentText()));
  const std::string table = vb::Trim(Text(TableCmb->currentText()));
  if (alias.empty() || table.empty() || table == lastTable_) return;
  fdk::RecordsetPtr rows;
  try {
    rows = TheProgram().Man().SQLRead("select * from [" + alias + "]." + table + " where 1=2");
    ColumnLst->clear();
    if (rows) {
      for (int i = 0; i < rows->Fields().Count(); ++i) ColumnLst->addItem(Q(rows->Fields(i).Name()));
    }
    CloseIfOpen(rows);
    lastTable_ = table;
  } catch (const fdk::Error& e) {
    CloseIfOpen(rows);
    MsgBox("Cannot read the columns of " + table + ": " + e.description());
  }
}

void dlgExprEditor::cutCmd_Click() {
  ToClipboard(Text(ResultTxt->toPlainText()));
  QTextCursor cursor = ResultTxt->textCursor();
  if (cursor.hasSelection()) {
    cursor.removeSelectedText();
    ResultTxt->setTextCursor(cursor);
  }
}

void dlgExprEditor::CopyCmd_Click() { ToClipboard(Text(ResultTxt->toPlainText())); }

void dlgExprEditor::pasteCmd_Click() { Insert(Text(QGuiApplication::clipboard()->text())); }

void dlgExprEditor::clearCmd_Click() { ResultTxt->clear(); }

void dlgExprEditor::cmdFunHelp_Click() {
  QListWidgetItem* item = FunLst->currentItem();
  if (!item) return;
  const std::string entry = Text(item->text());
  if (entry == "Unique()") {
    MsgBox(
        "Usage: Boolean Unique(field1 as string, ..., fieldN as string)\r\n"
        "Purpose: Check the uniqueness of value combination of listed fields\r\n"
        "Example: Unique(FirstName, LastName, PhoneNumber)");
  } else if (entry == "Inside()") {
    MsgBox(
        "Usage: Boolean Inside(field1 as string, ..., fieldN as string, Query as string)\r\n"
        "Notes: The last parameter is a SQL query, the other paramter are field names\r\n"
        "Purpose: Check that the value of listed fields are inside the domain formed by the query result.\r\n"
        "Example: Inside(AreaCode, \"select AreaCode from [post].AllAreaCode\")");
  }
}

void dlgExprEditor::ReleaseCaller() {
  ExprEditorCaller* caller = Caller();
  QPointer<QWidget> window = callerWindow_;
  caller_ = nullptr;
  callerWindow_.clear();
  if (!caller) return;
  caller->ExprEditorOnBox()->setChecked(false);
  if (window) window->update();
}

void dlgExprEditor::ExitCmd_Click() {
  ReleaseCaller();
  hide();
}

}  // namespace ferrydesk
