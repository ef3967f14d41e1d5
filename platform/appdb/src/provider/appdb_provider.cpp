// ADO sessions over appdb::Database: results become our recordsets with
// ADO types taken from the declared column types.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

#include <sql.h>

#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/recordset.h"
#include "ado/row_sink.h"
#include "ado/schema.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "appdb/jet_translator.h"
#include "drivermap/drivermap.h"
#include "sqlite_api.h"
#include "stepping_result.h"
#include "vb/error.h"
#include "vb/text.h"

namespace appdb {

using vb::SameName;
using vb::Upper;

namespace {

// Serves both as the source named in errors raised here and as the provider name a session
// reports, through ProviderName() and the "Provider Name" property, so a change shows in all three
// places.
constexpr const char* kSource = "Microsoft.Jet.OLEDB.4.0";

// The statements run here carry ODBC links with their passwords; no part
// of one reaches the caller in the clear.
[[noreturn]] void Rethrow(const fdk::Error& e) {
  // Only the description survives, after masking. The caught error's own number and source are
  // replaced, so callers cannot tell engine failures apart by number.
  throw fdk::Error(ado::kProviderError, kSource, MaskSecrets(e.description()));
}

// Turns a caller's variant into an engine value by testing its held type one by one. Empty and
// Null both become monostate, which ToVariant maps back to Null. Integers of each width widen to
// int64_t, and a Boolean binds as 1 or 0.
Value ToValue(const vb::Variant& v) {
  if (v.isEmpty() || v.isNull()) return std::monostate{};
  if (auto b = v.get_if<bool>()) return static_cast<int64_t>(*b ? 1 : 0);
  if (auto i = v.get_if<int16_t>()) return static_cast<int64_t>(*i);
  if (auto i = v.get_if<int32_t>()) return static_cast<int64_t>(*i);
  if (auto i = v.get_if<int64_t>()) return *i;
  if (auto i = v.get_if<uint8_t>()) return static_cast<int64_t>(*i);
  if (auto f = v.get_if<float>()) return static_cast<double>(*f);
  if (auto d = v.get_if<double>()) return *d;
  // Currency holds its amount as an integer scaled by 10000, so a scaled value of 125000 binds as
  // 12.5.
  if (auto c = v.get_if<vb::Currency>()) return static_cast<double>(c->scaled) / 10000.0;
  // Dates bound as parameters take the one text form.
  if (auto d = v.get_if<vb::Date>()) return vb::FormatIsoDateTime(*d);
  // As its text: a column of numeric affinity makes it the number, one of
  // text affinity (numbers wider than a double) keeps every digit.
  if (auto d = v.get_if<vb::Decimal>()) return d->text;
  if (auto s = v.get_if<std::string>()) return *s;
  if (auto b = v.get_if<vb::Bytes>()) return *b;
  // Reached when no test above matched. Throwing here keeps an unsupported value from being bound
  // silently as a null.
  throw fdk::Error(ado::kProviderError, kSource, "An object cannot be a parameter value.");
}

// The ADO type of a declared type, with the driver map's rule for which
// text is long: TEXT is ordinary text of a bound width, LONGTEXT (how Jet's
// memo is written here) long, as the engine and the ODBC provider see them.
int32_t FieldTypeOfDeclType(const std::string& declType, int32_t type, int64_t& size) {
#ifdef FD_HAVE_DRIVERMAP
  // Types other than text pass through with size untouched; only text has the long-or-ordinary
  // question to settle.
  if (type != ado::adVarWChar && type != ado::adWChar && type != ado::adLongVarWChar) return type;
  // The clamp comes before the cast because a negative size turned unsigned would read as an
  // enormous width.
  auto rule = drivermap::ClassifyColumn(drivermap::DriverFamily::Sqlite, SQL_VARCHAR,
                                        static_cast<uint64_t>(std::max<int64_t>(size, 0)), declType);
  if (rule.kind == drivermap::ColumnClass::Text) {
    size = static_cast<int64_t>(rule.width);
    // A long type that the rule finds bounded is demoted to adVarWChar, while adVarWChar and
    // adWChar stay as they were. The caller's size has already been replaced by the rule's width.
    return type == ado::adLongVarWChar ? ado::adVarWChar : type;
  }
  if (rule.kind == drivermap::ColumnClass::LongText) {
    size = 1073741823;
    return ado::adLongVarWChar;
  }
#else
  (void)declType;
  (void)size;
#endif
  // Text that the rule puts in neither class keeps the type and size it came with. Without the
  // driver map this is the only path, so nothing is reclassified.
  return type;
}

// The ADO type of a result column, and its size.
int32_t TypeOfColumn(const ResultColumn& c, int64_t& size) {
  // size must be seeded first: the call below reads it as the column's width before possibly
  // overwriting it.
  size = c.size;
  return FieldTypeOfDeclType(c.declType, c.adoType, size);
}

// The form of TypeOfColumn for callers that need no size. Stepping passes it to SteppingResult as
// the callback that names a column's value type.
int32_t ValueTypeOfColumn(const ResultColumn& c) {
  int64_t size = 0;
  return TypeOfColumn(c, size);
}

// "NUMERIC(10,2)" gives precision 10 and scale 2; a numeric declared
// without them keeps 18 digits and no scale.
void DeclaredPrecision(const std::string& declType, ado::FieldInfo& f) {
  // Set before any parsing, so that each early return below leaves a usable precision behind.
  f.precision = 18;
  const size_t open = declType.find('(');
  if (open == std::string::npos) return;
  char* end = nullptr;
  // end is left on the first character after the digits, the comma in "NUMERIC(10,2)". Without
  // digits strtol gives 0, which the range check below rejects.
  const long precision = std::strtol(declType.c_str() + open + 1, &end, 10);
  // precision is stored in a uint8_t, so a number above 255 would wrap; such a declaration keeps
  // the default of 18.
  if (precision < 1 || precision > 255) return;
  f.precision = static_cast<uint8_t>(precision);
  while (*end == ' ') ++end;
  if (*end != ',') return;
  const long scale = std::strtol(end + 1, nullptr, 10);
  // A scale larger than the precision is ignored: "NUMERIC(5,8)" sets precision 5 and leaves the
  // scale as it was. strtol skips leading blanks, so "10, 2" reads the same as "10,2".
  if (scale >= 0 && scale <= precision) f.numericScale = static_cast<uint8_t>(scale);
}

// Joins what the engine says of a result column with the table column it came from. HeldResult
// calls it directly and SteppingResult receives it as a callback, so held and stepped results
// describe their fields alike.
ado::FieldInfo FieldOf(const ResultColumn& c, const ColumnOrigin& origin) {
  ado::FieldInfo f;
  f.name = c.name;
  int64_t size = 0;
  f.type = TypeOfColumn(c, size);
  f.definedSize = size;
  f.attributes = ado::adFldUpdatable | (c.nullable ? ado::adFldIsNullable | ado::adFldMayBeNull : 0);
  if (origin.primaryKey) f.attributes |= ado::adFldKeyColumn;
  f.baseTable = origin.table;
  f.baseColumn = origin.column;
  // Tests the resolved type, not c.adoType, since the driver map may have turned ordinary text
  // long or long text ordinary. That is why the type is settled before the attributes are
  // completed.
  if (f.type == ado::adLongVarWChar || f.type == ado::adLongVarBinary) f.attributes |= ado::adFldLong;
  if (f.type == ado::adNumeric) DeclaredPrecision(c.declType, f);
  return ado::CompleteFieldInfo(f);
}

// The rows of a statement put into a recordset's columns as the statement
// steps, each value as ToVariant gives it, without a Value or a Variant
// made for a text.
class SteppedRows final : public RowConsumer {
 public:
  void Row(sqlite3_stmt* s, const std::vector<ResultColumn>& columns) override {
    // The buffer waits for the first row, when the column count is known. A statement that returns
    // no rows therefore leaves it null, and the users of rows() must test for that.
    if (!buffer_) {
      buffer_ = std::make_unique<ado::RowBuffer>(columns.size());
      types_.assign(columns.size(), 0);
    }
    ado::RowSink& sink = buffer_->sink();
    for (size_t i = 0; i < columns.size(); ++i) {
      int32_t& type = types_[i];
      // A column's type is worked out at its first non-null value and then reused, which spares
      // the classification on later rows. Until then PutColumn is passed type 0, and a column
      // holding nothing but nulls stays at 0 throughout.
      if (type == 0 && sqlite3_column_type(s, static_cast<int>(i)) != SQLITE_NULL) {
        int64_t size = 0;
        type = TypeOfColumn(columns[i], size);
      }
      PutColumn(sink, s, i, type);
    }
    // Closes the row once each column has been put, in column order.
    sink.EndRow();
  }
  // Nothing when no row came.
  ado::RowBuffer* rows() { return buffer_.get(); }

