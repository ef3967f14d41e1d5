#pragma once
// The about box and the contact dialog it opens.

#include <cstdint>
#include <string>

#include <QDialog>

class QLabel;

namespace ferrydesk {

// The major number as "###" (no digit for 0), ".", the minor as "000".
std::string FormatVersion(int32_t major, int32_t minor);

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);
  ~frmAbout() override;

  // The system information tool: none is known here, so it says so.
  void StartSysInfo();
  // One registry value as text; false (and "") when it cannot be read.
  bool GetKeyValue(const std::string& rootKey, const std::string& keyName, const std::string& valueName,
                   std::string& value);

  QLabel* lblVersion;

 private slots:
  void cmdOK_Click();
  void cmdContact_Click();
};

class DlgContactInfo : public QDialog {
  Q_OBJECT

 public:
  explicit DlgContactInfo(QWidget* parent = nullptr);

 private slots:
  void OKButton_Click();
};

}  // namespace ferrydesk
