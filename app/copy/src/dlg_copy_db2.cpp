/*
 * Builds the modal dialog in which the tables of the current copy plan are edited on two tabs and
 * reviewed, added or removed on a third. Both editing tabs come from the same code working on a
 * Pane, whose multi flag adds a source table per column and a join condition. Choosing a table
 * copies it from the shared copyDB::copyPlan() into the controls; column edits change just the
 * controls, until Apply builds a new CopyTable from them and replaces the old one. A change to the
 * plan marks the other tabs stale, and a stale tab is refilled when it is next shown. Widget
 * signals drive the handlers, so code that fills controls blocks them where a handler would load
 * or overwrite something.
 */
#include "ferrydesk/copy/dlg_copy_db2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/copy/copy_wizard.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "quiet_combo.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// Item data role on column 0 of a mapping row that holds the lower-case target name; Row()
// searches by it, not by the visible text.
constexpr int kKeyRole = Qt::UserRole;

// Returns void, so a handler can show its message and leave in one statement, "return Say(...)".
void Say(const std::string& text) { MsgBox(text, vbOKOnly, ""); }

// Texts are set only when they differ, so a box's change handler runs only
// for a real change, as a person's typing would make it.
void SetText(QLineEdit* box, const std::string& text) {
  if (box->text() != Q(text)) box->setText(Q(text));
}
void SetText(QPlainTextEdit* box, const std::string& text) {
  if (box->toPlainText() != Q(text)) box->setPlainText(Q(text));
}

// Keeps a list view's first two columns at a third of its width each, the
// third the rest, whenever its viewport gets its size (hidden tabs get
// theirs only when first shown).
class ColumnThirds : public QObject {
 public:
  explicit ColumnThirds(QTreeWidget* view) : QObject(view), view_(view) { view->viewport()->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == view_->viewport()) {
      // Adding 1 rounds to the nearest pixel: a width of 100 gives 33, 33 and 34 for the last
      // column, and 101 gives 34, 34 and 33.
      const int third = (view_->viewport()->width() + 1) / 3;
      view_->header()->resizeSection(0, third);
      view_->header()->resizeSection(1, third);
    }
    // False lets the viewport still handle its own resize; the filter only watches.
    return false;
  }

 private:
  QTreeWidget* view_;
};

QTreeWidget* MappingList(QWidget* parent, const char* name, const char* accessible) {
  auto* view = Make<QTreeWidget>(parent, name);
  view->setRootIsDecorated(false);
  view->setHeaderLabels({"Target Column", "Source Column", "Source Table"});
  view->setAccessibleName(accessible);
  view->header()->setStretchLastSection(true);
  // The view is the filter's parent and deletes it, so the pointer need not be kept.
  new ColumnThirds(view);
  return view;
}

// The row belongs to the caller until it is added to a tree. Its key is taken from the target name
// once, here, and a later setText does not change it; UpdateColumn therefore replaces the row when
// the name changes by more than case.
QTreeWidgetItem* MappingRow(const std::string& target, const std::string& column, const std::string& table) {
  auto* row = new QTreeWidgetItem(QStringList{Q(target), Q(column), Q(table)});
  row->setData(0, kKeyRole, Q(vb::Lower(target)));
  return row;
}

QPlainTextEdit* ConditionBox(QWidget* parent, const char* name, const char* accessible) {
  auto* box = Make<QPlainTextEdit>(parent, name);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setAccessibleName(accessible);
  box->setMaximumHeight(70);
  return box;
}

// A label over its control, in the grid's column.
void Labelled(QGridLayout* grid, QWidget* parent, const char* text, QWidget* control, int row, int column,
              int span = 1) {
  // One call takes two grid rows, the label in row and the control in row + 1, so callers count
  // their rows in steps of two.
  auto* label = new QLabel(text, parent);
  label->setBuddy(control);
  grid->addWidget(label, row, column, 1, span);
  grid->addWidget(control, row + 1, column, 1, span);
}

std::string Column(const QTreeWidgetItem* row, int column) { return Text(row->text(column)); }

}  // namespace

DlgCopyDB2::DlgCopyDB2(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCopyDB2");
  setWindowTitle("Create Tables Step2 (Editing)");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  SSTab1 = Make<QTabWidget>(this, "SSTab1");
  // The tab index and the multi flag are set before BuildPane, because multi decides which
  // controls are made. Apply later uses the index to tell which tab made a change.
  pane1.tab = 0;
  pane2.tab = 1;
  pane2.multi = true;
  SSTab1->addTab(BuildPane(pane1, "p1_", "p1_dTableTxt"), "Edit 1 to 1 table mapping");
  SSTab1->addTab(BuildPane(pane2, "p2_", "p2_dtableTxt"), "Edit n to 1 table mapping");
  SSTab1->addTab(BuildPane3(), "Review selction");
  layout->addWidget(SSTab1);
  resize(720, 600);
  // Connected after the tabs are added, since adding the first tab already emits currentChanged
  // and would run the handler on a half-built dialog.
  connect(SSTab1, &QTabWidget::currentChanged, this, &DlgCopyDB2::SSTab1_Click);
  Init();
  // Init has just filled the three panes from the plan, so none of them needs a refill when first
  // shown.
  paneStale = {false, false, false};
}

