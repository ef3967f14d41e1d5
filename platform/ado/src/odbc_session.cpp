// The ODBC provider's session: the connection, its statements and their
// results.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "ado/type_map.h"
#include "criteria.h"
#include "drivermap/drivermap.h"
#include "odbc/handle.h"
#include "odbc_block_fill.h"
#include "odbc_catalog.h"
#include "odbc_provider.h"
#include "odbc_values.h"
#include "read_ahead.h"
#include "vb/switches.h"
#include "vb/text.h"

namespace ado {
namespace {

using namespace odbcprovider;

// The connection's life, seen by the results and statements that outlive
// it: a closed connection has freed their statement handles (the handle
// layer knows it, and the results must not use them). A result read ahead
// on a thread of its own holds the mutex while it uses its statement; the
// session marks itself closed under it before it lets the handles go.
struct SessionLife {
  std::mutex mutex;
  bool closed = false;
};
using SessionToken = std::weak_ptr<SessionLife>;

// FERRYDESK_READ_AHEAD=0 reads every result on the reader's thread.
bool ReadAheadWanted() { return !vb::SwitchedOff("FERRYDESK_READ_AHEAD"); }

// A result picks its way of reading at the first Fetch: a read-ahead thread over blocks, blocks on
// the caller's thread, or one SQLFetch per row when no block could be opened. FillStore is another
// way and works only before that first Fetch. done_ ends one result of the statement, and
// NextResult moves on to the following one. The public calls ask token_ before they use stmt_,
// since the handle dies with the session.
class OdbcResult : public ProviderResult, public DirectFill {
 public:
  // Owns the statement.
  OdbcResult(odbc::StmtHandle stmt, std::vector<BoundParameter> bound, SessionToken token,
             drivermap::DriverFamily family)
      : owned_(std::move(stmt)),
        stmt_(owned_.get()),
        bound_(std::move(bound)),
        token_(std::move(token)),
        family_(family) {
    Describe();
  }
  // Reads a prepared statement that its ProviderStatement keeps.
  OdbcResult(SQLHSTMT borrowed, SessionToken token, drivermap::DriverFamily family)
      : stmt_(borrowed), token_(std::move(token)), family_(family) {
    Describe();
  }
  ~OdbcResult() override {
    readAhead_.reset();
    // A closed connection has freed the statement already.
    if (token_.expired() && block_) block_->Abandon();
    // A borrowed statement only has its cursor closed, so that its OdbcStatement can execute it
    // again; an owned one is freed with owned_.
    if (!token_.expired() && !owned_) SQLFreeStmt(stmt_, SQL_CLOSE);
  }

  const std::vector<FieldInfo>& Columns() override { return infos_; }

  bool Fetch(std::vector<vb::Variant>& values) override {
    if (infos_.empty() || done_ || token_.expired()) return false;
    // A server's rows come a block at a time into bound buffers instead of
    // a driver call per value; the first row decides for the result.
    if (!blockTried_) {
      blockTried_ = true;
      if (blockRows_ > 1) {
        auto block = std::make_unique<BlockReader>(stmt_, infos_, reader_);
        if (block->Open(blockRows_)) block_ = std::move(block);
      }
      // ReadAhead is made only once block_ is in place, as ReadBlock uses it; from then on the
      // caller's thread leaves stmt_ alone until readAhead_ is gone.
      if (block_ && ReadAheadWanted())
        readAhead_ =
            std::make_unique<ReadAhead>(infos_.size(), [this](ReadAhead::Rows& rows) { return ReadBlock(rows); });
    }
    if (readAhead_) {
      if (readAhead_->Next(values)) return true;
      EndBlocks();
      return false;
    }
    if (block_) {
      if (!block_->NextRow()) {
        EndBlocks();
        return false;
      }
      values.resize(infos_.size());
      TakeBlockRow(values.data());
      return true;
    }
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) {
      done_ = true;
      return false;
    }
    // SQL_NO_DATA was taken out above because Check lets it pass, which would lead to reading
    // values from a row that is not there.
    Check(rc, SQL_HANDLE_STMT, stmt_);
    values.resize(infos_.size());
    for (size_t i = 0; i < infos_.size(); ++i)
      values[i] = reader_.Read(stmt_, static_cast<SQLUSMALLINT>(i + 1), infos_[i]);
    return true;
  }

