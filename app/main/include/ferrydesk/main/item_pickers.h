#pragma once
// The three small pickers of the user's stored items (queries, tasks, task
// results). They know nothing of the item kind: the caller passes the
// caption, the label and the statements, already limited to the user. Each
// is a new object per use, prepared by Init and shown modal.

#include <string>

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrydesk {

// Asks for a name the counting statement does not find yet.
class DlgGetObjName : public QDialog {
  Q_OBJECT

 public:
  explicit DlgGetObjName(QWidget* parent = nullptr);
  ~DlgGetObjName() override;

  // The prefix counts rows and ends just before the quoted name. Always true.
  bool Init(const std::string& caption, const std::string& label, const std::string& countPrefix);

  bool Ok = false;
  // The accepted name, trimmed.
  std::string objName;

  QLabel* ObjectLbl;
  QLineEdit* NameTxt;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 private slots:
  void OKButton_Click();
  void CancelButton_Click();

 private:
  std::string countPrefix_;
  std::string key_;
};

// Lets the user pick one entry of a list (or type one).
class DlgGetItem : public QDialog {
  Q_OBJECT

 public:
  explicit DlgGetItem(QWidget* parent = nullptr);
  ~DlgGetItem() override;

  // False when the list statement fails (no box) or gives no row (after
  // "No " and the caption's words after its first blank).
  bool Init(const std::string& caption, const std::string& label, const std::string& listSql);

  bool Ok = false;
  // The combo box's text as shown; empty after Cancel.
  std::string item;

  QLabel* ObjectLbl;
  QComboBox* ObjectCmb;
  QPushButton* OkCmd;
  QPushButton* ExitCmd;

 private slots:
  void OkCmd_Click();
  void ExitCmd_Click();

 private:
  std::string key_;
};

// Lists items and deletes the chosen one per press of Delete; stays open.
class DlgDelete : public QDialog {
  Q_OBJECT

 public:
  explicit DlgDelete(QWidget* parent = nullptr);

  // As DlgGetItem's, the empty-list box ending in " to delete."; the
  // prefix deletes and ends just before the quoted name.
  bool Init(const std::string& caption, const std::string& label, const std::string& listSql,
            const std::string& deletePrefix);

  QLabel* ObjectLbl;
  QComboBox* ObjectCmb;
  QPushButton* DeleteCmd;
  QPushButton* ExitCmd;

 private slots:
  void DeleteCmd_Click();
  void ExitCmd_Click();

 private:
  std::string deletePrefix_;
};

// "No " and the caption's words after its first blank (the whole trimmed
// caption when it has none).
std::string EmptyListMessage(const std::string& caption);

}  // namespace ferrydesk
