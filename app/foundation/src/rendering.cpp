#include "ferrydesk/foundation/rendering.h"

#include <algorithm>
#include <vector>

#include <QLabel>
#include <QPixmap>

#include "ado/recordset.h"
#include "ado/types.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/text_routines.h"
#include "vb/errors.h"

namespace ferrydesk {

namespace {

// Characters (code points) of a UTF-8 text.
int32_t CharCount(std::string_view text) {
  int32_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string CellText(const vb::Variant& value) { return value.isNull() ? std::string() : TrimSpaces(vb::CStr(value)); }

void Pad(std::string& out, int32_t spaces) {
  if (spaces > 0) out.append(static_cast<size_t>(spaces), ' ');
}

void ToFirstRow(ado::Recordset& recordset) {
  if (!(recordset.Bof() && recordset.Eof())) recordset.MoveFirst();
}

// Field names and the widest value text of each column.
struct Columns {
  std::vector<std::string> names;
  std::vector<int32_t> widest;
};

Columns Measure(ado::Recordset& recordset) {
  recordset.RecordCount();  // a closed recordset raises here
  Columns columns;
  const int32_t count = recordset.Fields().Count();
  for (int32_t i = 0; i < count; ++i) columns.names.push_back(TrimSpaces(recordset.Fields(vb::Variant(i)).Name()));
  columns.widest.assign(static_cast<size_t>(count), 0);
  ToFirstRow(recordset);
  for (; !recordset.Eof(); recordset.MoveNext())
    for (int32_t i = 0; i < count; ++i)
      columns.widest[i] = std::max(columns.widest[i], CharCount(CellText(recordset.Fields(vb::Variant(i)).Value())));
  return columns;
}

}  // namespace

std::shared_ptr<ado::Recordset> CopyRecordsetColumns(std::shared_ptr<ado::Recordset>& source,
                                                     const std::string& columnList) {
  auto copy = ado::Recordset::Create();
  std::vector<std::string> names;
  if (!columnList.empty()) {
    std::string delimiter = ",";
    names = SplitTrimmed(columnList, delimiter);
  } else {
    for (const auto& field : source->Fields()) names.push_back(field->Name());
  }
  for (const std::string& name : names) {
    ado::Field& from = source->Fields(vb::Variant(name));
    copy->Fields().Append(from.Name(), from.Type(), from.DefinedSize(), from.Attributes());
    ado::Field& to = copy->Fields(vb::Variant(from.Name()));
    to.SetNumericScale(from.NumericScale());
    to.SetPrecision(from.Precision());
  }
  copy->Open();
  std::vector<ado::Field*> from, to;
  for (const std::string& name : names) {
    from.push_back(&source->Fields(vb::Variant(name)));
    to.push_back(&copy->Fields(vb::Variant(name)));
  }
  for (; !source->Eof(); source->MoveNext()) {
    copy->AddNew();
    for (size_t i = 0; i < from.size(); ++i) to[i]->SetValue(from[i]->Value());
  }
  // The last added row is committed as any earlier one.
  if (copy->EditMode() == ado::adEditAdd) copy->Update();
  return copy;
}

void BindGridToRecordset(DataGrid* grid, std::shared_ptr<ado::Recordset> recordset) {
  if (!grid) vb::Raise(vb::kErrObjectNotSet);
  // The recordset shown before is released and closed; one bound again
  // (after a new Filter or Sort) stays open.
  std::shared_ptr<ado::Recordset> old = grid->DataSource();
  if (old && old != recordset) {
    grid->SetDataSource(nullptr);
    CloseIfOpen(old);
  }
  grid->setVisible(true);
  grid->ClearFields();
  grid->SetDataSource(std::move(recordset));
  grid->viewport()->update();
  if (QWidget* window = grid->window()) window->update();
}

void BindGridToRecordset(DataGrid* grid, const vb::Variant& recordset) {
  std::shared_ptr<ado::Recordset> bound;
  if (recordset.isObject()) {
    bound = recordset.objectAs<ado::Recordset>();
    if (!bound && recordset.object()) vb::Raise(vb::kErrTypeMismatch);
  } else if (!recordset.isEmpty()) {
    vb::Raise(vb::kErrTypeMismatch);
  }
  BindGridToRecordset(grid, std::move(bound));
}

std::string RecordsetToText(ado::Recordset& recordset) {
  Columns columns = Measure(recordset);
  std::vector<int32_t> widths = columns.widest;
  for (int32_t& width : widths) ++width;
  std::string text;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int32_t length = CharCount(columns.names[i]);
    if (length > widths[i]) widths[i] = length + 1;
    text += columns.names[i];
    Pad(text, widths[i] - length);
  }
  ToFirstRow(recordset);
  for (; !recordset.Eof(); recordset.MoveNext()) {
    text += "\r\n";
    for (size_t i = 0; i < widths.size(); ++i) {
      const vb::Variant& value = recordset.Fields(vb::Variant(static_cast<int32_t>(i))).Value();
      if (value.isNull()) {
        Pad(text, widths[i]);
        continue;
      }
      const std::string cell = CellText(value);
      text += cell;
      Pad(text, widths[i] - CharCount(cell));
    }
  }
  return text;
}

std::string RecordsetToReportText(ado::Recordset& recordset) {
  Columns columns = Measure(recordset);
  std::vector<int32_t> widths(columns.names.size());
  for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(CharCount(columns.names[i]), columns.widest[i]) + 1;
  std::string text;
  for (size_t i = 0; i < widths.size(); ++i) {
    text += columns.names[i];
    Pad(text, widths[i] - CharCount(columns.names[i]));
  }
  text += "\r\n";
  ToFirstRow(recordset);
  for (; !recordset.Eof(); recordset.MoveNext()) {
    for (size_t i = 0; i < widths.size(); ++i) {
      const vb::Variant& value = recordset.Fields(vb::Variant(static_cast<int32_t>(i))).Value();
      const std::string cell = value.isNull() ? std::string("NULL") : CellText(value);
      text += cell;
      Pad(text, widths[i] - CharCount(cell));
    }
    text += "\r\n";
  }
  return text;
}

void ShowPictureBytes(const vb::Bytes& bytes, QLabel* image, int32_t& boxWidth, int32_t& boxHeight) {
  if (!image) vb::Raise(vb::kErrObjectNotSet);
  QPixmap picture;
  if (bytes.empty() || !picture.loadFromData(bytes.data(), static_cast<uint>(bytes.size())))
    vb::Raise(vb::kErrInvalidPicture, "Ferrydesk", vb::ErrorText(vb::kErrInvalidPicture));
  if (boxWidth == 0 || boxHeight == 0) {
    boxWidth = static_cast<int32_t>(PixelsToTwips(image->width()));
    boxHeight = static_cast<int32_t>(PixelsToTwips(image->height()));
  }
  image->hide();
  image->setScaledContents(false);
  image->setPixmap(picture);
  image->resize(picture.size());
  const double width = PixelsToTwips(picture.width());
  const double height = PixelsToTwips(picture.height());
  if (!(height <= boxHeight && width <= boxWidth) && boxWidth > 0 && boxHeight > 0) {
    const double widthRatio = width / boxWidth;
    const double heightRatio = height / boxHeight;
    const double ratio = widthRatio >= heightRatio ? widthRatio : heightRatio;
    image->resize(TwipsToPixels(width / ratio), TwipsToPixels(height / ratio));
    image->setScaledContents(true);
  }
  image->show();
}

}  // namespace ferrydesk