  // The rest of the result in blocks of rows, when its columns allow.
  bool FillStore(RecordStore& store) override {
    // After a Fetch, rows may already have been taken from the cursor and would be missing from
    // the store, so a started result is refused.
    if (infos_.empty() || done_ || token_.expired() || blockRows_ == 0 || blockTried_) return false;
    // Columns the blocks cannot bind fail here as they would in Fetch.
    blockTried_ = true;
    // On false, a later Fetch finds blockTried_ set and reads row by row.
    if (!FillInBlocks(stmt_, infos_, reader_, store, blockRows_)) return false;
    done_ = true;
    return true;
  }

  int64_t RowsAffected() override {
    // Rows read ahead and not taken would be lost to a later Fetch.
    if (readAhead_) EndBlocks();
    if (token_.expired()) return -1;
    SQLLEN n = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt_, &n))) return -1;
    return n;
  }

  bool NextResult() override {
    readAhead_.reset();
    if (token_.expired()) return false;
    // The block's buffers are bound for the current columns, and the next result may have others,
    // so the block goes before SQLMoreResults and the next Fetch decides anew.
    block_.reset();
    blockTried_ = false;
    SQLRETURN rc = SQLMoreResults(stmt_);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, stmt_);
    Describe();
    return true;
  }

 private:
  // On the read-ahead thread: the next block of rows, while the session
  // lives; false at the end of the result.
  bool ReadBlock(ReadAhead::Rows& rows) {
    // life is declared before lock, so the mutex is released before the last reference to it can
    // go; the reverse order could destroy a locked mutex.
    auto life = token_.lock();
    if (!life) return false;
    std::lock_guard<std::mutex> lock(life->mutex);
    // The session can close between lock() and the mutex being granted, and life then keeps
    // SessionLife from expiring, so the flag has to be asked as well.
    if (life->closed) return false;
    // With blocks of 100 and 250 rows, two calls append 100 and return true; the third appends 50
    // and returns false, leaving those 50 in rows. At exactly 200 rows the third appends none.
    for (SQLULEN n = 0; n < blockRows_; ++n) {
      if (!block_->NextRow()) return false;
      TakeBlockRow(rows.Append());
    }
    return true;
  }

  // The block's current row into its place.
  void TakeBlockRow(vb::Variant* values) {
    for (size_t i = 0; i < infos_.size(); ++i) values[i] = block_->Value(i);
  }

  // The result read to its end: no more blocks, nothing read ahead.
  void EndBlocks() {
    readAhead_.reset();
    block_.reset();
    done_ = true;
  }

  // Fills infos_ for the result stmt_ now stands on, for the constructors as well as for
  // NextResult, and clears done_ so that Fetch reads again. Attributes a driver cannot give fall
  // back to a default, while a failing SQLDescribeCol raises.
  void Describe() {
    infos_.clear();
    done_ = false;
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(stmt_, &n), SQL_HANDLE_STMT, stmt_);
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      SQLCHAR name[512] = {0};
      SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(i), name, sizeof name, &nameLen, &sqlType, &size, &digits,
                           &nullable),
            SQL_HANDLE_STMT, stmt_);
      SQLLEN isUnsigned = SQL_FALSE;
      SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
      // The SQLite3 driver's SQLDescribeCol calls every column nullable;
      // its column attribute is right, and other drivers agree with both.
      SQLLEN attrNullable = -1;
      // Only the two definite answers replace nullable; SQL_NULLABLE_UNKNOWN or a failure leaves
      // what SQLDescribeCol said.
      if (SQL_SUCCEEDED(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_NULLABLE, nullptr, 0, nullptr,
                                        &attrNullable)) &&
          (attrNullable == SQL_NO_NULLS || attrNullable == SQL_NULLABLE))
        nullable = static_cast<SQLSMALLINT>(attrNullable);
      SQLCHAR baseTable[256] = {0}, baseColumn[256] = {0};
      SQLSMALLINT baseLen = 0;
      if (!SQL_SUCCEEDED(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_TABLE_NAME, baseTable,
                                         sizeof baseTable - 1, &baseLen, nullptr)))
        baseTable[0] = 0;
      if (!SQL_SUCCEEDED(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_COLUMN_NAME, baseColumn,
                                         sizeof baseColumn - 1, &baseLen, nullptr)))
        baseColumn[0] = 0;
      SQLCHAR typeName[256] = {0};
      if (!SQL_SUCCEEDED(SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME, typeName,
                                         sizeof typeName - 1, &baseLen, nullptr)))
        typeName[0] = 0;
      ApplyColumnRule(family_, sqlType, size, reinterpret_cast<char*>(typeName));
      SQLLEN updatable = SQL_ATTR_READWRITE_UNKNOWN;
      SQLColAttribute(stmt_, static_cast<SQLUSMALLINT>(i), SQL_DESC_UPDATABLE, nullptr, 0, nullptr, &updatable);
      FieldInfo f;
      f.name = reinterpret_cast<char*>(name);
      // Unsigned only matters for integers; drivers flag texts unsigned too.
      bool isInteger =
          sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_TINYINT || sqlType == SQL_BIGINT;
      f.type = AdoTypeOfSql(sqlType, isInteger && isUnsigned == SQL_TRUE);
      f.definedSize = static_cast<int64_t>(size);
      if (SqlTypeIsText(sqlType) || SqlTypeIsBinary(sqlType)) {
        if (SqlTypeIsLong(sqlType) || size == 0 || size > 2147483647)
          f.definedSize = SqlTypeIsLong(sqlType) ? 2147483647 : f.definedSize;
      } else {
        f.definedSize = 0;  // the type's own width
      }
      if (f.type == adNumeric) {
        // NUMERIC(10,2) gives precision 10 and scale 2. Both fields are one byte wide, so a size
        // of 300 is cut to 255 and a negative scale becomes 0 instead of wrapping round.
        f.precision = static_cast<uint8_t>(std::min<SQLULEN>(size, 255));
        f.numericScale = static_cast<uint8_t>(std::max<SQLSMALLINT>(digits, 0));
      }
      f.attributes = 0;
      if (nullable != SQL_NO_NULLS) f.attributes |= adFldIsNullable | adFldMayBeNull;
      // A read-only column gets neither flag; without an answer updatable keeps its starting
      // value, and the column counts as updatable but unsure.
      if (updatable == SQL_ATTR_WRITE) f.attributes |= adFldUpdatable;
      else if (updatable == SQL_ATTR_READWRITE_UNKNOWN) f.attributes |= adFldUnknownUpdatable | adFldUpdatable;
      int32_t attributes = f.attributes;
      f = CompleteFieldInfo(f);
      f.attributes |= attributes;
      if (f.type == adNumeric) f.definedSize = 19;
      f.baseTable = reinterpret_cast<char*>(baseTable);
      f.baseColumn = reinterpret_cast<char*>(baseColumn);
      infos_.push_back(std::move(f));
    }
  }

  // Empty when the statement is borrowed, which is how the destructor tells the two cases apart.
  // It is declared before stmt_ because members are initialised in this order and stmt_ takes its
  // handle from it.
  odbc::StmtHandle owned_;
  SQLHSTMT stmt_;
  std::vector<BoundParameter> bound_;
  SessionToken token_;
  std::vector<FieldInfo> infos_;
  ValueReader reader_;
  bool done_ = false;
  drivermap::DriverFamily family_;
  bool blockTried_ = false;
  std::unique_ptr<BlockReader> block_;    // ends before the statement it binds
  std::unique_ptr<ReadAhead> readAhead_;  // ends before the block it reads

 public:
  // Rows a block fetch may take at once; 0 for none (set by the session).
  SQLULEN blockRows_ = 0;
};

