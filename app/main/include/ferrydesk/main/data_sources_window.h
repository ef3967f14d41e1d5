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

struct DataSourceEntry {
  std::string name;
  std::string driver;
  bool user = false;  // from the user's odbc.ini rather than the system's

  bool operator==(const DataSourceEntry&) const = default;
};

// The user's and the system's data sources, user ones first, each in the
// driver manager's order; empty when there is no ODBC environment.
std::vector<DataSourceEntry> ListDataSources();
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
