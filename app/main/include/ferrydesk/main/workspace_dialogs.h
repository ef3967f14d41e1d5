#pragma once
// "Load Workspace" and "Save Workspace": a workspace file name, typed or
// browsed with the program's file dialog. Each hides itself on OK or
// Cancel; the caller reads Confirmed and the file box afterwards.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrydesk {

class DlgLoadWS : public QDialog {
  Q_OBJECT

 public:
  explicit DlgLoadWS(QWidget* parent = nullptr);
  ~DlgLoadWS() override;

  bool Confirmed = false;

  QLabel* Label1;
  QLineEdit* txtFileName;
  QPushButton* cmdBrowse;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;
};

class DlgSaveWS : public QDialog {
  Q_OBJECT

 public:
  explicit DlgSaveWS(QWidget* parent = nullptr);
  ~DlgSaveWS() override;

  bool Confirmed = false;

  QLabel* Label1;
  QLineEdit* txtFileName;
  QPushButton* Command1;
  QCheckBox* Check1;
  QGroupBox* Frame1;
  QLabel* Label2;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 protected:
  void reject() override;
};

}  // namespace ferrydesk
