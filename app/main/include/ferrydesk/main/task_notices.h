#pragma once
// The modeless window that shows what a task run's boxes said, all of one
// run together once it has ended; a later run's notices are added below.

#include <string>
#include <vector>

#include <QDialog>

class QPlainTextEdit;

namespace ferrydesk {

class DlgTaskNotices : public QDialog {
  Q_OBJECT

 public:
  explicit DlgTaskNotices(QWidget* parent = nullptr);
  void AddRun(const std::string& heading, const std::vector<std::string>& notices);

  QPlainTextEdit* txtNotices;
};

}  // namespace ferrydesk
