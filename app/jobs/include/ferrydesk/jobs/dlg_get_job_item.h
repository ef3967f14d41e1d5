#pragma once
// Picks one of the user's saved jobs: modal, made anew for each use and
// prepared by Init; after it closes the caller reads Ok, JobName, JobTable
// and JobStatement.

#include <string>

#include <QDialog>

#include "ferrydesk/jobs/job_list.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ferrydesk {

class DlgGetJobItem : public QDialog {
  Q_OBJECT

 public:
  explicit DlgGetJobItem(QWidget* parent = nullptr);

  // Lists the user's jobs, those whose JOB_TYPE meets the condition when
  // one is given (a constant of the caller such as " LIKE '%_DATA'").
  // False, after its message, when there is nothing to pick.
  bool Init(const std::string& userId, const std::string& typeCondition);

  bool Ok = false;
  std::string JobName;
  std::string JobTable;
  std::string JobStatement;

  QLabel* ObjectLbl;
  QComboBox* ObjectCmb;
  QPushButton* OkCmd;
  QPushButton* ExitCmd;

  const JobList& Jobs() const { return jobs_; }

 public slots:
  void reject() override;

 private slots:
  void OkCmd_Click();
  void ExitCmd_Click();

 private:
  JobList jobs_;
  int64_t userId_ = 0;
};

}  // namespace ferrydesk
