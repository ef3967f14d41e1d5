#pragma once
// The alias definition dialog: an alias over an ODBC data source, a single
// database file or a folder of files. It only collects the entries; the
// main window registers the alias.

#include <exception>
#include <functional>
#include <string>

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace fdk {
class IDbAlias;
}

namespace ferrydesk {

class DlgAddAlias : public QDialog, public SingleDialog<DlgAddAlias> {
  Q_OBJECT

 public:
  explicit DlgAddAlias(QWidget* parent = nullptr);

  // The entries OK accepted; they outlive the dialog. PWD is never traced.
  static inline bool Confirmed = false;
  static inline std::string AliasName;
  static inline std::string DSN;
  static inline std::string UID;
  static inline std::string PWD;
  static inline std::string Database;

  // "(None)", then the driver manager's data source names in its order;
  // the first entry selected.
  void GetDSNsAndDrivers();

  QTabWidget* SSTab1;
  QGroupBox* Frame1;
  QLineEdit* txtAliaName1;
  QComboBox* cboDSNList;
  QPushButton* cmdRefresh;
  QLineEdit* txtUID1;
  QLineEdit* txtPWD1;
  QLineEdit* txtDatabase;

  QGroupBox* Frame2;
  QLineEdit* txtAliaName2;
  QLineEdit* txtFileName;
  QPushButton* cmdBrowseFile;
  QRadioButton* OptionHTML;
  QRadioButton* OptionXLS;
  QRadioButton* OptionMDB;
  QLineEdit* txtUID2;
  QLineEdit* txtPWD2;

  QGroupBox* Frame3;
  QLineEdit* txtAliaName3;
  QLineEdit* txtDirName;
  QPushButton* cmdBrowse2;
  QRadioButton* OptionTXT;
  QRadioButton* OptionDbase;
  QRadioButton* OptionFoxpro;
  QRadioButton* OptionParadox;
  QLineEdit* txtUID3;
  QLineEdit* txtPWD3;

  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 public slots:
  void reject() override;

 private slots:
  void cmdRefresh_Click();
  void cmdBrowseFile_Click();
  void cmdBrowse2_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
};

// "Add Alias": the dialog with its boxes emptied, the alias registered
// with the library and, once its connection opens, shown through `open`.
// An alias that cannot connect is removed again ("Failed to add dbalias
// <name>, cannot open it" and the cause), and the dialog comes back with
// its entries. Answers the new alias's name, "" when none was added.
std::string AddAliasByDialog(const std::function<void(const std::string& aliasName)>& open);

// An error as a user reads it: a driver's records each with its SQLSTATE
// ("[28P01] ..."), else the error's text; passwords masked.
std::string FailureCause(const std::exception& error);

// Opens the alias's connection as adding it tests it: empty when it opened,
// else the cause. The library's own box is held back meanwhile.
std::string ConnectionFailure(fdk::IDbAlias& alias);

// "Failed to add dbalias <name>, cannot open it", the cause on the next line.
std::string AddFailedText(const std::string& aliasName, const std::string& cause);

}  // namespace ferrydesk
