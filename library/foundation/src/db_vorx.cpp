/*
 * Runs statements on one connection of the native engine and hands back their results as a
 * collection of row counts and client-side recordsets. Connect stores the handle the other calls
 * depend on and decides whether statements are Jet SQL that must be translated first. A query goes
 * through PrepareQuery, ExecuteQuery and CloseQuery in that order; a translation's prelude runs
 * before preparing, and its cleanup waits in cleanup_ under the query handle until the query is
 * closed. CollectResults does the reading, in blocks or value by value as text, and both ways are
 * meant to give the same values. Negative engine codes are turned into library errors that carry
 * the engine's message where there is one.
 */
#include "fdk/foundation/db_vorx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

#include "ado/provider.h"
#include "ado/recordset.h"
#include "ado/row_sink.h"
#include "ado/types.h"
#include "appdb/jet_translator.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/parameter_array.h"
#include "fdk/foundation/text_scan.h"
#include "vb/date_text.h"
#include "vb/text.h"
#include "vorx.h"

namespace fdk {
namespace {

// One engine result's records as a provider result: filled into the
// recordset's columns in blocks, or fetched one by one.
class EngineRecords : public ado::ProviderResult, public ado::FillsRows {
 public:
  using Next = std::function<bool(std::vector<vb::Variant>&)>;
  using Fill = std::function<bool(ado::RowSink&)>;
  // The functions CollectResults passes in hold references to its local variables, so an object
  // must not outlive the loop turn that made it.
  EngineRecords(std::vector<ado::FieldInfo> fields, Next next, Fill fill)
      : fields_(std::move(fields)), next_(std::move(next)), fill_(std::move(fill)) {}
  const std::vector<ado::FieldInfo>& Columns() override { return fields_; }
  bool Fetch(std::vector<vb::Variant>& values) override { return next_(values); }
  bool FillRows(ado::RowSink& sink) override { return fill_(sink); }
  int64_t RowsAffected() override { return -1; }
  bool NextResult() override { return false; }

