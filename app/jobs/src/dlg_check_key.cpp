/*
 * Provides two dialogs that check key columns: one for uniqueness, one for how a foreign key maps
 * to a primary key. KeyCheckDialog holds what they share: the panes, the buttons, the result box,
 * running a check and saving its text. A derived constructor adds its own boxes and then calls
 * FinishLoad, which places them. The shared buttons lead to CheckClicked and ExitClicked, which
 * each dialog fills in. While EditorOn is ticked, the column picker DlgColEdit2 serves the dialog
 * and writes its choice back through ApplyPick.
 */
#include "ferrydesk/jobs/dlg_check_key.h"

#include <memory>

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/paned_window.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/key_checks.h"
#include "job_forms.h"
#include "vb/error.h"

namespace ferrydesk {

namespace {

// The upper pane's design size in twips; the boxes scale with it.
constexpr int kPaneWidth = 7200;

// The result box shows line breaks as the editor keeps them.
QString ResultShown(const std::string& text) { return Q(ReplaceText(text, "\r\n", "\n")); }

// A text box and the label that names it.
QLineEdit* LabelledBox(QWidget* parent, const char* labelName, const char* caption, const char* boxName,
                       QLabel*& label) {
  // The label goes back through the reference and the box as the result, because the dialogs keep
  // both as members.
  label = Make<QLabel>(parent, labelName, caption);
  auto* box = Make<QLineEdit>(parent, boxName);
  label->setBuddy(box);
  return box;
}

}  // namespace

// Makes only the shared controls. Placing them has to wait for FinishLoad, since a derived class
// may still add boxes to Stretchable1. The form name serves as object name here and as
// registration name later.
KeyCheckDialog::KeyCheckDialog(const char* form, const char* caption, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(form);
  setWindowTitle(caption);
  PanedWindow1 = Make<PanedWindow>(this, "PanedWindow1");
  Stretchable1 = Make<Stretchable>(PanedWindow1, "Stretchable1");
  SetWidgetTag(Stretchable1, "PaneNum=1;PaneMin=480;PaneMax=10000;");
  txtResult = Make<QPlainTextEdit>(PanedWindow1, "txtResult");
  SetWidgetTag(txtResult, "PaneNum=2;PaneMin=720;PaneMax=10000;");
  txtResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  txtResult->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtResult->setAccessibleName("Check Result");
  TxtPkTable = LabelledBox(Stretchable1, "LabelPkTable", "PK Table", "TxtPkTable", LabelPkTable);
  TxtPkFilter = LabelledBox(Stretchable1, "LabelPkFilter", "PK Filter", "TxtPkFilter", LabelPkFilter);
  EditorOn = Make<QCheckBox>(this, "EditorOn", "Use Editing Tool");
  CmdCheckKey = Make<QPushButton>(this, "CmdCheckKey", "Check");
  CmdSavaKeyTask = Make<QPushButton>(this, "CmdSavaKeyTask", "Save Result");
  OKButton = Make<QPushButton>(this, "OKButton", "Exit");
  // Keeps Enter in a text box from pressing one of these buttons and so starting a check.
  for (QPushButton* button : {CmdCheckKey, CmdSavaKeyTask, OKButton}) button->setAutoDefault(false);

  auto* whole = new QVBoxLayout(this);
  whole->addWidget(PanedWindow1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(EditorOn);
  buttons->addStretch();
  for (QPushButton* button : {CmdCheckKey, CmdSavaKeyTask, OKButton}) buttons->addWidget(button);
  whole->addLayout(buttons);

  // The toggled signal also fires when code changes the tick, so the picker unticking the box runs
  // the same handler as a click.
  connect(EditorOn, &QCheckBox::toggled, this, &KeyCheckDialog::EditorOn_Click);
  connect(CmdCheckKey, &QPushButton::clicked, this, &KeyCheckDialog::CmdCheckKey_Click);
  connect(CmdSavaKeyTask, &QPushButton::clicked, this, &KeyCheckDialog::CmdSavaKeyTask_Click);
  connect(OKButton, &QPushButton::clicked, this, &KeyCheckDialog::OKButton_Click);
}

// Has to come last in a derived constructor, because each line names a control that must exist by
// then. A line gives name, left, top, width and height in twips: TxtPkTable starts at 1260 and is
// 5820 wide, so it ends at 7080 and leaves 120 of the 7200 free.
void KeyCheckDialog::FinishLoad(const std::vector<std::string>& paneLines, int paneHeight) {
  // At 15 twips to the pixel, 7200 by 960 becomes 480 by 64. This size matches the design size
  // given to Init on the next line, so scaling starts from equal proportions.
  Stretchable1->resize(kPaneWidth / 15, paneHeight / 15);
  Stretchable1->Init(paneLines, kPaneWidth, paneHeight);
  {
    // The tick is cleared without a signal and the handler is then called once by hand, so it runs
    // exactly once whatever the box held before.
    const QSignalBlocker quiet(EditorOn);
    EditorOn->setChecked(false);
  }
  EditorOn_Click();
  RegisterLoadedForm(this, form_);
  resize(560, 420);
}

// Takes the picker's pointer to this dialog away and frees the picker from its ownership, as Qt
// deletes child windows with their parent. The derived part is already gone at this point, so
// virtual calls made by Release reach the versions of this class.
KeyCheckDialog::~KeyCheckDialog() { DlgColEdit2::Release(this); }

// Unticking hides the picker only while it serves this dialog; another client's picker stays open.
void KeyCheckDialog::EditorOn_Click() { DlgColEdit2::Toggle(this, EditorOn->isChecked()); }

void KeyCheckDialog::ShowStatus(const std::string& text) {
  // Made for each message: the status window's name is one per program.
  auto status = std::make_unique<myMsgBox>(this);
  status->SetText(text, 0);
  status->exec();
}

// Shared by both dialogs: check is called with the library and returns the report text. The result
// box is written only after the check has returned, so a library error shows a message and leaves
// the earlier result in place.
template <class Check>
void KeyCheckDialog::RunCheck(Check check) {
  try {
    const std::string result = check(TheProgram().Man());
    txtResult->setPlainText(ResultShown(result));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

// Connected once in the shared constructor; the virtual call picks the check of the dialog at
// hand.
void KeyCheckDialog::CmdCheckKey_Click() { CheckClicked(); }

// Writes what the result box shows, including changes made there by hand. Leaving the file chooser
// without a name writes nothing. The editor's line breaks are normalized before they go to the
// file.
void KeyCheckDialog::CmdSavaKeyTask_Click() {
  DlgFileName& chooser = DlgFileName::Instance();
  chooser.exec();
  if (!chooser.fileNameOk) return;
  WriteTextFile(chooser.GetFileName(), NormalizeLineBreaks(Text(txtResult->toPlainText())));
}

void KeyCheckDialog::OKButton_Click() { ExitClicked(); }

DlgCheckKey::DlgCheckKey(QWidget* parent) : KeyCheckDialog("DlgCheckKey", "Ferry Works Check Uniqueness", parent) {
  // Two rows, 420 twips apart, with boxes at 120 and 540, in a pane 960 high.
  FinishLoad({"LabelPkTable, 120, 150, 1080, 255", "TxtPkTable, 1260, 120, 5820, 315",
              "LabelPkFilter, 120, 570, 1080, 255", "TxtPkFilter, 1260, 540, 5820, 315"},
             960);
}

namespace {
// The QPointer turns null when the dialog is deleted, so Instance can make a new one instead of
// returning a dangling reference.
QPointer<DlgCheckKey>& CheckKeyInstance() {
  static QPointer<DlgCheckKey> instance;
  return instance;
}
QPointer<DlgCheckMapping>& CheckMappingInstance() {
  static QPointer<DlgCheckMapping> instance;
  return instance;
}
}  // namespace

// Makes the dialog on first use and again after a deletion. Existing is the call for code that
// must not create one.
DlgCheckKey& DlgCheckKey::Instance() {
  QPointer<DlgCheckKey>& instance = CheckKeyInstance();
  if (!instance) instance = new DlgCheckKey;
  return *instance;
}

DlgCheckKey* DlgCheckKey::Existing() { return CheckKeyInstance().data(); }

PickerSetup DlgCheckKey::PickerOptions() const { return {}; }

// With a single table box there is nothing to choose between, so the target name is not used.
void DlgCheckKey::ApplyPick(const PickedColumns& pick, const std::string&) { TxtPkTable->setText(Q(pick.FullText())); }

void DlgCheckKey::CheckClicked() {
  const std::string table = KeyCheckText(Text(TxtPkTable->text()), Text(TxtPkFilter->text()));
  // Only the table is required. The box itself is tested, so a filter without a table is turned
  // away too.
  if (Trimmed(TxtPkTable).empty()) {
    ShowStatus(" Pk not defined");
    return;
  }
  RunCheck([&](fdk::IDbFerry& man) { return CheckUniquenessText(man, table); });
}

// The dialog is hidden and not deleted, so its entries are still there when Instance returns it
// again.
void DlgCheckKey::ExitClicked() {
  hide();
  DlgColEdit2::Toggle(this, false);
}

DlgCheckMapping::DlgCheckMapping(QWidget* parent)
    : KeyCheckDialog("DlgCheckMapping", "Ferry Works Check Key Mapping", parent) {
  // These boxes are made after those of the base constructor, so by default the Tab key would
  // reach them last.
  TxtFkTable = LabelledBox(Stretchable1, "LabelFkTable", "FK Table", "TxtFkTable", LabelFkTable);
  TxtFkFilter = LabelledBox(Stretchable1, "LabelFkFilter", "FK Filter", "TxtFkFilter", LabelFkFilter);
  // The foreign-key table comes first: the check reads it against the key.
  setTabOrder(TxtFkTable, TxtFkFilter);
  setTabOrder(TxtFkFilter, TxtPkTable);
  setTabOrder(TxtPkTable, TxtPkFilter);
  // Four rows at the same distance of 420: the foreign key takes the two upper places, and the
  // primary key boxes move down by 840, from 120 to 960 and from 540 to 1380. The pane grows to
  // 1800 twips, or 120 pixels.
  FinishLoad(
      {"LabelFkTable, 120, 150, 1080, 255", "TxtFkTable, 1260, 120, 5820, 315", "LabelFkFilter, 120, 570, 1080, 255",
       "TxtFkFilter, 1260, 540, 5820, 315", "LabelPkTable, 120, 990, 1080, 255", "TxtPkTable, 1260, 960, 5820, 315",
       "LabelPkFilter, 120, 1410, 1080, 255", "TxtPkFilter, 1260, 1380, 5820, 315"},
      1800);
}

DlgCheckMapping& DlgCheckMapping::Instance() {
  QPointer<DlgCheckMapping>& instance = CheckMappingInstance();
  if (!instance) instance = new DlgCheckMapping;
  return *instance;
}

DlgCheckMapping* DlgCheckMapping::Existing() { return CheckMappingInstance().data(); }

// The captions are more than labels: the picker returns the caption of the ticked option as the
// target, and ApplyPick compares it with the same two texts. Change them in both places together.
PickerSetup DlgCheckMapping::PickerOptions() const { return {true, "FK Table", "PK Table", 0, false}; }

// When no option is ticked the target is empty, and neither box is changed.
void DlgCheckMapping::ApplyPick(const PickedColumns& pick, const std::string& target) {
  if (target == "FK Table") TxtFkTable->setText(Q(pick.FullText()));
  else if (target == "PK Table") TxtPkTable->setText(Q(pick.FullText()));
}

// The primary key is tested first, so with both tables empty only its message is shown.
void DlgCheckMapping::CheckClicked() {
  if (Trimmed(TxtPkTable).empty()) {
    ShowStatus(" Pk not defined");
    return;
  }
  if (Trimmed(TxtFkTable).empty()) {
    ShowStatus(" Fk not defined");
    return;
  }
  const std::string pk = KeyCheckText(Text(TxtPkTable->text()), Text(TxtPkFilter->text()));
  const std::string fk = KeyCheckText(Text(TxtFkTable->text()), Text(TxtFkFilter->text()));
  // The foreign key goes first and the primary key second, the reverse of the order in which they
  // were tested.
  RunCheck([&](fdk::IDbFerry& man) { return CheckKeyMappingText(man, fk, pk); });
}

void DlgCheckMapping::ExitClicked() {
  DlgColEdit2::Toggle(this, false);
  hide();
}

}  // namespace ferrydesk
