#include "odbc_provider.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "ado/schema.h"
#include "ado/type_map.h"
#include "criteria.h"
#include "drivermap/drivermap.h"
#include "value_text.h"
#include "vb/error.h"

namespace ado {
namespace {

const char* kSource = "ODBC provider";

// ---- handles and errors ----------------------------------------------------

class Handle {
 public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE h) : type_(type), h_(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& o) noexcept : type_(o.type_), h_(o.h_) { o.h_ = SQL_NULL_HANDLE; }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      Reset();
      type_ = o.type_;
      h_ = o.h_;
      o.h_ = SQL_NULL_HANDLE;
    }
    return *this;
  }
  SQLHANDLE get() const { return h_; }
  // Forgets the handle without freeing it (its connection freed it already).
  void Release() { h_ = SQL_NULL_HANDLE; }
  SQLSMALLINT type() const { return type_; }
  void Reset() {
    if (h_ != SQL_NULL_HANDLE) {
      if (type_ == SQL_HANDLE_DBC) SQLDisconnect(h_);
      SQLFreeHandle(type_, h_);
      h_ = SQL_NULL_HANDLE;
    }
  }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

std::string DiagText(SQLSMALLINT type, SQLHANDLE h) {
  std::string text;
  for (SQLSMALLINT i = 1; i < 20; ++i) {
    SQLCHAR state[6] = {0};
    SQLCHAR msg[2048];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!text.empty()) text += "\n";
    text += reinterpret_cast<char*>(msg);
  }
  return text.empty() ? "The ODBC driver reported an error without a message." : drivermap::MaskPasswords(text);
}

[[noreturn]] void Throw(SQLSMALLINT type, SQLHANDLE h) { throw fdk::Error(kProviderError, kSource, DiagText(type, h)); }

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  Throw(type, h);
}

