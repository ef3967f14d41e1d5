#pragma once
// The table names of each alias, read once through the library and kept
// for the run; and the dialog that picks an alias to read again.

#include <memory>
#include <string>

#include <QDialog>

#include "vb/collection.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ferrydesk {

namespace DbInforStore {

// The cached entry, none when the name has none.
std::shared_ptr<vb::Collection> FindAliasInfo(const std::string& aliasName);
// The entry, read through the library when missing or when the library now
// holds another alias object under the name. Library errors are raised
// again and cache nothing.
std::shared_ptr<vb::Collection> LoadAliasInfo(const std::string& aliasName);
std::shared_ptr<vb::Collection> GetAliasInfo(const std::string& aliasName);
// Forgets the entry and reads it again at once.
void DropAliasInfo(const std::string& aliasName);

}  // namespace DbInforStore

class DlgRefresh : public QDialog {
  Q_OBJECT

 public:
  explicit DlgRefresh(QWidget* parent = nullptr);

  bool Confirmed = false;

  QLabel* Label1;
  QComboBox* ComboAlias;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private slots:
  void OKButton_Click();
  void CancelButton_Click();
};

}  // namespace ferrydesk
