/*
 * Holds general helpers: text search and replacement with VB's 1-based positions, reading and
 * clearing of input controls, file writing, saving of a grid's rows, index loading and a debug
 * trace. The text searches rest on one function in which 0 means not found, and replacing goes on
 * behind what was inserted. The trace is switched by an environment variable on first use and
 * keeps its state in one static object; the job type names are static too and stay empty until
 * they are initialised.
 */
#include "ferrydesk/foundation/common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/secrets.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/program.h"
#include "registry/program_home.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr size_t kMaxShortText = 32767;

void RequireShortText(std::string_view text) {
  if (text.size() > kMaxShortText) vb::Raise(vb::kErrOverflow);
}

// VB's InStr with a 1-based start: 0 when not found, when the text is
// empty or when start lies beyond it; an empty find is found at start.
size_t InStr(size_t start, std::string_view text, std::string_view find) {
  if (text.empty() || start > text.size()) return 0;
  // Without this a start of 0 would make start - 1 wrap to the largest size_t, and the search
  // would find nothing.
  if (start < 1) start = 1;
  size_t found = text.find(find, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace

namespace {
std::array<std::string, 8>& JobTypeTable() {
  static std::array<std::string, 8> table;
  return table;
}
}  // namespace

void InitJobTypeNames() {
  // The order is the numbering: position 2 is DELETE_DATA. Moving a name changes the code that
  // ActionCode gives for its number.
  JobTypeTable() = {"COMPARE_DATA", "TRANSFER_DATA", "DELETE_DATA", "DELETE_LIKE_DATA",
                    "JOB_BATCH",    "RELOCATE_DATA", "VALIDATION",  "VALIDATION_UDF"};
}

const std::array<std::string, 8>& ActionCodes() { return JobTypeTable(); }

const std::string& ActionCode(int32_t position) {
  if (position < 0 || position > 7) vb::Raise(vb::kErrSubscript);
  return JobTypeTable()[static_cast<size_t>(position)];
}

bool CollectionHasKey(const std::shared_ptr<vb::Collection>& collection, const vb::Variant& key) {
  try {
    if (!collection) return false;
    collection->Item(key);
    return true;
  } catch (...) {
    return false;
  }
}

bool IsEmptyText(std::string_view text) { return text.empty(); }

std::vector<std::string> SplitTrimmed(const std::string& text, std::string& delimiter) {
  if (delimiter.empty()) delimiter = ",";
  RequireShortText(text);
  constexpr size_t kSlots = 51;
  std::vector<std::string> items;
  size_t position = 0;
  while (true) {
    // Tested before an item is added: the 51st still fits, the 52nd raises.
    if (items.size() == kSlots) vb::Raise(vb::kErrSubscript);
    size_t found = InStr(position + 1, text, delimiter);
    if (found == 0) {
      // The rest after the last delimiter is an item even when empty: "a," gives "a" and "", and
      // an empty text gives one empty item.
      items.push_back(TrimSpaces(position < text.size() ? std::string_view(text).substr(position) : ""));
      return items;
    }
    items.push_back(TrimSpaces(std::string_view(text).substr(position, found - position - 1)));
    // found is 1-based, so as an offset it points just behind the delimiter's first character.
    // Splitting "a::b" at "::" thus gives "a" and ":b".
    position = found;
  }
}

void ReplaceFirstMarker(std::string& text, std::string_view marker, std::string_view replacement) {
  RequireShortText(text);
  size_t found = InStr(1, text, marker);
  if (found == 0) return;
  text.replace(found - 1, marker.size(), replacement);
}

void FillPlaceholders(std::string& statement, std::string_view marker, const std::vector<vb::Variant>& values) {
  size_t start = 1;
  for (const vb::Variant& value : values) {
    size_t found = InStr(start, statement, marker);
    if (found == 0) return;
    std::string text = vb::CStr(value);
    statement.replace(found - 1, marker.size(), text);
    // In "a=? and b=?" the value "x?" goes in at 3, and the search resumes at 3 + 2 = 5, past the
    // inserted marker. Values beyond the last marker are ignored, and markers beyond the last
    // value stay.
    start = found + text.size();
  }
}

std::string ReplaceText(std::string text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return text;
  size_t found = InStr(1, text, find);
  while (found > 0) {
    text.replace(found - 1, find.size(), replacement);
    // Resumes behind the replacement, so one that contains the search text cannot loop: "a" to
    // "aa" in "aba" ends as "aabaa".
    size_t next = found + replacement.size();
    if (next > text.size()) break;
    found = InStr(next, text, find);
  }
  return text;
}

int16_t FindOutsideQuotes(int16_t start, std::string_view text, std::string_view find) {
  RequireShortText(text);
  if (start < 1) vb::Raise(vb::kErrInvalidCall);
  // The search runs on an upper-cased copy in which quoted bytes become a lower-case x, which an
  // upper-cased search text cannot match. The quote marks stay. For b in "a 'b' b" the copy reads
  // "A 'x' B" and the answer is 7. An unclosed quote hides the rest of the text.
  std::string masked = vb::Upper(text);
  char open = 0;
  for (char& c : masked) {
    if (!open) {
      // The other kind of quote inside an open pair is ordinary text; a doubled quote closes and
      // reopens, so what follows stays quoted.
      if (c == '"' || c == '\'') open = c;
    } else if (c == open) {
      open = 0;
    } else {
      c = 'x';
    }
  }
  if (static_cast<size_t>(start) > text.size()) return 0;
  return static_cast<int16_t>(InStr(static_cast<size_t>(start), masked, vb::Upper(find)));
}

std::string ReplaceOutsideQuotes(std::string text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return text;
  int16_t found = FindOutsideQuotes(1, text, find);
  while (found > 0) {
    text.replace(static_cast<size_t>(found) - 1, find.size(), replacement);
    size_t next = static_cast<size_t>(found) + replacement.size();
    if (next > text.size()) break;
    // Keeps the cast to int16_t below from turning a large position negative.
    if (next > kMaxShortText) vb::Raise(vb::kErrOverflow);
    found = FindOutsideQuotes(static_cast<int16_t>(next), text, find);
  }
  return text;
}

// Text that has CR LF already comes out the same: "a\r\nb\n" becomes "a\r\nb\r\n". A CR without LF
// is lost.
std::string NormalizeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

int16_t LastIndexOf(int16_t start, std::string_view text, std::string_view find) {
  RequireShortText(text);
  if (start < 1) start = 1;
  size_t last = 0;
  // Moving on by one position also counts overlapping matches: "aa" in "aaa" is last found at 2.
  for (size_t found = InStr(static_cast<size_t>(start), text, find); found > 0; found = InStr(found + 1, text, find)) {
    last = found;
    if (find.empty()) break;  // an empty find would be found at every position
  }
  return last ? static_cast<int16_t>(last) : static_cast<int16_t>(start - 1);
}

namespace {

// The text of a text box, a combo box or a list box.
QString ControlText(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* list = qobject_cast<const QListWidget*>(control))
    return list->currentItem() ? list->currentItem()->text() : QString();
  // Another kind of control, or null, reads as empty, so TextBoxIsEmpty answers true for it.
  return {};
}

void ClearControls(QWidget* window, bool removeEntries) {
  if (!window) return;
  for (QComboBox* combo : window->findChildren<QComboBox*>()) {
    if (removeEntries) combo->clear();
    combo->setCurrentIndex(-1);
    // Typed text can stand in the box while the index is already -1, and then setting the index
    // changes nothing.
    if (combo->isEditable()) combo->clearEditText();
  }
  for (QLineEdit* line : window->findChildren<QLineEdit*>()) line->clear();
  for (QPlainTextEdit* plain : window->findChildren<QPlainTextEdit*>()) plain->clear();
  for (QListWidget* list : window->findChildren<QListWidget*>()) {
    if (removeEntries) list->clear();
    list->setCurrentRow(-1);
    // In a list with multiple selection, rows can stay selected without a current row.
    list->clearSelection();
  }
}

}  // namespace

bool TextBoxIsEmpty(const QWidget* textBox) { return TrimSpaces(ControlText(textBox).toStdString()).empty(); }

// True means the text is missing and the box has been shown, so a caller stops on true.
bool RequireText(const QWidget* textBox, const std::string& message) {
  if (!TextBoxIsEmpty(textBox)) return false;
  MsgBox(message, vbOKOnly, "");
  return true;
}

void ClearTextControls(QWidget* window) { ClearControls(window, false); }

void ClearFormControls(QWidget* window) { ClearControls(window, true); }

void TypeIntoControl(const std::string& text, QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  const QString typed = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->insert(typed);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->insertPlainText(typed);
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
    combo->lineEdit()->insert(typed);
  } else {
    for (QChar c : typed) {
      // Key code 0: the character travels in the event's text. sendEvent delivers at once and does
      // not take ownership, so the events can live on the stack.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(control, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(control, &release);
    }
  }
}