class OdbcStatement;

// Owns the connection and hands out results and statements that hold only a weak reference to
// token_. Work runs in autocommit until BeginTrans or a batch turns it off, and the matching end
// call turns it on again. inTransaction_ tracks the caller's transaction alone; batch_ tracks a
// batch update's, so a batch can run inside a transaction without ending it.
class OdbcSession : public ProviderSession {
 public:
  explicit OdbcSession(const OpenRequest& req) : request_(req) {
    Check(dbc_.Allocate(Environment()), SQL_HANDLE_ENV, Environment());
    SQLRETURN rc;
    if (!req.driverConnectText.empty() || req.dsn.empty()) {
      std::string text = req.driverConnectText.empty() ? req.connectionText : req.driverConnectText;
      // A user id in the text itself wins; the comparison is made in upper case, so uid=app in the
      // text counts as well.
      if (!req.userId.empty() && vb::Upper(text).find("UID=") == std::string::npos) text += ";UID=" + req.userId;
      if (!req.password.empty() && vb::Upper(text).find("PWD=") == std::string::npos) text += ";PWD=" + req.password;
      SQLCHAR out[1024];
      SQLSMALLINT outLen = 0;
      rc = SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out, sizeof out,
                            &outLen, SQL_DRIVER_NOPROMPT);
    } else {
      rc = SQLConnect(dbc_.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(req.dsn.c_str())), SQL_NTS,
                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(req.userId.c_str())), SQL_NTS,
                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(req.password.c_str())), SQL_NTS);
    }
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_DBC, dbc_.get());
    dbc_.SetConnected();
    driverName_ = InfoText(SQL_DRIVER_NAME);
    // The driver's own name decides, and the request's is the fallback. Where the request also
    // names a driver, each of the two traits below holds only if both names grant it, so one
    // doubtful name is enough to turn it off.
    traits_ = drivermap::TraitsOfDriver(driverName_.empty() ? req.driverName : driverName_);
    if (!req.driverName.empty()) {
      drivermap::DriverTraits byName = drivermap::TraitsOfDriver(req.driverName);
      traits_.safeStatistics = traits_.safeStatistics && byName.safeStatistics;
      traits_.hasPrimaryKeys = traits_.hasPrimaryKeys && byName.hasPrimaryKeys;
    }
    quote_ = InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    // ODBC answers a single blank when identifiers cannot be quoted.
    if (quote_ == " ") quote_.clear();
    blockRows_ = BlockRowsOf(dbc_.get(), drivermap::FamilyOfDriver(driverName_));
  }

  ~OdbcSession() override {
    {
      // No result reads ahead on a statement from here on.
      std::lock_guard<std::mutex> lock(token_->mutex);
      // Taking the mutex waits for a block being read; a thread that gets it later finds closed
      // set and leaves the statement alone.
      token_->closed = true;
    }
    // A transaction left open is rolled back, so the disconnect succeeds.
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    // Members go in reverse order of declaration, so left to itself token_ would outlive dbc_.
    // Dropped here, the session's reference is gone by the time the connection frees the handles.
    token_.reset();
  }

  std::unique_ptr<ProviderResult> Execute(const std::string& text,
                                          const std::vector<ParameterValue>& parameters) override {
    odbc::StmtHandle stmt = NewStatement(dbc_);
    std::vector<BoundParameter> bound;
    SQLRETURN rc;
    if (parameters.empty()) {
      rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
    } else {
      Check(SQLPrepare(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS),
            SQL_HANDLE_STMT, stmt.get());
      BindParameters(stmt.get(), parameters, bound);
      rc = SQLExecute(stmt.get());
    }
    // An UPDATE or DELETE that matches no row answers SQL_NO_DATA in ODBC 3, which Check lets
    // through, so it yields a result and no error.
    Check(rc, SQL_HANDLE_STMT, stmt.get());
    auto result = std::make_unique<OdbcResult>(std::move(stmt), std::move(bound), token_, traits_.family);
    // The constructor leaves this at 0, which means a row at a time, so it has to be set before
    // the first Fetch or FillStore.
    result->blockRows_ = blockRows_;
    return result;
  }

  std::unique_ptr<ProviderStatement> Prepare(const std::string& text) override;

  void BeginTrans() override {
    if (inTransaction_)
      throw fdk::Error(kProviderError, kSource, "Only one transaction can be active on this session.");
    // ODBC has no begin call: with autocommit off, the next statement opens the transaction.
    // inTransaction_ follows only on success.
    Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_.get());
    inTransaction_ = true;
  }
  void CommitTrans() override { EndTransaction(SQL_COMMIT); }
  void RollbackTrans() override { EndTransaction(SQL_ROLLBACK); }

  // A batch update inside the caller's transaction is a savepoint of it;
  // outside, a transaction of its own.
  bool BeginBatch() override {
    if (inTransaction_) {
      Execute("SAVEPOINT fd_update_batch", {});
      batch_ = Batch::Savepoint;
      return true;
    }
    if (!SQL_SUCCEEDED(
            SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
      return false;  // a driver without transactions (MDBTools writes nothing anyway)
    batch_ = Batch::Transaction;
    return true;
  }

  void EndBatch(bool commit) override {
    // batch_ is cleared before anything can raise, so a failed end does not leave a batch that a
    // second EndBatch would end again.
    const Batch batch = std::exchange(batch_, Batch::None);
    if (batch == Batch::Savepoint) {
      // ROLLBACK TO undoes the work but keeps the savepoint, so the release follows in both cases;
      // the caller's transaction stays open.
      if (!commit) Execute("ROLLBACK TO SAVEPOINT fd_update_batch", {});
      Execute("RELEASE SAVEPOINT fd_update_batch", {});
    } else if (batch == Batch::Transaction) {
      SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK);
      SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_DBC, dbc_.get());
    }
  }

  std::unique_ptr<ProviderResult> OpenSchema(int32_t schema, const std::vector<vb::Variant>& r) override {
    return catalog_.OpenSchema(schema, r);
  }

  std::vector<std::string> KeyColumns(const std::string& table) override { return catalog_.KeyColumns(table); }

  std::optional<vb::Variant> Property(const std::string& name) override {
    for (const auto& p : PropertyTable())
      if (p.name == name) return p.read(*this);
    return std::nullopt;
  }

  std::vector<std::string> PropertyNames() override {
    std::vector<std::string> names;
    for (const auto& p : PropertyTable()) names.push_back(p.name);
    return names;
  }

  std::string DefaultDatabase() override { return CurrentCatalog(dbc_.get()); }

  void SetDefaultDatabase(const std::string& name) override {
    Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_CURRENT_CATALOG,
                            reinterpret_cast<SQLPOINTER>(const_cast<char*>(name.c_str())), SQL_NTS),
          SQL_HANDLE_DBC, dbc_.get());
  }

  std::string QuoteIdentifier(const std::string& name) override { return vb::QuoteIdentifier(name, quote_); }

  std::string ProviderName() override { return "MSDASQL"; }
  bool Lost() override {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
  }

 private:
  struct PropertyDef {
    std::string name;
    std::function<std::optional<vb::Variant>(OdbcSession&)> read;
  };

  std::string InfoText(SQLUSMALLINT info) { return odbcprovider::InfoText(dbc_.get(), info); }
  // Only for items that ODBC gives as 32 bits; SQL_IDENTIFIER_CASE fills 16, so its entry asks for
  // it with a SQLUSMALLINT of its own.
  std::optional<SQLUINTEGER> InfoNumber(SQLUSMALLINT info) {
    SQLUINTEGER v = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), info, &v, sizeof v, nullptr))) return std::nullopt;
    return v;
  }

  // Built once and shared by the sessions, which works because an entry holds no session: each
  // reader is given one when it runs.
  static const std::vector<PropertyDef>& PropertyTable() {
    auto text = [](SQLUSMALLINT info) {
      return [info](OdbcSession& s) -> std::optional<vb::Variant> { return vb::Variant(s.InfoText(info)); };
    };
    auto yesNo = [](SQLUSMALLINT info) {
      return [info](OdbcSession& s) -> std::optional<vb::Variant> { return vb::Variant(s.InfoText(info) == "Y"); };
    };
    static const std::vector<PropertyDef> table = {
        {"DBMS Name", text(SQL_DBMS_NAME)},
        {"DBMS Version", text(SQL_DBMS_VER)},
        {"Server Name", text(SQL_SERVER_NAME)},
        {"Data Source",
         [](OdbcSession& s) -> std::optional<vb::Variant> {
           return vb::Variant(s.request_.dsn.empty() ? s.InfoText(SQL_DATA_SOURCE_NAME) : s.request_.dsn);
         }},
        {"Data Source Name", text(SQL_DATA_SOURCE_NAME)},
        {"Read-Only Data Source", yesNo(SQL_DATA_SOURCE_READ_ONLY)},
        {"Current Catalog",
         [](OdbcSession& s) -> std::optional<vb::Variant> { return vb::Variant(s.DefaultDatabase()); }},
        {"User Name", text(SQL_USER_NAME)},
        {"Catalog Term", text(SQL_CATALOG_TERM)},
        {"Schema Term", text(SQL_SCHEMA_TERM)},
        {"Procedure Term", text(SQL_PROCEDURE_TERM)},
        {"Table Term", text(SQL_TABLE_TERM)},
        {"Driver Name", [](OdbcSession& s) -> std::optional<vb::Variant> { return vb::Variant(s.driverName_); }},
        {"Driver Version", text(SQL_DRIVER_VER)},
        {"Driver ODBC Version", text(SQL_DRIVER_ODBC_VER)},
        {"Provider Name", [](OdbcSession&) -> std::optional<vb::Variant> { return vb::Variant("MSDASQL"); }},
        {"Multiple Results", yesNo(SQL_MULT_RESULT_SETS)},
        {"Identifier Case Sensitivity",
         [](OdbcSession& s) -> std::optional<vb::Variant> {
           SQLUSMALLINT v = 0;
           if (!SQL_SUCCEEDED(SQLGetInfo(s.dbc_.get(), SQL_IDENTIFIER_CASE, &v, sizeof v, nullptr)))
             return std::nullopt;
           return vb::Variant(static_cast<int32_t>(v));
         }},
        {"Maximum Row Size",
         [](OdbcSession& s) -> std::optional<vb::Variant> {
           auto v = s.InfoNumber(SQL_MAX_ROW_SIZE);
           if (!v) return std::nullopt;
           return vb::Variant(static_cast<int32_t>(*v));
         }},
    };
    return table;
  }

  void EndTransaction(SQLSMALLINT how) {
    if (!inTransaction_) throw fdk::Error(kProviderError, kSource, "No transaction is active.");
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), how);
    // Autocommit is asked for again even after a failed end, and inTransaction_ is cleared before
    // the raise, so a later BeginTrans is not refused.
    SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_DBC, dbc_.get());
  }

  OpenRequest request_;
  std::shared_ptr<SessionLife> token_ = std::make_shared<SessionLife>();
  odbc::DbcHandle dbc_;
  std::string driverName_;
  std::string quote_;
  drivermap::DriverTraits traits_;
  SQLULEN blockRows_ = 0;
  // Holds references to dbc_ and traits_, so it is declared after them; it sees the traits that
  // the constructor assigns later because traits_ is changed in place.
  OdbcCatalog catalog_{dbc_, traits_};
  bool inTransaction_ = false;
  enum class Batch { None, Savepoint, Transaction } batch_ = Batch::None;
};

