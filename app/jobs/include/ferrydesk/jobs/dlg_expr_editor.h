#pragma once
// The program's one expression editor: the user composes a condition from
// aliases, tables, columns, operators and functions, and takes it to the
// calling dialog through the clipboard. Made on first use; a caller binds
// it with SetForm each time it shows it.

#include <string>

#include <QDialog>
#include <QPointer>

#include "ferrydesk/jobs/expr_editor_caller.h"

class QComboBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class dlgExprEditor : public QDialog {
  Q_OBJECT

 public:
  explicit dlgExprEditor(QWidget* parent = nullptr);
  ~dlgExprEditor() override;

  // The editor, made on first use.
  static dlgExprEditor& Instance();
  static dlgExprEditor* Existing();
  // Hides the editor when it exists.
  static void HideIfShown();
  // Shows the editor owned by the caller, modeless (the caller binds it
  // first).
  static void ShowFor(ExprEditorCaller* caller);
  // Shows the editor modal, owned by the caller, until it hides (a result
  // filter dialog shows it so); the caller binds it first.
  static void ExecFor(ExprEditorCaller* caller);
  // What a caller's ExprEditorOn box does: on runs Init the first time for
  // this caller (`initDone` is its flag), binds the editor and shows it,
  // modal when `modal`; off hides it when it serves this caller.
  static void Toggle(ExprEditorCaller* caller, bool on, bool& initDone, bool modal);
  // A caller that ends calls this: the editor lets it go and stays.
  static void Release(ExprEditorCaller* caller);

  // Lists the library's aliases afresh and forgets the loaded alias and
  // table. Always true.
  bool Init();
  void SetForm(ExprEditorCaller* caller);
  ExprEditorCaller* Caller() const;

  QGroupBox* FieldFrame;
  QComboBox* DBAliasCmb;
  QComboBox* TableCmb;
  QListWidget* ColumnLst;
  QPushButton* copyDbAliasCmd;
  QPushButton* CopyTableCmd;
  QGroupBox* OperatorFrame;
  QListWidget* OpLst;
  QGroupBox* FunctionFrame;
  QListWidget* FunLst;
  QPushButton* cmdFunHelp;
  QGroupBox* ExpressionFrame;
  QPlainTextEdit* ResultTxt;
  QPushButton* cutCmd;
  QPushButton* CopyCmd;
  QPushButton* pasteCmd;
  QPushButton* clearCmd;
  QPushButton* ExitCmd;

  const std::string& LoadedAlias() const { return lastAlias_; }
  const std::string& LoadedTable() const { return lastTable_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void DBAliasCmb_Click();
  void TableCmb_Click();
  void DBAliasCmb_DblClick();
  void TableCmb_DblClick();
  void ColumnLst_DblClick();
  void InsertListItem(QListWidget* list);
  void cutCmd_Click();
  void CopyCmd_Click();
  void pasteCmd_Click();
  void clearCmd_Click();
  void cmdFunHelp_Click();
  void ExitCmd_Click();

 private:
  void Insert(const std::string& text);
  void ReleaseCaller();

  ExprEditorCaller* caller_ = nullptr;
  QPointer<QWidget> callerWindow_;
  std::string lastAlias_;
  std::string lastTable_;
};

}  // namespace ferrydesk
