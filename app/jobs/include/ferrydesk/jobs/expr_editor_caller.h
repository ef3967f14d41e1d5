#pragma once
// What the shared expression editor needs of a dialog that shows it: the
// dialog's "ExprEditorOn" box, which the editor unchecks when it closes, and
// whether the dialog takes the validation rule functions.

class QCheckBox;
class QWidget;

namespace ferrydesk {

class ExprEditorCaller {
 public:
  virtual ~ExprEditorCaller() = default;
  // The dialog itself: the editor's owner while bound; repainted after the
  // editor closes.
  virtual QWidget* ExprEditorWindow() = 0;
  virtual QCheckBox* ExprEditorOnBox() = 0;
  // True for the validation job dialog: "Inside()" and "Unique()" listed.
  virtual bool TakesRuleFunctions() const { return false; }
};

}  // namespace ferrydesk
