/*
 * Copies, cuts and pastes for the control that has a window's focus, and fills, searches and
 * selects in list, combo and tree controls. The control's kind decides what a copy puts on the
 * clipboard; a grid goes through a clone of its recordset and, for two of the formats, through a
 * file in a temporary folder. List and combo boxes are handled through one small adapter, while
 * tree rows carry their key in the first column's user data.
 */
#include "ferrydesk/foundation/clipboard.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/html_clipboard.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "vb/error.h"
#include "vb/errors.h"

namespace ferrydesk {

namespace {

constexpr int kErrDuplicateListKey = 35602;

// focusWidget() remembers the window's last focused child, so it still answers while a menu holds
// the keyboard. Because an inner editor is reported as its combo box, copy takes the whole text of
// the box, and cut and paste, which want a text box, do nothing there.
QWidget* ActiveControl(QWidget* window) {
  if (!window) return nullptr;
  QWidget* control = window->focusWidget();
  // An editable combo box's own line edit stands for the combo box.
  if (auto* edit = qobject_cast<QLineEdit*>(control))
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit) return combo;
  return control;
}

bool IsTextBox(QWidget* control) { return qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control); }

QString SelectedText(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->selectedText();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    // The selection's paragraph separators are line breaks on the clipboard.
    return plain->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
  }
  return {};
}

void ReplaceSelection(QWidget* control, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    // Inserting an empty text deletes the selection, which is how a cut works. With nothing
    // selected and nothing to insert, the control is left untouched.
    if (line->hasSelectedText() || !text.isEmpty()) line->insert(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    QTextCursor cursor = plain->textCursor();
    if (cursor.hasSelection() || !text.isEmpty()) cursor.insertText(text);
  }
}

// A list or combo box seen through one set of entry operations.
class Entries {
 public:
  // For a supported control one of the two pointers is set. The other methods need valid() to be
  // true: with neither set they would go through a null combo box.
  explicit Entries(QWidget* control)
      : list_(qobject_cast<QListWidget*>(control)), combo_(qobject_cast<QComboBox*>(control)) {}
  bool valid() const { return list_ || combo_; }
  int count() const { return list_ ? list_->count() : combo_->count(); }
  QString text(int i) const { return list_ ? list_->item(i)->text() : combo_->itemText(i); }
  void select(int i) { list_ ? list_->setCurrentRow(i) : combo_->setCurrentIndex(i); }
  void append(const QString& text) { list_ ? list_->addItem(text) : combo_->addItem(text); }
  void remove(int i) {
    // takeItem hands the item over to the caller, so it is deleted here; a combo box frees its own
    // entry.
    if (list_) delete list_->takeItem(i);
    else combo_->removeItem(i);
  }
  // Exact, case-sensitive comparison; of equal entries the first wins, and -1 means none.
  int find(const QString& text) const {
    for (int i = 0; i < count(); ++i)
      if (this->text(i) == text) return i;
    return -1;
  }

 private:
  QListWidget* list_;
  QComboBox* combo_;
};

// A value as an item's text: Null shows empty rather than failing.
QString ValueText(const vb::Variant& value) {
  return value.isNull() ? QString() : QString::fromStdString(vb::CStr(value));
}

// The list routines' check of the control's kind.
bool RequireListOrCombo(const Entries& entries, const char* routine) {
  if (entries.valid()) return true;
  MsgBox(std::string("In ") + routine + ", first argument must be Combobox or ListBox.", vbOKOnly);
  return false;
}