// Makes one editing tab and stores its controls in the pane. The source table box and the join box
// are made only for a multi pane, so code shared by both tabs tests multi or the pointer before
// using them.
QWidget* DlgCopyDB2::BuildPane(Pane& pane, const char* prefix, const char* tableTextName) {
  // The returned pointer refers to one shared string and holds only until the next call, so each
  // name must be used up before another is asked for.
  auto name = [prefix](const char* base) {
    static thread_local std::string text;
    text = std::string(prefix) + base;
    return text.c_str();
  };
  auto* page = new QWidget;
  auto* frame = Make<QGroupBox>(page, name("Frame"));
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(frame);
  auto* grid = new QGridLayout(frame);

  pane.dTableCmb = Make<QComboBox>(frame, name("dTableCmb"));
  Labelled(grid, frame, "Choose target table to edit", pane.dTableCmb, 0, 0);

  auto* columns = Make<QGroupBox>(frame, name("ColumnFrame"), "column editing ");
  auto* columnGrid = new QGridLayout(columns);
  pane.dColCmb = Make<QComboBox>(columns, name("dColCmb"));
  Labelled(columnGrid, columns, "choose target  column to edit", pane.dColCmb, 0, 0);
  pane.dColNameTxt = Make<QLineEdit>(columns, name("dColNameTxt"));
  Labelled(columnGrid, columns, "rename target column ", pane.dColNameTxt, 2, 0);
  // Next free row of the column grid. Without a source table box the source column takes rows 4
  // and 5 and the buttons row 6; with one, it moves to 6 and 7 and the buttons to 8.
  int row = 4;
  if (pane.multi) {
    pane.sTableCmb = Make<QComboBox>(columns, name("sTableCmb"));
    Labelled(columnGrid, columns, "choose source table", pane.sTableCmb, row, 0);
    row += 2;
  }
  pane.sColCmb = Make<QComboBox>(columns, name("sColCmb"));
  Labelled(columnGrid, columns, "choose source column", pane.sColCmb, row, 0);
  auto* columnButtons = new QHBoxLayout;
  pane.addNewCmd = Make<QPushButton>(columns, name("addNewCmd"), "add new  ");
  pane.updateCmd = Make<QPushButton>(columns, name("updateCmd"), "update");
  pane.deleteCmd = Make<QPushButton>(columns, name("deleteCmd"), "delete");
  columnButtons->addWidget(pane.addNewCmd);
  columnButtons->addWidget(pane.updateCmd);
  columnButtons->addWidget(pane.deleteCmd);
  columnGrid->addLayout(columnButtons, row + 2, 0);
  columnGrid->setRowStretch(row + 3, 1);
  grid->addWidget(columns, 2, 0);

  auto* result = Make<QGroupBox>(frame, name("ResultFrame"), "result of column editing");
  auto* resultLayout = new QVBoxLayout(result);
  pane.COlDefLv = MappingList(result, name("COlDefLv"), "Column mappings");
  resultLayout->addWidget(pane.COlDefLv);
  // Spans rows 0 to 2, beside both the table chooser and the column editing frame.
  grid->addWidget(result, 0, 1, 3, 1);

  auto* other = Make<QGroupBox>(frame, name("OtherFrame"), "other editing");
  auto* otherGrid = new QGridLayout(other);
  pane.dTableTxt = Make<QLineEdit>(other, tableTextName);
  Labelled(otherGrid, other, "rename target table", pane.dTableTxt, 0, 0);
  pane.filterTxt = ConditionBox(other, name("filterTxt"), "Filter condition");
  // Without a join box beside it, the filter takes both columns.
  Labelled(otherGrid, other, "filter condition", pane.filterTxt, 2, 0, pane.multi ? 1 : 2);
  if (pane.multi) {
    pane.joinTxt = ConditionBox(other, name("joinTxt"), "Join condition");
    Labelled(otherGrid, other, "join condition", pane.joinTxt, 2, 1);
  }
  pane.copyData = Make<QCheckBox>(other, name("copyData"), "copy data");
  pane.copyIndex = Make<QCheckBox>(other, name("copyIndex"), "copy index");
  auto* flags = new QHBoxLayout;
  flags->addWidget(pane.copyData);
  flags->addWidget(pane.copyIndex);
  flags->addStretch();
  otherGrid->addLayout(flags, 4, 0, 1, 2);
  grid->addWidget(other, 3, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  pane.applyCmd = Make<QPushButton>(frame, name("applyCmd"), "Apply");
  pane.nextCmd = Make<QPushButton>(frame, name("nextCmd"), "Next");
  buttons->addWidget(pane.applyCmd);
  buttons->addWidget(pane.nextCmd);
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  // The lambdas copy this pointer to the dialog's own pane, which outlives the call; capturing the
  // local variable by reference would leave them dangling.
  Pane* p = &pane;
  // Runs for changes made by code as well as by the user, which is why LoadTable clears the flag
  // after it has filled the controls.
  auto edited = [p] { p->changed = true; };
  connect(pane.dTableCmb, &QComboBox::currentIndexChanged, this, [this, p] { ChooseTable(*p); });
  connect(pane.dColCmb, &QComboBox::currentIndexChanged, this, [this, p] { ChooseTargetColumn(*p); });
  connect(pane.sColCmb, &QComboBox::currentIndexChanged, this, [this, p] { ChooseSourceColumn(*p); });
  if (pane.sTableCmb)
    connect(pane.sTableCmb, &QComboBox::currentIndexChanged, this, [this, p] { ChooseSourceTable(*p); });
  connect(pane.addNewCmd, &QPushButton::clicked, this, [this, p] { AddColumn(*p); });
  connect(pane.updateCmd, &QPushButton::clicked, this, [this, p] { UpdateColumn(*p); });
  connect(pane.deleteCmd, &QPushButton::clicked, this, [this, p] { DeleteColumn(*p); });
  connect(pane.applyCmd, &QPushButton::clicked, this, [this, p] { Apply(*p); });
  connect(pane.nextCmd, &QPushButton::clicked, this, &DlgCopyDB2::NextCmd_Click);
  connect(pane.dTableTxt, &QLineEdit::textChanged, this, edited);
  connect(pane.filterTxt, &QPlainTextEdit::textChanged, this, edited);
  if (pane.joinTxt) connect(pane.joinTxt, &QPlainTextEdit::textChanged, this, edited);
  connect(pane.copyData, &QCheckBox::toggled, this, edited);
  connect(pane.copyIndex, &QCheckBox::toggled, this, edited);
  return page;
}

// Makes the review tab. Its upper part only displays the chosen table; the plan is changed here
// through the add and delete entry at the bottom.
QWidget* DlgCopyDB2::BuildPane3() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  p3_dTableLst = Make<QListWidget>(page, "p3_dTableLst");
  p3_dTableLst->setAccessibleName("Target tables");
  Labelled(grid, page, "choose taget table", p3_dTableLst, 0, 0);
  p3_dColumnLv = MappingList(page, "p3_dColumnLv", "Column mapping");
  Labelled(grid, page, "column mapping", p3_dColumnLv, 0, 1, 2);

  p3_joinTxt = ConditionBox(page, "p3_joinTxt", "Join condition");
  p3_joinTxt->setReadOnly(true);
  Labelled(grid, page, "join condition", p3_joinTxt, 2, 0);
  p3_filterTxt = ConditionBox(page, "p3_filterTxt", "Filter condition");
  p3_filterTxt->setReadOnly(true);
  Labelled(grid, page, "filter condition", p3_filterTxt, 2, 1, 2);
  p3_copyData = Make<QCheckBox>(page, "p3_copyData", "copy data");
  p3_copyIndex = Make<QCheckBox>(page, "p3_copyIndex", "copy index");
  // Shown only: the plan never takes these.
  p3_copyData->setEnabled(false);
  p3_copyIndex->setEnabled(false);
  auto* flags = new QHBoxLayout;
  flags->addWidget(p3_copyData);
  flags->addWidget(p3_copyIndex);
  flags->addStretch();
  grid->addLayout(flags, 4, 0, 1, 3);

  tgtDbAliasTxt = Make<QLineEdit>(page, "tgtDbAliasTxt");
  tgtDbAliasTxt->setReadOnly(true);
  Labelled(grid, page, "Target DB Alias", tgtDbAliasTxt, 5, 0);
  srcDbAliasTxt = Make<QLineEdit>(page, "srcDbAliasTxt");
  srcDbAliasTxt->setReadOnly(true);
  Labelled(grid, page, "Source DB Alias", srcDbAliasTxt, 5, 1, 2);

  auto* entry = Make<QGroupBox>(page, "p3_EntryFrame", "Add/Delete Entry");
  auto* entryGrid = new QGridLayout(entry);
  p3_dTableTxt = Make<QLineEdit>(entry, "p3_dTableTxt");
  Labelled(entryGrid, entry, "target table name", p3_dTableTxt, 0, 0);
  p3_sTableCmb = Make<QComboBox>(entry, "p3_sTableCmb");
  Labelled(entryGrid, entry, "select source table to add", p3_sTableCmb, 0, 1);
  p3_addCmd = Make<QPushButton>(entry, "p3_addCmd", "add");
  entryGrid->addWidget(p3_addCmd, 1, 2);
  p3_dTableCmb = Make<QComboBox>(entry, "p3_dTableCmb");
  Labelled(entryGrid, entry, "select target table to delete", p3_dTableCmb, 2, 1);
  p3_deleteCmd = Make<QPushButton>(entry, "p3_deleteCmd", "delete");
  entryGrid->addWidget(p3_deleteCmd, 3, 2);
  entryGrid->setColumnStretch(0, 1);
  entryGrid->setColumnStretch(1, 1);
  grid->addWidget(entry, 7, 0, 1, 3);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  p3_nextCmd = Make<QPushButton>(page, "p3_nextCmd", "Next");
  buttons->addWidget(p3_nextCmd);
  grid->addLayout(buttons, 8, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  // Row 1 holds the table list and the mapping list, so they take the spare height.
  grid->setRowStretch(1, 1);

  connect(p3_dTableLst, &QListWidget::currentRowChanged, this, &DlgCopyDB2::p3_dTableLst_Click);
  connect(p3_addCmd, &QPushButton::clicked, this, &DlgCopyDB2::p3_addCmd_Click);
  connect(p3_deleteCmd, &QPushButton::clicked, this, &DlgCopyDB2::p3_deleteCmd_Click);
  connect(p3_nextCmd, &QPushButton::clicked, this, &DlgCopyDB2::NextCmd_Click);
  return page;
}

// Refills the three panes from the plan and drops what was chosen in them. The result is true in
// every case.
bool DlgCopyDB2::Init() {
  InitPane(pane1);
  InitPane(pane2);
  InitPane3();
  return true;
}

// Puts a pane back to "no table chosen" with the plan's current table names.
void DlgCopyDB2::InitPane(Pane& pane) {
  {
    // The names go before the plan is looked at, so an empty plan leaves no old table to choose.
    // Signals are blocked because clearing the box changes its current index and would run
    // ChooseTable.
    const QSignalBlocker quiet(pane.dTableCmb);
    pane.dTableCmb->clear();
  }
  CopyDatabase& plan = copyDB::copyPlan();
  if (plan.CopyTables.Count() == 0) return;
  {
    const QSignalBlocker quiet(pane.dTableCmb);
    for (const auto& table : plan.CopyTables.Elements()) pane.dTableCmb->addItem(Q(table->name));
    // Adding the first item to an empty combo box makes it current, so the choice must be taken
    // back; otherwise the first table would look chosen without being loaded.
    pane.dTableCmb->setCurrentIndex(-1);
  }
  pane.COlDefLv->clear();
  for (QComboBox* box : {pane.sColCmb, pane.dColCmb, pane.sTableCmb}) {
    if (!box) continue;
    const QSignalBlocker quiet(box);
    box->clear();
  }
  SetText(pane.filterTxt, "");
  if (pane.joinTxt) SetText(pane.joinTxt, "");
  SetText(pane.dColNameTxt, "");
  pane.copyIndex->setChecked(false);
  pane.copyData->setChecked(false);
  // ChooseTable ignores the name held here. Clearing it lets the same table be picked and loaded
  // again after a refill.
  pane.curTable.clear();
  pane.curColumn.clear();
}

void DlgCopyDB2::InitPane3() {
  p3_dTableLst->blockSignals(true);
  p3_dTableLst->clear();
  p3_dTableLst->blockSignals(false);
  {
    const QSignalBlocker quiet(p3_dTableCmb);
    p3_dTableCmb->clear();
  }
  CopyDatabase& plan = copyDB::copyPlan();
  if (plan.CopyTables.Count() == 0) return;
  {
    // Without the blockers, filling the list could make a row current and run p3_dTableLst_Click
    // while the plan is still being listed.
    const QSignalBlocker quietList(p3_dTableLst);
    const QSignalBlocker quietBox(p3_dTableCmb);
    for (const auto& table : plan.CopyTables.Elements()) {
      p3_dTableLst->addItem(Q(table->name));
      p3_dTableCmb->addItem(Q(table->name));
    }
    p3_dTableCmb->setCurrentIndex(-1);
  }
  p3_dColumnLv->clear();
  SetText(p3_filterTxt, "");
  SetText(p3_joinTxt, "");
  p3_copyData->setChecked(false);
  p3_copyIndex->setChecked(false);
  wizard::FillCombo(p3_sTableCmb, plan.GetSourceTables2());
  SetText(tgtDbAliasTxt, plan.tgtAlias);
  SetText(srcDbAliasTxt, plan.srcAlias);
}

// Takes the number of the pane that made the change, counted from 1, while paneStale is indexed
// from 0: a change in pane 1 sets entries 1 and 2. The calling pane is left out because it brings
// its own controls up to date.
void DlgCopyDB2::MarkPlanChanged(int pane) {
  for (int p = 1; p <= 3; ++p)
    if (p != pane) paneStale[p - 1] = true;
  copyDB::copyPlan().isDirty = true;
}

void DlgCopyDB2::ShowTab(int tab) { SSTab1->setCurrentIndex(tab); }

// Refills a tab only if the plan was changed elsewhere since it was last filled, so switching back
// and forth keeps unapplied edits on a tab that is not stale.
void DlgCopyDB2::SSTab1_Click(int tab) {
  const int before = shownTab_;
  // Recorded before the early return, so the next switch is compared with the tab really shown,
  // even if this one needed no refill. The range test also covers the -1 that Qt reports when
  // there is no current tab.
  shownTab_ = tab;
  if (tab == before || tab < 0 || tab > 2 || !paneStale[tab]) return;
  if (tab == 0) InitPane(pane1);
  if (tab == 1) InitPane(pane2);
  if (tab == 2) InitPane3();
  paneStale[tab] = false;
}

// Hiding the dialog ends a running exec() without an accepted result, so Ok is what tells that
// Next was pressed.
void DlgCopyDB2::NextCmd_Click() {
  Ok = true;
  hide();
}

// Finds the row of a target column without regard to case, so "Cust_Id" finds "CUST_ID". Returns
// nullptr if there is none; the row stays owned by the tree.
QTreeWidgetItem* DlgCopyDB2::Row(const Pane& pane, const std::string& column) const {
  const QString key = Q(vb::Lower(column));
  for (int i = 0; i < pane.COlDefLv->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = pane.COlDefLv->topLevelItem(i);
    if (row->data(0, kKeyRole).toString() == key) return row;
  }
  return nullptr;
}

// Lists the columns of a source table with none chosen. The box is emptied first, so an empty
// table name or an error from GetSourceColumns leaves no columns of the previous table behind.
void DlgCopyDB2::FillSourceColumns(Pane& pane, const std::string& table) {
  {
    const QSignalBlocker quiet(pane.sColCmb);
    pane.sColCmb->clear();
  }
  // A table without mappings has no source table to ask for.
  if (table.empty()) return;
  wizard::FillCombo(pane.sColCmb, copyDB::GetSourceColumns(table));
}

// Sets the table box back to the table whose content is in the controls, after another choice was
// turned down, without running ChooseTable again.
void DlgCopyDB2::ShowLoadedTable(Pane& pane) {
  wizard::QuietlyChoose(pane.dTableCmb, copyDB::FindListItem(pane.dTableCmb, pane.curTable));
}

void DlgCopyDB2::ChooseTable(Pane& pane) {
  const std::string name = TrimmedSpaces(pane.dTableCmb->currentText());
  // An empty name comes from a cleared choice. A name equal to curTable is already loaded, and
  // loading it again would overwrite edits not yet applied.
  if (name.empty() || name == pane.curTable) return;
  try {
    LoadTable(pane, name);
  } catch (const fdk::Error& e) {
    Say(e.description());
  }
}

// Copies a table of the plan into the pane's controls. The two checks on the number of source
// tables come first, so a table that is turned down leaves the loaded content untouched.
void DlgCopyDB2::LoadTable(Pane& pane, const std::string& name) {
  std::shared_ptr<CopyTable> table = copyDB::copyPlan().CopyTables.Item(name);
  const std::vector<std::string> sources = table->SourceTables();
  // A 1-to-1 pane keeps a single srcTable and Apply writes it into each field. A table drawing on
  // both ORDERS and CUSTOMERS would have its columns all assigned to one of them.
  if (!pane.multi && sources.size() > 1) {
    Say("More than one source tables involved in this table copy.\r\nPlease edit it in n-to-1 mapping mode.");
    // Else Apply would store the loaded table's content under this name.
    ShowLoadedTable(pane);
    ShowTab(1);
    return;
  }
  // Asked only for exactly one source table. A table with no mappings yet has none and opens in
  // either pane without a question.
  if (pane.multi && sources.size() == 1 &&
      MsgBox("Currently, only one source table is involved in this table copy.\r\nClick yes button to stay in this "
             "pane and do n-to-1 table mapping,\r\nor click no button to go to 1-to-1 table mapping pane.",
             vbYesNo, "") == vbNo) {
    ShowLoadedTable(pane);
    ShowTab(0);
    return;
  }
  pane.srcTable = sources.empty() ? std::string() : sources.front();
  pane.COlDefLv->clear();
  {
    // The first addItem would make that column current and run ChooseTargetColumn in the middle of
    // the load.
    const QSignalBlocker quiet(pane.dColCmb);
    pane.dColCmb->clear();
    for (const auto& field : table->copyFields.Elements()) {
      pane.COlDefLv->addTopLevelItem(MappingRow(field->name, field->scolumn, field->stable));
      pane.dColCmb->addItem(Q(field->name));
    }
    pane.dColCmb->setCurrentIndex(-1);
  }
  // In a multi pane this is only the starting list; it changes with the source table of the column
  // being edited.
  FillSourceColumns(pane, pane.srcTable);
  SetText(pane.filterTxt, table->filter);
  if (pane.joinTxt) SetText(pane.joinTxt, table->join);
  SetText(pane.dColNameTxt, "");
  pane.copyIndex->setChecked(table->copyIndex);
  pane.copyData->setChecked(table->copyData);
  SetText(pane.dTableTxt, table->name);
  if (pane.sTableCmb) wizard::FillCombo(pane.sTableCmb, copyDB::copyPlan().GetSourceTables2());
  pane.curTable = name;
  pane.curColumn.clear();
  // Must follow the filling above, whose SetText and setChecked calls set the flag through the
  // edited handler. Otherwise Apply would accept a table nobody has touched.
  pane.changed = false;
}

// Shows a target column's mapping in the edit boxes, reading it from the list rather than the
// plan, so column edits not yet applied are included.
void DlgCopyDB2::ChooseTargetColumn(Pane& pane) {
  const std::string column = Text(pane.dColCmb->currentText());
  if (column.empty() || column == pane.curColumn) return;
  QTreeWidgetItem* row = Row(pane, column);
  const std::string source = row ? Column(row, 1) : std::string();
  SetText(pane.dColNameTxt, column);
  // The order matters: first the source table, then that table's columns, then the column itself,
  // which can only be found once the list holds the right table's columns.
  if (pane.multi) {
    const std::string table = row ? Column(row, 2) : std::string();
    const int at = copyDB::FindListItem(pane.sTableCmb, table);
    // A quiet choice, because ChooseSourceTable would load the column list a first time before the
    // call below does.
    if (at >= 0) wizard::QuietlyChoose(pane.sTableCmb, at);
    try {
      FillSourceColumns(pane, table);
    } catch (const fdk::Error& e) {
      Say(e.description());
    }
    const int sourceAt = copyDB::FindListItem(pane.sColCmb, source);
    // Falls back to the first column if the mapped one is not in the list, and to no choice if the
    // list is empty.
    wizard::QuietlyChoose(pane.sColCmb, sourceAt >= 0 ? sourceAt : (pane.sColCmb->count() > 0 ? 0 : -1));
  } else {
    // The column list already belongs to the pane's single source table, so nothing is reloaded.
    const int at = copyDB::FindListItem(pane.sColCmb, source);
    if (at >= 0) wizard::QuietlyChoose(pane.sColCmb, at);
  }
  pane.curColumn = column;
}

void DlgCopyDB2::ChooseSourceColumn(Pane& pane) {
  // Pane 2 proposes the name as pane 1 does.
  const std::string source = TrimmedSpaces(pane.sColCmb->currentText());
  // Fills the name only while the box is blank, so a typed name is never overwritten. Choosing
  // CUST_ID with a blank box proposes CUST_ID as the target name.
  if (TrimmedSpaces(pane.dColNameTxt->text()).empty() && !source.empty()) SetText(pane.dColNameTxt, source);
}

// Reloads the column list and leaves no column chosen, so a column of the previous table cannot be
// paired with the new one by accident.
void DlgCopyDB2::ChooseSourceTable(Pane& pane) {
  const std::string table = TrimmedSpaces(pane.sTableCmb->currentText());
  if (table.empty()) return;
  try {
    FillSourceColumns(pane, table);
  } catch (const fdk::Error& e) {
    Say(e.description());
  }
}

// Adds a mapping to the pane's list; the plan gets it with Apply.
void DlgCopyDB2::AddColumn(Pane& pane) {
  const std::string target = Text(pane.dColNameTxt->text());
  if (target.empty()) return Say("target column is missing");
  const std::string source = TrimmedSpaces(pane.sColCmb->currentText());
  if (source.empty()) return Say("source column is missing");
  const std::string table = pane.multi ? TrimmedSpaces(pane.sTableCmb->currentText()) : pane.srcTable;
  if (pane.multi && table.empty()) return Say("source table is missing");
  // The search ignores case, so "id" is refused while "ID" is in the list.
  if (Row(pane, target)) return Say(target + " is already used as target column name.");
  pane.changed = true;
  // The row goes in before the combo entry, because making the entry current runs
  // ChooseTargetColumn, which looks the row up.
  pane.COlDefLv->addTopLevelItem(MappingRow(target, source, table));
  pane.dColCmb->addItem(Q(target));
  pane.dColCmb->setCurrentIndex(pane.dColCmb->count() - 1);
}

// Changes the mapping of the chosen target column in one of three ways: same name, a name that
// differs only in case, or a new name.
void DlgCopyDB2::UpdateColumn(Pane& pane) {
  const std::string oldName = TrimmedSpaces(pane.dColCmb->currentText());
  if (oldName.empty()) return Say("You did not select an existing column to update.");
  const std::string newName = TrimmedSpaces(pane.dColNameTxt->text());
  if (newName.empty()) return Say("New target name is missing.");
  std::string table = pane.srcTable;
  if (pane.multi) {
    table = TrimmedSpaces(pane.sTableCmb->currentText());
    if (table.empty()) return Say("source table is missing");
  }
  const std::string source = TrimmedSpaces(pane.sColCmb->currentText());
  if (source.empty()) return Say("source column is missing");
  pane.changed = true;
  QTreeWidgetItem* row = Row(pane, oldName);
  if (!row) return Say("You did not select an existing column to update.");
  if (newName == oldName) {
    row->setText(1, Q(source));
    row->setText(2, Q(table));
    ChooseTargetColumn(pane);
    return;
  }
  // The stored key still fits when only the case changes: "Id" and "ID" both have the key "id".
  // The row can be edited in place, and the duplicate check below, which would find this same row,
  // is skipped.
  if (vb::Lower(newName) == Text(row->data(0, kKeyRole).toString())) {
    row->setText(0, Q(newName));
    row->setText(1, Q(source));
    row->setText(2, Q(table));
  } else {
    if (Row(pane, newName)) return Say("You did not select an existing column to update.");
    const int at = pane.COlDefLv->indexOfTopLevelItem(row);
    // The new row, with its own key, is inserted at the old one's place and pushes the old one to
    // at + 1. Taking an item out of the tree hands it to the caller, so it is deleted here. The
    // column order is kept.
    pane.COlDefLv->insertTopLevelItem(at, MappingRow(newName, source, table));
    delete pane.COlDefLv->takeTopLevelItem(at + 1);
  }
  // Rows are looked up by the combo box's text, so its entry must follow the new name.
  copyDB::RenameListItem(pane.dColCmb, newName, oldName, true);
}

void DlgCopyDB2::DeleteColumn(Pane& pane) {
  const std::string column = Text(pane.dColCmb->currentText());
  if (column.empty()) return;
  // The name box must still match the chosen column exactly, case included, so a name being typed
  // for a rename does not end in a deletion.
  if (Text(pane.dColNameTxt->text()) != column) return Say("cannot delete a item with different names.");
  pane.changed = true;
  // Deleting the item also removes it from its tree; if no row is found, deleting nullptr does
  // nothing.
  delete Row(pane, column);
  {
    // removeItem would make a neighbouring entry current and run ChooseTargetColumn, filling the
    // boxes with a column nobody chose.
    const QSignalBlocker quiet(pane.dColCmb);
    pane.dColCmb->removeItem(pane.dColCmb->currentIndex());
    pane.dColCmb->setCurrentIndex(-1);
  }
  SetText(pane.dColNameTxt, "");
  wizard::QuietlyChoose(pane.sColCmb, -1);
  if (pane.sTableCmb) wizard::QuietlyChoose(pane.sTableCmb, -1);
}

void DlgCopyDB2::Apply(Pane& pane) {
  try {
    if (!pane.changed) return Say("Nothing changed");
    // The combo box names the table to be replaced, so it has to agree with the loaded content;
    // ShowLoadedTable restores that after a refused choice.
    const std::string oldName = TrimmedSpaces(pane.dTableCmb->currentText());
    if (oldName.empty()) return Say("No target table selected.");
    const std::string newName = TrimmedSpaces(pane.dTableTxt->text());
    if (newName.empty()) return Say("Cannot use an empty string as new table name.");
    CopyDatabase& plan = copyDB::copyPlan();
    // A rename onto another table's name would lose that table.
    if (!vb::SameName(newName, oldName) && plan.CopyTables.Exists(newName)) return Say("Target table name is used.");
    // Everything is gathered in a new object, so an error while the fields are added leaves the
    // plan's table as it was.
    auto table = std::make_shared<CopyTable>();
    table->name = newName;
    table->filter = Text(pane.filterTxt->toPlainText());
    table->join = pane.joinTxt ? Text(pane.joinTxt->toPlainText()) : std::string();
    table->copyIndex = pane.copyIndex->isChecked();
    table->copyData = pane.copyData->isChecked();
    for (int i = 0; i < pane.COlDefLv->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = pane.COlDefLv->topLevelItem(i);
      auto field = std::make_shared<CopyField>();
      // A 1-to-1 pane gives each field the pane's source table; a multi pane takes it from the
      // row.
      field->Init(Column(row, 0), Column(row, 1), pane.multi ? Column(row, 2) : pane.srcTable);
      table->copyFields.Add(field, field->name);
    }
    plan.CopyTables.Replace(table, newName, oldName);
    copyDB::RenameListItem(pane.dTableCmb, newName, oldName, true);
    pane.changed = false;
    // Comes after the plan was replaced. The panes are numbered from 1 here, hence tab + 1.
    MarkPlanChanged(pane.tab + 1);
  } catch (const fdk::Error& e) {
    Say(e.description());
  }
}

// Shows the chosen table of the plan. Without a chosen row it clears just the mapping list;
// p3_deleteCmd_Click, which also calls it directly, empties the other fields itself.
void DlgCopyDB2::p3_dTableLst_Click() {
  QListWidgetItem* chosen = p3_dTableLst->currentItem();
  if (!chosen || !chosen->isSelected()) {
    p3_dColumnLv->clear();
    return;
  }
  const std::string name = TrimmedSpaces(chosen->text());
  if (name.empty()) return;
  try {
    std::shared_ptr<CopyTable> table = copyDB::copyPlan().CopyTables.Item(name);
    SetText(p3_filterTxt, table->filter);
    SetText(p3_joinTxt, table->join);
    p3_copyData->setChecked(table->copyData);
    p3_copyIndex->setChecked(table->copyIndex);
    p3_dColumnLv->clear();
    for (const auto& field : table->copyFields.Elements())
      p3_dColumnLv->addTopLevelItem(MappingRow(field->name, field->scolumn, field->stable));
  } catch (const fdk::Error& e) {
    Say(e.description());
  }
}

void DlgCopyDB2::p3_addCmd_Click() {
  const std::string source = TrimmedSpaces(p3_sTableCmb->currentText());
  if (source.empty()) return;
  const std::string target = TrimmedSpaces(p3_dTableTxt->text());
  if (target.empty()) return Say("Target table name is missing");
  CopyDatabase& plan = copyDB::copyPlan();
  if (plan.CopyTables.Exists(target)) return Say("Target table name is used.");
  try {
    auto table = std::make_shared<CopyTable>();
    // The two flags turn on copying of both index and data. The name is assigned afterwards
    // because Init names the table after its source.
    table->Init(plan, source, true, true);
    table->name = target;
    plan.CopyTables.Add(table, target);
    plan.isDirty = true;
  } catch (const fdk::Error& e) {
    return Say(e.description());
  }
  // Refills this tab so the new table appears in the list and in the delete box, and also drops
  // the current choice.
  InitPane3();
  MarkPlanChanged(3);
}

void DlgCopyDB2::p3_deleteCmd_Click() {
  const std::string name = TrimmedSpaces(p3_dTableCmb->currentText());
  if (name.empty()) return;
  try {
    CopyDatabase& plan = copyDB::copyPlan();
    // Done before any control is touched, so if the plan raises an error the lists still show the
    // table.
    plan.CopyTables.Remove(name);
    plan.isDirty = true;
    {
      const QSignalBlocker quiet(p3_dTableCmb);
      p3_dTableCmb->removeItem(p3_dTableCmb->currentIndex());
      p3_dTableCmb->setCurrentIndex(-1);
    }
    const int at = copyDB::FindListItem(p3_dTableLst, name);
    {
      // Taking out the current row would move the choice to a neighbour and load it. The handler
      // is blocked and then called by hand below, once no row is current. takeItem gives up
      // ownership, hence the delete.
      const QSignalBlocker quiet(p3_dTableLst);
      if (at >= 0) delete p3_dTableLst->takeItem(at);
      p3_dTableLst->clearSelection();
      p3_dTableLst->setCurrentRow(-1);
    }
    p3_dTableLst_Click();
    p3_copyIndex->setChecked(false);
    p3_copyData->setChecked(false);
    SetText(p3_filterTxt, "");
    SetText(p3_joinTxt, "");
    MarkPlanChanged(3);
  } catch (const fdk::Error& e) {
    Say(e.description());
  }
}

}  // namespace ferrydesk
