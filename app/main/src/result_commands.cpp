// The statements of the main window's query box and their results, with
// the long values' stand-ins.

#include <algorithm>
#include <new>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QTreeWidget>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/foundation/safe_sql.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/querywindow/dlg_long_text.h"
#include "ferrydesk/querywindow/dlg_picture.h"
#include "ferrydesk/querywindow/dlg_save_rst.h"
#include "form_long_values.h"
#include "frame_owner.h"
#include "result_commands.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/utf8.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

constexpr size_t kKeptTextAbove = 5000;  // ordinary text counts as long only above this
constexpr int kShownLongText = 500;
const char kBinaryMarker[] = "Data is LongVarBinary";
const char kTruncated[] = "...... (data is truncated)";

// The binary-aware run reports a long binary as a binary marked long.
bool IsLongBinary(const ado::Field& field) {
  return field.Type() == ado::adLongVarBinary ||
         (field.Type() == ado::adVarBinary && (field.Attributes() & ado::adFldLong) != 0);
}

bool HasLongField(ado::Recordset& rs) {
  for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
    const ado::Field& field = rs.Fields(vb::Variant(i));
    if (field.Type() == ado::adLongVarChar || field.Type() == ado::adLongVarWChar || IsLongBinary(field)) return true;
  }
  return false;
}

