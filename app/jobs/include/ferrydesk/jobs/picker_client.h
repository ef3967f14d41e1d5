#pragma once
// What the shared table and column picker needs of the dialog it serves.
// A dialog with an "EditorOn" box implements this; the picker binds one
// client at a time and writes its result through ApplyPick.

#include <string>
#include <vector>

class QCheckBox;
class QWidget;

namespace ferrydesk {

// The two target options of the picker as a client wants them.
struct PickerSetup {
  // Option1 and Option2 shown (with Label4 "Editing").
  bool showOptions = false;
  // New captions of Option1 and Option2; empty keeps the design captions.
  std::string caption1;
  std::string caption2;
  // 0: neither chosen, 1: Option1, 2: Option2.
  int chosen = 0;
  // "Pk Start" hidden as well.
  bool hidePkStart = false;
};

// The picked table and its selected columns, key marks ("*" in front)
// included, in list order.
struct PickedColumns {
  std::string alias;  // the alias box's text as it stands
  std::string table;  // the table box's text as it stands
  std::vector<std::string> columns;

  // "[alias].table"
  std::string TableRef() const;
  // The columns joined by ", ", marks kept.
  std::string ColumnList() const;
  // The columns joined by ", " without their key marks (plain names).
  std::string PlainColumnList() const;
  // "[alias].table(columns)"
  std::string FullText() const;
};

class PickerClient {
 public:
  virtual ~PickerClient() = default;
  // The dialog itself: the picker's owner while bound.
  virtual QWidget* PickerWindow() = 0;
  // The box that shows and hides the picker; the picker unchecks it when it
  // closes.
  virtual QCheckBox* EditorOnBox() = 0;
  virtual PickerSetup PickerOptions() const = 0;
  // Writes the pick into the dialog. `target` is the chosen option's
  // caption, empty when none is chosen. Messages and questions are the
  // client's own.
  virtual void ApplyPick(const PickedColumns& pick, const std::string& target) = 0;
};

}  // namespace ferrydesk
