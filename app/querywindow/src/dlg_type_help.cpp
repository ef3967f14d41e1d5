#include "ferrydesk/querywindow/dlg_type_help.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/twips.h"
#include "grid_result.h"

namespace ferrydesk {

namespace {

struct TypeRow {
  const char* name;
  const char* code;
};

constexpr TypeRow kTypes[] = {
    {"TinyInt", "16"},
    {"SmallInt", "2"},
    {"Integer", "3"},
    {"BigInt", "20"},
    {"UnsignedTinyInt", "17"},
    {"UnsignedSmallInt", "18"},
    {"UnsignedInt", "19"},
    {"UnsignedBigInt", "21"},
    {"Single", "4"},
    {"Double", "5"},
    {"Currency", "6"},
    {"Decimal", "14"},
    {"Numeric", "131"},
    {"Boolean", "11"},
    {"UserDefined", "132"},
    {"Variant", "12"},
    {"Date", "7"},
    {"DBDate", "133"},
    {"DBTime", "134"},
    {"DBTimeStamp", "135"},
    {"BSTR", "8"},
    {"Char", "129"},
    {"VarChar", "200"},
    {"LongVarChar", "201"},
    {"WChar", "130"},
    {"VarWChar", "202"},
    {"LongVarWChar", "203"},
    {"Binary", "128"},
    {"VarBinary", "204"},
    {"LongVarBinary", "205"},
    {"VarNumeric", "139"},
};

}  // namespace

DlgTypeHelp::DlgTypeHelp(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgTypeHelp");
  setWindowTitle("Data Type Help");
  ListView1 = Make<QTreeWidget>(this, "ListView1");
  ListView1->setAccessibleName("Data types");
  ListView1->setRootIsDecorated(false);
  ListView1->header()->setStretchLastSection(false);
  OKButton = Make<QPushButton>(this, "OKButton", "Hide");
  OKButton->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListView1, 1);
  AddDialogButtons(layout, OKButton, nullptr);
  resize(260, 560);

  float width = 0;
  AddListViewColumns(ListView1, {"Data Type", "Code"}, width);
  ListView1->setColumnWidth(1, TwipsToPixels(650));
  ListView1->setColumnWidth(0, 170);
  for (const TypeRow& row : kTypes) AddListViewItem(ListView1, {vb::Variant(row.name), vb::Variant(row.code)});

  connect(OKButton, &QPushButton::clicked, this, &DlgTypeHelp::OKButton_Click);
  RegisterLoadedForm(this, "DlgTypeHelp");
}

void DlgTypeHelp::OKButton_Click() { hide(); }

}  // namespace ferrydesk
