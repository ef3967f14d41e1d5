#pragma once
// What the main window does for the other windows: the alias windows and the
// job dialogs reach it through this interface, which FormMain implements and
// tests replace with a windowless stand-in.

#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace ferrydesk {

class MainServices {
 public:
  virtual ~MainServices() = default;
  // Lets the user pick a stored query into the box; a cancel changes nothing.
  virtual void doLoadQuery(QPlainTextEdit* queryBox) = 0;
  // Stores the box's text under a new name the user gives.
  virtual void doSaveQuery(QPlainTextEdit* queryBox) = 0;
  // The entries of the main window's alias box, in its order.
  virtual std::vector<std::string> AliasNames() = 0;
  // The about box, modal over the owner.
  virtual void ShowAbout(QWidget* owner) = 0;
  // The add-user dialog, modal.
  virtual void ShowAddUser() = 0;
  // Opens the registered alias (fdk_default_dbalias too) in an alias window
  // of the frame, listed in every Windows menu; a window already open on it
  // comes to the front. Failures show a box and give null; a windowless
  // stand-in opens nothing.
  virtual QWidget* OpenAlias(const std::string& /*aliasName*/) { return nullptr; }
};

// The main window's services; null while there is no main window.
MainServices* TheMainServices();
// Installs the services (null removes them); returns the previous ones.
MainServices* SetMainServices(MainServices* services);

}  // namespace ferrydesk
