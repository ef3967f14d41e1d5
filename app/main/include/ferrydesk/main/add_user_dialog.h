#pragma once
// The add-user dialog of Management > Add User: made on first use, hidden
// (not ended) by OK and Cancel, so it keeps its texts for the next showing;
// the password box is emptied whenever it hides.

#include <QDialog>

class QLineEdit;

namespace ferrydesk {

class DlgAddUser : public QDialog {
  Q_OBJECT

 public:
  explicit DlgAddUser(QWidget* parent = nullptr);

  QLineEdit* UserTxt;
  QLineEdit* KeyTxt;

 protected:
  void hideEvent(QHideEvent* event) override;

 private slots:
  void OKButton_Click();
  void CancelButton_Click();
};

}  // namespace ferrydesk
