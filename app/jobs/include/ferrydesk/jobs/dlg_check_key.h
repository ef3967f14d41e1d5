#pragma once
// The two key check dialogs: DlgCheckKey lists the rows of a table whose
// key is not unique, DlgCheckMapping the rows of a foreign-key table that
// have no match in a primary-key table. Each is one program-wide window,
// hidden (not ended) by Exit, so its texts stay for the next opening.

#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "ferrydesk/jobs/picker_client.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class PanedWindow;
class Stretchable;

// What the twins share: the primary-key boxes, the result box in the lower
// pane, the buttons and the picker binding.
class KeyCheckDialog : public QDialog, public PickerClient {
  Q_OBJECT

 public:
  ~KeyCheckDialog() override;

  void EditorOn_Click();

  // PickerClient
  QWidget* PickerWindow() override { return this; }
  QCheckBox* EditorOnBox() override { return EditorOn; }

  QLabel* LabelPkTable;
  QLineEdit* TxtPkTable;
  QLabel* LabelPkFilter;
  QLineEdit* TxtPkFilter;
  QCheckBox* EditorOn;
  QPushButton* CmdCheckKey;
  QPushButton* CmdSavaKeyTask;
  QPushButton* OKButton;
  QPlainTextEdit* txtResult;
  PanedWindow* PanedWindow1;
  Stretchable* Stretchable1;

 protected:
  KeyCheckDialog(const char* form, const char* caption, QWidget* parent);
  // Lays out the upper pane and registers the form; the twins call it once
  // their own controls exist.
  void FinishLoad(const std::vector<std::string>& paneLines, int paneHeight);
  // Shows the text in the status window, modal, owned by this dialog.
  void ShowStatus(const std::string& text);
  // Runs a check that yields the result text; a failure keeps the old one.
  template <class Check>
  void RunCheck(Check check);
  virtual void CheckClicked() = 0;
  virtual void ExitClicked() = 0;

 private slots:
  void CmdCheckKey_Click();
  void CmdSavaKeyTask_Click();
  void OKButton_Click();

 private:
  std::string form_;
};

class DlgCheckKey : public KeyCheckDialog {
  Q_OBJECT

 public:
  explicit DlgCheckKey(QWidget* parent = nullptr);

  // The dialog, made on first use.
  static DlgCheckKey& Instance();
  static DlgCheckKey* Existing();

  PickerSetup PickerOptions() const override;
  void ApplyPick(const PickedColumns& pick, const std::string& target) override;

 protected:
  void CheckClicked() override;
  void ExitClicked() override;
};

class DlgCheckMapping : public KeyCheckDialog {
  Q_OBJECT

 public:
  explicit DlgCheckMapping(QWidget* parent = nullptr);

  static DlgCheckMapping& Instance();
  static DlgCheckMapping* Existing();

  PickerSetup PickerOptions() const override;
  void ApplyPick(const PickedColumns& pick, const std::string& target) override;

  QLabel* LabelFkTable;
  QLineEdit* TxtFkTable;
  QLabel* LabelFkFilter;
  QLineEdit* TxtFkFilter;

 protected:
  void CheckClicked() override;
  void ExitClicked() override;
};

}  // namespace ferrydesk
