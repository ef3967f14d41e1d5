#pragma once
// The user's stored queries in the repository table QUERY: save a query
// box's text under a new name, load one back, delete them. FormMain owns
// one and hands it its window.

#include <QObject>

class QPlainTextEdit;

namespace ferrydesk {

class FormMain;

class StoredQueries : public QObject {
 public:
  // Connects the Query menu's entries of `main` to its query box.
  explicit StoredQueries(FormMain& main);

  void doSaveQuery(QPlainTextEdit* queryBox);
  void doLoadQuery(QPlainTextEdit* queryBox);
  // Deletes the user's stored queries through the delete picker.
  void doDeleteQuery();

 private:
  FormMain& main_;
};

}  // namespace ferrydesk
