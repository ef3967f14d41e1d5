#pragma once
// The routines every window shares: text splitting and replacing, the
// filling of "?" markers, a search that skips quoted SQL, small predicates,
// the job-type table, clearing and typing into controls, writing a text
// file, progress lines, saving a grid's result, a table's indexes and the
// trace log.
//
// Positions count bytes of the UTF-8 text, 1-based; the routines with
// 16-bit positions take at most 32767 bytes and raise 6 beyond.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/ferry.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/variant.h"

class QWidget;

namespace ferrydesk {

class DataGrid;

// Leading and trailing spaces removed (spaces only, as VB's Trim).
using fdk::TrimSpaces;

// The job-type table, positions 0 to 7; empty texts until InitJobTypeNames.
void InitJobTypeNames();
const std::array<std::string, 8>& ActionCodes();
// One entry; a position outside 0 to 7 raises 9.
const std::string& ActionCode(int32_t position);

// True when the collection has an item under the key; false for any error.
bool CollectionHasKey(const std::shared_ptr<vb::Collection>& collection, const vb::Variant& key);
bool IsEmptyText(std::string_view text);

// Trimmed items between the delimiters; an empty delimiter becomes "," (in
// the caller's variable too). Only the first character of a longer
// delimiter is skipped. More than 51 items raise 9.
std::vector<std::string> SplitTrimmed(const std::string& text, std::string& delimiter);
void ReplaceFirstMarker(std::string& text, std::string_view marker, std::string_view replacement);
// Each value's text into the next marker, left to right; text inserted is
// never searched again. No quoting: callers quote texts (vb::SqlQuote).
void FillPlaceholders(std::string& statement, std::string_view marker, const std::vector<vb::Variant>& values);
// Every occurrence replaced (case-sensitive); an empty find changes nothing.
std::string ReplaceText(std::string text, std::string_view find, std::string_view replacement);
// The position of `find` at or after `start`, ignoring case and the parts
// between single or double quotes; 0 when none.
int16_t FindOutsideQuotes(int16_t start, std::string_view text, std::string_view find);
std::string ReplaceOutsideQuotes(std::string text, std::string_view find, std::string_view replacement);
// CR dropped, each LF written as CR LF.
std::string NormalizeLineBreaks(std::string_view text);
// The last occurrence at or after start (below 1 counts as 1); start - 1
// when there is none.
int16_t LastIndexOf(int16_t start, std::string_view text, std::string_view find);
inline bool HasFlags(int32_t value, int32_t mask) { return (value & mask) == mask; }

// Text boxes: QLineEdit, QPlainTextEdit, an editable QComboBox.
bool TextBoxIsEmpty(const QWidget* textBox);
// True when the box is empty; then shows the message (OK, default title).
bool RequireText(const QWidget* textBox, const std::string& message);
// Empties the text of each text box, combo box and list box on the window.
void ClearTextControls(QWidget* window);
// As ClearTextControls, and removes every entry of the combo and list boxes.
void ClearFormControls(QWidget* window);
// Focuses the control and inserts the text at its caret, every character
// as it stands.
void TypeIntoControl(const std::string& text, QWidget* control);

// Writes the text and CR LF to the file through a temporary file beside it
// that then takes its name. A failure shows its box and answers false; the
// file is then as it was.
bool WriteTextFile(const std::string& fileName, const std::string& text);

// Raises an error again with its number, source and description.
using vb::ReRaiseError;
[[noreturn]] inline void RaiseCurrentError(const fdk::Error& e) { vb::ReRaiseError(e); }

// One line to the library's log file and progress box.
void ReportProgress(const std::string& text);

// What SaveRecordsetByDialog reads of the save-result dialog.
class SaveResultDialog {
 public:
  virtual ~SaveResultDialog() = default;
  virtual void Reset() = 0;
  virtual void ShowModal() = 0;
  virtual bool Confirmed() const = 0;
  virtual std::string FileName() const = 0;
  virtual std::string Supplement() const = 0;
  virtual bool ToTable() const = 0;
  virtual std::string TableName() const = 0;
};

// Saves a copy of the grid's recordset to a file or a table, as the
// dialog says; nothing for a hidden grid. Failures show a box.
void SaveRecordsetByDialog(DataGrid* grid, fdk::IDbFerry& man, SaveResultDialog& dialog);

// The table's indexes, null when the alias gives no index rows. Errors are
// raised again.
std::shared_ptr<Index_Collection> LoadTableIndexes(const std::string& aliasName, const std::string& tableName);

// A new collection of the names of the library's aliases, in its order,
// each keyed by its name.
std::shared_ptr<vb::Collection> GetAliasList();
// Removes every item, the last first.
void ClearCollection(vb::Collection& collection);

// The trace log "FdkDebug.txt" in the program folder, written while the
// environment variable FdkDebugTrace is set: lines "In <proc>, <text>".
// Tracing never fails the traced routine: when the file cannot be opened
// or written, tracing stops for the run.
void InitTraceFlag();
void TraceProcName(const std::string& procName);
void TraceLine(const std::string& text);
void CloseTraceFile();

}  // namespace ferrydesk
