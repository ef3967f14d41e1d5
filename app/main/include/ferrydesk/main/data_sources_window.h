#pragma once
// The ODBC data sources the driver manager knows, with the files that hold
// them: on Linux data sources are sections of odbc.ini, and the user adds
// one by editing their own file, which the window opens in the desktop's
// editor (made with commented examples when missing).

#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ferrydesk {

// Makes the user's odbc.ini with commented server examples when it is
// missing (private to the user); raises when it cannot be written.
void EnsureUserOdbcIni(const std::string& path);

class DlgDataSources : public QDialog {
  Q_OBJECT

 public:
  explicit DlgDataSources(QWidget* parent = nullptr);

  // Lists the data sources again.
  void Refresh();

  QTreeWidget* SourceList;
  QLabel* UserFileLbl;
  QLabel* SystemFileLbl;
  QPushButton* EditCmd;
  QPushButton* RefreshCmd;
  QPushButton* CloseCmd;

 private slots:
  void EditCmd_Click();
};

}  // namespace ferrydesk