 private:
  std::unique_ptr<ado::RowBuffer> buffer_;
  std::vector<int32_t> types_;  // 0 until a column's first value
};

// One result of the engine, read at once: held whole, or stepped straight
// into the recordset's columns.
class HeldResult final : public ado::ProviderResult, public ado::FillsRows {
 public:
  // Takes a result the engine has already read whole; its rows stay in result_.rows and are
  // converted one at a time by Fetch.
  explicit HeldResult(Result r) : result_(std::move(r)) { Describe(); }
  // Runs jet on db, its rows stepped into columns.
  HeldResult(Database& db, std::string_view jet, const std::vector<Value>& params)
      : stepped_(std::make_unique<SteppedRows>()) {
    // The statement runs to its end here, with stepped_ receiving the rows. Describe comes after
    // because the columns are known only from the returned result.
    result_ = db.Execute(jet, params, stepped_.get());
    Describe();
  }
  HeldResult(std::vector<ado::FieldInfo> fields, std::vector<std::vector<vb::Variant>> rows)
      : fields_(std::move(fields)), schemaRows_(std::move(rows)) {
    // Marks the schema rowset as row-returning even when it has no rows, so RowsAffected gives -1
    // and not a count.
    result_.hasRows = true;
  }
  const std::vector<ado::FieldInfo>& Columns() override { return fields_; }
  // Reads from one of three stores: the stepped buffer, the ready-made schema rows, or the
  // engine's own rows. at_ counts through whichever is in use, and false means the end.
  bool Fetch(std::vector<vb::Variant>& values) override {
    if (stepped_) {
      const ado::RowBuffer* rows = stepped_->rows();
      if (!rows || at_ >= rows->rows()) return false;
      rows->Values(at_++, values);
      return true;
    }
    // An engine result without rows also takes this branch: schemaRows_ is empty too, so the first
    // call returns false.
    if (!schemaRows_.empty() || result_.rows.empty()) {
      if (at_ >= schemaRows_.size()) return false;
      values = schemaRows_[at_++];
      return true;
    }
    if (at_ >= result_.rows.size()) return false;
    auto& row = result_.rows[at_++];
    values.resize(row.size());
    // Relies on Describe having made one field for each column, in the same order, because the
    // row's values index fields_ directly.
    for (size_t i = 0; i < row.size(); ++i) values[i] = ToVariant(row[i], fields_[i].type);
    // Each row is fetched once: its engine copy goes as soon as it is converted.
    std::vector<Value>().swap(row);
    return true;
  }
  // Hands the whole buffer to the recordset in one step instead of row by row. False means nothing
  // was transferred and the caller has to use Fetch.
  bool FillRows(ado::RowSink& sink) override {
    // Rows fetched one by one already: the rest go the same way.
    if (!stepped_ || at_ > 0) return false;
    // A null buffer means the statement gave no rows. That still counts as filled, so the function
    // goes on to return true.
    if (ado::RowBuffer* rows = stepped_->rows()) sink.TakeRows(*rows);
    // The buffer has been given away, so it is dropped; a second FillRows then returns false and
    // cannot deliver the rows twice.
    stepped_.reset();
    return true;
  }
  int64_t RowsAffected() override { return result_.hasRows ? -1 : result_.rowsAffected; }
  bool NextResult() override { return false; }

