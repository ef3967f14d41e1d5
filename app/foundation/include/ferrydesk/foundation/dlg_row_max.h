#pragma once
// The row-count question: the counted rows and a choice of the first N
// (100 unless the user types another number) or all of them. Made for
// each question and ended after it; the two fields outlive it.

#include <cstdint>

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ferrydesk {

class DlgRowMax : public QDialog {
  Q_OBJECT

 public:
  // Set by the caller before the dialog is made.
  static inline int32_t RecordCount = 0;
  // -1 for all rows, else the rows to fetch; written only by OK.
  static inline int32_t RowMax = 0;

  explicit DlgRowMax(QWidget* parent = nullptr);
  // True once OK accepted a choice; closing through the frame or Escape
  // leaves it false.
  bool Chosen() const { return chosen_; }

 private slots:
  void OKButton_Click();

 private:
  QPlainTextEdit* Text1;
  QGroupBox* Frame1;
  QRadioButton* Option1;
  QLineEdit* Text2;
  QLabel* Label1;
  QRadioButton* Option2;
  QPushButton* OKButton;
  bool chosen_ = false;
};

}  // namespace ferrydesk