// Keeps one prepared handle for repeated runs. Its results borrow that handle, so the statement
// has to outlive them, and a result has to be gone before the next Execute, since both would work
// on the same cursor.
class OdbcStatement : public ProviderStatement {
 public:
  OdbcStatement(odbc::StmtHandle stmt, SessionToken token, drivermap::DriverFamily family)
      : stmt_(std::move(stmt)), token_(std::move(token)), family_(family) {}
  std::unique_ptr<ProviderResult> Execute(const std::vector<ParameterValue>& parameters) override {
    // A closed session has freed the handle, so this comes before any use of stmt_.
    if (token_.expired()) RaiseAdo(adErrInvalidConnection, "ADODB.Command");
    // Ends the cursor of the last run, as SQLExecute fails on an open one; the next call drops the
    // old bindings before bound_ is refilled. The prepared text survives both.
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
    BindParameters(stmt_.get(), parameters, bound_);
    Check(SQLExecute(stmt_.get()), SQL_HANDLE_STMT, stmt_.get());
    // blockRows_ is left at 0, so such a result is read by SQLFetch with no block or thread.
    return std::make_unique<OdbcResult>(stmt_.get(), token_, family_);
  }

 private:
  odbc::StmtHandle stmt_;
  SessionToken token_;
  std::vector<BoundParameter> bound_;
  drivermap::DriverFamily family_;
};

std::unique_ptr<ProviderStatement> OdbcSession::Prepare(const std::string& text) {
  odbc::StmtHandle stmt = NewStatement(dbc_);
  Check(SQLPrepare(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS), SQL_HANDLE_STMT,
        stmt.get());
  return std::make_unique<OdbcStatement>(std::move(stmt), token_, traits_.family);
}

}  // namespace

// The constructor connects, so a session that is returned has been opened; a failed connect raises
// instead.
std::unique_ptr<ProviderSession> OpenOdbcSession(const OpenRequest& request) {
  return std::make_unique<OdbcSession>(request);
}

}  // namespace ado
