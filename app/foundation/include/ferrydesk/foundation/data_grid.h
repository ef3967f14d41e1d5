#pragma once
// Result grids. RecordsetModel shows a recordset's view (its Filter and
// Sort) through a clone of its own, so painting never moves the recordset.
// The recordset holds its rows, so the model reports them all at once and
// reads a cell only when the view paints it. DataGrid is the read-only
// table that shows one such model for its bound recordset.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QTableView>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace ferrydesk {

// Texts longer than this show cut on screen; the recordset keeps them whole.
inline constexpr int kShownCharacters = 5000;

class RecordsetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Rows read for the column widths: this many from the top, as many spread
  // evenly over the rest down to the last row.
  static constexpr int kWidthSample = 256;

  explicit RecordsetModel(std::shared_ptr<ado::Recordset> recordset, QObject* parent = nullptr);
  ~RecordsetModel() override;

  const std::shared_ptr<ado::Recordset>& recordset() const { return recordset_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Characters a column needs for its header and the sampled rows' values.
  const std::vector<int>& ColumnChars() const { return columnChars_; }

  // A text shown in place of a cell's value (a long-value marker), kept by
  // the row's bookmark so that it follows filter and sort.
  void SetDisplaySubstitute(int row, int column, const QString& text);
  // Takes over the substitutes and the display override of a model of the
  // same recordset (a rebinding after a new Filter or Sort).
  void TakeSubstitutes(RecordsetModel& from);

  // A text shown in place of each value the function answers for, decided
  // from the field at paint time: stand-ins for whole columns of long values
  // without an entry per cell. The recordset keeps its values.
  using DisplayOverride = std::function<std::optional<QString>(const ado::Field& field)>;
  void SetDisplayOverride(DisplayOverride displayOverride);

 private:
  // Moves the clone to a shown row; false when it is not there.
  bool Seek(int row) const;
  QString CellText(int row, int column) const;

  std::shared_ptr<ado::Recordset> recordset_;
  std::shared_ptr<ado::Recordset> view_;  // the clone that moves
  int total_ = 0;
  int columns_ = 0;
  QStringList headers_;
  std::vector<int> columnChars_;
  std::vector<bool> numeric_;  // numbers align right
  std::map<std::pair<double, int>, QString> substitutes_;
  DisplayOverride displayOverride_;
};

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // The bound recordset (null when none).
  std::shared_ptr<ado::Recordset> DataSource() const;
  // Binds a recordset (null releases the one bound); the grid's own model
  // shows it. Binding the bound recordset again shows its current Filter
  // and Sort and keeps the display substitutes.
  void SetDataSource(std::shared_ptr<ado::Recordset> recordset);
  // Drops the column layout, so the next source builds it anew.
  void ClearFields();
  // The current row and column, 0-based; -1 when there is none.
  int Row() const;
  int Col() const;
  RecordsetModel* Model() const { return model_.get(); }

 protected:
  // A value cut on screen (too wide, or on several lines) shows whole in
  // its tooltip.
  bool viewportEvent(QEvent* event) override;

 private:
  void ApplyWidths();

  std::unique_ptr<RecordsetModel> model_;
};

}  // namespace ferrydesk