void CopyGrid(DataGrid* grid) {
  std::shared_ptr<ado::Recordset> source = grid->DataSource();
  if (!source) return;
  // The clone has a cursor of its own, so moving through its rows leaves the grid's current row
  // where it is.
  std::shared_ptr<ado::Recordset> clone = source->Clone();
  // The clone closes on every way out.
  struct Closer {
    std::shared_ptr<ado::Recordset>& rs;
    // An exception leaving a destructor while another is under way would end the program, so a
    // failing Close is swallowed.
    ~Closer() {
      try {
        if (rs) rs->Close();
      } catch (...) {}
    }
  } closer{clone};
  const std::string& format = TheProgram().ClipboardFormat;
  if (format == "FixedText") {
    QApplication::clipboard()->setText(QString::fromStdString(RecordsetToText(*clone)));
    return;
  }
  if (format != "Text" && format != "HTML") return;
  // The library picks the file's format by its extension; the folder and
  // what the save wrote go when the copy ends.
  QTemporaryDir folder;
  if (!folder.isValid()) vb::Raise(vb::kErrPathFileAccess, "Ferrydesk", "Cannot make a temporary folder for the copy");
  const bool text = format == "Text";
  const std::string path = folder.filePath(text ? "ClipbrdRst.txt" : "ClipbrdRst.html").toStdString();
  // On an empty recordset Bof is true, and MoveFirst would fail.
  if (text && !clone->Bof()) clone->MoveFirst();
  if (!TheProgram().Man().SaveRecordsetToFile(clone, path, {})) return;
  if (!text) {
    iebrowser::HtmlFileToClipboard(path);
    return;
  }
  QApplication::clipboard()->setText(QString::fromStdString(ReadTextFile(path)));
}

}  // namespace

void CopyActiveControl(QWidget* window) {
  // Cleared before the control is looked at, so a control of another kind, a missing one or a
  // failed copy leaves an empty clipboard, not the earlier content.
  QApplication::clipboard()->clear();
  QWidget* control = ActiveControl(window);
  try {
    if (IsTextBox(control)) {
      QApplication::clipboard()->setText(SelectedText(control));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      QApplication::clipboard()->setText(combo->currentText());
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
      if (QListWidgetItem* item = list->currentItem()) QApplication::clipboard()->setText(item->text());
    } else if (auto* image = qobject_cast<QLabel*>(control)) {
      QPixmap picture = image->pixmap();
      if (!picture.isNull()) QApplication::clipboard()->setPixmap(picture);
    } else if (auto* grid = qobject_cast<DataGrid*>(control)) {
      CopyGrid(grid);
    }
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

void CutActiveControl(QWidget* window) {
  QWidget* control = ActiveControl(window);
  if (!IsTextBox(control)) return;
  // The copy comes first because it reads the selection that the next step deletes.
  CopyActiveControl(window);
  ReplaceSelection(control, {});
}

void PasteToActiveControl(QWidget* window) {
  QWidget* control = ActiveControl(window);
  if (!IsTextBox(control)) return;
  ReplaceSelection(control, QApplication::clipboard()->text());
}

void UpdateEditMenu(QAction*, QAction*, QAction*, QWidget*) {}

std::string ReadTextFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "File not found: " + fileName);
  // The extra parentheses around the first iterator keep the compiler from reading the line as a
  // function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) vb::Raise(vb::kErrDeviceIO, "Ferrydesk", "Device I/O error: " + fileName);
  return text;
}

// totalWidth covers the columns of this call alone. Two captions and then three: the second call
// finds before = 2, sets five labels and adds up the widths of columns 2, 3 and 4.
void AddListViewColumns(QTreeWidget* listView, const std::vector<std::string>& captions, float& totalWidth) {
  if (!listView) vb::Raise(vb::kErrObjectNotSet);
  totalWidth = 0;
  // The columns this routine added before stay; a new view's default
  // column does not count.
  const int before = listView->property("ListViewColumns").toInt();
  QStringList labels;
  // setHeaderLabels names the columns from 0 on, so the earlier captions are put back in front of
  // the new ones.
  for (int i = 0; i < before; ++i) labels << listView->headerItem()->text(i);
  const int first = static_cast<int>(labels.size());
  for (const std::string& caption : captions) labels << QString::fromStdString(caption);
  listView->setColumnCount(static_cast<int>(labels.size()));
  listView->setHeaderLabels(labels);
  listView->setProperty("ListViewColumns", static_cast<int>(labels.size()));
  for (int i = first; i < labels.size(); ++i) totalWidth += static_cast<float>(listView->header()->sectionSize(i));
  // Report view: columns, no tree.
  listView->setRootIsDecorated(false);
  listView->setHeaderHidden(false);
}

