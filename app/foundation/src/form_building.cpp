/*
 * Supplies the pieces forms are built from: trimmed text of input boxes, a register of loaded
 * forms, button rows, and menus made from a flat list of lines.
 */
#include "ferrydesk/foundation/form_building.h"

#include <vector>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/program.h"
#include "vb/text.h"

namespace ferrydesk {

std::string Trimmed(const QLineEdit* box) { return vb::Trim(box->text().toStdString()); }
std::string Trimmed(const QComboBox* box) { return vb::Trim(box->currentText().toStdString()); }
std::string TrimmedSpaces(const QString& text) { return fdk::TrimSpaces(text.toStdString()); }

void RegisterLoadedForm(QWidget* form, const std::string& key) {
  TheProgram().LoadedForms.Add(form, key);
  // The handler captures the key and not the form, which is already being destroyed when the
  // signal arrives.
  QObject::connect(form, &QObject::destroyed, [key] {
    // The program state may have been made anew meanwhile (tests).
    if (TheProgram().LoadedForms.Exists(key)) TheProgram().LoadedForms.Remove(key);
  });
}

QPushButton* BrowseButton(QWidget* parent, const char* name) {
  auto* button = Make<QPushButton>(parent, name, "...");
  button->setAccessibleName("Browse");
  button->setFixedWidth(36);
  return button;
}

// The stretch between the two groups pushes the left buttons to one edge and the right ones to the
// other. The row has no parent yet, so the caller must add it to a layout or widget.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
  auto* row = new QHBoxLayout;
  for (QWidget* button : left) row->addWidget(button);
  row->addStretch();
  for (QWidget* button : right) row->addWidget(button);
  return row;
}

void BuildMenuBar(QMenuBar* bar, std::span<const MenuLine> lines) {
  using Line = MenuLineKind;
  // Stack of the menus not yet ended. Sub pushes, End pops, and the other kinds add to the top
  // one, so they must stand between a Sub and its End; back() and pop_back() have no check for an
  // empty stack. A Sub inside another Sub becomes a nested menu.
  std::vector<QMenu*> open;
  for (const MenuLine& line : lines) {
    switch (line.kind) {
      case Line::Sub: {
        QMenu* menu = open.empty() ? bar->addMenu(line.caption) : open.back()->addMenu(line.caption);
        menu->setObjectName(line.name);
        menu->menuAction()->setObjectName(line.name);
        open.push_back(menu);
        break;
      }
      case Line::End: open.pop_back(); break;
      case Line::Separator:
      case Line::HiddenSeparator: {
        QAction* separator = open.back()->addSeparator();
        separator->setObjectName(line.name);
        separator->setVisible(line.kind == Line::Separator);
        break;
      }
      case Line::Item:
      case Line::Hidden: {
        QAction* item = open.back()->addAction(line.caption);
        item->setObjectName(line.name);
        // Hidden lines are still created under their object name, so they can be found and shown
        // later.
        item->setVisible(line.kind == Line::Item);
        break;
      }
    }
  }
}

}  // namespace ferrydesk
