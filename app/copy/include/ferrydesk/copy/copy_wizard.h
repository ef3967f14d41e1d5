#pragma once
// The copy wizard's first and last steps, the copy-job picker and the two
// commands that chain them with the mapping step; and the list routines the
// wizard's windows share.

#include <memory>
#include <string>

#include <QDialog>

#include "vb/variant.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ferrydesk {

class DlgCopyDB2;
class PictureBox;

namespace copyDB {

// The 0-based position of the first entry equal to the text in a list or
// combo box, the 1-based position of the first such item of a list view;
// -1 when absent or for any other control.
int FindListItem(QWidget* control, const std::string& text);
// In a list or combo box, the entry holding oldText gives its place to
// newText (selected when selectIt); nothing when the texts are equal.
void RenameListItem(QWidget* control, const std::string& newText, const std::string& oldText, bool selectIt);

}  // namespace copyDB

// Step 1: aliases, source tables and the two copy options.
class DlgCopyDB1 : public QDialog {
  Q_OBJECT

 public:
  explicit DlgCopyDB1(QWidget* parent = nullptr);
  ~DlgCopyDB1() override;

  bool Ok = false;

  bool Init();
  // "next", "target alias", "source alias", "copy index", "copy data" give
  // texts; "source tables" a new collection of the selected tables.
  vb::Variant GetInfo(const std::string& key);
  std::unique_ptr<DlgCopyDB2> GetNextDlg();

  QComboBox* DAliasCmb;
  QComboBox* SAliasCmb;
  QListWidget* STableLst;
  QPushButton* YesAllCmd;
  QPushButton* NoAllCmd;
  QRadioButton* yesIndexOpt;
  QRadioButton* NoIndexOpt;
  QRadioButton* yesDataOpt;
  QRadioButton* noDataOpt;
  QPushButton* NextCmd;
  QPushButton* CancelCmd;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private slots:
  void DAliasCmb_Click();
  void SAliasCmb_Click();
  void YesAllCmd_Click();
  void NoAllCmd_Click();
  void NextCmd_Click();
  void CancelCmd_Click();

 private:
  std::unique_ptr<DlgCopyDB2> nextDlg_;
};

// Step 3: run the plan with a log file, save it as a job, read the log.
class DlgCopyDB3 : public QDialog {
  Q_OBJECT

 public:
  explicit DlgCopyDB3(QWidget* parent = nullptr);

  bool Ok = false;

  std::string GetOutputLogfName();

  QLineEdit* LogFileTxt;
  QPushButton* GetLogNameCmd1;
  QPushButton* Execute;
  QPushButton* ReadLogCmd;
  QPlainTextEdit* ProgressTxt;
  QGroupBox* BaseFrame;
  PictureBox* PicStatus;
  QLabel* txtAction;
  QLabel* TaskName;
  QPushButton* BaseButton;
  QLineEdit* jobNameTxt;
  QPushButton* saveCmd;
  QPushButton* ExitCmd;

 private slots:
  void GetLogNameCmd1_Click();
  void Execute_Click();
  void ReadLogCmd_Click();
  void saveCmd_Click();
  void ExitCmd_Click();

 private:
  // The box as the library's progress text box.
  vb::Variant progressBox_;
};

// Picks one of the user's copy jobs.
class DlgGetCopyDBJob : public QDialog {
  Q_OBJECT

 public:
  explicit DlgGetCopyDBJob(QWidget* parent = nullptr);

  std::string SelectedItem;
  bool Ok = false;

  bool Init(const std::string& userId);

  QLabel* ObjectLbl;
  QComboBox* ObjectCmb;
  QPushButton* OkCmd;
  QPushButton* ExitCmd;

 protected:
  void reject() override;

 private slots:
  void OkCmd_Click();
  void ExitCmd_Click();

 private:
  std::string userId_;
};

// The job commands' two ways into the wizard: a new copy from step 1, and
// a saved copy job opened at step 2. Both go on to step 3 unless the user
// leaves, and work on the program's one plan for the logged-on user.
void NewCopyJob(QWidget* parent);
void EditCopyJob(QWidget* parent);

}  // namespace ferrydesk