void AddListViewItem(QTreeWidget* listView, const std::vector<vb::Variant>& values) {
  if (!listView) vb::Raise(vb::kErrObjectNotSet);
  if (values.empty()) vb::Raise(vb::kErrSubscript);
  // The first value is both text and key. Null turns into an empty text, so a second row with a
  // Null key is refused as a duplicate.
  const QString key = ValueText(values.front());
  for (int i = 0; i < listView->topLevelItemCount(); ++i)
    if (listView->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
      vb::Raise(kErrDuplicateListKey, "Ferrydesk", "Key is not unique in collection");
  auto item = std::make_unique<QTreeWidgetItem>();
  item->setText(0, key);
  item->setData(0, Qt::UserRole, key);
  for (size_t p = 1; p < values.size(); ++p) item->setText(static_cast<int>(p), ValueText(values[p]));
  // release() passes the row to the tree, which then owns it; until here unique_ptr frees it if a
  // conversion throws.
  listView->addTopLevelItem(item.release());
}

std::string ListViewItemKey(QTreeWidget* listView, int row) {
  QTreeWidgetItem* item = listView ? listView->topLevelItem(row) : nullptr;
  return item ? item->data(0, Qt::UserRole).toString().toStdString() : std::string();
}

bool SelectListEntry(QWidget* control, const vb::Variant& selector) {
  Entries entries(control);
  if (!entries.valid()) vb::Raise(vb::kErrNoSuchMember, "Ferrydesk", "Object doesn't support this property or method");
  // A text selects by content and a number by 0-based position: the text "2" looks for an entry
  // reading 2, the number 2 takes the third entry. An unknown text keeps the selection, whereas a
  // number out of range clears it.
  if (!selector.isString()) {
    if (!selector.isNumeric()) return false;
    const int32_t n = vb::CLng(selector);
    if (n < 0 || n >= entries.count()) {
      entries.select(-1);
      return false;
    }
    entries.select(n);
    return true;
  }
  const int at = entries.find(QString::fromStdString(vb::CStr(selector)));
  if (at < 0) return false;
  entries.select(at);
  return true;
}

std::string SelectedListViewText(QTreeWidget* listView) {
  if (!listView || listView->topLevelItemCount() == 0) return {};
  for (int i = 0; i < listView->topLevelItemCount(); ++i)
    if (listView->topLevelItem(i)->isSelected()) {
      QTreeWidgetItem* current = listView->currentItem();
      // With several rows selected the current one is preferred. A row can be current without
      // being selected, and then the first selected row counts.
      QTreeWidgetItem* shown = current && current->isSelected() ? current : listView->topLevelItem(i);
      return shown->text(0).toStdString();
    }
  return {};
}

void AddItemsToControl(QWidget* control, const std::vector<std::string>& values) {
  Entries entries(control);
  if (!RequireListOrCombo(entries, "AddItemsToControl")) return;
  for (const std::string& value : values) entries.append(QString::fromStdString(value));
}

void AddNewItemToControl(QWidget* control, const std::string& text) {
  Entries entries(control);
  if (!RequireListOrCombo(entries, "AddNewItemToControl")) return;
  const QString entry = QString::fromStdString(text);
  // Case counts, so "Abc" is added beside "abc".
  if (entries.find(entry) < 0) entries.append(entry);
}

void RemoveItemFromControl(QWidget* control, const std::string& text) {
  Entries entries(control);
  if (!RequireListOrCombo(entries, "RemoveItemFromControl")) return;
  const int at = entries.find(QString::fromStdString(text));
  if (at >= 0) entries.remove(at);
}

void ClickControl(QWidget* control) {
  if (!control) vb::Raise(vb::kErrObjectNotSet);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    // Queued, so the click runs from the event loop, and it is dropped if the button is destroyed
    // before then.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    return;
  }
  // Posted, so the click comes after the calling handler has returned.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons argument is the state after the event, hence none on release.
    auto event =
        std::make_unique<QMouseEvent>(type, QPointF(0, 0), control->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::postEvent(control, event.release());
  }
}

}  // namespace ferrydesk