bool WriteTextFile(const std::string& fileName, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(fileName);
  // A link keeps pointing where it did: the file it names is replaced.
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary lies in the target's folder because rename works within one file system; mkstemp
  // puts the real name into pattern.
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = fileName.empty() ? -1 : mkstemp(pattern.data());
  int failure = fd < 0 ? (fileName.empty() ? ENOENT : errno) : 0;
  if (fd >= 0) {
    struct stat existing;
    // mkstemp makes the file 0600, so the rights are set by hand: those of the file being
    // replaced, or for a new file what open would give. A umask of 022 makes 0666 into 0644.
    mode_t mode;
    if (stat(target.c_str(), &existing) == 0) {
      mode = existing.st_mode & 07777;
    } else {
      // umask can be read only by setting it, so it is put back at once.
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    const std::string content = text + "\r\n";
    size_t done = 0;
    // write may take just part of the bytes, so the loop goes on from done; a call broken by a
    // signal is repeated.
    while (!failure && done < content.size()) {
      ssize_t n = write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = errno;
      else done += static_cast<size_t>(n);
    }
    // The order matters: rights and close, which can still report a write error, come before
    // rename. The target is thus replaced in a single step by a finished file, and after a failure
    // it is the temporary that is removed.
    if (!failure && fchmod(fd, mode) != 0) failure = errno;
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure && rename(pattern.c_str(), target.c_str()) != 0) failure = errno;
    if (failure) unlink(pattern.c_str());
  }
  if (!failure) return true;
  MsgBox(VbFileError(failure, fileName).description(), vbOKOnly, "");
  return false;
}

