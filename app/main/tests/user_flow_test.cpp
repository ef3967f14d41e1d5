// What a new user does first: adds an alias of the example database in
// the dialog, browses it, double-clicks a table, runs a join of its three
// tables, saves the workspace and gets it back at the next start.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/modal.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

// Plays one session through menu entries and dialogs, then starts the program a second time within
// the same test. Answers to a dialog are registered with OnNextModal before the menu entry that
// opens it is triggered, because the trigger blocks until the dialog closes. The saved workspace
// file links the two halves: the first writes it, and the second names it at logon and expects the
// alias and its window back.
class MainUserFlow : public testing::MainWindowFixture {};

TEST_F(MainUserFlow, FirstSession) {
  ASSERT_TRUE(Start());
  const std::string lab = LabPath();
  // The path is captured by value, and the dialog is reached through its single instance instead
  // of the widget passed in.
  testing::OnNextModal([lab](QWidget*) {
    DlgAddAlias& dialog = DlgAddAlias::Instance();
    dialog.SSTab1->setCurrentIndex(1);
    dialog.txtAliaName2->setText("lab");
    dialog.txtFileName->setText(QString::fromStdString(lab));
    dialog.cmdOK->click();
  });
  MenuItem("mnuAddAlias")->trigger();
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(main().AliasNames(), std::vector<std::string>{"lab"});
  EXPECT_TRUE(MenuItem("mnuQueryMenu")->isEnabled());

  auto* tables = main().DBO_Stretch->findChild<QListWidget*>("DBO_TableList");
  ASSERT_EQ(tables->count(), 3);
  tables->setCurrentRow(0);
  // Emits the list's signal directly in place of a mouse double-click. The expected panel text is
  // built from the item, so the order of the tables doesn't matter.
  emit tables->itemDoubleClicked(tables->currentItem());
  EXPECT_EQ(Panel("ResCount"), "[lab]." + tables->item(0)->text().toStdString());
  EXPECT_FALSE(main().DataGridQuery->isHidden());

  main().txtQuery->setPlainText(
      "SELECT ORDERS.ORDER_ID, CUSTOMER.CUSTOMER_ID, PRODUCT.PRODUCT_ID FROM [lab].ORDERS, [lab].CUSTOMER, "
      "[lab].PRODUCT WHERE ORDERS.CUSTOMER_ID = CUSTOMER.CUSTOMER_ID AND ORDERS.PRODUCT_ID = PRODUCT.PRODUCT_ID");
  MenuItem("mnuExecute")->trigger();
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Panel("RowCount"), "Record Count: 6");
  EXPECT_EQ(main().DataGridQuery->Model()->columnCount(), 3);

  const std::string file = folder() + "first.fdk";
  testing::OnNextModal([file](QWidget* modal) {
    modal->findChild<QLineEdit*>("txtFileName")->setText(QString::fromStdString(file));
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  MenuItem("mnuSaveSpace")->trigger();
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});

  // The next start, with the workspace named at logon.
  frame.reset();
  // Follows the destruction of the main window, so no window is left using the state being reset.
  ResetProgram();
  ReleaseInstanceMarker();
  // Unlike the first start, this one passes a callback that fills in the logon dialog.
  ASSERT_TRUE(Start([file](FDKLogonDlg* logon) {
    logon->WksTxt->setText(QString::fromStdString(file));
    logon->findChild<QPushButton*>("OKButton")->click();
  }));
  EXPECT_EQ(main().AliasNames(), std::vector<std::string>{"lab"});
  ASSERT_NE(main().GetSubWindow("lab"), nullptr);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ferrydesk
