// Application-database results stepped row by row.

#include "stepping_result.h"

#include <string_view>

#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "vb/error.h"

namespace appdb {

namespace {

// Reads one value that is not Null; text goes to onText as its bytes when
// the type keeps text, everything else to onValue as a Variant.
template <class OnValue, class OnText>
void ReadColumn(sqlite3_stmt* s, int at, int32_t type, OnValue&& onValue, OnText&& onText) {
  switch (sqlite3_column_type(s, at)) {
    case SQLITE_INTEGER: onValue(ToVariant(Value(static_cast<int64_t>(sqlite3_column_int64(s, at))), type)); break;
    case SQLITE_FLOAT: onValue(ToVariant(Value(sqlite3_column_double(s, at)), type)); break;
    case SQLITE_TEXT: {
      const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
      const std::string_view text(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, at)));
      if (ado::IsTextType(type)) {
        onText(text);
      } else if (ado::IsDateType(type)) {
        // A text that is no date stays the text, as ToVariant keeps it.
        if (auto date = vb::ParseDateText(text)) onValue(vb::Variant(*date));
        else onText(text);
      } else {
        onValue(ToVariant(Value(std::string(text)), type));
      }
      break;
    }
    default: {
      auto p = static_cast<const uint8_t*>(sqlite3_column_blob(s, at));
      onValue(ToVariant(Value(std::vector<uint8_t>(p, p + sqlite3_column_bytes(s, at))), type));
    }
  }
}

}  // namespace

void PutColumn(ado::RowSink& sink, sqlite3_stmt* s, size_t at, int32_t type) {
  if (sqlite3_column_type(s, static_cast<int>(at)) == SQLITE_NULL) return sink.Null(at);
  ReadColumn(
      s, static_cast<int>(at), type, [&](const vb::Variant& v) { sink.Value(at, v); },
      [&](std::string_view text) { sink.Text(at, text); });
}

vb::Variant ColumnVariant(sqlite3_stmt* s, size_t at, int32_t type) {
  vb::Variant out = vb::Variant::Null();
  if (sqlite3_column_type(s, static_cast<int>(at)) == SQLITE_NULL) return out;
  ReadColumn(
      s, static_cast<int>(at), type, [&](vb::Variant v) { out = std::move(v); },
      [&](std::string_view text) { out = vb::Variant(std::string(text)); });
  return out;
}

SteppingResult::SteppingResult(std::unique_ptr<Cursor> cursor, TypeOf typeOf, FieldOf fieldOf)
    : cursor_(std::move(cursor)) {
  if (!cursor_->hasRows()) return;
  // A column without a declared type takes its type from its first value:
  // rows are stepped (and kept) until each has one, or the rows end.
  std::vector<int32_t> types(cursor_->columns().size(), 0);
  while (!cursor_->typed() && cursor_->Step()) {
    if (!early_) early_ = std::make_unique<ado::RowBuffer>(types.size());
    sqlite3_stmt* s = cursor_->statement();
    for (size_t i = 0; i < types.size(); ++i) {
      if (types[i] == 0 && cursor_->columns()[i].adoType != 0) types[i] = typeOf(cursor_->columns()[i]);
      PutColumn(early_->sink(), s, i, types[i]);
    }
    early_->sink().EndRow();
  }
  const auto& columns = cursor_->columns();
  for (size_t i = 0; i < columns.size(); ++i)
    fields_.push_back(fieldOf(columns[i], i < cursor_->origins().size() ? cursor_->origins()[i] : ColumnOrigin{}));
}

bool SteppingResult::Fetch(std::vector<vb::Variant>& values) {
  if (early_) {
    if (earlyAt_ < early_->rows()) {
      early_->Values(earlyAt_++, values);
      return true;
    }
    early_.reset();
  }
  if (!cursor_->Step()) return false;
  values.resize(fields_.size());
  sqlite3_stmt* s = cursor_->statement();
  for (size_t i = 0; i < fields_.size(); ++i) values[i] = ColumnVariant(s, i, fields_[i].type);
  return true;
}

}  // namespace appdb