SQLHENV Environment() {
  static Handle env;
  static std::once_flag once;
  std::call_once(once, [] {
    SQLHANDLE h = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
      throw fdk::Error(kProviderError, kSource, "The ODBC driver manager cannot be started.");
    SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    env = Handle(SQL_HANDLE_ENV, h);
  });
  return env.get();
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- reading column values -------------------------------------------------

struct Column {
  FieldInfo info;
  SQLSMALLINT sqlType = 0;
};

class ValueReader {
 public:
  // Reads column `col` (1-based) of the current row as a Variant of the
  // column's ADO type.
  vb::Variant Read(SQLHSTMT stmt, SQLUSMALLINT col, const FieldInfo& f) {
    switch (f.type) {
      case adSmallInt:
      case adInteger:
      case adTinyInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
      case adUnsignedInt:
      case adBigInt:
      case adUnsignedBigInt: {
        SQLBIGINT v = 0;
        SQLLEN ind = 0;
        Check(SQLGetData(stmt, col, SQL_C_SBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
        if (ind == SQL_NULL_DATA) return vb::Variant::Null();
        return CoerceToType(f.type, vb::Variant(static_cast<int64_t>(v)));
      }
      case adSingle:
      case adDouble: {
        double v = 0;
        SQLLEN ind = 0;
        Check(SQLGetData(stmt, col, SQL_C_DOUBLE, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
        if (ind == SQL_NULL_DATA) return vb::Variant::Null();
        if (f.type == adSingle) return static_cast<float>(v);
        return v;
      }
      case adBoolean: {
        SQLCHAR v = 0;
        SQLLEN ind = 0;
        Check(SQLGetData(stmt, col, SQL_C_BIT, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
        if (ind == SQL_NULL_DATA) return vb::Variant::Null();
        return v != 0;
      }
      case adLongVarBinary:
      case adVarBinary:
      case adBinary: {
        vb::Bytes out;
        if (!ReadAll(stmt, col, SQL_C_BINARY, out)) return vb::Variant::Null();
        return out;
      }
      default: {
        std::string text;
        if (!ReadAll(stmt, col, SQL_C_CHAR, text)) return vb::Variant::Null();
        if (IsDateType(f.type)) {
          if (auto d = vb::ParseDateText(text)) return *d;
          // A zone offset after the time ("+00", "-05:30", "Z") is dropped:
          // dates here are local wall-clock values.
          size_t colon = text.find(':');
          size_t cut = colon == std::string::npos ? std::string::npos : text.find_last_of("+-Z");
          if (cut != std::string::npos && cut > colon) {
            if (auto d = vb::ParseDateText(text.substr(0, cut))) return *d;
          }
          return text;  // a stored text that is no date: kept as it is
        }
        if (f.type == adNumeric || f.type == adDecimal) {
          if (auto d = CanonicalDecimal(text)) return vb::Decimal{*d};
          return text;
        }
        return text;
      }
    }
  }

 private:
  // Reads a character or binary value in pieces; false for NULL.
  template <class Out>
  bool ReadAll(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, Out& out) {
    if (buffer_.empty()) buffer_.resize(64 * 1024);
    const SQLLEN terminator = ctype == SQL_C_CHAR ? 1 : 0;
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN rc = SQLGetData(stmt, col, ctype, buffer_.data(), static_cast<SQLLEN>(buffer_.size()), &ind);
      if (rc == SQL_NO_DATA) return true;
      Check(rc, SQL_HANDLE_STMT, stmt);
      if (ind == SQL_NULL_DATA) return false;
      SQLLEN room = static_cast<SQLLEN>(buffer_.size()) - terminator;
      SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
      out.insert(out.end(), buffer_.begin(), buffer_.begin() + got);
      if (rc == SQL_SUCCESS) return true;
      // SQL_SUCCESS_WITH_INFO: truncated (01004), more to come.
      if (ind != SQL_NO_TOTAL && ind <= room) return true;
    }
  }

  std::vector<char> buffer_;
};

// ---- parameters ------------------------------------------------------------

struct BoundParameter {
  SQLSMALLINT ctype = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  std::string text;
  vb::Bytes bytes;
  SQLBIGINT integer = 0;
  double real = 0;
  SQLCHAR bit = 0;
  SQLLEN indicator = 0;
};

void BindParameters(SQLHSTMT stmt, const std::vector<ParameterValue>& params, std::vector<BoundParameter>& bound) {
  bound.clear();
  bound.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const ParameterValue& p = params[i];
    BoundParameter& b = bound[i];
    int32_t type = p.type;
    const vb::Variant& v = p.value;
    if (type == adVariant || type == adEmpty || type == adBSTR) {
      switch (v.type()) {
        case vb::VarType::Boolean: type = adBoolean; break;
        case vb::VarType::Integer:
        case vb::VarType::Long:
        case vb::VarType::Byte: type = adInteger; break;
        case vb::VarType::LongLong: type = adBigInt; break;
        case vb::VarType::Single:
        case vb::VarType::Double: type = adDouble; break;
        case vb::VarType::Currency: type = adCurrency; break;
        case vb::VarType::Decimal: type = adNumeric; break;
        case vb::VarType::Date: type = adDBTimeStamp; break;
        case vb::VarType::ByteArray: type = adLongVarBinary; break;
        default: type = adVarChar; break;
      }
    }
    // Text for a binary parameter (a long text passed in chunks) goes as text.
    if (IsBinaryType(type) && v.isString()) type = adLongVarChar;
    bool isNull = v.isNull() || v.isEmpty();
    vb::Variant cv = isNull ? vb::Variant::Null() : CoerceToType(type, v);
    void* ptr = nullptr;
    SQLLEN length = 0;
    switch (type) {
      case adSmallInt:
      case adInteger:
      case adTinyInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
      case adUnsignedInt:
      case adBigInt:
      case adUnsignedBigInt:
        b.ctype = SQL_C_SBIGINT;
        b.sqlType = type == adSmallInt ? SQL_SMALLINT : (type == adInteger ? SQL_INTEGER : SQL_BIGINT);
        if (type == adTinyInt || type == adUnsignedTinyInt) b.sqlType = SQL_SMALLINT;
        if (!isNull) b.integer = vb::CLngLng(cv);
        ptr = &b.integer;
        break;
      case adSingle:
      case adDouble:
        b.ctype = SQL_C_DOUBLE;
        b.sqlType = type == adSingle ? SQL_REAL : SQL_DOUBLE;
        b.columnSize = 15;
        if (!isNull) b.real = vb::CDbl(cv);
        ptr = &b.real;
        break;
      case adBoolean:
        b.ctype = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        b.columnSize = 1;
        if (!isNull) b.bit = vb::CBool(cv) ? 1 : 0;
        ptr = &b.bit;
        break;
      case adCurrency:
      case adNumeric:
      case adDecimal:
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_NUMERIC;
        if (!isNull) b.text = vb::CStr(cv);
        {
          size_t dot = b.text.find('.');
          SQLSMALLINT scale = dot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(b.text.size() - dot - 1);
          b.digits = std::max<SQLSMALLINT>(scale, type == adCurrency ? 4 : p.numericScale);
          b.columnSize = std::max<SQLULEN>(p.precision ? p.precision : 19, b.text.size());
        }
        ptr = b.text.data();
        length = static_cast<SQLLEN>(b.text.size());
        break;
      case adDate:
      case adDBDate:
      case adDBTimeStamp:
        // Dates travel as the one text form "YYYY-MM-DD HH:MM:SS".
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.columnSize = 19;
        if (!isNull) b.text = vb::FormatIsoDateTime(vb::CDate(cv));
        ptr = b.text.data();
        length = static_cast<SQLLEN>(b.text.size());
        break;
      case adDBTime:
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_TYPE_TIME;
        b.columnSize = 8;
        if (!isNull) b.text = vb::FormatIsoDateTime(vb::CDate(cv)).substr(11);
        ptr = b.text.data();
        length = static_cast<SQLLEN>(b.text.size());
        break;
      case adBinary:
      case adVarBinary:
      case adLongVarBinary:
        b.ctype = SQL_C_BINARY;
        if (!isNull) b.bytes = cv.bytes();
        b.sqlType = (type == adLongVarBinary || b.bytes.size() > 8000) ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.columnSize = std::max<SQLULEN>(b.bytes.size(), 1);
        ptr = b.bytes.empty() ? static_cast<void*>(&b.bit) : b.bytes.data();
        length = static_cast<SQLLEN>(b.bytes.size());
        break;
      default:
        b.ctype = SQL_C_CHAR;
        if (!isNull) b.text = vb::CStr(cv);
        b.sqlType = (IsLongType(type) || b.text.size() > 4000) ? SQL_LONGVARCHAR : SQL_VARCHAR;
        b.columnSize = std::max<SQLULEN>(b.text.size(), 1);
        ptr = b.text.data();
        length = static_cast<SQLLEN>(b.text.size());
        break;
    }
    b.indicator = isNull ? SQL_NULL_DATA : length;
    SQLSMALLINT io = p.direction == adParamOutput        ? SQL_PARAM_OUTPUT
                     : p.direction == adParamInputOutput ? SQL_PARAM_INPUT_OUTPUT
                                                         : SQL_PARAM_INPUT;
    if (io != SQL_PARAM_INPUT) io = SQL_PARAM_INPUT;  // output values are not read back
    Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), io, b.ctype, b.sqlType, b.columnSize, b.digits, ptr,
                           length, &b.indicator),
          SQL_HANDLE_STMT, stmt);
  }
}

// ---- results ---------------------------------------------------------------

// The connection's life, seen by the results and statements that outlive
// it: a closed connection has freed their statement handles.
using SessionToken = std::weak_ptr<int>;

class OdbcResult : public ProviderResult {
 public:
  // Owns the statement.
  OdbcResult(Handle stmt, std::vector<BoundParameter> bound, SessionToken token)
      : owned_(std::move(stmt)), stmt_(owned_.get()), bound_(std::move(bound)), token_(std::move(token)) {
    Describe();
  }
  // Reads a prepared statement that its ProviderStatement keeps.
  OdbcResult(SQLHSTMT borrowed, SessionToken token) : stmt_(borrowed), token_(std::move(token)) { Describe(); }
  ~OdbcResult() override {
    if (token_.expired()) {
      owned_.Release();
      return;
    }
    if (owned_.get() == SQL_NULL_HANDLE) SQLFreeStmt(stmt_, SQL_CLOSE);
  }

  const std::vector<FieldInfo>& Columns() override { return infos_; }

  bool Fetch(std::vector<vb::Variant>& values) override {
    if (infos_.empty() || done_ || token_.expired()) return false;
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) {
      done_ = true;
      return false;
    }
    Check(rc, SQL_HANDLE_STMT, stmt_);
    values.resize(infos_.size());
    for (size_t i = 0; i < infos_.size(); ++i)
      values[i] = reader_.Read(stmt_, static_cast<SQLUSMALLINT>(i + 1), infos_[i]);
    return true;
  }

  int64_t RowsAffected() override {
    if (token_.expired()) return -1;
    SQLLEN n = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(stmt_, &n))) return -1;
    return n;
  }

  bool NextResult() override {
    if (token_.expired()) return false;
    SQLRETURN rc = SQLMoreResults(stmt_);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_STMT, stmt_);
    Describe();
    return true;
  }

 private:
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
        f.precision = static_cast<uint8_t>(std::min<SQLULEN>(size, 255));
        f.numericScale = static_cast<uint8_t>(std::max<SQLSMALLINT>(digits, 0));
      }
      f.attributes = 0;
      if (nullable != SQL_NO_NULLS) f.attributes |= adFldIsNullable | adFldMayBeNull;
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

  Handle owned_;
  SQLHSTMT stmt_;
  std::vector<BoundParameter> bound_;
  SessionToken token_;
  std::vector<FieldInfo> infos_;
  ValueReader reader_;
  bool done_ = false;
};

