#include "ferrydesk/foundation/data_grid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

// The cell text of a value: CStr trimmed of spaces, Null empty, at most
// kShownCharacters characters.
QString ShownText(const vb::Variant& value) {
  if (value.isNull() || value.isEmpty()) return {};
  QString text = QString::fromStdString(vb::CStr(value));
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  if (first > 0 || last < text.size()) text = text.mid(first, last - first);
  if (text.size() > kShownCharacters) {
    // Cut at a character, not inside a surrogate pair.
    qsizetype cut = kShownCharacters;
    if (text[cut - 1].isHighSurrogate()) --cut;
    text.truncate(cut);
  }
  return text;
}

// Widths shown on screen stay within these many characters.
constexpr int kMaxWidthChars = 60;

// The rows whose values set the column widths: the first ones, then rows
// spread evenly over the rest, the last row among them, so a wide value
// further down is measured too without reading every row.
std::vector<int> WidthSampleRows(int total) {
  const int sample = RecordsetModel::kWidthSample;
  std::vector<int> rows;
  const int first = std::min(total, sample);
  for (int r = 0; r < first; ++r) rows.push_back(r);
  const int rest = total - first;
  if (rest <= 0) return rows;
  const int spread = std::min(rest, sample);
  for (int i = 1; i <= spread; ++i)
    rows.push_back(first - 1 + static_cast<int>(static_cast<int64_t>(rest) * i / spread));
  return rows;
}

}  // namespace

RecordsetModel::RecordsetModel(std::shared_ptr<ado::Recordset> recordset, QObject* parent)
    : QAbstractTableModel(parent), recordset_(std::move(recordset)) {
  if (!recordset_ || recordset_->State() != ado::adStateOpen) return;
  view_ = recordset_->Clone();
  view_->SetFilter(recordset_->Filter());
  view_->SetSort(recordset_->Sort());
  columns_ = view_->Fields().Count();
  total_ = view_->RecordCount();
  for (int c = 0; c < columns_; ++c) {
    const ado::Field& field = view_->Fields(vb::Variant(int32_t{c}));
    headers_ << QString::fromStdString(field.Name());
    numeric_.push_back(ado::IsNumberType(field.Type()));
    columnChars_.push_back(static_cast<int>(headers_.back().size()));
  }
  for (int r : WidthSampleRows(total_)) {
    for (int c = 0; c < columns_; ++c) {
      int chars = static_cast<int>(CellText(r, c).size());
      columnChars_[c] = std::max(columnChars_[c], std::min(chars, kMaxWidthChars));
    }
  }
}

RecordsetModel::~RecordsetModel() = default;

int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : total_; }

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

bool RecordsetModel::Seek(int row) const {
  if (!view_ || row < 0 || row >= total_) return false;
  if (view_->AbsolutePosition() != row + 1) view_->SetAbsolutePosition(row + 1);
  return true;
}

QString RecordsetModel::CellText(int row, int column) const {
  if (!Seek(row)) return {};
  if (!substitutes_.empty()) {
    auto found = substitutes_.find({vb::CDbl(view_->Bookmark()), column});
    if (found != substitutes_.end()) return found->second;
  }
  const ado::Field& field = view_->Fields(vb::Variant(int32_t{column}));
  if (displayOverride_)
    if (std::optional<QString> text = displayOverride_(field)) return *text;
  return ShownText(field.Value());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole && numeric_[static_cast<size_t>(index.column())])
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  if (role != Qt::DisplayRole) return {};
  return CellText(index.row(), index.column());
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QVariant();
  return section + 1;
}

void RecordsetModel::SetDisplaySubstitute(int row, int column, const QString& text) {
  if (!Seek(row)) return;
  substitutes_[{vb::CDbl(view_->Bookmark()), column}] = text;
  emit dataChanged(index(row, column), index(row, column));
}

void RecordsetModel::TakeSubstitutes(RecordsetModel& from) {
  if (from.recordset_ != recordset_) return;
  substitutes_ = std::move(from.substitutes_);
  displayOverride_ = std::move(from.displayOverride_);
}

void RecordsetModel::SetDisplayOverride(DisplayOverride displayOverride) {
  displayOverride_ = std::move(displayOverride);
  if (total_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(total_ - 1, columns_ - 1));
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setAccessibleName("Result grid");
}

DataGrid::~DataGrid() { setModel(nullptr); }

std::shared_ptr<ado::Recordset> DataGrid::DataSource() const { return model_ ? model_->recordset() : nullptr; }

void DataGrid::SetDataSource(std::shared_ptr<ado::Recordset> recordset) {
  std::unique_ptr<RecordsetModel> old = std::move(model_);
  if (recordset) {
    model_ = std::make_unique<RecordsetModel>(std::move(recordset));
    if (old) model_->TakeSubstitutes(*old);
  }
  setModel(model_.get());
  ApplyWidths();
}

void DataGrid::ClearFields() { horizontalHeader()->reset(); }

int DataGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int DataGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

bool DataGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QRect cell = visualRect(index);
  QString text = index.isValid() ? index.data().toString() : QString();
  if (!text.isEmpty()) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    const QSize needed = itemDelegateForIndex(index)->sizeHint(option, index);
    if (needed.width() <= cell.width() && needed.height() <= cell.height()) text.clear();
  }
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    // Escaped, so a value is never read as markup; on one line when that
    // fits the screen, else wrapped to it. The value's own line breaks stay.
    const QScreen* screen = viewport()->screen();
    const bool oneLine = !text.contains(u'\n') && screen &&
                         QFontMetrics(QToolTip::font()).horizontalAdvance(text) < screen->geometry().width() * 3 / 4;
    const QString tip =
        QString("<p style='white-space:%1'>%2</p>").arg(oneLine ? "pre" : "pre-wrap", text.toHtmlEscaped());
    QToolTip::showText(help->globalPos(), tip, viewport(), cell);
  }
  return true;
}

void DataGrid::ApplyWidths() {
  if (!model_) return;
  const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('x'));
  const std::vector<int>& chars = model_->ColumnChars();
  for (size_t c = 0; c < chars.size(); ++c) setColumnWidth(static_cast<int>(c), std::max(chars[c], 2) * charWidth + 12);
}

}  // namespace ferrydesk