 private:
  // Builds fields_ from the engine's columns. A statement that returns no rows, such as an update,
  // is left with no fields at all.
  void Describe() {
    if (!result_.hasRows) return;
    // origins may be shorter than columns; a column beyond its end gets a default ColumnOrigin
    // rather than an out-of-range read.
    for (size_t i = 0; i < result_.columns.size(); ++i)
      fields_.push_back(FieldOf(result_.columns[i], i < result_.origins.size() ? result_.origins[i] : ColumnOrigin{}));
  }

  std::unique_ptr<SteppedRows> stepped_;
  Result result_;
  std::vector<ado::FieldInfo> fields_;
  std::vector<std::vector<vb::Variant>> schemaRows_;
  // Index of the next row to fetch. A value above 0 also tells FillRows that reading row by row
  // has begun.
  size_t at_ = 0;
};

// Keeps the input values in their order and drops output-only and return-value parameters. For
// input, output, input the engine receives two values, the third parameter's being second.
std::vector<Value> Params(const std::vector<ado::ParameterValue>& parameters) {
  std::vector<Value> out;
  for (const auto& p : parameters)
    if (p.direction == ado::adParamInput || p.direction == ado::adParamInputOutput) out.push_back(ToValue(p.value));
  return out;
}

// A result that steps its statement as it is fetched; its failures are
// masked as every other failure here is.
class MaskedStepping final : public ado::ProviderResult {
 public:
  explicit MaskedStepping(std::unique_ptr<SteppingResult> inner) : inner_(std::move(inner)) {}
  const std::vector<ado::FieldInfo>& Columns() override { return inner_->Columns(); }
  bool Fetch(std::vector<vb::Variant>& values) override {
    try {
      // Stepping can fail on any row, long after the statement was opened, so the catch in
      // Stepping does not cover it and this one is needed.
      return inner_->Fetch(values);
    } catch (const fdk::Error& e) {
      Rethrow(e);
    }
  }
  int64_t RowsAffected() override { return inner_->RowsAffected(); }
  bool NextResult() override { return false; }

