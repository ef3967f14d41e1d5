#pragma once
// The copy wizard's mapping step: three panes over the program's copy plan.
// Panes 1 and 2 edit one target table each (one source table, or several
// with a join) and store it with Apply; pane 3 reviews the plan and adds
// and deletes target tables. Every applied change is in the plan at once.

#include <array>
#include <string>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ferrydesk {

class DlgCopyDB2 : public QDialog {
  Q_OBJECT

 public:
  explicit DlgCopyDB2(QWidget* parent = nullptr);

  bool Ok = false;

  bool Init();

  // One column-mapping pane; pane 2 (multi) also has a source table per
  // column and a join.
  struct Pane {
    int tab = 0;
    bool multi = false;
    QComboBox* dTableCmb = nullptr;
    QComboBox* dColCmb = nullptr;
    QTreeWidget* COlDefLv = nullptr;
    QLineEdit* dColNameTxt = nullptr;
    QComboBox* sColCmb = nullptr;
    QComboBox* sTableCmb = nullptr;
    QPushButton* addNewCmd = nullptr;
    QPushButton* updateCmd = nullptr;
    QPushButton* deleteCmd = nullptr;
    QLineEdit* dTableTxt = nullptr;
    QPlainTextEdit* filterTxt = nullptr;
    QPlainTextEdit* joinTxt = nullptr;
    QCheckBox* copyData = nullptr;
    QCheckBox* copyIndex = nullptr;
    QPushButton* applyCmd = nullptr;
    QPushButton* nextCmd = nullptr;
    // An edit waits for Apply; the table and column loaded; pane 1's one
    // source table.
    bool changed = false;
    std::string curTable;
    std::string curColumn;
    std::string srcTable;
  };

  QTabWidget* SSTab1;
  Pane pane1;
  Pane pane2;
  QListWidget* p3_dTableLst;
  QTreeWidget* p3_dColumnLv;
  QPlainTextEdit* p3_joinTxt;
  QPlainTextEdit* p3_filterTxt;
  QCheckBox* p3_copyData;
  QCheckBox* p3_copyIndex;
  QLineEdit* tgtDbAliasTxt;
  QLineEdit* srcDbAliasTxt;
  QLineEdit* p3_dTableTxt;
  QComboBox* p3_sTableCmb;
  QPushButton* p3_addCmd;
  QComboBox* p3_dTableCmb;
  QPushButton* p3_deleteCmd;
  QPushButton* p3_nextCmd;

  // True for a pane (by tab index) the plan changed under since its reset.
  std::array<bool, 3> paneStale{};

 private slots:
  void SSTab1_Click(int tab);
  void p3_dTableLst_Click();
  void p3_addCmd_Click();
  void p3_deleteCmd_Click();
  void NextCmd_Click();

 private:
  QWidget* BuildPane(Pane& pane, const char* prefix, const char* tableTextName);
  QWidget* BuildPane3();
  void InitPane(Pane& pane);
  void InitPane3();
  void MarkPlanChanged(int pane);
  void ShowTab(int tab);

  void ChooseTable(Pane& pane);
  void LoadTable(Pane& pane, const std::string& name);
  void ChooseTargetColumn(Pane& pane);
  void ChooseSourceColumn(Pane& pane);
  void ChooseSourceTable(Pane& pane);
  void AddColumn(Pane& pane);
  void UpdateColumn(Pane& pane);
  void DeleteColumn(Pane& pane);
  void Apply(Pane& pane);
  // Puts the loaded table's name back in the table box, after a refusal.
  void ShowLoadedTable(Pane& pane);

  QTreeWidgetItem* Row(const Pane& pane, const std::string& column) const;
  void FillSourceColumns(Pane& pane, const std::string& table);

  int shownTab_ = 0;
};

}  // namespace ferrydesk
