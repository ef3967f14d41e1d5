#pragma once
// The save-result dialog: turns the user's entries into a file target with
// its option text, or a table target "[alias].table". It saves nothing.

#include <memory>
#include <string>

#include <QDialog>

#include "ferrydesk/foundation/common.h"
#include "ferrydesk/querywindow/single_dialog.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ferrydesk {

class DlgSaveRst : public QDialog, public SingleDialog<DlgSaveRst> {
  Q_OBJECT

 public:
  explicit DlgSaveRst(QWidget* parent = nullptr);
  ~DlgSaveRst() override;

  bool Confirmed = false;
  std::string FileName;
  std::string Supplement;
  std::string TableName;
  bool ToTable = false;

  // Empties every box; the fields stay.
  void Reset();
  // The dialog as SaveRecordsetByDialog reads it.
  SaveResultDialog& AsSaveResultDialog();

  QTabWidget* SSTab1;
  QLineEdit* TxtHtmlFName;
  QPushButton* cmdHtmlBrs;
  QLineEdit* TxtHtmlTName;
  QLineEdit* TxtXmlFName;
  QPushButton* cmdXmlBrs;
  QLineEdit* TxtSxlFName;
  QPushButton* cmdSxlBrs;
  QLineEdit* TxtTextFName;
  QPushButton* cmdTextBrs;
  QLineEdit* txtFldStop;
  QLineEdit* txtRecStop;
  QLineEdit* txtTextFixFName;
  QPushButton* CmdTextFixBrs;
  QLineEdit* TxtXslFName;
  QPushButton* cmdXslBrs;
  QLineEdit* txtShtName;
  QLineEdit* txtAliasName;
  QLineEdit* txtTableName;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void cmdHtmlBrs_Click();
  void cmdXmlBrs_Click();
  void cmdSxlBrs_Click();
  void cmdTextBrs_Click();
  void CmdTextFixBrs_Click();
  void cmdXslBrs_Click();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  class Seam;
  // Fills the box from the program's file dialog; a cancel keeps its text.
  void Browse(const char* filter, QLineEdit* box);
  std::unique_ptr<Seam> seam_;
};

// An option value as the library reads it: in double quotes (a quote
// doubled inside) when it holds a blank, tab, comma or quote.
std::string SupplementValue(const std::string& value);

}  // namespace ferrydesk
