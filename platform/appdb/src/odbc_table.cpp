// Tables of an ODBC data source: read with block fetches, written with
// parameter arrays. The connection text carries the password; it never
// reaches an error text.

#include <sql.h>
#include <sqlext.h>
#include <cerrno>

#include <cstring>
#include <map>
#include <optional>

#include "appdb/jet_translator.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "vb/text.h"
#ifdef FD_HAVE_DRIVERMAP
#include "drivermap/drivermap.h"
#endif
#include "appdb_error.h"
#include "external_modules.h"
#include "jet_dates.h"
#include "odbc_links.h"
#include "sqlite_util.h"
#include "vb/text.h"

namespace appdb {

using vb::SameName;
using vb::Upper;

namespace {

// Serves one table of an ODBC data source for reading and writing. Construction takes an idle
// connection or makes one, creates the table if asked to, and describes its columns and keys. A
// scan numbers the rows it yields and, once beginWrite has been called, also keeps them in keys_,
// where update and remove look up the old values. Writes gather in memory and go out as parameter
// arrays, inserts also whenever a batch is full. A write ends with flush or discard, which clear
// that state and let the destructor give the connection back.
constexpr SQLULEN kFetchRows = 256;
constexpr size_t kWriteBatch = 500;
constexpr SQLLEN kMaxBoundText = 4000;

// Every record of a failed call, for an error text.
std::string FailureText(const odbc::Handle& handle) {
  std::string text = odbc::JoinMessages(odbc::Diagnostics(handle), "; ");
  return text.empty() ? "ODBC call failed" : text;
}

// SQL_NO_DATA passes as success: an UPDATE or DELETE that matches no row returns it. Code that
// fetches must therefore test for it before calling this.
void Check(SQLRETURN rc, const odbc::Handle& handle, const std::string& what) {
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  throw Fail(what + ": " + FailureText(handle));
}

// How a column's values are fetched and bound. Numeric stands apart from Double because its values
// travel as text, so that no digits are lost on the way.
enum class Kind { Integer, Double, Text, Date, Binary, Numeric };

// What the data source says of a column, beside the form shown to the caller. The original
// sqlType, size and digits are kept because RunArray needs them again to bind parameters.
struct OdbcColumn {
  Column column;
  Kind kind = Kind::Text;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  // Set for values too long for a block buffer. One such column makes Scan read the whole table
  // row by row, and FindKeys leaves it out when it has to choose key columns itself.
  bool longData = false;
  // A 4-byte float read as a double may be its shortest text parsed as a
  // double (3.4028235e38 for the largest float, above it): the float it is.
  double Number(double v) const { return sqlType == SQL_REAL ? static_cast<double>(static_cast<float>(v)) : v; }
};

// A link that names a Windows driver or provider is mapped to what this
// platform has; a DSN text goes to the driver manager as it is.
std::string PlatformConnectText(const std::string& text) {
#ifdef FD_HAVE_DRIVERMAP
  const std::string up = vb::Upper(text);
  // Neither key present means a DSN text, which needs no mapping. The search runs on the
  // upper-case copy, but the text is returned as written.
  if (up.find("DRIVER=") == std::string::npos && up.find("PROVIDER=") == std::string::npos) return text;
  drivermap::Route route = drivermap::MapConnectionText(text);
  if (route.kind != drivermap::RouteKind::Odbc)
    throw Fail("The ODBC link [ODBC;" + MaskSecrets(text) + "] cannot be served here" +
               (route.error.empty() ? std::string(".") : ": " + route.error));
  // A complete driver text takes precedence; otherwise one is put together from the route's parts,
  // such as DSN=sales;UID=app, with an empty user or password left out.
  if (!route.driverConnectText.empty()) return route.driverConnectText;
  std::string out = "DSN=" + route.dsn;
  if (!route.uid.empty()) out += ";UID=" + route.uid;
  if (!route.pwd.empty()) out += ";PWD=" + route.pwd;
  return out;
#else
  return text;
#endif
}

class OdbcTable final : public ExternalTable {
 public:
  // Tries an idle connection first and falls back to a new one. If this constructor throws, the
  // destructor does not run, so a connection on which Open failed is closed and not given back to
  // links_.
  OdbcTable(const std::vector<std::string>& args, std::shared_ptr<OdbcLinks> links) : links_(std::move(links)) {
    if (args.size() < 2) throw Fail("fd_odbc needs a connection text and a table.");
    // The mapped text, not the one passed in, is the key for both Take and Give, so a connection
    // is found again under the text it was opened with.
    connectText_ = PlatformConnectText(args[0]);
    if (std::optional<OdbcLink> idle = links_ ? links_->Take(connectText_) : std::nullopt) {
      link_ = std::move(*idle);
      try {
        Open(args);
        return;
      } catch (const std::exception&) {
        // A kept session the server may have ended meanwhile: tried once
        // more on a new one, unless this one made the table.
        if (created_) throw;
        // Closes the dead session and empties what Open may have half filled. Describe and
        // FindKeys append to these vectors, so leftovers would show up as doubled columns.
        link_ = OdbcLink();
        cols_.clear();
        columns_.clear();
        keyCols_.clear();
      }
    }
    Connect();
    Open(args);
  }

  ~OdbcTable() override {
    // A connection that is not mid-write serves the next link.
    if (links_ && link_.dbc.connected() && !writing_) links_->Give(connectText_, std::move(link_));
  }
  OdbcTable(const OdbcTable&) = delete;
  OdbcTable& operator=(const OdbcTable&) = delete;

