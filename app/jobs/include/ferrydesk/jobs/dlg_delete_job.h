#pragma once
// Deletes the user's saved jobs, one at a time, from the table that holds
// each; modal, made anew for each use and prepared by Init.

#include <string>

#include <QDialog>

#include "ferrydesk/jobs/job_list.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ferrydesk {

class DlgDeleteJob : public QDialog {
  Q_OBJECT

 public:
  explicit DlgDeleteJob(QWidget* parent = nullptr);

  // False, after its message, when the user has no job.
  bool Init(const std::string& userId);

  QLabel* ObjectLbl;
  QComboBox* ObjectCmb;
  QPushButton* DeleteCmd;
  QPushButton* ExitCmd;

  const JobList& Jobs() const { return jobs_; }

 private slots:
  void DeleteCmd_Click();
  void ExitCmd_Click();

 private:
  JobList jobs_;
  int64_t userId_ = 0;
};

// Fills a picker's combo box from its job list (job pickers share it).
void FillJobCombo(QComboBox* combo, const JobList& jobs);
// Builds the label, combo and buttons row of a job picker.
void LayJobPicker(QDialog* dialog, QLabel* label, QComboBox* combo, QPushButton* first, QPushButton* second);
// Reads the user's jobs for a picker: false, after a box, when the read
// fails or finds no job (`emptyMessage`).
bool LoadPickerJobs(JobList& jobs, int64_t& userNumber, const std::string& userId, const std::string& condition,
                    const std::string& emptyMessage);

}  // namespace ferrydesk
