#pragma once
// The task dialog: the user submits saved jobs as tasks (rows of TASK),
// changes and deletes them and opens a finished task's log. Several can be
// open at once, each registered as "dlgTask" and its instance number; the
// main window's next-task schedule hears of every change.

#include <string>

#include <QDialog>

#include "ferrydesk/jobs/task_rules.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ferrydesk {

class Clock;

class DlgTask : public QDialog {
  Q_OBJECT

 public:
  explicit DlgTask(QWidget* parent = nullptr);

  bool formLoaded = false;
  // False without a user, or after the box of a failed read.
  bool Init();
  // The "now" asking times are compared with; null: the system's.
  void SetClock(Clock* clock);

  bool CheckTaskFields();
  bool SubmitTask();
  bool UpdateTask();
  void ShowSelectedTask();
  void SetEditMode();
  // After a task run: the list as the repository holds it, the shown task
  // read again; a task still being typed keeps its fields.
  void RefreshTasks();
  static int FindComboIndex(QComboBox* combo, const std::string& text);

  const std::string& DateMask() const { return dateMask_; }
  const KeptTask& Kept() const { return kept_; }
  bool NewTask() const { return newTask_; }
  int InstanceNumber() const { return instance_; }
  // The list item keyed by the job name (letter case counts), null when
  // none.
  QTreeWidgetItem* TaskItem(const std::string& jobName) const;

  QGroupBox* FrameDefinition;
  QLabel* LabelJobName;
  QComboBox* JobNameCombo;
  QLabel* LabelLogFile;
  QLineEdit* LogFileText;
  QPushButton* SelFileCmd;
  QLabel* LabelStatus;
  QComboBox* StatusCombo;
  QLabel* LabelAskingTime;
  QLineEdit* AskingTimeText;
  QLabel* LabelRunTime;
  QLineEdit* RunTimeText;
  QLabel* LabelTimeUsed;
  QLineEdit* TimeUsedText;
  QPushButton* ReadLogCmd;
  QLabel* LabelNotes;
  QPlainTextEdit* NotesText;
  QGroupBox* FrameList;
  QTreeWidget* TaskView;
  QPushButton* ApplyCmd;
  QPushButton* DelTaskCmd;
  QPushButton* RefreshCmd;
  QPushButton* ExitCmd;

 private slots:
  void JobNameCombo_Click();
  void TaskView_Click(QTreeWidgetItem* item);
  void StatusCombo_Click();
  void ApplyCmd_Click();
  void DelTaskCmd_Click();
  void RefreshCmd_Click();
  void SelFileCmd_Click();
  void ReadLogCmd_Click();
  void ExitCmd_Click();

 private:
  TaskEntry Entry() const;
  // The entry's checks with their boxes; false after a box.
  bool Checked(const TaskEntry& entry, vb::Date& askTime);
  bool Ahead(const TaskEntry& entry, vb::Date askTime);
  void FillTaskView();
  void SetStatusList(std::initializer_list<const char*> statuses);
  void SelectItem(QTreeWidgetItem* item);
  void ClearMasked(QLineEdit* box);
  void ClearFields();
  // Marks a failed task's row: its notes in the NOTES column, a warning
  // icon before its name.
  void MarkNotes(QTreeWidgetItem* item, const std::string& notes);
  vb::Date Now() const;
  void Schedule(const std::string& jobName, vb::Date time, bool removed);

  int64_t userId_ = 0;
  std::string dateMask_;
  KeptTask kept_;
  std::string lastJobName_;
  bool newTask_ = false;
  int instance_ = 0;
  Clock* clock_ = nullptr;
};

}  // namespace ferrydesk
