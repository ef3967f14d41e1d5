#pragma once
// The data-service job dialog: defines, saves, reloads and runs one
// compare, transfer, relocate or delete job. Several can be open at once,
// each registered as "DlgDataTrans" and its instance number.

#include <string>

#include <QDialog>
#include <QPointer>

#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/jobs/data_trans_job.h"
#include "ferrydesk/jobs/picker_client.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgDataTrans : public QDialog, public PickerClient {
  Q_OBJECT

 public:
  explicit DlgDataTrans(QWidget* parent = nullptr);
  ~DlgDataTrans() override;

  bool formLoaded = false;
  // Prepares the dialog for a new job (empty name) or the user's stored
  // job; always true.
  bool Init(const std::string& userId, const std::string& jobName, const std::string& jobType);
  void EditorOn_Click();
  void Click_QueryOption();

  // PickerClient
  QWidget* PickerWindow() override { return this; }
  QCheckBox* EditorOnBox() override { return EditorOn; }
  PickerSetup PickerOptions() const override;
  void ApplyPick(const PickedColumns& pick, const std::string& target) override;

  // What the job page's boxes hold.
  DataTransEntry Entry() const;
  const std::string& OpenedJobName() const { return jobName_; }
  int InstanceNumber() const { return instance_; }
  // The status window of "Source not defined" and "Target table not
  // defined" (null until first shown).
  myMsgBox* StatusWindow() const { return status_.data(); }

  QGroupBox* Frame1;
  QGroupBox* Frame2;
  QLineEdit* jobNameTxt;
  QComboBox* JobTypeCmb;
  QLabel* LabelSource;
  QLineEdit* TxtStable;
  QLabel* LabelSFilter;
  QLineEdit* TxtSFilter;
  QLabel* LabelQuery;
  QPlainTextEdit* TextQuery;
  QLabel* LabelTarget;
  QLineEdit* TxtDtable;
  QLabel* LabelTFilter;
  QLineEdit* TxtDFilter;
  QPlainTextEdit* DescTxt;
  QCheckBox* ExtraCheck;
  QCheckBox* UnlikeCheck;
  QCheckBox* LikeCheck;
  QCheckBox* QueryOption;
  QCheckBox* EditorOn;
  QPushButton* LoadCmd;
  QLineEdit* LogFileTxt;
  QPlainTextEdit* txtResult;
  QPushButton* RunCmd;
  QPushButton* SwitchCmd;
  QPushButton* saveCmd;
  QPushButton* ExchangeCmd;
  QPushButton* clearCmd;
  QPushButton* ViewLogCmd;
  QPushButton* CmdExit;

 private slots:
  void JobTypeCmb_Click();
  void QueryOption_Click();
  void RunCmd_Click();
  void SwitchCmd_Click();
  void saveCmd_Click();
  void ExchangeCmd_Click();
  void clearCmd_Click();
  void ViewLogCmd_Click();
  void LoadCmd_Click();
  void CmdExit_Click();

 private:
  void SelectJobType(const std::string& kind);
  void ApplyJobType();
  void SetActionChecks(int32_t code);
  void ClearJobFields();
  std::string SaveNewJob();
  std::string UpdateJob();
  void RunKind(const std::string& kind);
  void ShowStatus(const std::string& text);

  std::string userId_;
  std::string jobName_;
  int instance_ = 0;
  QPointer<myMsgBox> status_;
};

}  // namespace ferrydesk
