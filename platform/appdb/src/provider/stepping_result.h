#pragma once
// A result of the application database read as its statement steps: it
// holds one row (and, until every column has its type, the few rows before),
// never the whole result.

#include <memory>
#include <vector>

#include "ado/provider.h"
#include "ado/row_sink.h"
#include "appdb/database.h"
#include "sqlite_api.h"

namespace appdb {

// The value of column at of the statement's current row into a sink, as
// ToVariant gives it for type (a text as its bytes). type is the column's
// ADO type, fixed at its first value that is not Null.
void PutColumn(ado::RowSink& sink, sqlite3_stmt* s, size_t at, int32_t type);
// The same value as a Variant.
vb::Variant ColumnVariant(sqlite3_stmt* s, size_t at, int32_t type);

class SteppingResult final : public ado::ProviderResult {
 public:
  // The ADO type a column's values take, and the field of a column.
  using TypeOf = int32_t (*)(const ResultColumn&);
  using FieldOf = ado::FieldInfo (*)(const ResultColumn&, const ColumnOrigin&);
  SteppingResult(std::unique_ptr<Cursor> cursor, TypeOf typeOf, FieldOf fieldOf);
  const std::vector<ado::FieldInfo>& Columns() override { return fields_; }
  bool Fetch(std::vector<vb::Variant>& values) override;
  int64_t RowsAffected() override { return cursor_->hasRows() ? -1 : cursor_->rowsAffected(); }
  bool NextResult() override { return false; }

 private:
  std::unique_ptr<Cursor> cursor_;
  std::vector<ado::FieldInfo> fields_;
  // Rows stepped before every column had its type.
  std::unique_ptr<ado::RowBuffer> early_;
  size_t earlyAt_ = 0;
};

}  // namespace appdb