  const std::vector<Column>& columns() const override { return columns_; }

  // The scan keeps a reference to this table for its columns, connection and row numbers, so it
  // must not outlive the table.
  std::unique_ptr<TableScan> scan(const Equalities& equals) override { return std::make_unique<Scan>(*this, equals); }

  // Numbers compare alike everywhere; text does not (the data source may
  // compare case-sensitively where Jet does not), so only numbers are sent.
  bool canFilterEquals(size_t column) const override {
    // A BOOLEAN column is Kind::Integer too, so it has to be excluded by its declared type.
    // Numeric columns are left out as well, since their values may be held as text.
    return column < cols_.size() && (cols_[column].kind == Kind::Integer || cols_[column].kind == Kind::Double) &&
           cols_[column].column.declType != "BOOLEAN";
  }

  // Must come before the scan whose rows will be updated or removed: next() records rows in keys_
  // only while writing_ is set, and RowOf throws for a row it cannot find there.
  void beginWrite() override { writing_ = true; }

  void insert(const Row& row) override {
    // Rows wait here until 500 are gathered, so a large insert reaches the data source in several
    // batches, all but the last of them before flush is called.
    inserts_.push_back(row);
    if (inserts_.size() >= kWriteBatch) FlushInserts();
  }

  // Only the key values are stored, and they are copied at once, so the entry no longer depends on
  // keys_.
  void remove(int64_t rowid) override { deletes_.push_back(KeysOf(rowid)); }

  // The whole old row is kept beside the new one: FlushUpdates compares the two to find the
  // changed columns, and takes the keys for its WHERE from the old one.
  void update(int64_t rowid, const Row& row) override { updates_.push_back({RowOf(rowid), row}); }

  void flush() override {
    const bool wrote = !inserts_.empty();
    // Pending work goes out as inserts, then updates, then deletes, whatever order the calls came
    // in. If one of them throws, writing_ stays set, and the destructor keeps the connection out
    // of the pool until discard has run.
    FlushInserts();
    FlushUpdates();
    FlushDeletes();
    // The row numbers handed out so far lose their meaning here; a later update or remove needs a
    // new scan.
    keys_.clear();
    writing_ = false;
    if (wrote) created_ = false;  // the new table has its rows
  }

  void discard() override {
    // A table this statement made and could not fill is dropped again.
    if (created_) {
      odbc::StmtHandle st = NewStatement();
      std::string sql = "DROP TABLE " + table_;
      // The result is not checked, so a DROP that fails raises no error of its own and the buffers
      // below are still cleared.
      SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
      created_ = false;
    }
    inserts_.clear();
    updates_.clear();
    deletes_.clear();
    keys_.clear();
    writing_ = false;
  }

 private:
  // Shared ownership keeps the pool alive until the destructor has had its chance to give the
  // connection back. It may be null, and then each table opens and closes its own connection.
  std::shared_ptr<OdbcLinks> links_;
  std::string connectText_;
  OdbcLink link_;
  // table_ is the name ready for use in SQL, with its quoting already done by SplitName. quote_
  // holds the double quote until Open has asked the data source for its own character.
  std::string table_, quote_ = "\"";
  std::string schemaPart_, namePart_;  // unquoted, for the catalog calls
  std::vector<OdbcColumn> cols_;
  std::vector<Column> columns_;
  std::vector<size_t> keyCols_;  // positions that identify a row for UPDATE and DELETE
  // writing_ spans beginWrite to flush or discard. created_ is set while a table made here still
  // has no flushed rows, which is what lets discard drop it.
  bool writing_ = false, created_ = false;
  // Counts on across all scans of this table, so two scans never give out the same number. It also
  // means that a row read twice gets two numbers.
  int64_t nextRowid_ = 0;
  std::map<int64_t, Row> keys_;  // rowid -> the row as read, kept while a write runs
  std::vector<Row> inserts_;
  std::vector<std::pair<Row, Row>> updates_;
  std::vector<Row> deletes_;

  void Connect() {
    // The environment comes first because the connection is allocated from it.
    link_.env = odbc::EnvHandle::Odbc3();
    link_.dbc.Allocate(link_.env.env());
    // SQLDriverConnect takes a pointer to non-const characters, hence the local copy.
    std::string text = connectText_;
    SQLCHAR outText[2048];
    SQLSMALLINT outLen = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from opening a dialog: a text that lacks something
    // fails here instead of waiting for a user.
    SQLRETURN rc = SQLDriverConnect(link_.dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, outText,
                                    sizeof outText, &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      throw Fail("Cannot connect to the ODBC data source [ODBC;" + MaskSecrets(connectText_) +
                 "]: " + FailureText(link_.dbc));
    }
    link_.dbc.SetConnected();
  }

  void Open(const std::vector<std::string>& args) {
    table_ = args[1];
    SQLCHAR q[8] = {};
    SQLSMALLINT qlen = 0;
    // Has to be known before SplitName, which quotes with it. The rest of the order matters too:
    // Create needs the finished table_, and Describe can only read a table that exists.
    if (SQL_SUCCEEDED(SQLGetInfo(link_.dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &qlen)))
      quote_ = reinterpret_cast<char*>(q);
    SplitName(args[1]);
    if (IsCreate(args)) Create(CreateColumns(args));
    Describe();
  }

