#include "ferrydesk/querywindow/dlg_save_rst.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/form_building.h"
#include "grid_result.h"
#include "vb/text.h"

namespace ferrydesk {

class DlgSaveRst::Seam : public SaveResultDialog {
 public:
  explicit Seam(DlgSaveRst& dialog) : dialog_(dialog) {}
  void Reset() override { dialog_.Reset(); }
  void ShowModal() override { dialog_.exec(); }
  bool Confirmed() const override { return dialog_.Confirmed; }
  std::string FileName() const override { return dialog_.FileName; }
  std::string Supplement() const override { return dialog_.Supplement; }
  bool ToTable() const override { return dialog_.ToTable; }
  std::string TableName() const override { return dialog_.TableName; }

 private:
  DlgSaveRst& dialog_;
};

namespace {

QLineEdit* NamedBox(QWidget* parent, const char* name, const char* label) {
  auto* box = Make<QLineEdit>(parent, name);
  box->setAccessibleName(vb::Trim(label).c_str());
  return box;
}

// A tab of rows "label: box [browse]".
struct Tab {
  QWidget* page;
  QFormLayout* form;
};

Tab AddTab(QTabWidget* tabs, const char* caption) {
  auto* page = new QWidget(tabs);
  auto* form = new QFormLayout(page);
  tabs->addTab(page, caption);
  return {page, form};
}

void AddRow(const Tab& tab, const char* label, QLineEdit* box, QPushButton* browse = nullptr) {
  if (!browse) {
    tab.form->addRow(label, box);
    return;
  }
  auto* row = new QHBoxLayout;
  row->addWidget(box, 1);
  row->addWidget(browse);
  tab.form->addRow(label, row);
}

std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

std::string SupplementValue(const std::string& value) {
  // An apostrophe too: the reader skips what stands in single quotes, so a
  // bare one would hide the options after it.
  if (value.find_first_of(" \t,\"'") == std::string::npos) return value;
  return "\"" + ReplaceText(value, "\"", "\"\"") + "\"";
}

DlgSaveRst::DlgSaveRst(QWidget* parent) : QDialog(parent), seam_(std::make_unique<Seam>(*this)) {
  setObjectName("DlgSaveRst");
  setWindowTitle("Save Recordset");
  setModal(true);
  SSTab1 = Make<QTabWidget>(this, "SSTab1");

  Tab html = AddTab(SSTab1, "HTML");
  TxtHtmlFName = NamedBox(html.page, "TxtHtmlFName", "File Name");
  cmdHtmlBrs = BrowseButton(html.page, "cmdHtmlBrs");
  AddRow(html, "File Name", TxtHtmlFName, cmdHtmlBrs);
  TxtHtmlTName = NamedBox(html.page, "TxtHtmlTName", " Table Name");
  AddRow(html, " Table Name", TxtHtmlTName);

  Tab xml = AddTab(SSTab1, "XML");
  TxtXmlFName = NamedBox(xml.page, "TxtXmlFName", "XML File");
  cmdXmlBrs = BrowseButton(xml.page, "cmdXmlBrs");
  AddRow(xml, "XML File", TxtXmlFName, cmdXmlBrs);
  TxtSxlFName = NamedBox(xml.page, "TxtSxlFName", "XSL File");
  cmdSxlBrs = BrowseButton(xml.page, "cmdSxlBrs");
  AddRow(xml, "XSL File", TxtSxlFName, cmdSxlBrs);

  Tab text = AddTab(SSTab1, "TEXT(Free)");
  TxtTextFName = NamedBox(text.page, "TxtTextFName", "File Name");
  cmdTextBrs = BrowseButton(text.page, "cmdTextBrs");
  AddRow(text, "File Name", TxtTextFName, cmdTextBrs);
  txtFldStop = NamedBox(text.page, "txtFldStop", "Field Delimit");
  txtFldStop->setText(",");
  AddRow(text, "Field Delimit", txtFldStop);
  txtRecStop = NamedBox(text.page, "txtRecStop", "Record Delimit");
  txtRecStop->setText("(new line)");
  AddRow(text, "Record Delimit", txtRecStop);

  Tab fixed = AddTab(SSTab1, "TEXT(Fixed)");
  txtTextFixFName = NamedBox(fixed.page, "txtTextFixFName", "File Name");
  CmdTextFixBrs = BrowseButton(fixed.page, "CmdTextFixBrs");
  AddRow(fixed, "File Name", txtTextFixFName, CmdTextFixBrs);

  Tab xls = AddTab(SSTab1, "XLS");
  TxtXslFName = NamedBox(xls.page, "TxtXslFName", "File Name");
  cmdXslBrs = BrowseButton(xls.page, "cmdXslBrs");
  AddRow(xls, "File Name", TxtXslFName, cmdXslBrs);
  txtShtName = NamedBox(xls.page, "txtShtName", "Sheet Name");
  AddRow(xls, "Sheet Name", txtShtName);

  Tab table = AddTab(SSTab1, "TABLE");
  txtAliasName = NamedBox(table.page, "txtAliasName", "DbAlias Name");
  AddRow(table, "DbAlias Name", txtAliasName);
  txtTableName = NamedBox(table.page, "txtTableName", "Table Name");
  AddRow(table, "Table Name", txtTableName);
  SSTab1->setCurrentIndex(0);

  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSTab1, 1);
  AddDialogButtons(layout, OKButton, CancelButton);
  resize(520, 220);

