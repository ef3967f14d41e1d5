#include "ferrydesk/querywindow/dlg_del_alias.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "fdk/facade/secrets.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "grid_result.h"
#include "vb/text.h"

namespace ferrydesk {

DlgDelAlias::DlgDelAlias(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDelAlias");
  setWindowTitle("Remove DbAlias");
  setModal(true);
  AddAiasFrame = Make<QGroupBox>(this, "AddAiasFrame");
  Label1 = Make<QLabel>(AddAiasFrame, "Label1", "Choose DbAlias to Remove");
  Combo1 = Make<QComboBox>(AddAiasFrame, "Combo1");
  Combo1->setAccessibleName("Choose DbAlias to Remove");
  Label1->setBuddy(Combo1);
  auto* inFrame = new QVBoxLayout(AddAiasFrame);
  inFrame->addWidget(Label1);
  inFrame->addWidget(Combo1);
  cmdOK = Make<QPushButton>(this, "cmdOK", "OK");
  cmdOK->setDefault(true);
  Command1 = Make<QPushButton>(this, "Command1", "Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddAiasFrame);
  layout->addStretch();
  AddDialogButtons(layout, cmdOK, Command1);
  resize(340, 150);

  connect(cmdOK, &QPushButton::clicked, this, &DlgDelAlias::cmdOK_Click);
  connect(Command1, &QPushButton::clicked, this, &DlgDelAlias::Command1_Click);
  RegisterLoadedForm(this, "DlgDelAlias");
}

void DlgDelAlias::cmdOK_Click() {
  hide();
  Confirmed = true;
}

void DlgDelAlias::Command1_Click() {
  hide();
  Confirmed = false;
}

void DlgDelAlias::reject() { Command1_Click(); }

std::string RemoveAliasByDialog(const std::vector<std::string>& names) {
  DlgDelAlias& dialog = DlgDelAlias::Instance();
  dialog.Combo1->clear();
  for (const std::string& name : names) dialog.Combo1->addItem(Q(name));
  dialog.exec();
  if (!dialog.Confirmed) return {};
  const std::string name = dialog.Combo1->currentText().toStdString();
  if (vb::Trim(name).empty()) return {};
  try {
    TheProgram().Man().RemoveDbAlias(name);
  } catch (const std::exception& e) {
    MsgBox(fdk::MaskPasswords(e.what()));
    return {};
  }
  return name;
}

}  // namespace ferrydesk