  // "dbo.[My Table]": bracketed parts are quoted for the data source.
  void SplitName(const std::string& written) {
    std::vector<std::string> parts;
    std::string sql;
    // For "dbo.[My Table]" the first round takes dbo as it stands, the second takes My Table
    // without brackets and quotes it, which gives dbo."My Table" where the quote is a double one.
    // A bracket that is never closed takes the rest of the text.
    for (size_t i = 0; i < written.size();) {
      std::string part;
      bool bracketed = written[i] == '[';
      if (bracketed) {
        size_t close = written.find(']', i);
        part = written.substr(i + 1, (close == std::string::npos ? written.size() : close) - i - 1);
        i = close == std::string::npos ? written.size() : close + 1;
      } else {
        size_t dot = written.find('.', i);
        part = written.substr(i, (dot == std::string::npos ? written.size() : dot) - i);
        i = dot == std::string::npos ? written.size() : dot;
      }
      sql += (parts.empty() ? "" : ".") + (bracketed ? vb::QuoteIdentifier(part, quote_) : part);
      parts.push_back(part);
      if (i < written.size() && written[i] == '.') ++i;
    }
    table_ = sql;
    namePart_ = parts.empty() ? written : parts.back();
    // The part just before the table name, so in a.b.c it is b. An empty part, as in a..c, leaves
    // it empty, and FindKeys then asks without a schema.
    if (parts.size() >= 2) schemaPart_ = parts[parts.size() - 2];
  }

  // A statement of the connection; a failed allocation shows at its first use.
  odbc::StmtHandle NewStatement() {
    odbc::StmtHandle st;
    st.Allocate(link_.dbc);
    return st;
  }

  std::string QuotedColumn(size_t i) const { return vb::QuoteIdentifier(cols_[i].column.name, quote_); }

  // Names the columns in the order of cols_, so column i of the result is ODBC column i + 1.
  // Bound, GetData and the insert parameters all rely on that.
  std::string SelectList() const {
    std::string s;
    for (size_t i = 0; i < cols_.size(); ++i) s += (i ? ", " : "") + QuotedColumn(i);
    return s;
  }

  Row RowOf(int64_t rowid) {
    auto it = keys_.find(rowid);
    // Happens for a row that was read before beginWrite, or after flush or discard has emptied
    // keys_.
    if (it == keys_.end()) throw Fail("The row to write is no longer known to the ODBC table.");
    return it->second;
  }

  Row KeysOf(int64_t rowid) { return KeysOfRow(RowOf(rowid)); }

  Row KeysOfRow(const Row& row) const {
    // The values follow the order of keyCols_, the same order in which KeyCondition writes its
    // conditions.
    Row keys;
    for (size_t k : keyCols_) keys.push_back(row[k]);
    return keys;
  }