 private:
  std::unique_ptr<SteppingResult> inner_;
};

// The common path of both ExecuteForward methods. It masks failures in opening the cursor, and the
// wrapper it returns masks those that come while rows are fetched.
std::unique_ptr<ado::ProviderResult> Stepping(Database& db, std::string_view text,
                                              const std::vector<ado::ParameterValue>& parameters) {
  try {
    return std::make_unique<MaskedStepping>(
        std::make_unique<SteppingResult>(db.OpenCursor(text, Params(parameters)), ValueTypeOfColumn, FieldOf));
  } catch (const fdk::Error& e) {
    Rethrow(e);
  }
}

class Session;

// Holds the statement's text, not a compiled form: each execution hands the text to the database
// again with a fresh set of parameters.
class Statement final : public ado::ProviderStatement {
 public:
  Statement(Database& db, std::string text) : db_(db), text_(std::move(text)) {}
  std::unique_ptr<ado::ProviderResult> Execute(const std::vector<ado::ParameterValue>& parameters) override {
    try {
      return std::make_unique<HeldResult>(db_, text_, Params(parameters));
    } catch (const fdk::Error& e) {
      Rethrow(e);
    }
  }
  std::unique_ptr<ado::ProviderResult> ExecuteForward(const std::vector<ado::ParameterValue>& parameters) override {
    return Stepping(db_, text_, parameters);
  }

 private:
  // Refers to the database that the session owns, so a statement must not be used after its
  // session is gone.
  Database& db_;
  std::string text_;
};

// The restriction at position i, or empty when it restricts nothing.
std::string Restriction(const std::vector<vb::Variant>& r, size_t i) {
  // A restriction list may be shorter than the schema allows. A missing, Empty or Null entry gives
  // an empty string, and since callers test for that, an empty string passed by the user filters
  // nothing either.
  if (i >= r.size() || r[i].isEmpty() || r[i].isNull()) return {};
  return vb::CStr(r[i]);
}

struct TypeRow {
  const char* name;
  int32_t type;
  int64_t size;
  const char* params;
  bool isLong, fixed;
};

// The answer to adSchemaProviderTypes, in this order. Long and ordinary text share adWChar here
// and differ in isLong, matching the column schema, which also reports adWChar and tells long text
// by a flag.
const TypeRow kTypes[] = {
    {"VARCHAR", ado::adWChar, 255, "max length", false, false},
    {"CHAR", ado::adWChar, 255, "length", false, true},
    {"TEXT", ado::adWChar, 1073741823, "", true, false},
    {"INTEGER", ado::adInteger, 10, "", false, true},
    {"SMALLINT", ado::adSmallInt, 5, "", false, true},
    {"TINYINT", ado::adUnsignedTinyInt, 3, "", false, true},
    {"BOOLEAN", ado::adBoolean, 2, "", false, true},
    {"DATETIME", ado::adDate, 19, "", false, true},
    {"DOUBLE", ado::adDouble, 15, "", false, true},
    {"FLOAT4", ado::adSingle, 7, "", false, true},
    {"CURRENCY", ado::adCurrency, 19, "", false, true},
    {"NUMERIC", ado::adNumeric, 18, "precision,scale", false, true},
    {"BLOB", ado::adBinary, 1073741823, "", true, false},
};

constexpr char kJetName[] = "MS Jet";

// Owns the database and answers for it: statements, transactions, schema rowsets and properties. A
// session over file tables runs its statements on the in-memory tables but asks the file itself
// for keys, indexes and stored queries.
class Session final : public ado::ProviderSession {
 public:
  // dbmsName: what the connection's "DBMS Name" says, "SQLite" for a SQLite
  // file, "MS Jet" for the file kinds Jet reads.
  Session(std::unique_ptr<Database> db, std::string dbmsName) : db_(std::move(db)), dbmsName_(std::move(dbmsName)) {}
  // A session over file tables, whose indexes the files keep (not text
  // folders, which have none).
  Session(std::unique_ptr<Database> db, std::string isam, std::string path)
      : db_(std::move(db)), dbmsName_(kJetName), filesIsam_(std::move(isam)), filesPath_(std::move(path)) {}

