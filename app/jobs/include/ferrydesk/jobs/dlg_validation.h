#pragma once
// The validation job dialog: a table or query, its ID fields and an
// ordered rule list, edited in the rule view and run in the execution
// view. Several can be open at once, each registered as "DlgValidation"
// and its instance number.

#include <string>

#include <QDialog>

#include "ferrydesk/jobs/expr_editor_caller.h"
#include "ferrydesk/jobs/picker_client.h"
#include "ferrydesk/jobs/validation_job.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgValidation : public QDialog, public PickerClient, public ExprEditorCaller {
  Q_OBJECT

 public:
  explicit DlgValidation(QWidget* parent = nullptr);
  ~DlgValidation() override;

  bool formLoaded = false;
  void ClearCmd_Click();
  // Prepares the dialog for a new job (empty name) or the user's stored
  // job, read whole before anything changes; always true. A job that is
  // not stored, or a failing read, raises and leaves the dialog as it was.
  bool Init(const std::string& userId, const std::string& jobName);

  // PickerClient
  QWidget* PickerWindow() override { return this; }
  QCheckBox* EditorOnBox() override { return EditorOn; }
  PickerSetup PickerOptions() const override;
  void ApplyPick(const PickedColumns& pick, const std::string& target) override;
  // ExprEditorCaller
  QWidget* ExprEditorWindow() override { return this; }
  QCheckBox* ExprEditorOnBox() override { return ExprEditorOn; }
  bool TakesRuleFunctions() const override { return true; }

  bool InExecutionView() const;
  const std::string& LoadedJobName() const { return loadedName_; }
  int InstanceNumber() const { return instance_; }

  QLabel* Label7;
  QLineEdit* JobNameTxt;
  QLabel* Label1;
  QLineEdit* TableTxt;
  QLabel* Label2;
  QLineEdit* KFieldTxt;
  QCheckBox* UserFunOption;
  QCheckBox* EditorOn;
  QCheckBox* ExprEditorOn;
  QGroupBox* ResultFrame;
  QLabel* Label3;
  QLineEdit* RuleTxt;
  QLabel* Label4;
  QLineEdit* MessageTxt;
  QLabel* Label5;
  QListWidget* RuleLst;
  QLabel* Label6;
  QListWidget* ErrorLst;
  QPushButton* cmdNewRule;
  QPushButton* AddRuleCmd;
  QPushButton* DeleteCmd;
  QPushButton* EditCmd;
  QPlainTextEdit* ResultTxt;
  QPushButton* SaveCmd;
  QPushButton* LoadCmd;
  QPushButton* DoCmd;
  QPushButton* SwitchCmd;
  QPushButton* ClearCmd;
  QPushButton* ExitCmd;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void AddRuleCmd_Click();
  void RuleLst_Click();
  void RuleLst_DblClick();
  void EditCmd_Click();
  void DeleteCmd_Click();
  void cmdNewRule_Click();
  void UserFunOption_Click();
  void EditorOn_Click();
  void ExprEditorOn_Click();
  void SwitchCmd_Click();
  void DoCmd_Click();
  void SaveCmd_Click();
  void LoadCmd_Click();
  void ExitCmd_Click();

 private:
  void RemoveSelectedRule();
  void PlaceResultBox();
  void Run();
  std::vector<ValidationRule> ListedRules() const;
  // The job-name text, whichever view shows now.
  std::string JobNameText() const;

  std::string userId_;
  std::string loadedName_;
  std::string jobNameText_;
  std::string logFileText_;
  bool editorReady_ = false;
  int instance_ = 0;
};

}  // namespace ferrydesk
