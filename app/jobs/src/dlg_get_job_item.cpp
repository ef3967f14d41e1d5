#include "ferrydesk/jobs/dlg_get_job_item.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/jobs/dlg_delete_job.h"
#include "job_forms.h"
#include "vb/text.h"

namespace ferrydesk {

DlgGetJobItem::DlgGetJobItem(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgGetJobItem");
  ObjectLbl = Make<QLabel>(this, "ObjectLbl");
  ObjectCmb = Make<QComboBox>(this, "ObjectCmb");
  OkCmd = Make<QPushButton>(this, "OkCmd", "OK");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Cancel");
  LayJobPicker(this, ObjectLbl, ObjectCmb, OkCmd, ExitCmd);
  connect(OkCmd, &QPushButton::clicked, this, &DlgGetJobItem::OkCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgGetJobItem::ExitCmd_Click);
}

bool DlgGetJobItem::Init(const std::string& userId, const std::string& typeCondition) {
  setWindowTitle(typeCondition.empty() ? "Edit Job" : "Load Job");
  ObjectLbl->setText(typeCondition.empty() ? "choose Job to edit" : "choose Job to load");
  if (!LoadPickerJobs(jobs_, userId_, userId, typeCondition, "No Job to edit.")) return false;
  FillJobCombo(ObjectCmb, jobs_);
  return true;
}

void DlgGetJobItem::OkCmd_Click() {
  const std::string name = vb::Trim(Text(ObjectCmb->currentText()));
  JobTable.clear();
  JobStatement.clear();
  Ok = false;
  JobName = name;
  if (name.empty()) {
    hide();
    return;
  }
  const std::optional<std::string> table = jobs_.TableOf(name);
  if (!table || !IsJobTable(*table)) {
    // A typed name that is not listed names no job: nothing to hand back.
    MsgBox("There is no job named " + name + ".");
    return;
  }
  JobTable = *table;
  JobStatement = JobItemSql(*table, userId_, name);
  Ok = true;
  hide();
}

void DlgGetJobItem::ExitCmd_Click() {
  JobName.clear();
  Ok = false;
  hide();
}

void DlgGetJobItem::reject() { ExitCmd_Click(); }

}  // namespace ferrydesk