// The description of a keyed lookup that found nothing.
std::string FailedLookup() {
  try {
    vb::Raise(vb::kErrInvalidCall);
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

LongValueKind KeptLongValue(const ado::Field& field) {
  const vb::Variant& value = field.Value();
  if (value.isNull() || value.isEmpty()) return LongValueKind::None;
  if (IsLongBinary(field)) return field.ActualSize() > 0 ? LongValueKind::Binary : LongValueKind::None;
  switch (field.Type()) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
      if (const auto* text = value.get_if<std::string>(); text && text->empty()) return LongValueKind::None;
      return LongValueKind::Text;
    case ado::adVarChar:
    case ado::adVarWChar:
      if (const auto* text = value.get_if<std::string>(); text && vb::Utf8Length(*text) > kKeptTextAbove)
        return LongValueKind::Text;
      return LongValueKind::None;
    default: return LongValueKind::None;
  }
}

QString LongValueStandIn(const ado::Field& field, LongValueKind kind) {
  if (kind == LongValueKind::Binary) return QString::fromLatin1(kBinaryMarker);
  // Only the head is decoded: 500 characters take at most 2000 bytes, so a
  // longer text has more than 500 characters in its first 2004 bytes.
  QString text;
  if (const auto* whole = field.Value().get_if<std::string>()) {
    const size_t head = 4 * static_cast<size_t>(kShownLongText) + 4;
    text = QString::fromUtf8(whole->data(), static_cast<qsizetype>(std::min(whole->size(), head)));
  } else {
    text = QString::fromStdString(vb::CStr(field.Value()));
  }
  if (text.size() <= kShownLongText) return text;
  qsizetype cut = kShownLongText;
  if (text[cut - 1].isHighSurrogate()) --cut;
  return text.left(cut) + QString::fromLatin1(kTruncated);
}

ResultCommands::ResultCommands(FormMain& main) : QObject(&main), main_(main) {
  connect(main_.Menu("mnuExecute"), &QAction::triggered, this, [this] { RunQuery(); });
  connect(main_.Menu("mnuClear"), &QAction::triggered, this, &ResultCommands::NewQuery);
  connect(main_.Menu("mnuNextRes"), &QAction::triggered, this, &ResultCommands::ShowNextResult);
  connect(main_.Menu("mnuSaveRes"), &QAction::triggered, this, &ResultCommands::SaveResult);
}

void ResultCommands::ToolEnabled(const char* key, bool enabled) {
  if (QAction* button = main_.Toolbar1->findChild<QAction*>(key)) button->setEnabled(enabled);
}

// No row-count guard: the text goes to the library as typed.
void ResultCommands::ExecuteBlobQuery() {
  HourGlassOn wait;
  try {
    const std::string text = main_.txtQuery->toPlainText().toStdString();
    queryResults_.reset();
    resultIndex_ = 0;
    ShowResults(main_.Man().SQLExecuteBlob(text), "No result obtained");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void ResultCommands::NewQuery() { main_.txtQuery->clear(); }

void ResultCommands::RunQuery(const std::string& statement) {
  std::string text = statement.empty() ? main_.txtQuery->toPlainText().toStdString() : statement;
  queryResults_.reset();
  resultIndex_ = 0;
  try {
    DataGrid* grid = main_.DataGridQuery->isHidden() ? nullptr : main_.DataGridQuery;
    ShowResults(SafeSQL::RunSql(&main_, text, main_.Man(), grid), "No result retained");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// An empty collection counts as none.
void ResultCommands::ShowResults(std::shared_ptr<vb::Collection> results, const char* noneMessage) {
  binaryPresent_ = longTextPresent_ = false;
  ToolEnabled("picture", false);
  if (!results || results->Count() == 0) {
    MsgBox(noneMessage);
    return;
  }
  ShowResult(results->Item(1));
  resultIndex_ = 1;
  const int32_t count = results->Count();
  if (count == 1) {
    queryResults_.reset();
    ToolEnabled("next_res", false);
    main_.SetPanel("ResCount", "Result Count: 1");
  } else {
    queryResults_ = std::move(results);
    ToolEnabled("next_res", true);
    main_.SetPanel("ResCount", "Result Count: 1 of " + std::to_string(count));
  }
}

void ResultCommands::ShowResult(const vb::Variant& result) {
  if (result.isObject()) {
    auto rs = result.objectAs<ado::Recordset>();
    if (!rs) vb::Raise(vb::kErrTypeMismatch);
    ShowRecordset(rs);
    main_.SetPanel("RowCount", "Record Count: " + std::to_string(rs->RecordCount()));
    return;
  }
  ShowTextResult(result);
  main_.SetPanel("RowCount", "Record Count:");
}

void ResultCommands::ShowTextResult(const vb::Variant& value) {
  main_.txtQResult->show();
  main_.DataGridQuery->hide();
  main_.ListVQuery->hide();
  const std::string text = value.isNumeric() && !value.isEmpty() ? vb::CStr(value) + " rows affected" : vb::CStr(value);
  main_.txtQResult->setPlainText(QString::fromStdString(text));
  main_.StretQryRst->Refresh();
}

void ResultCommands::ShowRecordset(std::shared_ptr<ado::Recordset> rs) {
  const bool hasLong = rs && rs->State() == ado::adStateOpen && HasLongField(*rs);
  BindGridToRecordset(main_.DataGridQuery, rs);
  if (hasLong) PrepareLongFields(rs);
  main_.txtQResult->hide();
  main_.ListVQuery->hide();
  main_.StretQryRst->Refresh();
}

void ResultCommands::ShowQueryList() {
  main_.txtQResult->hide();
  main_.DataGridQuery->hide();
  main_.ListVQuery->show();
}

// The stand-ins are display values of the grid's model, decided from each
// field as it is painted: the recordset keeps its values whole for saving,
// copying, filter and sort, and no cell gets an entry of its own. The pass
// over the rows only finds which kinds of long value there are.
void ResultCommands::PrepareLongFields(const std::shared_ptr<ado::Recordset>& rs) {
  RecordsetModel* model = main_.DataGridQuery->Model();
  if (!model || model->recordset() != rs) return;
  preparedRecordset_ = rs;
  model->SetDisplayOverride([](const ado::Field& field) -> std::optional<QString> {
    const LongValueKind kind = KeptLongValue(field);
    if (kind == LongValueKind::None) return std::nullopt;
    QString standIn = LongValueStandIn(field, kind);
    if (kind == LongValueKind::Text && standIn.size() <= kShownLongText) return std::nullopt;
    return standIn;
  });
  if (rs->RecordCount() == 0) return;
  std::shared_ptr<ado::Recordset> scan = rs->Clone();
  const int32_t columns = scan->Fields().Count();
  for (scan->MoveFirst(); !scan->Eof() && !(binaryPresent_ && longTextPresent_); scan->MoveNext()) {
    for (int32_t column = 0; column < columns; ++column) {
      const LongValueKind kind = KeptLongValue(scan->Fields(vb::Variant(column)));
      if (kind == LongValueKind::Binary) binaryPresent_ = true;
      if (kind == LongValueKind::Text) longTextPresent_ = true;
    }
  }
  if (LongValuesPresent()) ToolEnabled("picture", true);
  // The grid sized its columns by the values; a binary column shows the marker.
  const int markerWidth = main_.DataGridQuery->fontMetrics().horizontalAdvance(QString::fromLatin1(kBinaryMarker)) + 12;
  for (int32_t column = 0; column < columns; ++column)
    if (IsLongBinary(rs->Fields(vb::Variant(column))))
      main_.DataGridQuery->setColumnWidth(column, std::max(main_.DataGridQuery->columnWidth(column), markerWidth));
}

void ResultCommands::ShowNextResult() {
  try {
    if (!queryResults_) vb::Raise(vb::kErrObjectNotSet);
    const int32_t count = queryResults_->Count();
    if (resultIndex_ + 1 > count) return;
    ++resultIndex_;
    main_.SetPanel("ResCount", "Result Count: " + std::to_string(resultIndex_) + " of " + std::to_string(count));
    ShowResult(queryResults_->Item(resultIndex_));
    if (resultIndex_ == count) {
      queryResults_.reset();
      resultIndex_ = 0;
      ToolEnabled("next_res", false);
    }
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// The cell is read from the record the grid shows at its current row, so
// a filtered or sorted view gives that record's own value.
void ResultCommands::ShowCellPicture() {
  const int row = main_.DataGridQuery->Row();
  const int column = main_.DataGridQuery->Col();
  if (row < 0 || column < 0) return;
  try {
    std::shared_ptr<ado::Recordset> rs = main_.DataGridQuery->DataSource();
    if (!rs || rs != preparedRecordset_.lock()) {
      MsgBox(FailedLookup());
      return;
    }
    std::shared_ptr<ado::Recordset> view = rs->Clone();
    view->SetFilter(rs->Filter());
    view->SetSort(rs->Sort());
    view->SetAbsolutePosition(row + 1);
    const ado::Field& field = view->Fields(vb::Variant(int32_t{column}));
    switch (KeptLongValue(field)) {
      case LongValueKind::Binary: ShowPictureWindow(FrameOr(&main_), field.Value().bytes()); return;
      case LongValueKind::Text:
        if (ShowCellLongText(field.Value())) return;
        break;
      case LongValueKind::None: break;
    }
    MsgBox(FailedLookup());
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

bool ResultCommands::ShowCellLongText(const vb::Variant& value) {
  std::string text;
  try {
    text = vb::CStr(value);
    ShowLongTextWindow(FrameOr(&main_), text);
    return true;
  } catch (const std::bad_alloc&) {
    // Too long to show: offer it in a private file of its own.
    QTemporaryFile file(QDir::tempPath() + "/TempLongText-XXXXXX.txt");
    file.setAutoRemove(false);
    if (!file.open()) return false;
    const std::string name = file.fileName().toStdString();
    if (MsgBox("The field value is too long. It can be saved in a temp\r\nfile " + name +
                   " and the file will be shown on\r\nnotePad. Click YES to continue, or NO to exit.",
               vbYesNo) == vbYes) {
      file.write(text.data(), static_cast<qint64>(text.size()));
      file.close();
      try {
        OpenInNotepad(name);
      } catch (const std::exception& e) {
        MsgBox(e.what());
      }
    } else {
      file.remove();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ferrydesk

namespace ferrydesk {

void ShowPictureWindow(QWidget*, const vb::Bytes& bytes) {
  DlgPicture& window = DlgPicture::Instance();
  ShowPictureBytes(bytes, window.Image1, window.ImageWidth, window.ImageHeight);
  window.show();
  window.raise();
}

void ShowLongTextWindow(QWidget*, const std::string& text) {
  DlgLongText& window = DlgLongText::Instance();
  window.Text1->setPlainText(QString::fromStdString(text));
  window.show();
  window.raise();
}

void ResultCommands::SaveResult() {
  if (main_.DataGridQuery->isHidden()) return;
  DlgSaveRst& dialog = DlgSaveRst::Instance();
  SaveRecordsetByDialog(main_.DataGridQuery, main_.Man(), dialog.AsSaveResultDialog());
}

// FormMain's members of the group.
void FormMain::RunQuery(const std::string& statement) { resultCommands_->RunQuery(statement); }
void FormMain::ExecuteBlobQuery() { resultCommands_->ExecuteBlobQuery(); }
void FormMain::ShowResult(const vb::Variant& result) { resultCommands_->ShowResult(result); }
void FormMain::ShowRecordset(std::shared_ptr<ado::Recordset> rs) { resultCommands_->ShowRecordset(std::move(rs)); }
void FormMain::ShowTextResult(const vb::Variant& value) { resultCommands_->ShowTextResult(value); }
void FormMain::ShowQueryList() { resultCommands_->ShowQueryList(); }
void FormMain::SaveResult() { resultCommands_->SaveResult(); }
void FormMain::ShowCellPicture() { resultCommands_->ShowCellPicture(); }
bool FormMain::LongValuesPresent() const { return resultCommands_->LongValuesPresent(); }

}  // namespace ferrydesk