  void Describe() {
    odbc::StmtHandle st = NewStatement();
    // The condition is never true, so the result has all the columns and no rows.
    std::string sql = "SELECT * FROM " + table_ + " WHERE 1=0";
    Check(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), st,
          "Cannot read the ODBC table " + table_);
    SQLSMALLINT n = 0;
    SQLNumResultCols(st.get(), &n);
    // ODBC numbers columns from 1, while cols_ counts from 0.
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      SQLCHAR name[256];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Check(SQLDescribeCol(st.get(), i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable), st,
            "Cannot describe the ODBC table " + table_);
      OdbcColumn c;
      c.column.name = reinterpret_cast<char*>(name);
      c.sqlType = type;
      c.size = size;
      c.digits = digits;
      // A driver may also answer that it does not know; such a column counts as nullable.
      c.column.nullable = nullable != SQL_NO_NULLS;
      switch (type) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
          c.kind = Kind::Integer;
          c.column.declType = type == SQL_SMALLINT || type == SQL_TINYINT ? "SMALLINT"
                              : type == SQL_BIGINT                        ? "BIGINT"
                                                                          : "INTEGER";
          break;
        case SQL_BIT:
          // Read as a number like the integer types; only the declared type tells it apart, and
          // canFilterEquals tests for that.
          c.kind = Kind::Integer;
          c.column.declType = "BOOLEAN";
          break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
          c.kind = Kind::Double;
          c.column.declType = "DOUBLE";
          break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
          c.kind = Kind::Numeric;
          // A DECIMAL column of size 10 with 2 digits becomes NUMERIC(10,2).
          c.column.declType = "NUMERIC(" + std::to_string(size) + "," + std::to_string(digits) + ")";
          break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_TYPE_TIME:
        case SQL_DATE:
        case SQL_TIMESTAMP:
          c.kind = Kind::Date;
          // A date without its time stays a date for whoever copies it.
          c.column.declType = type == SQL_TYPE_DATE || type == SQL_DATE ? "DATE" : "DATETIME";
          break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
          c.kind = Kind::Binary;
          c.column.declType = "BLOB";
          // Binary values are never block-fetched, whatever their size, so GetData collects them
          // in pieces.
          c.longData = true;
          break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
          c.kind = Kind::Text;
          c.column.declType = "TEXT";
          c.longData = true;
          break;
        default:
          c.kind = Kind::Text;
          // PostgreSQL's driver describes its unbounded text as a VARCHAR
          // of its long-text limit (8190), and reads a longer value whole.
          if (size == 0 || size > 65535 || IsUnboundedTextType(st.get(), i)) {
            c.column.declType = "TEXT";
            c.longData = true;
          } else {
            c.column.declType = "VARCHAR(" + std::to_string(size) + ")";
            // The declared length and the way of reading are separate matters: a VARCHAR(5000)
            // keeps that type but is read as long data, since 5000 is above 4000.
            c.longData = static_cast<SQLLEN>(size) > kMaxBoundText;
          }
      }
      cols_.push_back(c);
      columns_.push_back(c.column);
    }
    FindKeys();
  }

  // Asks for the data source's own type name, because the ODBC type alone does not show that a
  // text has no limit. If the driver cannot answer, the column is treated as a bounded one.
  static bool IsUnboundedTextType(SQLHSTMT st, SQLSMALLINT column) {
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(st, static_cast<SQLUSMALLINT>(column), SQL_DESC_TYPE_NAME, name, sizeof name,
                                       &length, nullptr)))
      return false;
    const std::string type = vb::Upper(reinterpret_cast<char*>(name));
    return type == "TEXT" || type.find("CLOB") != std::string::npos;
  }

  void FindKeys() {
    std::string schema = schemaPart_, name = namePart_;
    odbc::StmtHandle st = NewStatement();
    // Ordered by the position within the key, so keyCols_ follows the key's own column order even
    // if the driver returns its rows in another.
    std::map<int, std::string> keyNames;
    if (SQL_SUCCEEDED(SQLPrimaryKeys(st.get(), nullptr, 0,
                                     schema.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(schema.data()),
                                     schema.empty() ? 0 : SQL_NTS, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS))) {
      SQLCHAR col[256];
      SQLLEN ind = 0;
      SQLSMALLINT seq = 0;
      SQLLEN seqInd = 0;
      // In the result of SQLPrimaryKeys, column 4 is the column name and column 5 its position
      // within the key. A data source that does not support the call gives no names, which is not
      // an error here.
      SQLBindCol(st.get(), 4, SQL_C_CHAR, col, sizeof col, &ind);
      SQLBindCol(st.get(), 5, SQL_C_SSHORT, &seq, 0, &seqInd);
      while (SQL_SUCCEEDED(SQLFetch(st.get()))) keyNames[seq] = reinterpret_cast<char*>(col);
    }
    for (auto& [seq, kn] : keyNames)
      for (size_t i = 0; i < cols_.size(); ++i)
        if (vb::SameName(cols_[i].column.name, kn)) keyCols_.push_back(i);
    // Without a primary key, a row is identified by all of its columns except the long ones, which
    // many data sources cannot compare with "=".
    if (keyCols_.empty())
      for (size_t i = 0; i < cols_.size(); ++i)
        if (!cols_[i].longData) keyCols_.push_back(i);
  }

  // Picks a column type for CREATE TABLE from a declared type. The order of the tests matters
  // because they look for parts of the name: BIGINT contains INT, so it has to be tested first. A
  // name that matches nothing becomes VARCHAR(255).
  std::string RemoteType(const std::string& declType) {
    const std::string up = vb::Upper(declType);
    // Looks up the data source's own name for an ODBC type, since names for long text, time stamps
    // and binary data differ between servers. The fallback serves when the call fails.
    auto typeName = [&](SQLSMALLINT sqlType, const std::string& fallback) {
      odbc::StmtHandle st = NewStatement();
      if (!SQL_SUCCEEDED(SQLGetTypeInfo(st.get(), sqlType))) return fallback;
      SQLCHAR name[128];
      SQLLEN ind = 0;
      SQLBindCol(st.get(), 1, SQL_C_CHAR, name, sizeof name, &ind);
      // The first name, unless a later one keeps local times as they are
      // (a time-zone type would shift them).
      std::string first;
      while (SQL_SUCCEEDED(SQLFetch(st.get()))) {
        if (ind <= 0) continue;
        std::string n = reinterpret_cast<char*>(name);
        const std::string up = vb::Upper(n);
        if (first.empty()) first = n;
        if (up.find("ZONE") == std::string::npos && up.find("TZ") == std::string::npos) return n;
      }
      return fallback;
    };
    if (up.find("CHAR") != std::string::npos) {
      size_t open = up.find('(');
      // The length is carried over as written, so CHAR(20) becomes VARCHAR(20); without one it is
      // 255.
      return "VARCHAR" + (open == std::string::npos ? std::string("(255)") : declType.substr(open));
    }
    if (up == "TEXT" || up == "LONGTEXT" || up.find("CLOB") != std::string::npos ||
        up.find("MEMO") != std::string::npos)
      return typeName(SQL_LONGVARCHAR, "TEXT");
    // Truth values are stored as small whole numbers, so the column comes back from Describe as a
    // number and not as BOOLEAN.
    if (up.find("BOOL") != std::string::npos || up == "BIT") return "SMALLINT";
    if (up == "BIGINT") return "BIGINT";
    if (up.find("INT") != std::string::npos) return "INTEGER";
    if (up.find("DATE") != std::string::npos || up.find("TIME") != std::string::npos)
      return typeName(SQL_TYPE_TIMESTAMP, "TIMESTAMP");
    if (up.find("CURRENCY") != std::string::npos) return "NUMERIC(19,4)";
    if (up.find("NUMERIC") != std::string::npos || up.find("DECIMAL") != std::string::npos) return declType;
    if (up.find("DOUB") != std::string::npos || up.find("FLOA") != std::string::npos ||
        up.find("REAL") != std::string::npos)
      return typeName(SQL_DOUBLE, "DOUBLE PRECISION");
    if (up.find("BLOB") != std::string::npos) return typeName(SQL_LONGVARBINARY, "BLOB");
    return "VARCHAR(255)";
  }

  void Create(const std::vector<Column>& cols) {
    std::string ddl = "CREATE TABLE " + table_ + " (";
    // Only names and types are passed on; no key or NOT NULL is declared.
    for (size_t i = 0; i < cols.size(); ++i)
      ddl += (i ? ", " : "") + vb::QuoteIdentifier(cols[i].name, quote_) + " " + RemoteType(cols[i].declType);
    ddl += ")";
    odbc::StmtHandle st = NewStatement();
    Check(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(ddl.data()), SQL_NTS), st,
          "Cannot create the ODBC table " + table_);
    // Set only after the statement succeeded. If the name was already taken, CREATE fails and
    // created_ stays false, so discard cannot drop a table that was there before.
    created_ = true;
  }

  // One pass over the table, in one of two ways: blocks of 256 rows fetched into bound buffers, or
  // single rows read with SQLGetData when the table has a long column. The driver holds the
  // addresses of its members, so a Scan must stay where it was built.
  struct Scan final : TableScan {
    Scan(OdbcTable& t, const Equalities& equals) : table(t), st(t.NewStatement()) {
      // A single long column switches the whole scan to row-by-row reading; the two ways are not
      // mixed within a row.
      for (const auto& c : t.cols_) block = block && !c.longData;
      rows = block ? kFetchRows : 1;
      if (block) {
        SQLSetStmtAttr(st.get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
        // The attribute takes the number itself, cast to a pointer, while the next one takes a
        // real address: after each fetch the driver writes the number of rows it delivered into
        // fetched.
        SQLSetStmtAttr(st.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
        SQLSetStmtAttr(st.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
      }
      std::string sql = "SELECT " + t.SelectList() + " FROM " + t.table_;
      for (size_t k = 0; k < equals.size(); ++k) {
        sql += (k ? " AND " : " WHERE ") + t.QuotedColumn(equals[k].first) + " = ?";
        if (std::holds_alternative<std::monostate>(equals[k].second)) {
          done = true;  // "= NULL" finds nothing
          return;
        }
        const Value& v = equals[k].second;
        // One entry for each "?" in the text, in the same order. The address of an entry is not
        // handed out yet, since the vector may still move as it grows.
        keyValues.emplace_back();
        auto& kv = keyValues.back();
        if (auto i = std::get_if<int64_t>(&v)) kv.i = *i, kv.isInt = true;
        else if (auto d = std::get_if<double>(&v)) kv.d = *d;
        else if (auto s = std::get_if<std::string>(&v)) kv.d = std::strtod(s->c_str(), nullptr);
        else {
          done = true;
          return;
        }
      }
      Check(SQLPrepare(st.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), st,
            "Cannot read the ODBC table " + t.table_);
      // Binding waits until all values are stored: the driver reads them through these addresses
      // only when SQLExecute runs.
      for (size_t k = 0; k < keyValues.size(); ++k) {
        auto& kv = keyValues[k];
        kv.ind = 0;
        Check(SQLBindParameter(st.get(), static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                               kv.isInt ? SQL_C_SBIGINT : SQL_C_DOUBLE, kv.isInt ? SQL_BIGINT : SQL_DOUBLE, 0, 0,
                               kv.isInt ? static_cast<void*>(&kv.i) : &kv.d, 0, &kv.ind),
              st, "Cannot read the ODBC table " + t.table_);
      }
      Check(SQLExecute(st.get()), st, "Cannot read the ODBC table " + t.table_);
      // Nothing is bound for row-by-row reading; next() fetches each value with GetData.
      if (!block) return;
      const size_t n = t.cols_.size();
      // All outer vectors get their final size before the first SQLBindCol, because the driver
      // writes through the bound addresses on every later fetch.
      buffers.resize(n);
      widths.resize(n);
      ind.assign(n, std::vector<SQLLEN>(rows));
      for (size_t i = 0; i < n; ++i) {
        const auto& c = t.cols_[i];
        SQLSMALLINT ctype = SQL_C_CHAR;
        switch (c.kind) {
          case Kind::Integer:
            ctype = SQL_C_SBIGINT;
            widths[i] = sizeof(int64_t);
            break;
          case Kind::Double:
            ctype = SQL_C_DOUBLE;
            widths[i] = sizeof(double);
            break;
          case Kind::Date:
            ctype = SQL_C_TYPE_TIMESTAMP;
            widths[i] = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
          // Fetched as characters, and NumericValue decides afterwards what to make of the text.
          case Kind::Numeric: widths[i] = 64; break;
          // Allows four bytes a character, the most that UTF-8 needs, and one for the terminator:
          // VARCHAR(50) takes 201 bytes a row, or 51456 for a block of 256.
          default: widths[i] = static_cast<SQLLEN>(c.size) * 4 + 1; break;
        }
        buffers[i].resize(static_cast<size_t>(widths[i]) * rows);
        Check(
            SQLBindCol(st.get(), static_cast<SQLUSMALLINT>(i + 1), ctype, buffers[i].data(), widths[i], ind[i].data()),
            st, "Cannot bind the ODBC table " + t.table_);
      }
    }

    bool next(Row& row, int64_t& rowid) override {
      if (done) return false;
      if (!block) {
        SQLRETURN rc = SQLFetch(st.get());
        if (rc == SQL_NO_DATA) return done = true, false;
        // The message is made only for a failure: no text per row.
        if (!SQL_SUCCEEDED(rc)) Check(rc, st, "Reading the ODBC table " + table.table_ + " failed");
        row.assign(table.cols_.size(), std::monostate{});
        for (size_t i = 0; i < table.cols_.size(); ++i) row[i] = GetData(i);
      } else {
        // Both counters start at 0, so the first call fetches. With 300 rows, the first fetch
        // delivers 256, the second 44, and the third reports the end.
        if (at >= fetched) {
          SQLRETURN rc = SQLFetch(st.get());
          if (rc == SQL_NO_DATA) return done = true, false;
          // The message is made only for a failure: no text per row.
          if (!SQL_SUCCEEDED(rc)) Check(rc, st, "Reading the ODBC table " + table.table_ + " failed");
          at = 0;
          if (fetched == 0) return done = true, false;
        }
        row.assign(table.cols_.size(), std::monostate{});
        for (size_t i = 0; i < table.cols_.size(); ++i) row[i] = Bound(i, at);
        ++at;
      }
      // The number is made up here and says nothing about the row at the data source; it is only a
      // key into keys_.
      rowid = ++table.nextRowid_;
      if (table.writing_) table.keys_[rowid] = row;
      return true;
    }

    Value Bound(size_t i, SQLULEN r) {
      SQLLEN len = ind[i][r];
      if (len == SQL_NULL_DATA) return std::monostate{};
      // Each column has its own buffer, in which row r begins at r times the column's width.
      const char* p = buffers[i].data() + static_cast<size_t>(widths[i]) * r;
      switch (table.cols_[i].kind) {
        case Kind::Integer: {
          int64_t v;
          // Copied rather than read through a cast pointer, since a buffer of char promises no
          // alignment for wider types.
          std::memcpy(&v, p, sizeof v);
          return v;
        }
        case Kind::Double: {
          double v;
          std::memcpy(&v, p, sizeof v);
          return table.cols_[i].Number(v);
        }
        case Kind::Date: {
          SQL_TIMESTAMP_STRUCT ts;
          std::memcpy(&ts, p, sizeof ts);
          return StampText(ts);
        }
        case Kind::Numeric: return NumericValue(std::string(p, static_cast<size_t>(std::min(len, widths[i] - 1))));
        // The driver reports the full length even when it had to cut the value, so the length is
        // limited to what fits before the terminator.
        default: return std::string(p, static_cast<size_t>(std::min(len, widths[i] - 1)));
      }
    }

    // A time stamp to the microsecond.
    static Value StampText(const SQL_TIMESTAMP_STRUCT& ts) {
      // The fraction is in nanoseconds: 123456789 gives 123456 microseconds, which are passed on
      // as 123 milliseconds and 456 microseconds. The last three digits are dropped.
      const int micros = static_cast<int>(ts.fraction / 1000);
      return FormatCanonical(
          DateTime{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, micros / 1000, micros % 1000});
    }

    // A number as a whole number or a double where that holds it exactly
    // enough (up to 15 digits), else as its text: a numeric of 30 digits
    // keeps every one.
    static Value NumericValue(const std::string& s) {
      // Counts significant digits: zeros at the front do not count, those at the end do. 0.00123
      // has 3 and 123.4500 has 7, so both become doubles, while 12345678901234567.5 has 18 and
      // stays text.
      size_t digits = 0;
      bool leading = true;
      for (char ch : s) {
        if (ch == 'e' || ch == 'E') return std::strtod(s.c_str(), nullptr);
        if (ch < '0' || ch > '9') continue;
        if (ch != '0') leading = false;
        if (!leading) ++digits;
      }
      if (s.find('.') == std::string::npos) {
        // strtoll reports overflow only through errno and never resets it, so it is cleared first.
        // A whole number beyond 64 bits is then kept as text.
        errno = 0;
        const long long whole = std::strtoll(s.c_str(), nullptr, 10);
        if (errno != ERANGE) return static_cast<int64_t>(whole);
        return s;
      }
      if (digits > 15) return s;
      return std::strtod(s.c_str(), nullptr);
    }

    // Reads one value of the current row. next() calls it from the first column to the last, the
    // order that drivers may insist on for SQLGetData.
    Value GetData(size_t i) {
      const auto& c = table.cols_[i];
      const SQLUSMALLINT col = static_cast<SQLUSMALLINT>(i + 1);
      SQLLEN len = 0;
      switch (c.kind) {
        case Kind::Integer: {
          int64_t v = 0;
          Check(SQLGetData(st.get(), col, SQL_C_SBIGINT, &v, 0, &len), st, "Reading failed");
          return len == SQL_NULL_DATA ? Value{} : Value{v};
        }
        case Kind::Double: {
          double v = 0;
          Check(SQLGetData(st.get(), col, SQL_C_DOUBLE, &v, 0, &len), st, "Reading failed");
          return len == SQL_NULL_DATA ? Value{} : Value{c.Number(v)};
        }
        case Kind::Date: {
          SQL_TIMESTAMP_STRUCT ts{};
          Check(SQLGetData(st.get(), col, SQL_C_TYPE_TIMESTAMP, &ts, 0, &len), st, "Reading failed");
          if (len == SQL_NULL_DATA) return Value{};
          return StampText(ts);
        }
        default: {
          // Long values come in pieces.
          const bool binary = c.kind == Kind::Binary;
          std::string data;
          char buf[8192];
          for (;;) {
            SQLRETURN rc = SQLGetData(st.get(), col, binary ? SQL_C_BINARY : SQL_C_CHAR, buf, sizeof buf, &len);
            if (rc == SQL_NO_DATA) break;
            Check(rc, st, "Reading failed");
            if (len == SQL_NULL_DATA) return Value{};
            // A full buffer holds 8191 characters and a terminator, or 8192 bytes of binary data.
            // A text of 20000 bytes reports lengths of 20000, 11809 and 3618 on its three calls,
            // and yields 8191, 8191 and 3618.
            size_t got = len == SQL_NO_TOTAL || len >= static_cast<SQLLEN>(sizeof buf) ? sizeof buf - (binary ? 0 : 1)
                                                                                       : static_cast<size_t>(len);
            data.append(buf, got);
            // Plain success means that the last piece has arrived; a cut piece returns
            // SQL_SUCCESS_WITH_INFO and the loop goes on.
            if (rc == SQL_SUCCESS) break;
          }
          if (binary) return std::vector<uint8_t>(data.begin(), data.end());
          if (c.kind == Kind::Numeric) return NumericValue(data);
          return data;
        }
      }
    }

    struct KeyValue {
      int64_t i = 0;
      double d = 0;
      bool isInt = false;
      SQLLEN ind = 0;
    };
    OdbcTable& table;
    odbc::StmtHandle st;
    std::vector<KeyValue> keyValues;  // stable addresses: reserved before binding
    bool block = true, done = false;
    SQLULEN rows = 1, fetched = 0, at = 0;
    std::vector<std::vector<char>> buffers;
    std::vector<SQLLEN> widths;
    std::vector<std::vector<SQLLEN>> ind;
  };

  // Text of a value for a parameter (dates already in the one text form).
  static std::optional<std::string> ParamText(const Value& v) {
    // No value stands for NULL, which keeps it apart from an empty text.
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
      char buf[40];
      // Seventeen digits are enough to get the same double back: 0.1 is sent as
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", *d);
      return std::string(buf);
    }
    if (auto s = std::get_if<std::string>(&v)) return *s;
    auto& b = std::get<std::vector<uint8_t>>(v);
    // A string serves here only as a container of bytes; RunArray binds them as binary when the
    // column is a binary one.
    return std::string(b.begin(), b.end());
  }

  // Runs sql once per row of params with parameter arrays; each parameter
  // column i is bound for the column at positions[i].
  void RunArray(const std::string& sql, const std::vector<Row>& params, const std::vector<size_t>& positions) {
    // An array of zero rows cannot be executed.
    if (params.empty()) return;
    odbc::StmtHandle st = NewStatement();
    Check(SQLPrepare(st.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), st,
          "Cannot write the ODBC table " + table_);
    const SQLULEN n = params.size();
    const size_t cols = positions.size();
    std::vector<std::vector<char>> bufs(cols);
    std::vector<std::vector<SQLLEN>> lens(cols, std::vector<SQLLEN>(n));
    // Starts at 1 so that a column holding nothing but NULLs still gets a buffer.
    std::vector<SQLLEN> widths(cols, 1);
    // The first pass finds the widest value of each column, since all rows of an array share one
    // width. For "7" and "1200" it is 5, and row r starts at byte 5 * r.
    for (size_t c = 0; c < cols; ++c)
      for (SQLULEN r = 0; r < n; ++r)
        if (auto t = ParamText(params[r][c]))
          widths[c] = std::max<SQLLEN>(widths[c], static_cast<SQLLEN>(t->size()) + 1);
    SQLSetStmtAttr(st.get(), SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    // From here on, one SQLExecute runs the statement for all n rows.
    SQLSetStmtAttr(st.get(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(n), 0);
    for (size_t c = 0; c < cols; ++c) {
      bufs[c].assign(static_cast<size_t>(widths[c]) * n, '\0');
      for (SQLULEN r = 0; r < n; ++r) {
        auto t = ParamText(params[r][c]);
        if (!t) {
          lens[c][r] = SQL_NULL_DATA;
          continue;
        }
        std::memcpy(bufs[c].data() + static_cast<size_t>(widths[c]) * r, t->data(), t->size());
        // The length goes along separately, so a text or binary value may contain zero bytes.
        lens[c][r] = static_cast<SQLLEN>(t->size());
      }
      const OdbcColumn& oc = cols_[positions[c]];
      SQLSMALLINT sqlType = oc.kind == Kind::Integer   ? SQL_BIGINT
                            : oc.kind == Kind::Double  ? SQL_DOUBLE
                            : oc.kind == Kind::Date    ? SQL_TYPE_TIMESTAMP
                            : oc.kind == Kind::Binary  ? SQL_LONGVARBINARY
                            : oc.kind == Kind::Numeric ? SQL_NUMERIC
                            : oc.longData              ? SQL_LONGVARCHAR
                                                       : SQL_VARCHAR;
      // These types keep the one the data source described, in place of the BIGINT chosen above
      // for every integer kind.
      if (oc.sqlType == SQL_INTEGER || oc.sqlType == SQL_SMALLINT || oc.sqlType == SQL_TINYINT || oc.sqlType == SQL_BIT)
        sqlType = oc.sqlType;
      SQLULEN size = oc.kind == Kind::Date ? 19 : oc.kind == Kind::Numeric ? oc.size : static_cast<SQLULEN>(widths[c]);
      // All values but binary ones go out as characters, and the driver converts them to the
      // column's type. The buffers are read at SQLExecute, so they have to live until then.
      Check(SQLBindParameter(st.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT,
                             oc.kind == Kind::Binary ? SQL_C_BINARY : SQL_C_CHAR, sqlType, size,
                             oc.kind == Kind::Numeric ? oc.digits : 0, bufs[c].data(), widths[c], lens[c].data()),
            st, "Cannot bind a value for the ODBC table " + table_);
    }
    Check(SQLExecute(st.get()), st, "Writing the ODBC table " + table_ + " failed");
    // A driver may return one result for each parameter row, so the remaining ones are stepped
    // through before the statement is released.
    while (SQLMoreResults(st.get()) == SQL_SUCCESS) {}
  }

  void FlushInserts() {
    if (inserts_.empty()) return;
    std::string sql = "INSERT INTO " + table_ + " (" + SelectList() + ") VALUES (";
    std::vector<size_t> positions;
    for (size_t i = 0; i < cols_.size(); ++i) {
      sql += i ? ", ?" : "?";
      positions.push_back(i);
    }
    std::vector<Row> rows;
    // The rows leave the member before they are sent, so a failed batch is not sent again by a
    // later flush.
    rows.swap(inserts_);
    RunArray(sql + ")", rows, positions);
  }

  // The WHERE part for the keys of one row; NULL keys need "IS NULL".
  std::string KeyCondition(const Row& keys) const {
    // Keys id = 5 and code = NULL give "id" = ? AND "code" IS NULL. Only non-NULL keys have a "?",
    // so WithoutNulls and NonNullKeyPositions must skip exactly the same ones.
    std::string w;
    for (size_t k = 0; k < keyCols_.size(); ++k) {
      w += (k ? " AND " : "") + QuotedColumn(keyCols_[k]);
      w += std::holds_alternative<std::monostate>(keys[k]) ? " IS NULL" : " = ?";
    }
    return w;
  }

  static Row WithoutNulls(const Row& keys) {
    Row out;
    for (const auto& v : keys)
      if (!std::holds_alternative<std::monostate>(v)) out.push_back(v);
    return out;
  }

  std::vector<size_t> NonNullKeyPositions(const Row& keys) const {
    std::vector<size_t> p;
    for (size_t k = 0; k < keyCols_.size(); ++k)
      if (!std::holds_alternative<std::monostate>(keys[k])) p.push_back(keyCols_[k]);
    return p;
  }

  void FlushDeletes() {
    // Rows with the same NULL pattern in their keys share one statement.
    std::map<std::string, std::vector<Row>> groups;
    std::map<std::string, std::vector<size_t>> positions;
    // The condition text itself shows which keys are NULL, so it serves as the group's name, and
    // all rows of a group have the same parameter positions.
    for (const Row& keys : deletes_) {
      std::string where = KeyCondition(keys);
      groups[where].push_back(WithoutNulls(keys));
      positions[where] = NonNullKeyPositions(keys);
    }
    deletes_.clear();
    for (auto& [where, rows] : groups) RunArray("DELETE FROM " + table_ + " WHERE " + where, rows, positions[where]);
  }

  // Each row sets only the columns the statement changed (an identity or
  // computed column that it leaves alone is not written).
  void FlushUpdates() {
    std::map<std::string, std::vector<Row>> groups;
    std::map<std::string, std::vector<size_t>> positions;
    // Grouped by the complete SQL text: rows that change the same columns and have the same NULL
    // keys share one array. The groups run in the order of their text, not in that of the update
    // calls.
    for (auto& [old, row] : updates_) {
      std::string set;
      std::vector<size_t> p;
      Row params;
      for (size_t i = 0; i < cols_.size() && i < row.size(); ++i) {
        // The comparison includes the type held, so a whole number 1 replaced by a double 1.0
        // counts as a change.
        if (row[i] == old[i]) continue;
        set += (set.empty() ? "" : ", ") + QuotedColumn(i) + " = ?";
        p.push_back(i);
        params.push_back(row[i]);
      }
      // A row with no changed column sends nothing.
      if (set.empty()) continue;
      // The keys come from the old row, because the update may change a key column and the data
      // source still has the old value.
      Row keys = KeysOfRow(old);
      std::string sql = "UPDATE " + table_ + " SET " + set + " WHERE " + KeyCondition(keys);
      // Key values follow the SET values, as their "?" do in the text; p grows in the same order,
      // so each parameter is bound with the type of its own column.
      for (auto& v : WithoutNulls(keys)) params.push_back(v);
      for (size_t k : NonNullKeyPositions(keys)) p.push_back(k);
      groups[sql].push_back(std::move(params));
      positions[sql] = std::move(p);
    }
    updates_.clear();
    for (auto& [sql, rows] : groups) RunArray(sql, rows, positions[sql]);
  }
};

}  // namespace

// The connection is made and the table described before this returns, so a bad link or an unknown
// table throws here and not at the first scan.
std::unique_ptr<ExternalTable> MakeOdbcTable(const std::vector<std::string>& args, std::shared_ptr<OdbcLinks> links) {
  return std::make_unique<OdbcTable>(args, std::move(links));
}

}  // namespace appdb
