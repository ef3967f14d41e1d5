#pragma once
// The batch job editor: a named script of the job language, typed with the
// help of keyword buttons and the user's job names, stored in BATCH_JOB.
// Several can be open at once, each registered as "DlgBatchJob" and its
// instance number.

#include <string>
#include <vector>

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgBatchJob : public QDialog {
  Q_OBJECT

 public:
  explicit DlgBatchJob(QWidget* parent = nullptr);

  bool formLoaded = false;
  // False, after the registration prompt, without a user; else lists the
  // user's jobs and, for a name, reads its script. Errors are raised.
  bool Init(const std::string& userId, const std::string& jobName);

  // "NEW" or "OLD".
  const std::string& Mode() const { return mode_; }
  const std::string& OpenedName() const { return jobName_; }
  int InstanceNumber() const { return instance_; }

  QLabel* Label1;
  QLineEdit* jobNameTxt;
  QLabel* Label3;
  QPlainTextEdit* JobDefTxt;
  QGroupBox* Frame2;
  QGroupBox* Frame1;
  std::vector<QPushButton*> KWordCmd;
  QLabel* Label2;
  QComboBox* JobNameCmb;
  QPushButton* AddJNameCmd;
  QPushButton* SaveCmd;
  QPushButton* ExitCmd;

 private slots:
  void KWordCmd_Click(int index);
  void JobNameCmb_Click(int index);
  void SaveCmd_Click();
  void ExitCmd_Click();

 private:
  void SaveNew(const std::string& name, const std::string& definition);

  std::string userId_;
  std::string jobName_;
  std::string mode_;
  int instance_ = 0;
};

}  // namespace ferrydesk