  connect(cmdHtmlBrs, &QPushButton::clicked, this, &DlgSaveRst::cmdHtmlBrs_Click);
  connect(cmdXmlBrs, &QPushButton::clicked, this, &DlgSaveRst::cmdXmlBrs_Click);
  connect(cmdSxlBrs, &QPushButton::clicked, this, &DlgSaveRst::cmdSxlBrs_Click);
  connect(cmdTextBrs, &QPushButton::clicked, this, &DlgSaveRst::cmdTextBrs_Click);
  connect(CmdTextFixBrs, &QPushButton::clicked, this, &DlgSaveRst::CmdTextFixBrs_Click);
  connect(cmdXslBrs, &QPushButton::clicked, this, &DlgSaveRst::cmdXslBrs_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgSaveRst::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgSaveRst::CancelButton_Click);
  RegisterLoadedForm(this, "DlgSaveRst");
}

DlgSaveRst::~DlgSaveRst() = default;

void DlgSaveRst::Reset() { ClearTextControls(this); }

SaveResultDialog& DlgSaveRst::AsSaveResultDialog() { return *seam_; }

void DlgSaveRst::Browse(const char* filter, QLineEdit* box) {
  CommonDialog& chooser = TheProgram().CommonDialog1;
  chooser.Filter = filter;
  // A cancel keeps what the box held, not a name chosen elsewhere.
  if (chooser.ShowOpen()) box->setText(Q(chooser.FileName));
}

void DlgSaveRst::cmdHtmlBrs_Click() { Browse("(*.html;*.htm)|*.html;*.htm", TxtHtmlFName); }
void DlgSaveRst::cmdXmlBrs_Click() { Browse("(*.xml)|*.xml", TxtXmlFName); }
void DlgSaveRst::cmdSxlBrs_Click() { Browse("(*.xsl)|*.xsl", TxtSxlFName); }
void DlgSaveRst::cmdTextBrs_Click() { Browse("(*.txt)|*.txt", TxtTextFName); }
void DlgSaveRst::CmdTextFixBrs_Click() { Browse("(*.txt)|*.txt", txtTextFixFName); }
void DlgSaveRst::cmdXslBrs_Click() { Browse("(*.xls)|*.xls", TxtXslFName); }

void DlgSaveRst::OKButton_Click() {
  Confirmed = true;
  ToTable = false;
  const QString tab = SSTab1->tabText(SSTab1->currentIndex());
  if (tab == "HTML") {
    FileName = TextOf(TxtHtmlFName);
    Supplement = "TableName=" + SupplementValue(TextOf(TxtHtmlTName));
  } else if (tab == "XML") {
    FileName = TextOf(TxtXmlFName);
    Supplement = "xsl=" + SupplementValue(TextOf(TxtSxlFName));
  } else if (tab == "XLS") {
    FileName = TextOf(TxtXslFName);
    Supplement = "sheet=" + SupplementValue(TextOf(txtShtName));
  } else if (tab == "TEXT(Free)") {
    FileName = TextOf(TxtTextFName);
    Supplement = "fldStop=" + SupplementValue(TextOf(txtFldStop)) + ", recstop=" + SupplementValue(TextOf(txtRecStop));
  } else if (tab == "TEXT(Fixed)") {
    FileName = TextOf(txtTextFixFName);
    Supplement = "format=fixed";
  } else {
    std::string alias = TextOf(txtAliasName);
    if (size_t open = alias.find('['); open != std::string::npos) alias.erase(0, open + 1);
    if (size_t close = alias.find(']'); close != std::string::npos) alias.erase(close);
    alias = vb::Trim(alias);
    txtAliasName->setText(Q(alias));
    TableName = "[" + alias + "]." + TextOf(txtTableName);
    ToTable = true;
  }
  FileName = vb::Trim(FileName);
  if (ToTable) {
    if (vb::Trim(TextOf(txtTableName)).empty()) {
      MsgBox("Table name is empty.");
      return;
    }
  } else {
    if (FileName.empty()) {
      MsgBox("File name is empty.");
      return;
    }
    if (!CheckFileName(FileName, "W")) Confirmed = false;
  }
  hide();
}

void DlgSaveRst::CancelButton_Click() {
  Confirmed = false;
  hide();
}

void DlgSaveRst::reject() { CancelButton_Click(); }

}  // namespace ferrydesk
