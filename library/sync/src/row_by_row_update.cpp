// The row-by-row update.

#include "fdk/sync/row_by_row_update.h"

#include <memory>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/errors.h"

namespace fdk {

namespace {

// The working lists hold positions 0 to 50.
constexpr size_t kMaxReadColumns = 51;

// What is kept of a read column to build a parameter for it.
struct ReadColumn {
  std::string name;
  int32_t type = 0;
  int64_t definedSize = 0;
};

}  // namespace

// A provider that cannot describe the parameters may throw; that counts as none, and the caller
// then builds them from the read columns.
int32_t ParameterCount(ado::Command& command) {
  try {
    return command.Parameters().Count();
  } catch (...) {
    return 0;
  }
}

// Runs the write statement once per row read and returns the sum of the affected rows. Column i
// feeds parameter i, so the read columns must stand in the order of the write statement's markers.
int32_t ApplyRowByRowUpdate(ado::Connection& readConnection, ado::Connection& writeConnection,
                            const std::string& readStatement, const std::string& writeStatement,
                            const ManyRowsChanged& onMany) {
  int32_t changed = 0;
  std::shared_ptr<ado::Recordset> rows;
  std::shared_ptr<ado::Command> command;
  const CleanupGuard release(CleanupWhen::OnFailure, [&] {
    // An error while closing is swallowed so that it does not replace the one that caused the
    // cleanup.
    try {
      if (rows && rows->State() != ado::adStateClosed) rows->Close();
    } catch (...) {}
    rows.reset();
    if (command) command->SetActiveConnection(nullptr);
  });
  rows = readConnection.Execute(readStatement, nullptr, ado::adOptionUnspecified);
  // A statement that yields no rows can leave the recordset closed, and Bof or Eof must not be
  // asked of it then.
  if (!rows || rows->State() == ado::adStateClosed) return 0;
  if (rows->Bof() && rows->Eof()) {
    rows->Close();
    return 0;
  }
  std::vector<ReadColumn> columns;
  for (const auto& field : rows->Fields()) {
    // The 51st column is still taken; a 52nd raises the error.
    if (columns.size() == kMaxReadColumns) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    columns.push_back({field->Name(), field->Type(), field->DefinedSize()});
  }

  command = ado::Command::Create();
  command->SetActiveConnection(writeConnection.shared_from_this());
  command->SetCommandText(writeStatement);
  command->SetPrepared(true);
  if (ParameterCount(*command) < 1) {
    for (const ReadColumn& column : columns) {
      command->Parameters().Append(
          command->CreateParameter(column.name, column.type, ado::adParamInput, column.definedSize));
    }
  }

  ado::Parameters& parameters = command->Parameters();
  for (; !rows->Eof(); rows->MoveNext()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      const vb::Variant index(static_cast<int32_t>(i));
      parameters.Item(index).SetValue(rows->Fields(index).Value());
    }
    // Stays -1 if no count is reported, and such a run adds nothing to the total.
    int64_t affected = -1;
    command->Execute(&affected, ado::adExecuteNoRecords);
    if (affected >= 0) changed += static_cast<int32_t>(affected);
    // The callback comes after the update has run, so it can report the row but not prevent the
    // change, unless it throws and ends the loop.
    if (affected > 1 && onMany) {
      std::vector<vb::Variant> values;
      for (size_t i = 0; i < columns.size(); ++i) values.push_back(rows->Fields(vb::Variant(int32_t(i))).Value());
      onMany(values, affected);
    }
  }
  rows->Close();
  // The guard acts only on failure, so the normal way out closes and detaches by itself.
  command->SetActiveConnection(nullptr);
  return changed;
}

}  // namespace fdk