void ReportProgress(const std::string& text) {
  fdk::IDbFerry& man = TheProgram().Man();
  man.WriteLogFile(text, false);
  man.WriteProgressTextbox(text);
}

void SaveRecordsetByDialog(DataGrid* grid, fdk::IDbFerry& man, SaveResultDialog& dialog) {
  if (!grid || grid->isHidden()) return;
  dialog.Reset();
  dialog.ShowModal();
  if (!dialog.Confirmed()) return;
  const std::string fileName = dialog.FileName();
  const std::string supplement = dialog.Supplement();
  fdk::RecordsetPtr clone;
  try {
    fdk::RecordsetPtr source = grid->DataSource();
    if (!source) vb::Raise(vb::kErrObjectNotSet);
    clone = source->Clone();
    if (!clone->Bof()) clone->MoveFirst();
    if (dialog.ToTable()) {
      std::string error;
      if (!man.SaveRecordsetToTable(clone, dialog.TableName(), error)) MsgBox(error, vbOKOnly, "");
    } else {
      man.SaveRecordsetToFile(clone, fileName, supplement);
    }
    CloseIfOpen(clone);
  } catch (const fdk::Error& e) {
    CloseIfOpen(clone);
    MsgBox(fdk::MaskPasswords(e.description()), vbOKOnly, "");
  }
}

void CloseIfOpen(const std::shared_ptr<ado::Recordset>& recordset) {
  // Close on a closed recordset raises an error in ADO.
  if (recordset && recordset->State() == ado::adStateOpen) recordset->Close();
}

