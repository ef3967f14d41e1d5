/*
 * Lets the user pick a database alias, a table and some of its columns, and hands the choice to
 * the window that asked for it. A single picker is shared by all clients: ShowFor binds it to one,
 * and Exit or Release unbinds it. Choosing an alias fills the table list, choosing a table loads
 * its columns into LstRemoved, and the arrow buttons move them to LstSelected, whose order is the
 * order handed over. Each list has a SelectionRecord that follows the user's picks and has to be
 * cleared whenever the rows change. CmdApply_Click sends the result through the client's
 * ApplyPick.
 */
#include "ferrydesk/jobs/dlg_col_edit2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "job_forms.h"
#include "vb/error.h"

namespace ferrydesk {

namespace {

// Holds the one picker. The pointer turns null if Qt deletes the picker along with an owning
// window, and Instance then makes a new one.
QPointer<DlgColEdit2>& ThePicker() {
  static QPointer<DlgColEdit2> picker;
  return picker;
}

// A message of the picker's own in the program's status window, modal.
void PickerMessage(QWidget* owner, const std::string& text) {
  myMsgBox box(owner);
  box.SetText(text, 0);
  box.exec();
}

}  // namespace

// Builds the controls without a client; captions, visible options and the chosen option are set
// later by InitForm.
DlgColEdit2::DlgColEdit2(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgColEdit2");
  setWindowTitle("Table/Column Selection");
  Label4 = Make<QLabel>(this, "Label4", "Editing");
  Option1 = Make<QRadioButton>(this, "Option1", "Source Table");
  Option2 = Make<QRadioButton>(this, "Option2", "Target Table");
  Label1 = Make<QLabel>(this, "Label1", "DB Alias");
  AliasNameCmb = Make<QComboBox>(this, "AliasNameCmb");
  AliasNameCmb->setEditable(true);
  Label5 = Make<QLabel>(this, "Label5", "Table");
  TableNameCmb = Make<QComboBox>(this, "TableNameCmb");
  TableNameCmb->setEditable(true);
  Label2 = Make<QLabel>(this, "Label2", "Removed Field");
  LstRemoved = Make<QListWidget>(this, "LstRemoved");
  Label3 = Make<QLabel>(this, "Label3", "Selected Field");
  LstSelected = Make<QListWidget>(this, "LstSelected");
  for (QListWidget* list : {LstRemoved, LstSelected}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setAccessibleName(list == LstRemoved ? "Removed Field" : "Selected Field");
  }
  sAdd = Make<QPushButton>(this, "sAdd", ">");
  sAddAll = Make<QPushButton>(this, "sAddAll", ">>");
  sRmv = Make<QPushButton>(this, "sRmv", "<");
  sRmvAll = Make<QPushButton>(this, "sRmvAll", "<<");
  sAdd->setAccessibleName("Add chosen fields");
  sAddAll->setAccessibleName("Add all fields");
  sRmv->setAccessibleName("Remove chosen fields");
  sRmvAll->setAccessibleName("Remove all fields");
  CmdReorderStart = Make<QPushButton>(this, "CmdReorderStart", "ReOredr Start");
  CmdReorderDone = Make<QPushButton>(this, "CmdReorderDone", "Reorder Done");
  CmdPkStart = Make<QPushButton>(this, "CmdPkStart", "Pk Start");
  CmdPkDone = Make<QPushButton>(this, "CmdPkDone", "Pk Done");
  cmdGetColumns = Make<QPushButton>(this, "cmdGetColumns", "Get Columns");
  CmdApply = Make<QPushButton>(this, "CmdApply", "Apply");
  CmdExit = Make<QPushButton>(this, "CmdExit", "Exit");
  // Enter in one of the editable combo boxes should not press a button, so the automatic default
  // is taken off every button made so far.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  Label1->setBuddy(AliasNameCmb);
  Label5->setBuddy(TableNameCmb);
  Label2->setBuddy(LstRemoved);
  Label3->setBuddy(LstSelected);

  auto* grid = new QGridLayout(this);
  auto* options = new QHBoxLayout;
  options->addWidget(Label4);
  options->addWidget(Option1);
  options->addWidget(Option2);
  options->addStretch();
  grid->addLayout(options, 0, 0, 1, 3);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(AliasNameCmb, 2, 0);
  grid->addWidget(Label5, 1, 2);
  grid->addWidget(TableNameCmb, 2, 2);
  grid->addWidget(Label2, 3, 0);
  grid->addWidget(LstRemoved, 4, 0);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  for (QPushButton* button : {sAdd, sAddAll, sRmv, sRmvAll}) moves->addWidget(button);
  moves->addStretch();
  grid->addLayout(moves, 4, 1);
  grid->addWidget(Label3, 3, 2);
  grid->addWidget(LstSelected, 4, 2);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {CmdReorderStart, CmdReorderDone, CmdPkStart, CmdPkDone, cmdGetColumns}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  buttons->addWidget(CmdApply);
  buttons->addWidget(CmdExit);
  grid->addLayout(buttons, 5, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  // CmdReorderDone takes the place of CmdReorderStart while a reorder is going on, so only one of
  // the two is shown at a time.
  CmdReorderDone->hide();
  CmdPkDone->hide();
  cmdGetColumns->hide();

  // This signal also comes when code changes the index, which is why the combo boxes are cleared
  // and refilled behind a QSignalBlocker.
  connect(AliasNameCmb, &QComboBox::currentIndexChanged, this, &DlgColEdit2::AliasNameCmb_Click);
  connect(TableNameCmb, &QComboBox::currentIndexChanged, this, &DlgColEdit2::TableNameCmb_Click);
  // Both a change of selection and a click lead to Numbering; the flag tells which one it was, and
  // Numbering ignores the one that does not fit the current mode.
  connect(LstRemoved, &QListWidget::itemSelectionChanged, this, [this] { Numbering(LstRemoved, false); });
  connect(LstSelected, &QListWidget::itemSelectionChanged, this, [this] { Numbering(LstSelected, false); });
  connect(LstRemoved, &QListWidget::itemClicked, this, &DlgColEdit2::LstRemoved_Click);
  connect(LstSelected, &QListWidget::itemClicked, this, &DlgColEdit2::LstSelected_Click);
  connect(sAdd, &QPushButton::clicked, this, &DlgColEdit2::sAdd_Click);
  connect(sAddAll, &QPushButton::clicked, this, &DlgColEdit2::sAddAll_Click);
  connect(sRmv, &QPushButton::clicked, this, &DlgColEdit2::sRmv_Click);
  connect(sRmvAll, &QPushButton::clicked, this, &DlgColEdit2::sRmvAll_Click);
  connect(CmdReorderStart, &QPushButton::clicked, this, &DlgColEdit2::CmdReorderStart_Click);
  connect(CmdReorderDone, &QPushButton::clicked, this, &DlgColEdit2::CmdReorderDone_Click);
  connect(cmdGetColumns, &QPushButton::clicked, this, &DlgColEdit2::GetColumns);
  connect(CmdApply, &QPushButton::clicked, this, &DlgColEdit2::CmdApply_Click);
  connect(CmdExit, &QPushButton::clicked, this, &DlgColEdit2::CmdExit_Click);

  resize(520, 380);
  RegisterLoadedForm(this, "DlgColEdit2");
}

DlgColEdit2::~DlgColEdit2() {
  // When the picker ends with its owner, the owner is half gone: leave it be.
  if (callerWindow_ && callerWindow_ != parentWidget()) Unbind();
}

DlgColEdit2& DlgColEdit2::Instance() {
  QPointer<DlgColEdit2>& picker = ThePicker();
  if (!picker) picker = new DlgColEdit2;
  return *picker;
}

DlgColEdit2* DlgColEdit2::Existing() { return ThePicker().data(); }

// The order counts: the client is bound first so that captions and options are right when the
// window appears. Form_Activate is then called directly, so the aliases are loaded even if showing
// the window brings no activation event.
void DlgColEdit2::ShowFor(PickerClient* caller) {
  DlgColEdit2& picker = Instance();
  picker.InitForm(caller);
  jobforms::ShowOwnedBy(&picker, caller->PickerWindow());
  picker.Form_Activate();
}

// Turning off has an effect only for the client now bound, so one window cannot hide the picker
// while another is using it. A picker that does not exist is not created just to be hidden.
void DlgColEdit2::Toggle(PickerClient* caller, bool on) {
  if (on) {
    ShowFor(caller);
  } else if (DlgColEdit2* picker = Existing(); picker && picker->Caller() == caller) {
    picker->hide();
  }
}

// Hides without unbinding: the client and its half-made choice are still there when it is shown
// again.
void DlgColEdit2::HideIfShown() {
  if (DlgColEdit2* picker = Existing()) picker->hide();
}

// For a client that is being destroyed. Unlike Unbind, it does not touch the client's check box,
// because the client may already be partly gone.
void DlgColEdit2::Release(PickerClient* caller) {
  DlgColEdit2* picker = Existing();
  if (!picker) return;
  if (picker->Caller() == caller) {
    picker->caller_ = nullptr;
    picker->callerWindow_.clear();
    picker->hide();
  }
  // Out of the ending window, so the picker and its lists outlive it; an
  // Exit unbinds the caller but leaves the picker owned by it.
  if (picker->parentWidget() == caller->PickerWindow()) picker->setParent(nullptr, picker->windowFlags());
}

// The client is kept as a plain pointer, so it is handed out only while its window still exists.
// Code here should ask Caller() and not read caller_ directly.
PickerClient* DlgColEdit2::Caller() const { return callerWindow_ ? caller_ : nullptr; }

// Showing the picker again for the same client changes nothing, so lists and choices survive a
// hide. Another client starts with an empty form, and a null one leaves the picker cleared and
// unbound.
void DlgColEdit2::InitForm(PickerClient* caller) {
  if (caller && caller == Caller()) return;
  caller_ = caller;
  callerWindow_ = caller ? caller->PickerWindow() : nullptr;
  {
    // Without the blockers, clearing the combo boxes would run their handlers, and
    // TableNameCmb_Click would complain about a missing alias or table.
    const QSignalBlocker quietAlias(AliasNameCmb);
    const QSignalBlocker quietTable(TableNameCmb);
    ClearFormControls(this);
  }
  EmptyLists();
  CmdReorderStart->setEnabled(false);
  if (!caller) return;
  const PickerSetup setup = caller->PickerOptions();
  // An empty caption leaves the text that the option already has.
  if (!setup.caption1.empty()) Option1->setText(Q(setup.caption1));
  if (!setup.caption2.empty()) Option2->setText(Q(setup.caption2));
  Label4->setVisible(setup.showOptions);
  Option1->setVisible(setup.showOptions);
  Option2->setVisible(setup.showOptions);
  CmdPkStart->setVisible(!setup.hidePkStart);
  // Radio buttons of one group cannot all be cleared while exclusive.
  for (QRadioButton* option : {Option1, Option2}) option->setAutoExclusive(false);
  // Only 1 and 2 tick an option; any other value, such as 0, leaves both unticked until the user
  // decides.
  Option1->setChecked(setup.chosen == 1);
  Option2->setChecked(setup.chosen == 2);
  for (QRadioButton* option : {Option1, Option2}) option->setAutoExclusive(true);
}

// Done with signals off, so that emptying the selection is not recorded as a pick by Numbering.
void DlgColEdit2::ClearSelction(QListWidget* list) {
  const QSignalBlocker quiet(list);
  list->clearSelection();
}

// Aliases are looked up each time the window becomes active, so one added elsewhere appears when
// the user comes back. The event still goes on to QDialog.
bool DlgColEdit2::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(event);
}

void DlgColEdit2::Form_Activate() {
  try {
    std::shared_ptr<vb::Collection> names = GetAliasList();
    // Activation happens often, so a name already in the list is not added a second time.
    for (const auto& entry : *names) jobforms::AddComboTextOnce(AliasNameCmb, vb::CStr(entry.value));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

// Closing by the title bar works like Exit. The event is ignored because the window is already
// hidden and has to stay alive for the next client.
void DlgColEdit2::closeEvent(QCloseEvent* event) {
  CmdExit_Click();
  event->ignore();
}

// Lists and records are emptied together, since a record holds picks that refer to rows of its
// list. The tasks are cleared as well and the reorder buttons go back to their first state, which
// ends a reorder that was under way.
void DlgColEdit2::EmptyLists() {
  jobforms::SetListTexts(LstRemoved, {});
  jobforms::SetListTexts(LstSelected, {});
  removed_.clear();
  removed_.task.clear();
  selected_.clear();
  selected_.task.clear();
  CmdReorderDone->hide();
  CmdReorderStart->show();
}

// The alias box can be typed in, so the name may be unknown. In that case nothing changes, and the
// table list and columns of the previous alias stay.
void DlgColEdit2::AliasNameCmb_Click() {
  HourGlassOn busy;
  const std::string name = vb::Trim(Text(AliasNameCmb->currentText()));
  if (name.empty()) return;
  try {
    if (!TheProgram().Man().GetDbAlias(name)) return;
    std::shared_ptr<vb::Collection> tables = DbInforStore::GetAliasInfo(name);
    {
      const QSignalBlocker quiet(TableNameCmb);
      TableNameCmb->clear();
      if (tables) {
        for (const auto& entry : *tables) TableNameCmb->addItem(Q(vb::CStr(entry.value)));
      }
      // No table is preselected, so that the user's choice is a real change of index and loads the
      // columns.
      TableNameCmb->setCurrentIndex(-1);
      TableNameCmb->clearEditText();
    }
    // The columns on show belong to a table of the previous alias, so they go too.
    EmptyLists();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

// Both names are needed to build the table reference in GetColumns, so each is checked here with a
// message of its own.
void DlgColEdit2::TableNameCmb_Click() {
  HourGlassOn busy;
  if (vb::Trim(Text(AliasNameCmb->currentText())).empty()) {
    MsgBox("Database Alias name is missing");
    return;
  }
  if (vb::Trim(Text(TableNameCmb->currentText())).empty()) {
    MsgBox("Table name is missing");
    return;
  }
  GetColumns();
}

// Loads the columns of the chosen table, written as "[alias].table", into LstRemoved. The old
// lists are kept until the new columns and keys are in hand, so a table that cannot be read leaves
// them as they were.
void DlgColEdit2::GetColumns() {
  CmdPkStart->setEnabled(true);
  const std::string ref = "[" + Text(AliasNameCmb->currentText()) + "]." + Text(TableNameCmb->currentText());
  // Declared outside the try so that the handler can close it when reading breaks off halfway.
  fdk::RecordsetPtr rows;
  try {
    fdk::IDbFerry& man = TheProgram().Man();
    rows = man.GetTableColumns(ref);
    if (!rows || rows->State() != ado::adStateOpen) {
      MsgBox("Ferry Works cannot detect columns for table " + ref);
      return;
    }
    std::vector<std::string> columns;
    for (; !rows->Eof(); rows->MoveNext()) columns.push_back(vb::CStr(rows->Fields("COLUMN_NAME").Value()));
    // The names are copied by now, so the recordset is closed before the library is asked for the
    // primary key.
    CloseIfOpen(rows);
    // A table has columns: none means the library did not find it.
    if (columns.empty()) {
      MsgBox("Ferry Works cannot detect columns for table " + ref);
      return;
    }
    std::vector<std::string> keys;
    // No collection is treated like a table without a primary key.
    if (fdk::CollectionPtr keyNames = man.GetTablePrimaryKey(ref)) {
      for (const auto& entry : *keyNames) keys.push_back(vb::CStr(entry.value));
    }
    // Marking has to come before the list is filled, because LstRemoved shows the texts as they
    // stand after this call.
    const int32_t marked = MarkKeyColumns(columns, keys);
    EmptyLists();
    jobforms::SetListTexts(LstRemoved, columns);
    // The key is already marked from the database, so there is no need to start marking it by
    // hand.
    if (marked > 0) CmdPkStart->setEnabled(false);
    CmdReorderStart->setEnabled(false);
  } catch (const fdk::Error& e) {
    CloseIfOpen(rows);
    MsgBox(e.description());
  }
}

void DlgColEdit2::LstRemoved_Click() { Numbering(LstRemoved, true); }

void DlgColEdit2::LstSelected_Click() { Numbering(LstSelected, true); }

// Passes the user's picks to the record of the list. Outside a reorder it goes by changes of
// selection and ignores clicks; during a reorder it is the other way round, because a second click
// on the same entry must count even where the selection stays the same.
void DlgColEdit2::Numbering(QListWidget* list, bool fromClick) {
  SelectionRecord& record = RecordOf(list);
  // A reorder counts clicks: a click on a numbered entry takes its number back.
  if (record.Reordering() != fromClick) return;
  std::vector<std::string> texts = jobforms::ListTexts(list);
  record.Click(jobforms::ListSelection(list), texts);
  if (!record.Reordering()) return;
  const QSignalBlocker quiet(list);
  // The record may have put numbers into the texts or taken them out. They are written back into
  // the existing items, so that the rows and their selection stay in place.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setText(Q(texts[static_cast<size_t>(i)]));
}

// Appends the picked entries to the other list in the order given by the record, and only then
// removes them, since the positions are valid only while the source list is unchanged.
void DlgColEdit2::MoveChosen(QListWidget* from, QListWidget* to) {
  SelectionRecord& record = RecordOf(from);
  for (size_t i : record.PickedPositions(static_cast<size_t>(from->count()))) {
    jobforms::AddListText(to, Text(from->item(static_cast<int>(i))->text()));
  }
  {
    const QSignalBlocker quiet(from);
    // Goes from the last row to the first: with rows 1 and 3 selected, taking 1 first would move
    // the other to row 2. An item taken out of the list belongs to the caller, so it is deleted
    // here.
    for (int i = from->count() - 1; i >= 0; --i)
      if (from->item(i)->isSelected()) delete from->takeItem(i);
  }
  // The remaining rows have new positions, so the old picks no longer fit them.
  record.clear();
  AfterMove();
}

// Moves every entry in list order, whatever is selected, and appends it behind what the other list
// already holds.
void DlgColEdit2::MoveAll(QListWidget* from, QListWidget* to) {
  for (const std::string& text : jobforms::ListTexts(from)) jobforms::AddListText(to, text);
  jobforms::SetListTexts(from, {});
  RecordOf(from).clear();
  AfterMove();
}

// Both lists start the next step with nothing selected. Reordering makes sense only with two or
// more selected columns, so a single one keeps the button disabled.
void DlgColEdit2::AfterMove() {
  ClearSelction(LstRemoved);
  ClearSelction(LstSelected);
  CmdReorderStart->setEnabled(LstSelected->count() >= 2);
}

void DlgColEdit2::sAdd_Click() { MoveChosen(LstRemoved, LstSelected); }
void DlgColEdit2::sAddAll_Click() { MoveAll(LstRemoved, LstSelected); }
void DlgColEdit2::sRmv_Click() { MoveChosen(LstSelected, LstRemoved); }
void DlgColEdit2::sRmvAll_Click() { MoveAll(LstSelected, LstRemoved); }

// Puts a zero prefix before each selected column to show that it has no number yet; clicks then
// assign the numbers. Earlier picks are dropped first, so they do not count towards the new order,
// and the task is set after the texts are in place, which switches Numbering over to clicks.
void DlgColEdit2::CmdReorderStart_Click() {
  selected_.clear();
  std::vector<std::string> texts = jobforms::ListTexts(LstSelected);
  for (std::string& text : texts) text = ReorderPrefix(0) + text;
  jobforms::SetListTexts(LstSelected, texts);
  selected_.task = "REORDER";
  CmdReorderStart->hide();
  CmdReorderDone->show();
}

void DlgColEdit2::CmdReorderDone_Click() {
  // No result means that the numbering is incomplete. The task and the numbers given so far are
  // kept, so the user can go on from there.
  std::optional<std::vector<std::string>> reordered = ReorderedTexts(selected_, jobforms::ListTexts(LstSelected));
  if (!reordered) {
    MsgBox("Reorder not completed, please continue");
    return;
  }
  jobforms::SetListTexts(LstSelected, *reordered);
  // Clearing the task makes Numbering follow selection changes again, and clearing the picks keeps
  // the reorder clicks out of the next move.
  selected_.task.clear();
  selected_.clear();
  CmdReorderDone->hide();
  CmdReorderStart->show();
}

// Hands over the alias, the table and the selected columns in list order. The picker stays open
// and bound, so the user can apply again, for instance for the other target. Without a live client
// the choice is dropped.
void DlgColEdit2::CmdApply_Click() {
  if (LstSelected->count() == 0) {
    PickerMessage(this, "No selected columns");
    return;
  }
  PickedColumns pick{Text(AliasNameCmb->currentText()), Text(TableNameCmb->currentText()),
                     jobforms::ListTexts(LstSelected)};
  std::string target;
  // The caption itself is the answer, so it has to match the text the client compares with. With
  // no option ticked the target stays empty.
  if (Option1->isChecked()) target = Text(Option1->text());
  if (Option2->isChecked()) target = Text(Option2->text());
  if (PickerClient* caller = Caller()) caller->ApplyPick(pick, target);
}

// Ends the service for the client and unticks its editor box to show that.
void DlgColEdit2::Unbind() {
  PickerClient* caller = Caller();
  // Cleared before the box is unticked: that runs the client's own handler, which calls Toggle,
  // and Toggle then finds the picker no longer bound to it and leaves it alone.
  caller_ = nullptr;
  // A guarded copy, so the test below still holds if the window goes away while the box is being
  // unticked.
  QPointer<QWidget> window = callerWindow_;
  callerWindow_.clear();
  if (!caller) return;
  caller->EditorOnBox()->setChecked(false);
  if (window) window->update();
}

// Because the client is unbound, its next ShowFor starts with a cleared form, whereas a picker
// that was merely hidden comes back with its choices.
void DlgColEdit2::CmdExit_Click() {
  Unbind();
  hide();
}

}  // namespace ferrydesk
