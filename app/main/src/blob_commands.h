#pragma once
// The main window's binary column values: one value of a table into a
// file, and a file into a column of the rows a condition chooses, through
// DlgBlobFile2. FormMain owns one and hands it its window.

#include <string>

#include <QObject>

#include "ferrydesk/main/form_main.h"

namespace ferrydesk {

class BlobCommands : public QObject {
 public:
  using Answers = FormMain::BlobAnswers;

  // Connects the Data Service and Query menu entries of `main`.
  explicit BlobCommands(FormMain& main);

  // Through DlgBlobFile2: "Save Blob To File" and "Load Blob From File".
  void SaveBlobToFile();
  void LoadBlobFromFile();
  void SaveBlobWithAnswers(const Answers& answers);
  void LoadBlobWithAnswers(const Answers& answers);
  // The statements, names quoted the alias's way, the condition as typed.
  static std::string BlobSelectStatement(fdk::IDbFerry& man, const Answers& answers);
  static std::string BlobUpdateStatement(fdk::IDbFerry& man, const Answers& answers);

 private:
  FormMain& main_;
};

}  // namespace ferrydesk
