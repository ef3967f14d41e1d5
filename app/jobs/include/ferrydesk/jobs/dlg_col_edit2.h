#pragma once
// The program's one table and column picker: the user picks an alias, a
// table and its columns in order, may reorder them, and Apply hands the
// result to the bound dialog (a PickerClient). Made on first use; a
// caller shows it owned by itself and unbinds it when the caller ends.

#include <QDialog>
#include <QPointer>

#include "ferrydesk/jobs/column_selection.h"
#include "ferrydesk/jobs/picker_client.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ferrydesk {

class DlgColEdit2 : public QDialog {
  Q_OBJECT

 public:
  explicit DlgColEdit2(QWidget* parent = nullptr);
  ~DlgColEdit2() override;

  // The picker, made on first use.
  static DlgColEdit2& Instance();
  // The picker when it exists, else null.
  static DlgColEdit2* Existing();
  // Shows the picker bound to `caller`, owned by the caller's window.
  static void ShowFor(PickerClient* caller);
  // Hides the picker when it exists.
  static void HideIfShown();
  // What a caller's EditorOn box does: on shows the picker bound to the
  // caller; off hides it when it serves this caller.
  static void Toggle(PickerClient* caller, bool on);
  // A caller that ends calls this: the picker lets it go and stays.
  static void Release(PickerClient* caller);

  // Binds the caller; a new caller empties the boxes and the lists.
  void InitForm(PickerClient* caller);
  void ClearSelction(QListWidget* list);
  PickerClient* Caller() const;

  // What activation does: every alias of the library listed once.
  void Form_Activate();

  QLabel* Label4;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QLabel* Label1;
  QComboBox* AliasNameCmb;
  QLabel* Label5;
  QComboBox* TableNameCmb;
  QLabel* Label2;
  QListWidget* LstRemoved;
  QLabel* Label3;
  QListWidget* LstSelected;
  QPushButton* sAdd;
  QPushButton* sAddAll;
  QPushButton* sRmv;
  QPushButton* sRmvAll;
  QPushButton* CmdReorderStart;
  QPushButton* CmdReorderDone;
  QPushButton* CmdPkStart;
  QPushButton* CmdPkDone;
  QPushButton* cmdGetColumns;
  QPushButton* CmdApply;
  QPushButton* CmdExit;

  // The selection records of LstRemoved and LstSelected.
  const SelectionRecord& RemovedRecord() const { return removed_; }
  const SelectionRecord& SelectedRecord() const { return selected_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void AliasNameCmb_Click();
  void TableNameCmb_Click();
  void LstRemoved_Click();
  void LstSelected_Click();
  void sAdd_Click();
  void sAddAll_Click();
  void sRmv_Click();
  void sRmvAll_Click();
  void CmdReorderStart_Click();
  void CmdReorderDone_Click();
  void CmdApply_Click();
  void CmdExit_Click();

 private:
  SelectionRecord& RecordOf(QListWidget* list) { return list == LstSelected ? selected_ : removed_; }
  void Numbering(QListWidget* list, bool fromClick);
  void MoveChosen(QListWidget* from, QListWidget* to);
  void MoveAll(QListWidget* from, QListWidget* to);
  void AfterMove();
  void EmptyLists();
  void GetColumns();
  void Unbind();

  SelectionRecord removed_;
  SelectionRecord selected_;
  PickerClient* caller_ = nullptr;
  QPointer<QWidget> callerWindow_;
};

}  // namespace ferrydesk
