#pragma once
// Small shared building blocks: the status window myMsgBox, the file-name
// prompt DlgFileName, the busy-pointer guard HourGlassOn and the 51-slot
// record MyList.

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>
#include <QPointer>

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ferrydesk {

// A modeless status window: one line of text and an OK button that hides it.
class myMsgBox : public QDialog {
  Q_OBJECT

 public:
  explicit myMsgBox(QWidget* parent = nullptr);

  // False until the window has painted itself.
  bool isPainted = false;

  void TurnOff();
  // A size below 1 shows the text in size 8.
  void SetText(const std::string& text, int16_t fontSize);
  void ButtonOff();
  // Handles events until the window has painted itself.
  void WaitUntilPainted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void OKButton_Click();

 private:
  QLabel* Message;
  QPushButton* OKButton;
  QEventLoop* waiting_ = nullptr;
};

// The modal "File Name" prompt. One instance for the program (Instance);
// Unload ends it, and with it the filter and the mode.
class DlgFileName : public QDialog {
  Q_OBJECT

 public:
  explicit DlgFileName(QWidget* parent = nullptr);

  static DlgFileName& Instance();
  static void Unload();

  // True after OK; false when made and after Cancel or a close.
  bool fileNameOk = false;

  // A text with "|" is the filter; else "rpt", "*.rpt" give "(*.rpt)|*.rpt".
  void SetFilter(const std::string& filter);
  // "OPEN"/"READ" or a first "R": read; "SAVE"/"WRITE" or a first "W":
  // write; anything else keeps the mode.
  void SetMode(const std::string& mode);
  // Text1 without leading and trailing blanks.
  std::string GetFileName() const;
  const std::string& Filter() const { return filter_; }
  const std::string& Mode() const { return mode_; }

  QLineEdit* Text1;

 public slots:
  void reject() override;

 private slots:
  void Command1_Click();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  QLabel* Label1;
  QPushButton* Command1;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  std::string filter_;
  std::string mode_;
};

// The busy pointer (pushed on the override-cursor stack) for the guard's
// life; nested guards restore in reverse order.
class HourGlassOn {
 public:
  HourGlassOn();
  ~HourGlassOn();
  HourGlassOn(const HourGlassOn&) = delete;
  HourGlassOn& operator=(const HourGlassOn&) = delete;

  // Repaints the window now and again when the guard ends.
  void SetForm(QWidget* form);

 private:
  QPointer<QWidget> form_;
};

// 51 text and number slots, a count and a task text; an index outside 0
// to 50 raises 9.
class MyList {
 public:
  static constexpr int16_t kSlots = 51;

  // Empties every text, zeroes every order and the count; task stays.
  void clear();
  const std::string& text(int16_t i) const;
  void setText(int16_t i, std::string value);
  int16_t order(int16_t i) const;
  void setOrder(int16_t i, int16_t value);
  int16_t count = 0;
  std::string task;

 private:
  static size_t Slot(int16_t i);

  std::array<std::string, kSlots> text_{};
  std::array<int16_t, kSlots> order_{};
};

}  // namespace ferrydesk