// A finished rowset built in memory (schema rowsets).
class RowsResult : public ProviderResult {
 public:
  RowsResult(std::vector<FieldInfo> cols, std::vector<std::vector<vb::Variant>> rows)
      : cols_(std::move(cols)), rows_(std::move(rows)) {}
  const std::vector<FieldInfo>& Columns() override { return cols_; }
  bool Fetch(std::vector<vb::Variant>& values) override {
    if (next_ >= rows_.size()) return false;
    values = std::move(rows_[next_++]);
    return true;
  }
  int64_t RowsAffected() override { return -1; }
  bool NextResult() override { return false; }

 private:
  std::vector<FieldInfo> cols_;
  std::vector<std::vector<vb::Variant>> rows_;
  size_t next_ = 0;
};

// Rows of a catalog call as optional texts, column by column.
using CatalogRow = std::vector<std::optional<std::string>>;

std::vector<CatalogRow> ReadCatalog(SQLHSTMT stmt) {
  std::vector<CatalogRow> rows;
  SQLSMALLINT n = 0;
  Check(SQLNumResultCols(stmt, &n), SQL_HANDLE_STMT, stmt);
  std::vector<char> buf(8192);
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt);
    CatalogRow row(std::max<size_t>(static_cast<size_t>(n), 20));
    for (SQLSMALLINT c = 1; c <= n; ++c) {
      SQLLEN ind = 0;
      SQLRETURN g =
          SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
      if (!SQL_SUCCEEDED(g) || ind == SQL_NULL_DATA) continue;
      row[static_cast<size_t>(c - 1)] = std::string(buf.data());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

vb::Variant TextOrNull(const std::optional<std::string>& s) { return s ? vb::Variant(*s) : vb::Variant::Null(); }
std::optional<int64_t> IntOf(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(s->c_str(), &end, 10);
  if (end == s->c_str()) return std::nullopt;
  return v;
}
vb::Variant IntOrNull(const std::optional<std::string>& s, int32_t type) {
  auto v = IntOf(s);
  if (!v) return vb::Variant::Null();
  try {
    return CoerceToType(type, vb::Variant(*v));
  } catch (const fdk::Error&) {
    return vb::Variant::Null();
  }
}

// A restriction as text, or nothing when it restricts nothing.
std::optional<std::string> Restriction(const std::vector<vb::Variant>& r, size_t i) {
  if (i >= r.size() || r[i].isEmpty() || r[i].isNull()) return std::nullopt;
  return vb::CStr(r[i]);
}

// ---- the session -----------------------------------------------------------

class OdbcStatement;

class OdbcSession : public ProviderSession {
 public:
  explicit OdbcSession(const OpenRequest& req) : request_(req) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &h), SQL_HANDLE_ENV, Environment());
    dbc_ = Handle(SQL_HANDLE_DBC, h);
    SQLRETURN rc;
    if (!req.driverConnectText.empty() || req.dsn.empty()) {
      std::string text = req.driverConnectText.empty() ? req.connectionText : req.driverConnectText;
      if (!req.userId.empty() && Upper(text).find("UID=") == std::string::npos) text += ";UID=" + req.userId;
      if (!req.password.empty() && Upper(text).find("PWD=") == std::string::npos) text += ";PWD=" + req.password;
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
    driverName_ = InfoText(SQL_DRIVER_NAME);
    traits_ = drivermap::TraitsOfDriver(driverName_.empty() ? req.driverName : driverName_);
    if (!req.driverName.empty()) {
      drivermap::DriverTraits byName = drivermap::TraitsOfDriver(req.driverName);
      traits_.safeStatistics = traits_.safeStatistics && byName.safeStatistics;
      traits_.hasPrimaryKeys = traits_.hasPrimaryKeys && byName.hasPrimaryKeys;
    }
    quote_ = InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    if (quote_ == " ") quote_.clear();
  }

  ~OdbcSession() override {
    // A transaction left open is rolled back, so the disconnect succeeds.
    if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    token_.reset();
  }

  std::unique_ptr<ProviderResult> Execute(const std::string& text,
                                          const std::vector<ParameterValue>& parameters) override {
    Handle stmt = NewStatement();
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
    Check(rc, SQL_HANDLE_STMT, stmt.get());
    return std::make_unique<OdbcResult>(std::move(stmt), std::move(bound), token_);
  }

  std::unique_ptr<ProviderStatement> Prepare(const std::string& text) override;

  void BeginTrans() override {
    if (inTransaction_)
      throw fdk::Error(kProviderError, kSource, "Only one transaction can be active on this session.");
    Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, dbc_.get());
    inTransaction_ = true;
  }
  void CommitTrans() override { EndTransaction(SQL_COMMIT); }
  void RollbackTrans() override { EndTransaction(SQL_ROLLBACK); }

  std::unique_ptr<ProviderResult> OpenSchema(int32_t schema, const std::vector<vb::Variant>& r) override;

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

  std::string DefaultDatabase() override {
    SQLCHAR buf[512] = {0};
    SQLINTEGER len = 0;
    if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf - 1, &len)))
      return reinterpret_cast<char*>(buf);
    return InfoText(SQL_DATABASE_NAME);
  }

  void SetDefaultDatabase(const std::string& name) override {
    Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_CURRENT_CATALOG,
                            reinterpret_cast<SQLPOINTER>(const_cast<char*>(name.c_str())), SQL_NTS),
          SQL_HANDLE_DBC, dbc_.get());
  }

  std::string QuoteIdentifier(const std::string& name) override {
    if (quote_.empty()) return name;
    std::string out = quote_;
    for (char c : name) {
      out += c;
      if (std::string(1, c) == quote_) out += c;
    }
    return out + quote_;
  }

  std::string ProviderName() override { return "MSDASQL"; }

  Handle NewStatement() {
    SQLHANDLE h = SQL_NULL_HANDLE;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &h), SQL_HANDLE_DBC, dbc_.get());
    return Handle(SQL_HANDLE_STMT, h);
  }

 private:
  struct PropertyDef {
    std::string name;
    std::function<std::optional<vb::Variant>(OdbcSession&)> read;
  };

  std::string InfoText(SQLUSMALLINT info) {
    SQLCHAR buf[1024] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), info, buf, sizeof buf - 1, &len))) return {};
    return reinterpret_cast<char*>(buf);
  }
  std::optional<SQLUINTEGER> InfoNumber(SQLUSMALLINT info) {
    SQLUINTEGER v = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), info, &v, sizeof v, nullptr))) return std::nullopt;
    return v;
  }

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
    SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTransaction_ = false;
    if (!SQL_SUCCEEDED(rc)) Throw(SQL_HANDLE_DBC, dbc_.get());
  }

  // Catalog arguments: a restriction or NULL.
  static SQLCHAR* Arg(std::optional<std::string>& s) { return s ? reinterpret_cast<SQLCHAR*>(s->data()) : nullptr; }
  static SQLSMALLINT ArgLen(const std::optional<std::string>& s) { return s ? SQL_NTS : 0; }

  std::unique_ptr<ProviderResult> Tables(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Columns(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Indexes(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> PrimaryKeys(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> ProviderTypes(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Catalogs(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Schemata(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> Procedures(const std::vector<vb::Variant>& r);
  std::unique_ptr<ProviderResult> ProcedureParameters(const std::vector<vb::Variant>& r);
  std::vector<CatalogRow> PrimaryKeyRows(std::optional<std::string> cat, std::optional<std::string> sch,
                                         std::optional<std::string> table);

  OpenRequest request_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  Handle dbc_;
  std::string driverName_;
  std::string quote_;
  drivermap::DriverTraits traits_;
  bool inTransaction_ = false;
};

class OdbcStatement : public ProviderStatement {
 public:
  OdbcStatement(Handle stmt, SessionToken token) : stmt_(std::move(stmt)), token_(std::move(token)) {}
  ~OdbcStatement() override {
    if (token_.expired()) stmt_.Release();
  }
  std::unique_ptr<ProviderResult> Execute(const std::vector<ParameterValue>& parameters) override {
    if (token_.expired()) RaiseAdo(adErrInvalidConnection, "ADODB.Command");
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    SQLFreeStmt(stmt_.get(), SQL_RESET_PARAMS);
    BindParameters(stmt_.get(), parameters, bound_);
    Check(SQLExecute(stmt_.get()), SQL_HANDLE_STMT, stmt_.get());
    return std::make_unique<OdbcResult>(stmt_.get(), token_);
  }

 private:
  Handle stmt_;
  SessionToken token_;
  std::vector<BoundParameter> bound_;
};

// ---- schema rowsets --------------------------------------------------------

namespace {
// Keeps the rows whose column `col` equals the restriction (when given).
void KeepEqual(std::vector<std::vector<vb::Variant>>& rows, size_t col, const std::optional<std::string>& want,
               bool caseBlind = false) {
  if (!want) return;
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const std::vector<vb::Variant>& row) {
                              if (row[col].isNull()) return true;
                              std::string v = vb::CStr(row[col]);
                              return caseBlind ? !SameName(v, *want) : v != *want;
                            }),
             rows.end());
}

std::vector<vb::Variant> EmptyRow(int32_t schema) {
  return std::vector<vb::Variant>(SchemaColumns(schema).size(), vb::Variant::Null());
}

size_t C(int32_t schema, const char* name) { return static_cast<size_t>(SchemaColumnIndex(schema, name)); }
}  // namespace

std::unique_ptr<ProviderResult> OdbcSession::OpenSchema(int32_t schema, const std::vector<vb::Variant>& r) {
  switch (schema) {
    case adSchemaTables: return Tables(r);
    case adSchemaColumns: return Columns(r);
    case adSchemaIndexes: return Indexes(r);
    case adSchemaPrimaryKeys: return PrimaryKeys(r);
    case adSchemaProviderTypes: return ProviderTypes(r);
    case adSchemaCatalogs: return Catalogs(r);
    case adSchemaSchemata: return Schemata(r);
    case adSchemaProcedures: return Procedures(r);
    case adSchemaProcedureParameters: return ProcedureParameters(r);
    default: RaiseAdo(adErrFeatureNotAvailable, "ADODB.Connection");
  }
}

std::unique_ptr<ProviderResult> OdbcSession::Tables(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaTables;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), type = Restriction(r, 3);
  Handle stmt = NewStatement();
  Check(SQLTables(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name), Arg(type),
                  ArgLen(type)),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "TABLE_TYPE")] = TextOrNull(cr[3]);
    row[C(s, "DESCRIPTION")] = cr.size() > 4 ? TextOrNull(cr[4]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  // The driver reads names as patterns ("_" matches any character): keep
  // the rows that match exactly, in the driver's letter case rules.
  KeepEqual(rows, C(s, "TABLE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "TABLE_NAME"), name, true);
  KeepEqual(rows, C(s, "TABLE_TYPE"), type);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::Columns(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaColumns;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), col = Restriction(r, 3);
  Handle stmt = NewStatement();
  Check(SQLColumns(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name), Arg(col),
                   ArgLen(col)),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    int sqlType = static_cast<int>(IntOf(cr[4]).value_or(SQL_VARCHAR));
    // SQL_DATA_TYPE (column 14) holds the verbose type; the concise one is 5.
    bool isUnsigned = false;
    std::optional<int64_t> size = IntOf(cr[6]);
    std::optional<int64_t> digits = IntOf(cr[8]);
    bool nullable = IntOf(cr[10]).value_or(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[3]);
    row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr.size() > 16 ? cr[16] : std::nullopt, adUnsignedInt);
    std::optional<std::string> def = cr.size() > 12 ? cr[12] : std::nullopt;
    row[C(s, "COLUMN_HASDEFAULT")] = def.has_value();
    row[C(s, "COLUMN_DEFAULT")] = TextOrNull(def);
    uint32_t flags = kColumnFlagWriteUnknown;
    if (nullable) flags |= kColumnFlagNullable | kColumnFlagMayBeNull;
    if (SqlTypeIsLong(sqlType)) flags |= kColumnFlagLong;
    if (SqlTypeIsFixedLength(sqlType)) flags |= kColumnFlagFixedLength;
    row[C(s, "COLUMN_FLAGS")] = static_cast<int64_t>(flags);
    row[C(s, "IS_NULLABLE")] = nullable;
    row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, isUnsigned));
    if (SqlTypeIsText(sqlType) || SqlTypeIsBinary(sqlType)) {
      row[C(s, "CHARACTER_MAXIMUM_LENGTH")] = size ? vb::Variant(*size) : vb::Variant::Null();
      row[C(s, "CHARACTER_OCTET_LENGTH")] = IntOrNull(cr.size() > 15 ? cr[15] : std::nullopt, adUnsignedInt);
    } else if (IsDateType(AdoTypeOfSql(sqlType, false))) {
      row[C(s, "DATETIME_PRECISION")] = digits ? vb::Variant(*digits) : vb::Variant::Null();
    } else {
      if (size)
        row[C(s, "NUMERIC_PRECISION")] = CoerceToType(adUnsignedSmallInt, vb::Variant(std::min<int64_t>(*size, 65535)));
      int32_t t = AdoTypeOfSql(sqlType, false);
      if (digits && (t == adNumeric || t == adDecimal))
        row[C(s, "NUMERIC_SCALE")] = CoerceToType(adSmallInt, vb::Variant(*digits));
    }
    row[C(s, "DESCRIPTION")] = cr.size() > 11 ? TextOrNull(cr[11]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  KeepEqual(rows, C(s, "TABLE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "TABLE_NAME"), name, true);
  KeepEqual(rows, C(s, "COLUMN_NAME"), col, true);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::vector<CatalogRow> OdbcSession::PrimaryKeyRows(std::optional<std::string> cat, std::optional<std::string> sch,
                                                    std::optional<std::string> table) {
  if (!traits_.hasPrimaryKeys || !table) return {};
  Handle stmt = NewStatement();
  SQLRETURN rc = SQLPrimaryKeys(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(table), ArgLen(table));
  if (!SQL_SUCCEEDED(rc)) return {};
  std::vector<CatalogRow> rows = ReadCatalog(stmt.get());
  std::sort(rows.begin(), rows.end(),
            [](const CatalogRow& a, const CatalogRow& b) { return IntOf(a[4]).value_or(0) < IntOf(b[4]).value_or(0); });
  return rows;
}

std::unique_ptr<ProviderResult> OdbcSession::PrimaryKeys(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaPrimaryKeys;
  std::vector<std::vector<vb::Variant>> rows;
  for (auto& cr : PrimaryKeyRows(Restriction(r, 0), Restriction(r, 1), Restriction(r, 2))) {
    auto row = EmptyRow(s);
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[3]);
    row[C(s, "ORDINAL")] = IntOrNull(cr[4], adUnsignedInt);
    row[C(s, "PK_NAME")] = cr.size() > 5 ? TextOrNull(cr[5]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::Indexes(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaIndexes;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), index = Restriction(r, 2), type = Restriction(r, 3),
       table = Restriction(r, 4);
  std::vector<std::vector<vb::Variant>> rows;
  // The driver needs a table; without one there is nothing it can be asked.
  if (!table || !traits_.safeStatistics) return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
  std::vector<CatalogRow> pk = PrimaryKeyRows(cat, sch, table);
  std::vector<std::string> pkColumns;
  std::optional<std::string> pkName;
  for (auto& p : pk) {
    if (p[3]) pkColumns.push_back(*p[3]);
    if (p.size() > 5 && p[5]) pkName = p[5];
  }
  Handle stmt = NewStatement();
  Check(SQLStatistics(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(table), ArgLen(table),
                      SQL_INDEX_ALL, SQL_QUICK),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<CatalogRow> stats = ReadCatalog(stmt.get());
  // Column lists per index, to recognise the primary key by its columns.
  std::vector<std::pair<std::string, std::vector<std::string>>> byIndex;
  for (auto& cr : stats) {
    if (IntOf(cr[6]).value_or(SQL_TABLE_STAT) == SQL_TABLE_STAT || !cr[5]) continue;
    auto it = std::find_if(byIndex.begin(), byIndex.end(), [&](const auto& e) { return e.first == *cr[5]; });
    if (it == byIndex.end()) byIndex.push_back({*cr[5], {}}), it = byIndex.end() - 1;
    if (cr[8]) it->second.push_back(*cr[8]);
  }
  auto isPrimary = [&](const std::string& indexName) {
    if (pkColumns.empty()) return false;
    if (pkName && SameName(*pkName, indexName)) return true;
    for (const auto& e : byIndex)
      if (e.first == indexName) return e.second == pkColumns;
    return false;
  };
  bool pkSeen = false;
  for (auto& cr : stats) {
    int64_t statType = IntOf(cr[6]).value_or(SQL_TABLE_STAT);
    if (statType == SQL_TABLE_STAT || !cr[5]) continue;
    auto row = EmptyRow(s);
    bool primary = isPrimary(*cr[5]);
    pkSeen = pkSeen || primary;
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "INDEX_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "INDEX_SCHEMA")] = TextOrNull(cr[4]);
    row[C(s, "INDEX_NAME")] = TextOrNull(cr[5]);
    row[C(s, "PRIMARY_KEY")] = primary;
    row[C(s, "UNIQUE")] = IntOf(cr[3]).value_or(1) == 0;
    row[C(s, "CLUSTERED")] = statType == SQL_INDEX_CLUSTERED;
    row[C(s, "TYPE")] = vb::Variant(int32_t{statType == SQL_INDEX_HASHED ? 2 : 1});
    row[C(s, "NULLS")] = vb::Variant(int32_t{1});
    row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr[7], adUnsignedInt);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[8]);
    row[C(s, "COLLATION")] =
        cr[9] ? vb::Variant(int16_t{static_cast<int16_t>(*cr[9] == "D" ? 2 : 1)}) : vb::Variant::Null();
    row[C(s, "CARDINALITY")] = IntOrNull(cr[10], adUnsignedBigInt);
    row[C(s, "PAGES")] = IntOrNull(cr[11], adInteger);
    row[C(s, "FILTER_CONDITION")] = cr.size() > 12 ? TextOrNull(cr[12]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  // A key without an index of its own (SQLite's INTEGER PRIMARY KEY) still
  // shows as the primary index, so key lookups through this rowset find it.
  if (!pkSeen && !pk.empty()) {
    int32_t ordinal = 0;
    for (auto& p : pk) {
      auto row = EmptyRow(s);
      row[C(s, "TABLE_CATALOG")] = TextOrNull(p[0]);
      row[C(s, "TABLE_SCHEMA")] = TextOrNull(p[1]);
      row[C(s, "TABLE_NAME")] = TextOrNull(p[2]);
      row[C(s, "INDEX_NAME")] = vb::Variant(pkName.value_or("PrimaryKey"));
      row[C(s, "PRIMARY_KEY")] = true;
      row[C(s, "UNIQUE")] = true;
      row[C(s, "CLUSTERED")] = false;
      row[C(s, "TYPE")] = vb::Variant(int32_t{1});
      row[C(s, "ORDINAL_POSITION")] = vb::Variant(int64_t{++ordinal});
      row[C(s, "COLUMN_NAME")] = TextOrNull(p[3]);
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, C(s, "INDEX_NAME"), index);
  KeepEqual(rows, C(s, "TYPE"), type);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::ProviderTypes(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProviderTypes;
  Handle stmt = NewStatement();
  Check(SQLGetTypeInfo(stmt.get(), SQL_ALL_TYPES), SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  auto boolOf = [](const std::optional<std::string>& v) -> vb::Variant {
    auto i = IntOf(v);
    if (!i) return vb::Variant::Null();
    return *i != 0;
  };
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    int sqlType = static_cast<int>(IntOf(cr[1]).value_or(SQL_VARCHAR));
    bool isUnsigned = IntOf(cr[9]).value_or(0) != 0;
    bool isInteger =
        sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_TINYINT || sqlType == SQL_BIGINT;
    row[C(s, "TYPE_NAME")] = TextOrNull(cr[0]);
    row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, isInteger && isUnsigned));
    row[C(s, "COLUMN_SIZE")] = IntOrNull(cr[2], adUnsignedInt);
    row[C(s, "LITERAL_PREFIX")] = TextOrNull(cr[3]);
    row[C(s, "LITERAL_SUFFIX")] = TextOrNull(cr[4]);
    row[C(s, "CREATE_PARAMS")] = TextOrNull(cr[5]);
    row[C(s, "IS_NULLABLE")] = IntOf(cr[6]) ? vb::Variant(IntOf(cr[6]).value() == SQL_NULLABLE) : vb::Variant::Null();
    row[C(s, "CASE_SENSITIVE")] = boolOf(cr[7]);
    row[C(s, "SEARCHABLE")] = IntOrNull(cr[8], adUnsignedInt);
    row[C(s, "UNSIGNED_ATTRIBUTE")] = boolOf(cr[9]);
    row[C(s, "FIXED_PREC_SCALE")] = boolOf(cr[10]);
    row[C(s, "AUTO_UNIQUE_VALUE")] = cr[11] ? boolOf(cr[11]) : vb::Variant(false);
    row[C(s, "LOCAL_TYPE_NAME")] = TextOrNull(cr[12]);
    row[C(s, "MINIMUM_SCALE")] = IntOrNull(cr[13], adSmallInt);
    row[C(s, "MAXIMUM_SCALE")] = IntOrNull(cr[14], adSmallInt);
    row[C(s, "IS_LONG")] = SqlTypeIsLong(sqlType);
    row[C(s, "BEST_MATCH")] = true;
    row[C(s, "IS_FIXEDLENGTH")] = SqlTypeIsFixedLength(sqlType);
    rows.push_back(std::move(row));
  }
  if (auto dt = Restriction(r, 0)) KeepEqual(rows, C(s, "DATA_TYPE"), dt);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::Catalogs(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaCatalogs;
  std::vector<std::vector<vb::Variant>> rows;
  Handle stmt = NewStatement();
  std::optional<std::string> all = std::string(SQL_ALL_CATALOGS), none = std::string();
  std::optional<std::string> none2 = std::string(), none3 = std::string();
  if (SQL_SUCCEEDED(
          SQLTables(stmt.get(), Arg(all), SQL_NTS, Arg(none), SQL_NTS, Arg(none2), SQL_NTS, Arg(none3), SQL_NTS))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      if (!cr[0] || cr[0]->empty()) continue;
      auto row = EmptyRow(s);
      row[0] = *cr[0];
      rows.push_back(std::move(row));
    }
  }
  if (rows.empty()) {
    std::string current = DefaultDatabase();
    if (!current.empty()) {
      auto row = EmptyRow(s);
      row[0] = current;
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, 0, Restriction(r, 0));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::Schemata(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaSchemata;
  std::vector<std::vector<vb::Variant>> rows;
  Handle stmt = NewStatement();
  std::optional<std::string> none = std::string(), all = std::string(SQL_ALL_SCHEMAS);
  std::optional<std::string> none2 = std::string(), none3 = std::string();
  if (SQL_SUCCEEDED(
          SQLTables(stmt.get(), Arg(none), SQL_NTS, Arg(all), SQL_NTS, Arg(none2), SQL_NTS, Arg(none3), SQL_NTS))) {
    std::string current = DefaultDatabase();
    for (auto& cr : ReadCatalog(stmt.get())) {
      if (!cr[1] || cr[1]->empty()) continue;
      auto row = EmptyRow(s);
      row[C(s, "CATALOG_NAME")] = cr[0] && !cr[0]->empty() ? vb::Variant(*cr[0]) : vb::Variant(current);
      row[C(s, "SCHEMA_NAME")] = *cr[1];
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, C(s, "CATALOG_NAME"), Restriction(r, 0));
  KeepEqual(rows, C(s, "SCHEMA_NAME"), Restriction(r, 1));
  KeepEqual(rows, C(s, "SCHEMA_OWNER"), Restriction(r, 2));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::Procedures(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProcedures;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2);
  std::vector<std::vector<vb::Variant>> rows;
  Handle stmt = NewStatement();
  if (SQL_SUCCEEDED(SQLProcedures(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name)))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      auto row = EmptyRow(s);
      row[C(s, "PROCEDURE_CATALOG")] = TextOrNull(cr[0]);
      row[C(s, "PROCEDURE_SCHEMA")] = TextOrNull(cr[1]);
      row[C(s, "PROCEDURE_NAME")] = TextOrNull(cr[2]);
      int64_t odbcType = IntOf(cr.size() > 7 ? cr[7] : std::nullopt).value_or(SQL_PT_UNKNOWN);
      // OLE DB: 1 unknown, 2 procedure, 3 function.
      row[C(s, "PROCEDURE_TYPE")] = vb::Variant(
          int16_t{static_cast<int16_t>(odbcType == SQL_PT_PROCEDURE ? 2 : (odbcType == SQL_PT_FUNCTION ? 3 : 1))});
      row[C(s, "DESCRIPTION")] = cr.size() > 6 ? TextOrNull(cr[6]) : vb::Variant::Null();
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, C(s, "PROCEDURE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "PROCEDURE_NAME"), name, true);
  KeepEqual(rows, C(s, "PROCEDURE_TYPE"), Restriction(r, 3));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcSession::ProcedureParameters(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProcedureParameters;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), param = Restriction(r, 3);
  std::vector<std::vector<vb::Variant>> rows;
  Handle stmt = NewStatement();
  if (SQL_SUCCEEDED(SQLProcedureColumns(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name),
                                        ArgLen(name), Arg(param), ArgLen(param)))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      int64_t columnType = IntOf(cr[4]).value_or(SQL_PARAM_TYPE_UNKNOWN);
      if (columnType == SQL_RESULT_COL) continue;
      auto row = EmptyRow(s);
      int sqlType = static_cast<int>(IntOf(cr[5]).value_or(SQL_VARCHAR));
      row[C(s, "PROCEDURE_CATALOG")] = TextOrNull(cr[0]);
      row[C(s, "PROCEDURE_SCHEMA")] = TextOrNull(cr[1]);
      row[C(s, "PROCEDURE_NAME")] = TextOrNull(cr[2]);
      row[C(s, "PARAMETER_NAME")] = TextOrNull(cr[3]);
      row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr.size() > 17 ? cr[17] : std::nullopt, adUnsignedSmallInt);
      // OLE DB: 1 input, 2 input/output, 3 output, 4 return value.
      int32_t ptype = columnType == SQL_PARAM_INPUT_OUTPUT ? 2
                      : columnType == SQL_PARAM_OUTPUT     ? 3
                      : columnType == SQL_RETURN_VALUE     ? 4
                                                           : 1;
      row[C(s, "PARAMETER_TYPE")] = vb::Variant(ptype);
      std::optional<std::string> def = cr.size() > 13 ? cr[13] : std::nullopt;
      row[C(s, "PARAMETER_HASDEFAULT")] = def.has_value();
      row[C(s, "PARAMETER_DEFAULT")] = TextOrNull(def);
      row[C(s, "IS_NULLABLE")] = IntOf(cr[11]).value_or(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
      row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, false));
      if (SqlTypeIsText(sqlType) || SqlTypeIsBinary(sqlType)) {
        row[C(s, "CHARACTER_MAXIMUM_LENGTH")] = IntOrNull(cr[7], adUnsignedInt);
        row[C(s, "CHARACTER_OCTET_LENGTH")] = IntOrNull(cr.size() > 16 ? cr[16] : std::nullopt, adUnsignedInt);
      } else {
        row[C(s, "NUMERIC_PRECISION")] = IntOrNull(cr[7], adUnsignedSmallInt);
        row[C(s, "NUMERIC_SCALE")] = IntOrNull(cr[9], adSmallInt);
      }
      row[C(s, "DESCRIPTION")] = TextOrNull(cr[12]);
      row[C(s, "TYPE_NAME")] = TextOrNull(cr[6]);
      row[C(s, "LOCAL_TYPE_NAME")] = TextOrNull(cr[6]);
      rows.push_back(std::move(row));
    }
  }
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderStatement> OdbcSession::Prepare(const std::string& text) {
  Handle stmt = NewStatement();
  Check(SQLPrepare(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS), SQL_HANDLE_STMT,
        stmt.get());
  return std::make_unique<OdbcStatement>(std::move(stmt), token_);
}

}  // namespace

std::unique_ptr<ProviderSession> OpenOdbcSession(const OpenRequest& request) {
  return std::make_unique<OdbcSession>(request);
}

}  // namespace ado
