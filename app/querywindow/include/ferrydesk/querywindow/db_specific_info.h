#pragma once
// Database-specific information: one DB_OBJECT row of the repository (a
// group of objects, the query that lists them and the query that gives one
// object's definition), the dialog that picks the names, the connection's
// properties box and the row definition dialog.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace ferrydesk {

class DbSpecInfo {
 public:
  std::string ObjectName;
  std::string ParamName;
  std::string SelectAllSql;
  std::string SelectOneSql;
  std::string ResultType;
  // The object names (one-column list) or the group names, in list order.
  std::vector<std::string> ObjectList;
  // Per group its object names, in list order; a group's rows need not be
  // next to each other.
  std::vector<std::pair<std::string, std::vector<std::string>>> ObjectGroups;

  // Runs the list query once per object, also when it fails.
  void Load(ado::Connection& connection);
  // Empties the box and fills it with the object list (empty group) or the
  // group's names; an unknown group leaves it empty.
  void LoadList(QComboBox* combo, const std::string& group) const;
  // The definition query with the names bound as text parameters: a "?"
  // outside quotes or the literal '?' takes the next name; markers beyond
  // the names stay as written, names beyond the markers are not used.
  std::shared_ptr<ado::Recordset> GetObjectDefAsRst(ado::Connection& connection,
                                                    const std::vector<std::string>& names) const;
  // The first column of every row, one per line (CR LF).
  std::string GetObjectDefAsTxt(ado::Connection& connection, const std::vector<std::string>& names) const;

  // The statement and the names that fill its markers, as the queries send
  // them.
  static std::pair<std::string, std::vector<std::string>> BindMarkers(const std::string& statement,
                                                                      const std::vector<std::string>& names);

 private:
  const std::vector<std::string>* Group(const std::string& name) const;
  std::vector<std::string>* Group(const std::string& name);

  bool Loaded = false;
};

// Picks one name, or a group and a name.
class dlgSpecificInfo : public QDialog {
  Q_OBJECT

 public:
  // The program's one instance, made on first use.
  static dlgSpecificInfo* Instance();
  // Ends the instance (after a result was shown).
  static void Unload();
  ~dlgSpecificInfo() override;

  void SetDbSpecInfo(std::shared_ptr<DbSpecInfo> info);

  bool Confirmed = false;
  std::vector<std::string> SelectedNames;
  std::shared_ptr<DbSpecInfo> SpecInfo;

  QLabel* Label1;
  QComboBox* Combo1;
  QLabel* Label2;
  QComboBox* Combo2;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void Combo1_Click();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  dlgSpecificInfo();
  static QPointer<dlgSpecificInfo>& Slot();
};

// The connection's main properties.
class DlgDbProp : public QDialog {
  Q_OBJECT

 public:
  static DlgDbProp* Instance();
  QPlainTextEdit* TxtDbProp;
  QPushButton* OKButton;

 private:
  DlgDbProp();
};

// A DB_OBJECT row's definition; nothing opens it yet.
class DlgDefineInfo : public QDialog {
  Q_OBJECT

 public:
  explicit DlgDefineInfo(QWidget* parent = nullptr);

  bool Confirmed = false;
  QLineEdit* txtObjectName;
  QLineEdit* txtSqlGetAll;
  QLineEdit* txtSqlGetOne;
  QLineEdit* txtParamName;
  QGroupBox* Frame1;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QPushButton* OKButton;
  QPushButton* CancelButton;
};

}  // namespace ferrydesk