  std::unique_ptr<ado::ProviderResult> Execute(const std::string& text,
                                               const std::vector<ado::ParameterValue>& parameters) override {
    try {
      // Reads all the rows before returning, unlike ExecuteForward, which leaves the statement
      // open and steps it as rows are fetched.
      return std::make_unique<HeldResult>(*db_, text, Params(parameters));
    } catch (const fdk::Error& e) {
      Rethrow(e);
    }
  }
  std::unique_ptr<ado::ProviderResult> ExecuteForward(const std::string& text,
                                                      const std::vector<ado::ParameterValue>& parameters) override {
    return Stepping(*db_, text, parameters);
  }
  std::unique_ptr<ado::ProviderStatement> Prepare(const std::string& text) override {
    // The translation is discarded; the Statement receives the untranslated text, which is what
    // Database::Execute and OpenCursor are given.
    TranslateJet(text);  // a statement that cannot be translated fails here, as a prepare does
    return std::make_unique<Statement>(*db_, text);
  }
  void BeginTrans() override {
    Guard([&] { db_->BeginTransaction(); });
  }
  void CommitTrans() override {
    Guard([&] { db_->Commit(); });
  }
  void RollbackTrans() override {
    Guard([&] { db_->Rollback(); });
  }

  // Collects rows by column name through put, then coerces them to the declared types and wraps
  // them in a HeldResult. A schema with no branch below adds no rows, so its result has columns
  // only.
  std::unique_ptr<ado::ProviderResult> OpenSchema(int32_t schema,
                                                  const std::vector<vb::Variant>& restrictions) override {
    const auto& columns = ado::SchemaColumns(schema);
    std::vector<std::vector<vb::Variant>> rows;
    auto put = [&](std::map<std::string, vb::Variant> values) {
      // Starts as all Null, so a branch names only the columns it knows.
      std::vector<vb::Variant> row(columns.size(), vb::Variant::Null());
      for (auto& [name, v] : values) {
        // A name that this schema does not have gives a negative index and is passed over.
        int i = ado::SchemaColumnIndex(schema, name);
        if (i >= 0) row[static_cast<size_t>(i)] = v;
      }
      rows.push_back(std::move(row));
    };
    try {
      if (schema == ado::adSchemaTables) {
        // Restrictions go by position: 0 and 1 are catalog and schema, which are not looked at, 2
        // is the table name and 3 the table type.
        const std::string name = Restriction(restrictions, 2), type = Restriction(restrictions, 3);
        for (auto& [table, kind] : Tables()) {
          if ((!name.empty() && !SameName(name, table)) || (!type.empty() && !SameName(type, kind))) continue;
          put({{"TABLE_NAME", table}, {"TABLE_TYPE", kind}});
        }
      } else if (schema == ado::adSchemaColumns) {
        const std::string name = Restriction(restrictions, 2), column = Restriction(restrictions, 3);
        for (auto& [table, kind] : Tables()) {
          if (!name.empty() && !SameName(name, table)) continue;
          Result info =
              db_->ExecuteSqlite("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", {table});
          int64_t ordinal = 0;
          for (const auto& r : info.rows) {
            // Counted before the column filter, so a restricted query still gives the true
            // position: asking for a table's third column alone yields 3, not 1.
            ++ordinal;
            const std::string col = std::get<std::string>(r[0]);
            if (!column.empty() && !SameName(column, col)) continue;
            const std::string decl = std::holds_alternative<std::string>(r[1]) ? std::get<std::string>(r[1]) : "";
            int64_t size = 0;
            // The inner call runs before the outer function's body, and the outer one takes size
            // by reference, so it sees whatever size the inner call left there.
            int32_t type = FieldTypeOfDeclType(decl, AdoTypeOfDeclType(decl, size), size);
            uint32_t flags = ado::kColumnFlagWriteUnknown;
            const bool nullable = std::get<int64_t>(r[2]) == 0;
            if (nullable) flags |= ado::kColumnFlagNullable | ado::kColumnFlagMayBeNull;
            if (type == ado::adVarWChar || type == ado::adWChar || type == ado::adLongVarWChar) {
              // The flags have to be taken from the specific type before it is folded into
              // adWChar, since afterwards long, fixed and varying text look the same. A LONGTEXT
              // column comes out as adWChar with the long flag when the driver map is built in.
              if (type == ado::adLongVarWChar) flags |= ado::kColumnFlagLong;
              if (type == ado::adWChar) flags |= ado::kColumnFlagFixedLength;
              type = ado::adWChar;
            } else if (type == ado::adLongVarBinary) {
              flags |= ado::kColumnFlagLong;
              type = ado::adBinary;
            } else {
              flags |= ado::kColumnFlagFixedLength;
            }
            std::map<std::string, vb::Variant> v = {
                {"TABLE_NAME", table},
                {"COLUMN_NAME", col},
                {"ORDINAL_POSITION", ordinal},
                {"COLUMN_HASDEFAULT", !std::holds_alternative<std::monostate>(r[3])},
                {"COLUMN_FLAGS", static_cast<int64_t>(flags)},
                {"IS_NULLABLE", nullable},
                {"DATA_TYPE", static_cast<int64_t>(type)}};
            // SQLite gives a default as the text of its expression, so it is reported as text
            // whatever the column's type.
            if (!std::holds_alternative<std::monostate>(r[3])) v["COLUMN_DEFAULT"] = ToVariant(r[3], ado::adVarWChar);
            if (type == ado::adWChar || type == ado::adBinary) {
              v["CHARACTER_MAXIMUM_LENGTH"] = size;
              v["CHARACTER_OCTET_LENGTH"] = size * 2;
            }
            put(v);
          }
        }
      } else if (schema == ado::adSchemaPrimaryKeys) {
        const std::string name = Restriction(restrictions, 2);
        for (auto& [table, kind] : Tables()) {
          // Views are passed over, as they have no key of their own.
          if (kind != "TABLE" || (!name.empty() && !SameName(name, table))) continue;
          if (HasFileIndexes()) {
            for (const auto& ix : Files().indexes(table)) {
              if (!ix.primary) continue;
              // Restarts for each index, so the columns of a key are numbered from 1 in the order
              // the file lists them.
              int64_t ordinal = 0;
              for (const auto& column : ix.columns)
                put({{"TABLE_NAME", table}, {"COLUMN_NAME", column}, {"ORDINAL", ++ordinal}, {"PK_NAME", ix.name}});
            }
            continue;
          }
          // SQLite's pk is the column's place in the key, counted from 1, and 0 outside it. For
          // PRIMARY KEY (b, a) this gives b as 1 and a as 2, whatever their order in the table.
          Result info =
              db_->ExecuteSqlite("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table});
          for (const auto& r : info.rows)
            put({{"TABLE_NAME", table},
                 {"COLUMN_NAME", std::get<std::string>(r[0])},
                 {"ORDINAL", std::get<int64_t>(r[1])},
                 {"PK_NAME", std::string("PrimaryKey")}});
        }
      } else if (schema == ado::adSchemaIndexes) {
        // The index schema orders its restrictions differently: the index name is at 2 and the
        // table name at 4. Position 3, the index type, is not looked at.
        const std::string index = Restriction(restrictions, 2), name = Restriction(restrictions, 4);
        for (auto& [table, kind] : Tables()) {
          if (kind != "TABLE" || (!name.empty() && !SameName(name, table))) continue;
          if (HasFileIndexes()) {
            // The indexes the file itself keeps (a Jet file's, through libmdb).
            for (const auto& ix : Files().indexes(table)) {
              if (!index.empty() && !SameName(index, ix.name)) continue;
              int64_t ordinal = 0;
              for (const auto& column : ix.columns)
                put({{"TABLE_NAME", table},
                     {"INDEX_NAME", ix.name},
                     {"PRIMARY_KEY", ix.primary},
                     {"UNIQUE", ix.unique},
                     {"ORDINAL_POSITION", ++ordinal},
                     {"COLUMN_NAME", column},
                     {"COLLATION", int64_t{1}}});
            }
            continue;
          }
          Result list = db_->ExecuteSqlite("SELECT name, \"unique\", origin FROM pragma_index_list(?)", {table});
          bool keyIndexed = false;
          for (const auto& ix : list.rows) {
            const std::string ixName = std::get<std::string>(ix[0]);
            // SQLite marks the index behind a PRIMARY KEY clause with origin "pk"; indexes from
            // UNIQUE or CREATE INDEX carry other marks.
            const bool primary = std::get<std::string>(ix[2]) == "pk";
            keyIndexed = keyIndexed || primary;
            // The key's index is matched under the name it is shown by, PrimaryKey; its internal
            // SQLite name would find nothing.
            if (!index.empty() && !SameName(index, primary ? std::string("PrimaryKey") : ixName)) continue;
            // key = 1 leaves out the extra columns SQLite appends to an index to locate the row.
            // seqno counts from 0, hence the + 1 below, and an indexed expression has no name, so
            // its COLUMN_NAME is Null.
            Result cols =
                db_->ExecuteSqlite("SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1", {ixName});
            for (const auto& c : cols.rows)
              put({{"TABLE_NAME", table},
                   {"INDEX_NAME", primary ? std::string("PrimaryKey") : ixName},
                   {"PRIMARY_KEY", primary},
                   {"UNIQUE", std::get<int64_t>(ix[1]) != 0},
                   {"ORDINAL_POSITION", std::get<int64_t>(c[0]) + 1},
                   {"COLUMN_NAME", std::holds_alternative<std::string>(c[1]) ? vb::Variant(std::get<std::string>(c[1]))
                                                                             : vb::Variant::Null()},
                   {"COLLATION", static_cast<int64_t>(std::get<int64_t>(c[2]) ? 2 : 1)}});
          }
          // An INTEGER PRIMARY KEY is the rowid and has no index of its own;
          // it still shows as the primary index, so key lookups find it.
          if (!keyIndexed && (index.empty() || SameName(index, "PrimaryKey"))) {
            // A table without any primary key returns no rows here, so no false PrimaryKey index
            // is listed for it.
            Result key =
                db_->ExecuteSqlite("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table});
            for (const auto& r : key.rows)
              put({{"TABLE_NAME", table},
                   {"INDEX_NAME", std::string("PrimaryKey")},
                   {"PRIMARY_KEY", true},
                   {"UNIQUE", true},
                   {"ORDINAL_POSITION", std::get<int64_t>(r[1])},
                   {"COLUMN_NAME", std::get<std::string>(r[0])},
                   {"COLLATION", int64_t{1}}});
          }
        }
      } else if (schema == ado::adSchemaProviderTypes) {
        // The list is fixed and takes no restrictions. Text literals are quoted with ' and dates
        // with #, as in Jet SQL; the other types have no prefix or suffix.
        for (const auto& t : kTypes)
          put({{"TYPE_NAME", std::string(t.name)},
               {"DATA_TYPE", static_cast<int64_t>(t.type)},
               {"COLUMN_SIZE", t.size},
               {"CREATE_PARAMS", std::string(t.params)},
               {"IS_NULLABLE", true},
               {"IS_LONG", t.isLong},
               {"IS_FIXEDLENGTH", t.fixed},
               {"BEST_MATCH", true},
               {"LITERAL_PREFIX", t.type == ado::adWChar  ? vb::Variant("'")
                                  : t.type == ado::adDate ? vb::Variant("#")
                                                          : vb::Variant::Null()},
               {"LITERAL_SUFFIX", t.type == ado::adWChar  ? vb::Variant("'")
                                  : t.type == ado::adDate ? vb::Variant("#")
                                                          : vb::Variant::Null()},
               {"CASE_SENSITIVE", false}});
      }
    } catch (const fdk::Error& e) {
      Rethrow(e);
    }
    // The values of a row take the types of the schema's columns.
    for (auto& row : rows)
      for (size_t i = 0; i < row.size(); ++i)
        if (!row[i].isNull()) row[i] = ado::CoerceToType(columns[i].type, row[i]);
    return std::make_unique<HeldResult>(columns, std::move(rows));
  }

  std::optional<vb::Variant> Property(const std::string& name) override {
    if (SameName(name, "DBMS Name")) return vb::Variant(dbmsName_);
    // The version is that of the SQLite library in use, even for sessions whose "DBMS Name" is "MS
    // Jet".
    if (SameName(name, "DBMS Version")) return vb::Variant(std::string(sqlite3_libversion()));
    if (SameName(name, "Current Catalog") || SameName(name, "Data Source")) return vb::Variant(db_->path());
    if (SameName(name, "Provider Name")) return vb::Variant(std::string(kSource));
    // An unknown name gives no value rather than an error, leaving the caller to decide.
    return std::nullopt;
  }
  // Must be kept in step with Property, which answers exactly these five names.
  std::vector<std::string> PropertyNames() override {
    return {"DBMS Name", "DBMS Version", "Current Catalog", "Data Source", "Provider Name"};
  }
  std::string DefaultDatabase() override { return db_->path(); }
  // A session stays on the file it was opened with, so the request is ignored without an error.
  void SetDefaultDatabase(const std::string&) override {}
  // Brackets cannot hold a "]": such a name goes between double quotes,
  // which the engine reads as a name too.
  std::string QuoteIdentifier(const std::string& name) override {
    // "Order Details" becomes [Order Details], while a name such as "a]b" would end the bracket
    // early and takes the other form.
    if (name.find(']') == std::string::npos) return "[" + name + "]";
    return vb::QuoteIdentifier(name, "\"");
  }
  std::string ProviderName() override { return kSource; }
  Database& database() { return *db_; }

 private:
  std::unique_ptr<Database> db_;
  std::string dbmsName_;
  // Filled only by the constructor for file tables. An empty filesIsam_ is how HasFileIndexes
  // recognises a SQLite file or a text folder.
  std::string filesIsam_, filesPath_;
  std::unique_ptr<filekinds::FileDatabase> files_;

  bool HasFileIndexes() const { return !filesIsam_.empty(); }
  // The file database behind the session, opened on the first index question.
  filekinds::FileDatabase& Files() {
    // Tables() comes here too, for the stored queries, so listing tables also opens the file. If
    // opening throws, files_ stays null and the next call tries again. Callers check
    // HasFileIndexes() first, as the two strings are otherwise empty.
    if (!files_) files_ = filekinds::OpenFileDatabase(filesIsam_, filesPath_);
    return *files_;
  }

  // Runs a transaction call and sends its failure through Rethrow, so its message is masked like
  // those of statements.
  template <class F>
  void Guard(F f) {
    try {
      f();
    } catch (const fdk::Error& e) {
      Rethrow(e);
    }
  }

  // Gives name and kind pairs for the schema branches. The database's own tables and views come
  // sorted by name, without those whose names begin with "sqlite"; a file's stored queries follow
  // after them, outside that order.
  std::vector<std::pair<std::string, std::string>> Tables() {
    Result r = db_->ExecuteSqlite(
        "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%' ORDER BY "
        "name");
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& row : r.rows)
      out.emplace_back(std::get<std::string>(row[0]), std::get<std::string>(row[1]) == "view" ? "VIEW" : "TABLE");
    // The row-returning stored queries of a Jet file, as the Jet provider lists them.
    if (HasFileIndexes())
      for (const auto& view : Files().views()) out.emplace_back(view, "VIEW");
    return out;
  }
};

// Picks the kind of session from the file as well as from the connection text: a SQLite file is
// opened directly, anything else goes through OpenFiles into memory.
std::unique_ptr<ado::ProviderSession> OpenSession(const ado::OpenRequest& req) {
  if (req.path.empty()) throw fdk::Error(ado::kProviderError, kSource, "The connection text names no database file.");
  try {
    // A connection that names no file kind counts as Access, and so does one that names it; both
    // still get the SQLite test on the file.
    const bool access = req.isam.empty() || SameName(req.isam, "Access");
    if (access && drivermap::IsSqliteFile(req.path)) {
      OpenOptions options;
      options.readOnly = req.readOnly;
      return std::make_unique<Session>(Database::Open(req.path, options), "SQLite");
    }
    // A Jet file and the other file kinds: their tables in an in-memory database.
    const std::string isam = access ? "Access" : req.isam;
    const std::string upper = Upper(isam);
    // rfind with position 0 is a starts-with test: "Text;HDR=Yes" counts as a text folder, while a
    // longer word beginning with "Text" does not.
    const bool textFolder = upper == "TEXT" || upper.rfind("TEXT;", 0) == 0;
    auto db = Database::OpenFiles(isam, req.path);
    if (textFolder) return std::make_unique<Session>(std::move(db), kJetName);
    // The three-argument constructor is what turns on the file's own indexes and stored queries;
    // the text folder above must not use it.
    return std::make_unique<Session>(std::move(db), isam, req.path);
  } catch (const fdk::Error& e) {
    Rethrow(e);
  }
}

}  // namespace

// The way back from ToValue, with the column's ADO type applied. A null returns at once, before
// any coercion, so it is Null in a column of any type.
vb::Variant ToVariant(const Value& v, int32_t adoType) {
  vb::Variant raw;
  if (std::holds_alternative<std::monostate>(v)) return vb::Variant::Null();
  if (auto i = std::get_if<int64_t>(&v)) raw = vb::Variant(*i);
  else if (auto d = std::get_if<double>(&v)) raw = vb::Variant(*d);
  else if (auto s = std::get_if<std::string>(&v)) raw = vb::Variant(*s);
  else raw = vb::Variant(std::get<std::vector<uint8_t>>(v));
  // For example, the text "abc" stored in an INTEGER column fails the coercion and is returned as
  // that text, so one odd value does not stop the whole read.
  try {
    return ado::CoerceToType(adoType, raw);
  } catch (const fdk::Error&) {
    // A value that its column's type cannot hold (SQLite keeps what it is
    // given) comes back as it is stored.
    return raw;
  }
}

// Connections of the AppDb kind reach OpenSession through this registration, so it has to run
// before the first of them is opened.
void InstallAdoProvider() { ado::RegisterProvider(ado::ProviderKind::AppDb, OpenSession); }

std::shared_ptr<ado::Recordset> ReadOnlyRecordset(ado::Connection& connection, std::string_view jet) {
  // The cast doubles as the test for the provider: a session of another kind gives null and is
  // refused below.
  auto* session = dynamic_cast<Session*>(&connection.Session());
  if (!session)
    throw fdk::Error(ado::kProviderError, kSource, "A read-only read needs a connection of the application database.");
  try {
    // Uses the constructor for a result already read whole, so the rows go through the same type
    // conversion as those of an ordinary Execute.
    HeldResult held(session->database().ReadOnlyQuery(jet));
    std::vector<std::vector<vb::Variant>> rows;
    // values is refilled by each Fetch, so a copy is stored and the vector itself is kept for the
    // next row.
    for (std::vector<vb::Variant> values; held.Fetch(values);) rows.push_back(values);
    auto rs = ado::Recordset::Create();
    rs->OpenWithRows(held.Columns(), std::move(rows));
    return rs;
  } catch (const fdk::Error& e) {
    Rethrow(e);
  }
}

}  // namespace appdb