 private:
  std::vector<ado::FieldInfo> fields_;
  Next next_;
  Fill fill_;
};

constexpr int16_t kMessageBufferSize = 256;
// Room for a database file's whole path (DATABASE_NAME of a SQLite file).
constexpr int32_t kPropertyBufferSize = 4096;
// The smallest buffer a column starts with, however narrow the column is declared.
constexpr int32_t kFieldBufferSize = 300;
// A field value longer than its buffer is read again with a larger one, up
// to this size.
constexpr size_t kFieldBufferLimit = size_t{256} << 20;
constexpr int32_t kActionErrorCapacity = 1024;
// The engine writes its root folder and a 17-character file name.
constexpr size_t kResultFileNameLength = 17;

// A static inside the function is built on first use, so the folder can be set or read during
// start-up whatever order other globals are initialised in.
std::string& RootDirState() {
  static std::string root;
  return root;
}

// The search for the NUL stops at size, so a buffer the engine filled to the brim is not read past
// its end.
std::string UpToNul(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

bool IsDateType(int32_t type) {
  return type == ado::adDate || type == ado::adDBDate || type == ado::adDBTime || type == ado::adDBTimeStamp;
}

// A date field's value: a Date when the one date reader takes the text,
// else the text itself, as the ADO path keeps it. Timestamps come in the
// engine's form ("yyyy/mm/dd hh:mm:ss[.fff]"): a zero one is no date
// (Null), one outside VB's dates (a year below 100) is given in the stored
// form. Dates and times, and a timestamp text that is no date, come as the
// driver's own text.
vb::Variant DateValue(std::string_view text, bool engineForm) {
  // The first ten characters decide, so 0000/00/00 00:00:00 gives Null whatever time follows. This
  // must come before the date reader and the fallback, which would otherwise keep the zero date as
  // text.
  if (engineForm && text.compare(0, 10, "0000/00/00") == 0) return vb::Variant::Null();
  if (std::optional<vb::DateTimeParts> parts = vb::ReadDateText(text)) return vb::Date{vb::SerialOfParts(*parts)};
  std::string kept(text);
  // Text the reader refuses, such as 0050/03/04 10:00:00, is kept as 0050-03-04 10:00:00. The
  // length test comes first, so the separators are looked at just where those positions exist; a
  // fraction after the seconds stays.
  if (engineForm && kept.size() >= 19 && kept[4] == '/' && kept[7] == '/' && kept[10] == ' ') kept[4] = kept[7] = '-';
  return kept;
}

// A value from the engine's text of it.
vb::Variant ValueOfText(int32_t type, std::string_view text) {
  // adDate and adDBTimeStamp arrive in the engine's timestamp form, adDBDate and adDBTime as the
  // driver's text, and the flag tells DateValue which rules apply. Types that are no dates are
  // converted by CoerceToType.
  return IsDateType(type) ? DateValue(text, type == ado::adDate || type == ado::adDBTimeStamp)
                          : ado::CoerceToType(type, vb::Variant(text));
}

// The types whose value is the engine's text as it stands.
bool IsTextType(int32_t type) { return ado::IsTextType(type) || type == ado::adGUID; }

template <typename T>
T Load(const char* at) {
  // Copying the bytes avoids reading through a pointer that may not be aligned for T.
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The value of a block's row as the engine's text of it would give it;
// nothing where the block cannot show that value (a number without a
// finite value, a timestamp VB has no date for, a timestamp text that is
// no date), which the engine's text then gives.
std::optional<vb::Variant> BlockValue(int32_t type, const VorxColumnBlock& block, int32_t row) {
  const int64_t length = block.lengths[row];
  // The length doubles as the NULL marker, so it is checked before the value is touched or the
  // length is cast to an unsigned size.
  if (length == VORX_BLOCK_NULL) return vb::Variant::Null();
  // Rows lie width bytes apart: with a width of 8, row 3 starts at byte 24. Both factors are
  // widened before multiplying, so a large block does not overflow 32 bits.
  const char* at = static_cast<const char*>(block.values) + static_cast<size_t>(block.width) * static_cast<size_t>(row);
  // Each integer width is converted to the field's declared type, so the value's type depends on
  // the column and not on how the block stores it.
  auto whole = [&](int64_t v) { return ado::CoerceToType(type, vb::Variant(v)); };
  switch (block.kind) {
    case VORX_BLOCK_INT8: return whole(Load<int8_t>(at));
    case VORX_BLOCK_INT16: return whole(Load<int16_t>(at));
    case VORX_BLOCK_INT32: return whole(Load<int32_t>(at));
    case VORX_BLOCK_INT64: return whole(Load<int64_t>(at));
    case VORX_BLOCK_FLOAT: {
      const float v = Load<float>(at);
      if (std::isfinite(v)) return ado::CoerceToType(type, vb::Variant(v));
      // An infinity or NaN is left to the caller, which asks the engine for the field's text
      // instead.
      return std::nullopt;
    }
    case VORX_BLOCK_DOUBLE: {
      const double v = Load<double>(at);
      if (std::isfinite(v)) return ado::CoerceToType(type, vb::Variant(v));
      return std::nullopt;
    }
    case VORX_BLOCK_TIMESTAMP: {
      const auto ts = Load<VorxTimestamp>(at);
      // The fraction is divided down and capped: 123456789 gives 123, and a result above 999
      // becomes 999, so an odd fraction alone does not make the parts invalid.
      const vb::DateTimeParts parts{ts.year,
                                    ts.month,
                                    ts.day,
                                    ts.hour,
                                    ts.minute,
                                    ts.second,
                                    static_cast<int>(std::min<uint32_t>(ts.fraction / 1000000, 999))};
      if (IsDateType(type) && vb::ValidDateParts(parts)) return vb::Variant(vb::Date{vb::SerialOfParts(parts)});
      return std::nullopt;
    }
    case VORX_BLOCK_TEXT: return ValueOfText(type, std::string_view(block.texts[row], static_cast<size_t>(length)));
    case VORX_BLOCK_STAMP_TEXT: {
      std::optional<vb::DateTimeParts> parts =
          vb::ReadDateText(std::string_view(block.texts[row], static_cast<size_t>(length)));
      if (IsDateType(type) && parts) return vb::Variant(vb::Date{vb::SerialOfParts(*parts)});
      return std::nullopt;
    }
    // A block kind not known here also falls back to the engine's text, so a new kind costs speed
    // and not values.
    default: return std::nullopt;
  }
}

// The opening parenthesis is part of the match and outer spaces are trimmed, so SQLTables(TABLE)
// with leading spaces is a catalog command, while SQLTables (TABLE) is not. Such commands belong
// to the engine and must bypass the Jet translation.
bool IsCatalogCommand(const std::string& statement) {
  std::string trimmed = TrimSpaces(statement);
  for (const char* command : {"SQLPrimaryKey(", "SQLForeignKey(", "SQLTables("})
    if (vb::SameName(trimmed.substr(0, std::strlen(command)), command)) return true;
  return false;
}

// One step of a translation's prelude or cleanup; a failing step raises
// library error 43 with the driver's text when `check` is set. The SQLite3
// driver runs a SELECT only when its first row is fetched (StepAPI), and
// the steps that attach and detach databases are SELECTs of the
// extension's functions.
void RunTranslationStep(int32_t connection, const std::string& step, bool check) {
  auto fail = [&](int32_t query, int32_t code) {
    char buffer[kMessageBufferSize] = {};
    char* reference = buffer;
    ::GetLastErrorMsg(connection, query, code, &reference, kMessageBufferSize);
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
  };
  if (!vb::SameName(TrimSpaces(step).substr(0, 7), "select ")) {
    // A direct statement has no query handle, so its error is asked for with query -1.
    int32_t rc = ::ExecuteDirect(connection, step.c_str());
    if (check && rc < 0) RaiseLibError(liberr::kEngine, fail(-1, rc));
    return;
  }
  int32_t q = ::MakeSQL(connection, step.c_str());
  if (q < 0) {
    // When MakeSQL fails there is no query to free, and its negative result serves as both handle
    // and error code.
    if (check) RaiseLibError(liberr::kEngine, fail(q, q));
    return;
  }
  int32_t rc = ::Execute(connection, q, -1);
  // Fetching the first row is what makes the driver carry out the SELECT; Execute alone would
  // leave the attach or detach undone.
  if (rc >= 0) rc = ::NextRecord(connection, q);
  // The message is read while the query handle still exists, and the error is raised after FreeSQL
  // so a failing step does not leave its query open.
  std::string message = rc < 0 && check ? fail(q, rc) : std::string();
  ::FreeSQL(connection, q);
  if (check && rc < 0) RaiseLibError(liberr::kEngine, message);
}

}  // namespace

void SetEngineRootDir(const std::string& folder) {
  // The folder is kept here as well as in the engine because CollectResults sizes its path buffer
  // from it; change it through this function so the two stay equal.
  RootDirState() = folder;
  ::PassSetting("RootDir", folder.c_str());
}

const std::string& EngineRootDir() { return RootDirState(); }

void DbVorx::RequireConnected() const {
  if (handle_ < 0) RaiseLibError(liberr::kEngine, "Database " + dataSourceName_ + " not opened.");
}

std::string DbVorx::EngineErrorText(int32_t query, int32_t code) const {
  RequireConnected();
  char buffer[kMessageBufferSize] = {};
  char* reference = buffer;
  // A nonzero answer means the engine has no message to give, and callers get an empty string they
  // can replace with their own.
  if (::GetLastErrorMsg(handle_, query, code, &reference, kMessageBufferSize) != 0) return {};
  return UpToNul(buffer, sizeof(buffer));
}

void DbVorx::RaiseEngine(int32_t query, int32_t code) const {
  RaiseLibError(liberr::kEngine, EngineErrorText(query, code));
}

void DbVorx::ParseDataSourceName(const std::string& text) {
  // Positions count from 1. For dsn=Sales;uid=x the keyword is at 1 and the semicolon at 10, so
  // the name starts at offset 4 and is 9 - 4 = 5 characters long. Without a semicolon it runs to
  // the end of the text.
  int p = FindKeywordOutsideQuotes(1, text, "dsn=");
  // Text without the keyword leaves dataSourceName_ as it was.
  if (p <= 0) return;
  int e = FindKeywordOutsideQuotes(p, text, ";");
  size_t from = static_cast<size_t>(p - 1 + 4);
  std::string name = e > 0 ? text.substr(from, static_cast<size_t>(e - 1) - std::min(from, static_cast<size_t>(e - 1)))
                           : text.substr(std::min(from, text.size()));
  dataSourceName_ = TrimSpaces(name);
}

void DbVorx::Connect(const std::string& connectionText) {
  ParseDataSourceName(connectionText);
  std::string text = TrimSpaces(connectionText);
  int32_t rc = ::OpenDatabase(text.c_str());
  // The engine's 32-bit result is held at INT16_MIN or above before it is narrowed, or an error
  // code such as -65535 would turn into handle 1 and look like success.
  handle_ = static_cast<int16_t>(std::max<int32_t>(rc, INT16_MIN));
  if (handle_ < 0) RaiseLibError(liberr::kEngine, "Cannot open database " + dataSourceName_);
  // A SQLite file named by its path takes the Jet SQL the library writes.
  jetSql_ = FindKeywordOutsideQuotes(1, text, "dsn=") == 0 && drivermap::IsSqliteFile(text);
}

void DbVorx::Disconnect() {
  // When closing fails, the handle and the waiting cleanup steps are kept, so the object still
  // counts as connected.
  if (::CloseDatabase(handle_) < 0) RaiseLibError(liberr::kEngine, "Cannot close database " + dataSourceName_);
  handle_ = -1;
  // The waiting steps were meant for queries of the closed connection and must not run on a later
  // one that reuses the same query handles.
  cleanup_.clear();
}

bool DbVorx::FastReadOk() {
  RequireConnected();
  return ::IsFastReadOk(handle_) != 0;
}

bool DbVorx::FastWriteOk() {
  RequireConnected();
  return ::IsFastWriteOk(handle_) != 0;
}

int16_t DbVorx::PrepareQuery(const std::string& statement) {
  RequireConnected();
  std::string text = statement;
  std::vector<std::string> cleanup;
  if (jetSql_ && !IsCatalogCommand(statement)) {
    appdb::Translation translation = appdb::TranslateJet(statement);
    // The prelude has to run before MakeSQL, since the translated statement may refer to databases
    // it attaches.
    for (const std::string& step : translation.prelude) RunTranslationStep(handle_, step, true);
    text = translation.statement;
    cleanup = translation.cleanup;
  }
  int32_t rc = ::MakeSQL(handle_, text.c_str());
  // Narrowed with the same lower bound as in Connect, so an error code stays negative.
  int16_t q = static_cast<int16_t>(std::max<int32_t>(rc, INT16_MIN));
  if (q < 0) {
    for (const std::string& step : cleanup) RunTranslationStep(handle_, step, false);
    std::string message = EngineErrorText(q, q);
    RaiseLibError(liberr::kEngine, message.empty() ? "PrepareQuery failed." : message);
  }
  // From here the steps are owed until CloseQuery, so a caller that never closes its query leaves
  // them undone.
  if (!cleanup.empty()) cleanup_[q] = std::move(cleanup);
  return q;
}

void DbVorx::CloseQuery(int16_t query) {
  RequireConnected();
  if (query < 0) RaiseLibError(liberr::kEngine, "Invalid query handle.");
  // The query is freed before its cleanup steps run, because they may detach databases the query
  // still uses. The result is kept in rc, so the steps run and their entry goes even when freeing
  // failed; the error is raised last.
  int32_t rc = ::FreeSQL(handle_, query);
  if (auto found = cleanup_.find(query); found != cleanup_.end()) {
    for (const std::string& step : found->second) RunTranslationStep(handle_, step, false);
    cleanup_.erase(found);
  }
  if (rc < 0) RaiseLibError(liberr::kEngine, "Cannot close query.");
}

std::shared_ptr<vb::Collection> DbVorx::ExecuteQuery(int16_t query, int32_t parameterRows) {
  // A row limit of -1 means no limit; CollectResults treats zero the same way.
  return ExecuteQueryTop(query, -1, parameterRows);
}

std::shared_ptr<vb::Collection> DbVorx::ExecuteQueryTop(int16_t query, int32_t rowLimit, int32_t parameterRows) {
  RequireConnected();
  if (query < 0) RaiseLibError(liberr::kEngine, "Invalid query handle.");
  int32_t rc = ::Execute(handle_, query, parameterRows);
  if (rc < 0) RaiseEngine(query, rc);
  return CollectResults(query, rowLimit);
}

int32_t DbVorx::ExecDirect(const std::string& statement) {
  RequireConnected();
  if (jetSql_ && !IsCatalogCommand(statement)) {
    appdb::Translation translation = appdb::TranslateJet(statement);
    // SELECT INTO goes through the query path because its row count comes back as a result.
    // PrepareQuery gets the original statement and translates it again, so the translated text
    // must not be passed here.
    if (translation.selectInto) {
      // The statement's one value is the number of rows written.
      int16_t q = PrepareQuery(statement);
      try {
        std::shared_ptr<vb::Collection> results = ExecuteQuery(q, -1);
        // ExecuteQuery has already read the rows into the collection, so the query can be closed
        // before the values are looked at.
        CloseQuery(q);
        for (const auto& entry : *results) {
          // A recordset with a row gives its first field, an empty recordset is passed over, and a
          // plain entry is itself the count. Nothing usable gives 0.
          if (auto rs = entry.value.isObject() ? entry.value.objectAs<ado::Recordset>() : nullptr) {
            if (!rs->Eof()) return vb::CLng(rs->Fields(vb::Variant(int32_t{0})).Value());
          } else if (!entry.value.isObject()) {
            return vb::CLng(entry.value);
          }
        }
        return 0;
      } catch (...) {
        // The query may already be closed when this point is reached, so a second failure is
        // swallowed and the first error is the one passed on.
        try {
          CloseQuery(q);
        } catch (...) {}
        ReRaiseError();
      }
    }
    auto runSteps = [&](const std::vector<std::string>& steps, bool check) {
      for (const std::string& step : steps) RunTranslationStep(handle_, step, check);
    };
    runSteps(translation.prelude, true);
    int32_t rc = ::ExecuteDirect(handle_, translation.statement.c_str());
    // The message is read before the cleanup steps, whose own engine calls could replace it, and
    // raised after them so that the databases are let go of either way.
    std::string message = rc < 0 ? EngineErrorText(-1, rc) : std::string();
    runSteps(translation.cleanup, false);
    if (rc < 0) RaiseLibError(liberr::kEngine, message);
    return rc;
  }
  int32_t rc = ::ExecuteDirect(handle_, statement.c_str());
  if (rc < 0) RaiseEngine(-1, rc);
  return rc;
}

vb::Variant DbVorx::BindParameterArray(int32_t query, int32_t parameterNumber, ParameterArray& parameters) {
  RequireConnected();
  if (query < 0) RaiseLibError(liberr::kEngine, "Invalid query handle.");
  vb::Variant result = parameters.BindParam(handle_, query, parameterNumber);
  // An Empty result passes as success; a number below zero is an engine error code and is raised
  // with the engine's text.
  if (!result.isEmpty() && vb::CLng(result) < 0) RaiseEngine(query, vb::CLng(result));
  return result;
}

int32_t DbVorx::FastDataTransfer(const std::string& targetStatement, DbVorx& target, const std::string& sourceStatement,
                                 DbVorx& source, int32_t& written, int32_t& rejected) {
  if (target.Handle() < 0) RaiseLibError(liberr::kEngine, "Database " + target.DataSourceName() + " not opened");
  if (source.Handle() < 0) RaiseLibError(liberr::kEngine, "Database " + source.DataSourceName() + " not opened");
  // Statements for a SQLite file named by its path are Jet SQL: each side
  // runs its translation, with the references it declares, on its own
  // connection, and lets go of them afterwards (also after a failure).
  struct Side {
    // The reference makes Side impossible to assign, which is why the target side is built inside
    // an optional with emplace.
    DbVorx& engine;
    std::string text;
    std::vector<std::string> cleanup;
  };
  auto prepare = [](DbVorx& engine, const std::string& statement) {
    Side side{engine, statement, {}};
    if (!engine.jetSql_ || IsCatalogCommand(statement)) return side;
    appdb::Translation translation = appdb::TranslateJet(statement);
    side.cleanup = translation.cleanup;
    try {
      // If a step fails, this side undoes itself before the error goes on, so a Side that is
      // returned owes its cleanup exactly once and a failed one owes nothing.
      for (const std::string& step : translation.prelude) RunTranslationStep(engine.handle_, step, true);
    } catch (...) {
      for (const std::string& undo : side.cleanup) RunTranslationStep(engine.handle_, undo, false);
      throw;
    }
    side.text = translation.statement;
    return side;
  };
  auto release = [](const Side& side) {
    for (const std::string& step : side.cleanup) RunTranslationStep(side.engine.handle_, step, false);
  };
  // The source is prepared first, so a failure on the target side has to release the source before
  // the error goes on.
  Side from = prepare(source, sourceStatement);
  std::optional<Side> prepared;
  try {
    prepared.emplace(prepare(target, targetStatement));
  } catch (...) {
    release(from);
    throw;
  }
  const Side& to = *prepared;
  // The target's statement and handle come first, the source's second; swapping them would reverse
  // the direction of the copy. The engine writes both row counters through the pointers.
  int32_t rc =
      ::TransferData(to.text.c_str(), target.Handle(), from.text.c_str(), source.Handle(), &written, &rejected);
  // As in ExecDirect, the message is taken before the cleanup steps make further engine calls.
  std::string message = rc < 0 ? EngineErrorText(-1, rc) : std::string();
  release(to);
  release(from);
  if (rc < 0) RaiseLibError(liberr::kEngine, message);
  return rc;
}

void DbVorx::BeginTran() {
  RequireConnected();
  if (::BeginTrans(handle_) < 0) RaiseLibError(liberr::kEngine, "BeginTran failed");
}

void DbVorx::CommitTran() {
  RequireConnected();
  if (::CommitTrans(handle_) < 0) RaiseLibError(liberr::kEngine, "CommitTran failed");
}

void DbVorx::RollbackTran() {
  RequireConnected();
  if (::RollbackTrans(handle_) < 0) RaiseLibError(liberr::kEngine, "RollbackTran failed");
}

std::vector<int16_t> DbVorx::GetActionError(const vb::Variant& query) {
  RequireConnected();
  int32_t q = vb::CLng(query);
  std::vector<int16_t> rows(kActionErrorCapacity, 0);
  int32_t capacity = kActionErrorCapacity;
  int32_t n = ::GetActionStatus(handle_, q, rows.data(), &capacity);
  // An engine error is reported, not read as a count.
  if (n < 0) RaiseEngine(q, n);
  // The list is cut to what the engine reported and the buffer can hold: 3 gives three entries,
  // 1500 gives 1024.
  rows.resize(static_cast<size_t>(std::min(n, kActionErrorCapacity)));
  return rows;
}

// Runs the whole prepare, execute and close cycle for one catalog command. The result is null when
// the command gave nothing or its first result is a plain count, so callers must test it.
std::shared_ptr<ado::Recordset> DbVorx::CatalogRecordset(const std::string& statement) {
  int16_t q = PrepareQuery(statement);
  try {
    std::shared_ptr<vb::Collection> results = ExecuteQuery(q, -1);
    std::shared_ptr<ado::Recordset> first;
    if (results->Count() > 0) {
      // Collections count from 1, so this is the first result.
      const vb::Variant& item = results->Item(vb::Variant(int32_t{1}));
      if (item.isObject()) first = item.objectAs<ado::Recordset>();
    }
    CloseQuery(q);
    return first;
  } catch (...) {
    try {
      CloseQuery(q);
    } catch (...) {}
    ReRaiseError();
  }
}

// The engine takes the request as statement text: orders becomes SQLPrimaryKey(orders), which
// IsCatalogCommand recognises and keeps from being translated.
std::shared_ptr<ado::Recordset> DbVorx::GetPrimarykey(const std::string& table) {
  return CatalogRecordset("SQLPrimaryKey(" + table + ")");
}

std::shared_ptr<ado::Recordset> DbVorx::GetForeignKey(const std::string& table) {
  return CatalogRecordset("SQLForeignKey(" + table + ")");
}

std::shared_ptr<ado::Recordset> DbVorx::GetTableList(const std::string& tableType) {
  return CatalogRecordset("SQLTables(" + tableType + ")");
}

std::string DbVorx::GetProperty(const std::string& name) {
  char buffer[kPropertyBufferSize];
  std::memset(buffer, '0', sizeof(buffer));
  int32_t rc = ::GetDbProperty(handle_, name.c_str(), buffer, kPropertyBufferSize - 1);
  if (rc < 0) RaiseLibError(liberr::kEngine, "Cannot get " + name);
  return UpToNul(buffer, sizeof(buffer));
}

// True just when the engine itself says Y. No connection, or an engine that cannot answer the
// property, counts as not lost.
bool DbVorx::Lost() const {
  if (!IsConnected()) return false;
  char buffer[kPropertyBufferSize] = {};
  return ::GetDbProperty(handle_, "CONNECTION_DEAD", buffer, kPropertyBufferSize - 1) >= 0 &&
         UpToNul(buffer, sizeof(buffer)) == "Y";
}

// Here the doubt goes the other way: a connected engine that cannot answer the property counts as
// answering, and just an explicit N gives false.
bool DbVorx::Answers() const {
  if (!IsConnected()) return false;
  char buffer[kPropertyBufferSize] = {};
  return ::GetDbProperty(handle_, "CONNECTION_ALIVE", buffer, kPropertyBufferSize - 1) < 0 ||
         UpToNul(buffer, sizeof(buffer)) != "N";
}

int32_t DbVorx::WaitTableReady(const std::string& table, int32_t expectedRows) {
  // The budget is ten per expected row, at least 20: 1 row gives 20 and 500 rows give 5000. It is
  // worked out in 64 bits and capped, so 300000000 rows give 2147483647 and not an overflow.
  int64_t budget = std::max<int64_t>(int64_t{expectedRows} * 10, 20);
  return ::WaitForTableReady(handle_, table.c_str(), expectedRows,
                             static_cast<int32_t>(std::min<int64_t>(budget, INT32_MAX)));
}

std::shared_ptr<vb::Collection> DbVorx::CollectResults(int16_t query, int32_t limit) {
  auto results = std::make_shared<vb::Collection>();
  try {
    // Room for the root folder and the file name the engine adds to it.
    std::vector<char> path(std::max<size_t>(4096, EngineRootDir().size()) + kResultFileNameLength + 64, '\0');
    // Declared outside the loop so that the column buffers are reused from one result to the next.
    std::vector<std::vector<char>> values;
    while (true) {
      int32_t count = 0;
      // The path is cleared each time, since an empty path is what marks a result as a row count;
      // a file name left from the previous result would be opened again.
      path[0] = '\0';
      int32_t r = ::NextResult(handle_, query, path.data(), &count);
      if (r < 0) RaiseEngine(query, r);
      // Zero ends the results, a negative code is an error, and anything above zero is one more
      // result.
      if (r == 0) break;
      std::string file = UpToNul(path.data(), path.size());
      if (file.empty()) {
        results->Add(vb::Variant(count));
        continue;
      }
      // The rowset file gives the fields; the rows are fetched into them.
      auto schema = ado::Recordset::Create();
      schema->Open(vb::Variant(file), nullptr, ado::adOpenUnspecified, ado::adLockUnspecified, ado::adCmdFile);
      const int32_t fieldCount = schema->Fields().Count();
      std::vector<int32_t> types(static_cast<size_t>(fieldCount));
      values.resize(static_cast<size_t>(fieldCount));
      for (int32_t i = 0; i < fieldCount; ++i) {
        ado::Field& field = schema->Fields(vb::Variant(i));
        types[static_cast<size_t>(i)] = field.Type();
        // A buffer per column, sized from its width and kept for every row.
        int64_t width = std::clamp<int64_t>(field.DefinedSize() * 4 + 1, kFieldBufferSize, 1 << 16);
        // A DefinedSize of 50 gives 201 bytes, raised to 300; 1000 gives 4001. No column starts
        // above 65536, and longer values make the buffer grow while they are read.
        values[static_cast<size_t>(i)].assign(static_cast<size_t>(width), '\0');
      }
      // A value's engine text into buffer, which grows while the engine
      // says it is too small: 1, or 0 for a NULL.
      auto readText = [&](std::vector<char>& buffer, const std::function<int32_t(char*, int32_t)>& read) {
        int32_t g;
        while (true) {
          g = read(buffer.data(), static_cast<int32_t>(std::min<size_t>(buffer.size(), INT32_MAX)));
          if (g != VORX_BAD_CONVERSION || buffer.size() >= kFieldBufferLimit) break;
          // The same code stands for other failed conversions too, which more room would not cure,
          // so the message decides whether to try again.
          if (EngineErrorText(query, g).find("buffer too small") == std::string::npos) break;
          // Each try has four times the room, 300, 1200, 4800 and so on, and the column keeps the
          // larger buffer for its later rows.
          buffer.assign(buffer.size() * 4, '\0');
        }
        if (g < 0) RaiseEngine(query, g);
        return g;
      };
      auto textValue = [&](std::vector<char>& buffer, int32_t type,
                           const std::function<int32_t(char*, int32_t)>& read) {
        if (readText(buffer, read) == 0) return vb::Variant::Null();
        return ValueOfText(type, std::string_view(buffer.data(), strnlen(buffer.data(), buffer.size())));
      };
      // The count is shared by the two readers below, so the limit holds for the rows of both
      // together.
      int32_t taken = 0;
      // Each record one value at a time, as the engine's text.
      auto next = [&](std::vector<vb::Variant>& row) {
        if (limit > 0 && taken >= limit) return false;
        int32_t n = ::NextRecord(handle_, query);
        if (n < 0) RaiseEngine(query, n);
        if (n == 0) return false;
        ++taken;
        // Starting from Nulls clears the previous record's values before the fields are filled in.
        row.assign(static_cast<size_t>(fieldCount), vb::Variant::Null());
        for (int32_t i = 0; i < fieldCount; ++i) {
          row[static_cast<size_t>(i)] = textValue(
              values[static_cast<size_t>(i)], types[static_cast<size_t>(i)],
              [&](char* buffer, int32_t size) { return ::GetFieldByIndex(handle_, query, i + 1, buffer, size); });
        }
        return true;
      };
      // Blocks of records from the engine's bound buffers straight into the
      // recordset's columns.
      auto fill = [&](ado::RowSink& sink) {
        // Refusing before anything is fetched leaves the records in place for the reader that goes
        // one by one.
        if (!blockReads_) return false;
        std::vector<VorxColumnBlock> blocks(static_cast<size_t>(fieldCount));
        while (limit <= 0 || taken < limit) {
          // With a limit of 10 and 7 rows taken, 3 are asked for, so a block does not fetch past
          // the limit.
          const int32_t want = limit > 0 ? std::min(limit - taken, VORX_BLOCK_MAX_ROWS) : VORX_BLOCK_MAX_ROWS;
          const int32_t n = ::NextRecordBlock(handle_, query, want);
          if (n < 0) RaiseEngine(query, n);
          if (n == 0) break;
          for (int32_t i = 0; i < fieldCount; ++i) {
            // The blocks of all columns are obtained before a value goes to the sink, so a failure
            // here does not leave part of this block in it. The engine counts columns from 1.
            const int32_t g = ::GetColumnBlock(handle_, query, i + 1, &blocks[static_cast<size_t>(i)]);
            if (g < 0) RaiseEngine(query, g);
          }
          // Column by column: each column's values of the block in row order.
          for (int32_t i = 0; i < fieldCount; ++i) {
            const auto f = static_cast<size_t>(i);
            const VorxColumnBlock& block = blocks[f];
            const int32_t type = types[f];
            // Text for a text column goes to the sink as it stands, without a Variant being made
            // for each value.
            const bool asText = block.kind == VORX_BLOCK_TEXT && IsTextType(type);
            for (int32_t r = 0; r < n; ++r) {
              if (block.lengths[r] == VORX_BLOCK_NULL) {
                sink.Null(f);
              } else if (asText) {
                sink.Text(f, std::string_view(block.texts[r], static_cast<size_t>(block.lengths[r])));
              } else if (std::optional<vb::Variant> v = BlockValue(type, block, r)) {
                sink.Value(f, *v);
              } else {
                // BlockValue could not show this value, so the engine's text of the same field is
                // converted as in the one-by-one reader. Columns count from 1 in this call, while
                // rows of the block count from 0.
                sink.Value(f, textValue(values[f], type, [&](char* buffer, int32_t size) {
                             return ::GetBlockFieldText(handle_, query, i + 1, r, buffer, size);
                           }));
              }
            }
          }
          // The rows are closed once each column has received its n values, NULLs included, so the
          // columns keep equal lengths.
          sink.EndRows(static_cast<size_t>(n));
          taken += n;
        }
        return true;
      };
      EngineRecords records(schema->FieldInfos(), next, fill);
      auto rs = ado::RecordsetFromResult(records);
      rs->SetCursorLocation(ado::adUseClient);
      rs->SetCursorType(ado::adOpenStatic);
      rs->SetLockType(ado::adLockPessimistic);
      // The recordset is stored as a general object; CatalogRecordset and ExecDirect get it back
      // with objectAs.
      results->Add(vb::Variant(std::static_pointer_cast<vb::Object>(rs)));
    }
  } catch (...) {
    results.reset();
    ReRaiseError();
  }
  return results;
}

}  // namespace fdk
