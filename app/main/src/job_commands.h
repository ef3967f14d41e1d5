#pragma once
// The main window's job and task commands: the Data Service and Job menus
// and their toolbar keys. FormMain owns one and hands it its window.

#include <cstdint>
#include <string>

#include <QObject>

namespace ferrydesk {

class FormMain;

class JobCommands : public QObject {
 public:
  // Connects the menu entries and toolbar keys of `main`.
  explicit JobCommands(FormMain& main);

  void StartDataService(int16_t index);
  void NewDataTransJob(const std::string& jobName, const std::string& jobType);
  void NewBatchJob(const std::string& jobName);
  void NewValidationJob(const std::string& jobName);
  void ShowTaskManager();
  void ShowCheckUniqueness();
  void ShowCheckKeyMapping();
  void doDeleteJob();
  void doEditJob();
  void doSubmitJob();
  void doNewCopyDb();
  void doCopyDbFromJob(const std::string& jobName);
  void doCopyDbFromOldJob();
  // The hidden task entries of the Job menu (job_task_commands.cpp).
  void doDeleteTask();
  void doDeleteTaskResult();
  void doEditTask();
  void doViewTaskResult();

 private:
  void ConnectTaskCommands();

  FormMain& main_;
};

}  // namespace ferrydesk
