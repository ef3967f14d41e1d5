#include "ferrydesk/jobs/dlg_delete_job.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "job_forms.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

void FillJobCombo(QComboBox* combo, const JobList& jobs) {
  combo->clear();
  for (const JobList::Entry& entry : jobs.Entries()) combo->addItem(Q(entry.name));
  combo->setCurrentIndex(-1);
  combo->clearEditText();
}

void LayJobPicker(QDialog* dialog, QLabel* label, QComboBox* combo, QPushButton* first, QPushButton* second) {
  combo->setEditable(true);
  combo->setMinimumWidth(260);
  label->setBuddy(combo);
  auto* grid = new QGridLayout(dialog);
  grid->addWidget(label, 0, 0);
  grid->addWidget(combo, 1, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(first);
  buttons->addWidget(second);
  grid->addLayout(buttons, 2, 0);
  first->setDefault(true);
  second->setAutoDefault(false);
}

bool LoadPickerJobs(JobList& jobs, int64_t& userNumber, const std::string& userId, const std::string& condition,
                    const std::string& emptyMessage) {
  const std::optional<int64_t> user = UserIdNumber(userId);
  if (user) {
    try {
      jobs.Load(TheProgram().Man(), *user, condition);
    } catch (const fdk::Error& e) {
      MsgBox(e.description());
      return false;
    }
    userNumber = *user;
  }
  if (jobs.Empty()) {
    MsgBox(emptyMessage);
    return false;
  }
  return true;
}

DlgDeleteJob::DlgDeleteJob(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDeleteJob");
  ObjectLbl = Make<QLabel>(this, "ObjectLbl");
  ObjectCmb = Make<QComboBox>(this, "ObjectCmb");
  DeleteCmd = Make<QPushButton>(this, "DeleteCmd", "Delete");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  LayJobPicker(this, ObjectLbl, ObjectCmb, DeleteCmd, ExitCmd);
  connect(DeleteCmd, &QPushButton::clicked, this, &DlgDeleteJob::DeleteCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgDeleteJob::ExitCmd_Click);
}

bool DlgDeleteJob::Init(const std::string& userId) {
  setWindowTitle("Delete Job");
  ObjectLbl->setText("choose Job to deleted");
  if (!LoadPickerJobs(jobs_, userId_, userId, {}, "No Job to delete.")) return false;
  FillJobCombo(ObjectCmb, jobs_);
  return true;
}

void DlgDeleteJob::DeleteCmd_Click() {
  const std::string name = vb::Trim(Text(ObjectCmb->currentText()));
  if (name.empty()) return;
  try {
    const std::optional<std::string> table = jobs_.TableOf(name);
    if (!table) vb::Raise(vb::kErrInvalidCall);
    TheProgram().Man().SQLWrite(DeleteJobSql(*table, userId_, name));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return;
  }
  jobs_.Remove(name);
  const int listed = ObjectCmb->findText(Q(name), Qt::MatchFixedString);
  if (listed >= 0) ObjectCmb->removeItem(listed);
  ObjectCmb->setCurrentIndex(-1);
  ObjectCmb->clearEditText();
}

void DlgDeleteJob::ExitCmd_Click() { hide(); }

}  // namespace ferrydesk