std::shared_ptr<Index_Collection> LoadTableIndexes(const std::string& aliasName, const std::string& tableName) {
  fdk::AliasPtr alias = TheProgram().Man().GetDbAlias(aliasName);
  if (!alias) return nullptr;
  std::shared_ptr<ado::Recordset> rows = alias->GetIndexRst(tableName);
  if (!rows) return nullptr;
  // Closed at the end, on success and on error alike.
  struct Closer {
    std::shared_ptr<ado::Recordset>& rows;
    ~Closer() { CloseIfOpen(rows); }
  } closer{rows};
  if (rows->Bof() && rows->Eof()) return nullptr;
  // The sort groups an index's rows and puts its columns in order. The loop relies on it, as
  // current changes when a new name appears: with rows A, B, A the last column would go to B.
  rows->SetSort("INDEX_NAME, ORDINAL_POSITION");
  rows->MoveFirst();
  auto indexes = std::make_shared<Index_Collection>();
  std::shared_ptr<IndexDef> current;
  auto isTrue = [](const vb::Variant& v) { return !v.isNull() && vb::CBool(v); };
  for (; !rows->Eof(); rows->MoveNext()) {
    const vb::Variant& indexName = (*rows)["INDEX_NAME"];
    if (indexName.isNull()) continue;
    const std::string name = vb::CStr(indexName);
    if (!indexes->Exists(name)) {
      current = std::make_shared<IndexDef>();
      current->Init(name);
      current->isPrimaryKey = isTrue((*rows)["PRIMARY_KEY"]);
      current->isUnique = isTrue((*rows)["UNIQUE"]);
      indexes->Add(current, name);
    }
    const vb::Variant& column = (*rows)["COLUMN_NAME"];
    if (!column.isNull() && current) {
      auto field = std::make_shared<IndexField>();
      field->Init(vb::CStr(column), false);
      const vb::Variant& collation = (*rows)["COLLATION"];
      if (!collation.isNull() && vb::CLng(collation) == 2) field->isDesc = true;
      current->columns.Add(field, vb::CStr(column));
    }
  }
  return indexes;
}

std::shared_ptr<vb::Collection> GetAliasList() {
  auto names = std::make_shared<vb::Collection>();
  fdk::CollectionPtr aliases = TheProgram().Man().GetAllDbAliases();
  if (!aliases) return names;
  for (const auto& entry : *aliases) {
    fdk::AliasPtr alias = fdk::AliasFromItem(entry.value);
    if (!alias) continue;
    const std::string name = alias->name();
    names->Add(vb::Variant(name), name);
  }
  return names;
}

void ClearCollection(vb::Collection& collection) {
  for (int32_t i = collection.Count(); i >= 1; --i) collection.Remove(vb::Variant(i));
}

namespace {

struct TraceState {
  char flag = 0;  // 0 until the first trace call, then 'Y' or 'N'
  std::string proc;
  int fd = -1;
  ~TraceState() {
    if (fd >= 0) close(fd);
  }
};

TraceState& Trace() {
  static TraceState state;
  return state;
}

std::string TraceFolder() {
  const std::string& folder = TheProgram().AppFolder;
  if (folder.empty()) return fdk::ProgramHomeFromEnvironment();
  // Both "/opt/x" and "/opt/x/" give "/opt/x/", since the file name is appended directly.
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

void InitTraceFlag() {
  TraceState& trace = Trace();
  if (trace.flag) return;
  const char* value = std::getenv("FdkDebugTrace");
  // Any non-empty value turns the trace on, "0" included. It is read once; later changes of the
  // variable have no effect.
  trace.flag = value && *value ? 'Y' : 'N';
}

void TraceProcName(const std::string& procName) {
  InitTraceFlag();
  if (Trace().flag != 'N') Trace().proc = procName;
}

void TraceLine(const std::string& text) {
  InitTraceFlag();
  TraceState& trace = Trace();
  if (trace.flag == 'N') return;
  if (trace.fd < 0) {
    const std::string path = TraceFolder() + "FdkDebug.txt";
    // Opened at the first traced line. O_APPEND keeps earlier text, O_NOFOLLOW refuses a symbolic
    // link, and O_CLOEXEC keeps programs started later from inheriting the file. If it cannot be
    // opened, the trace is off for the rest of the run.
    trace.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (trace.fd < 0) {
      trace.flag = 'N';
      return;
    }
    // A file left by an earlier run with wider rights becomes private too.
    fchmod(trace.fd, 0600);
  }
  const std::string line = fdk::MaskPasswords("In " + trace.proc + ", " + text) + "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(trace.fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could repeat without end. The trace then stays
    // off.
    if (n <= 0) {
      close(trace.fd);
      trace.fd = -1;
      trace.flag = 'N';
      return;
    }
    done += static_cast<size_t>(n);
  }
}

// The flag stays 'Y', so a later TraceLine opens the file again and appends to it.
void CloseTraceFile() {
  TraceState& trace = Trace();
  if (trace.flag == 'Y' && trace.fd >= 0) {
    close(trace.fd);
    trace.fd = -1;
  }
}

}  // namespace ferrydesk
