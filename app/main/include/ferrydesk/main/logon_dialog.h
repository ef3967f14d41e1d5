#pragma once
// The logon dialog shown at start-up: after OK or Cancel it turns into the
// loading notice and stays until the main window ends it.

#include <memory>

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class FDKLogonDlg : public QDialog {
  Q_OBJECT

 public:
  explicit FDKLogonDlg(QWidget* parent = nullptr);
  ~FDKLogonDlg() override;

  bool logonOk = false;
  // Hides the frame and shows the busy cursor until the dialog ends.
  void WaitOn();
  // True once OK or Cancel was pressed.
  bool Answered() const { return answered_; }

  QLineEdit* UserTxt;
  QLineEdit* PasswordTxt;
  QLineEdit* FdkTxt;
  QLineEdit* WksTxt;

 signals:
  // OK or Cancel: the main window's wait may end.
  void answered();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private slots:
  void OKButton_Click();
  void CancelButton_Click();
  void cmdSave_Click();
  void wrkSelect_Click();

 private:
  void Answer(bool ok);
  void LoadLogonInfo();

  QGroupBox* Frame1;
  QPushButton* LoadMsgCmd;
  QPlainTextEdit* LoadMsgTxt;
  bool answered_ = false;
  bool cursorPushed_ = false;
};

// The logon-info file of the program folder.
std::string LogonInfoPath();

}  // namespace ferrydesk
