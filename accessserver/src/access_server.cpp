// AccessServer: the "application" is an in-process database with the user
// functions registered; Read is the application database's read-only read.

#include "nimbrel/access_server.h"

#include <mutex>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "drivermap/drivermap.h"
#include "schema.h"
#include "select_items.h"
#include "user_functions.h"
#include "vb/errors.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace nimbrel {

namespace {

// The number reaches the caller as a VB error with the server's source name. Being noreturn, it
// lets DaoToAdoType end in a default case that returns nothing.
[[noreturn]] void Raise(int32_t number, const char* text) { throw fdk::Error(number, std::string(kSource), text); }

// Guards the sink returned by Sink(). ShowMessage and SetMessageSink both take it before touching
// that object.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
// Copies the sink under the lock and calls the copy after the lock is released. The mutex is not
// recursive, so a sink that calls SetMessageSink while showing a message would deadlock if the
// lock were still held.
void ShowMessage(const std::string& text) {
  MessageSink sink;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    sink = Sink();
  }
  if (sink) sink(text);
}

// The DAO type of a result column: its item's own type, else read back
// from the ADO type the application database gives it.
int32_t DaoTypeOf(const appdb::ResultColumn& column, ItemType item) {
  // A type known from the select item wins over the column's ADO type. FromValues means the item
  // says nothing, and the second switch decides.
  switch (item) {
    case ItemType::Text: return dbText;
    case ItemType::Boolean: return dbBoolean;
    case ItemType::Long: return dbLong;
    case ItemType::FromValues: break;
  }
  switch (column.adoType) {
    case ado::adBoolean: return dbBoolean;
    // SQLite keeps no byte type; Byte would read back as Boolean.
    case ado::adSmallInt:
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt: return dbInteger;
    case ado::adInteger: return dbLong;
    case ado::adBigInt: return dbBigInt;
    case ado::adCurrency: return dbCurrency;
    case ado::adSingle: return dbSingle;
    case ado::adDouble: return dbDouble;
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTimeStamp: return dbDate;
    case ado::adBinary: return dbBinary;
    case ado::adVarBinary: return dbVarBinary;
    case ado::adLongVarBinary: return dbLongBinary;
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar: return dbText;
    case ado::adLongVarChar:
    case ado::adLongVarWChar: return dbMemo;
    case ado::adGUID: return dbGUID;
    case ado::adNumeric: return dbNumeric;
    case ado::adDecimal: return dbDecimal;
    // 0 is no DAO type: DaoToAdoType rejects it, so Read fails with "Unknown data type." instead
    // of returning a column of a guessed type.
    default: return 0;
  }
}

// What LoadApp creates and UnloadApp frees. It can exist with no database open, which is the state
// after LoadApp, CloseDB or a failed OpenDB.
struct Application {
  // Destroyed before the database: the functions' statements go first.
  std::unique_ptr<appdb::Database> database;
  std::unique_ptr<UserFunctions> functions;
  void Close() {
    functions.reset();
    database.reset();
  }
  ~Application() { Close(); }
};

// The order of calls is LoadApp, OpenDB, Read, CloseDB, UnloadApp. The schema methods take their
// own database path and need none of these calls, since they do not use app_.
class AccessServer final : public _AccessServer {
 public:
  ~AccessServer() override { UnloadApp(); }

  void OpenDB(std::string& dbName) override {
    // Without LoadApp this raises VB's object-not-set error, while Read raises kErrNotLaunched for
    // the same state.
    if (!app_) vb::Raise(vb::kErrObjectNotSet, std::string(kSource));
    // The previous database goes before the new one is tried. If opening fails, none stays open
    // and Read raises kErrNotOpened.
    app_->Close();
    if (drivermap::IsSqliteFile(dbName)) {
      appdb::OpenOptions options;
      options.readOnly = true;
      // The database stays in a local until the functions are registered on its handle, so an
      // error in Register leaves app_ with neither of them.
      std::unique_ptr<appdb::Database> db = appdb::Database::Open(dbName, options);
      app_->functions = UserFunctions::Register(db->handle());
      app_->database = std::move(db);
    } else {
      // No user functions are registered on this path, so functions stays null and Read passes
      // that null to SelectItemTypes.
      app_->database = appdb::Database::OpenFiles("Access", dbName);
    }
  }

  void CloseDB() override {
    if (app_) app_->Close();
  }

  // Runs the query, settles each column's type, converts the values to those types and returns
  // them as a client-side recordset. The rows are held in memory, so the recordset is filled
  // without going back to the database.
  RecordsetPtr Read(std::string& query) override {
    if (!app_) Raise(kErrNotLaunched, kTextNotLaunched);
    if (!app_->database) Raise(kErrNotOpened, kTextNotOpened);
    appdb::Result result = app_->database->ReadOnlyQuery(query);
    const std::vector<ItemType> items = SelectItemTypes(query, app_->functions.get());
    std::vector<ado::FieldInfo> fields;
    fields.reserve(result.columns.size());
    for (size_t i = 0; i < result.columns.size(); ++i) {
      const appdb::ResultColumn& column = result.columns[i];
      // Item types are matched to columns by position, so they count only when there is one for
      // each column. Otherwise the type comes from the column itself.
      const ItemType item = items.size() == result.columns.size() ? items[i] : ItemType::FromValues;
      // For example, an adVarChar column of size 40 becomes dbText, then adVarChar with a defined
      // size of 40; with size 0 it gets 255.
      const int32_t dao = DaoTypeOf(column, item);
      ado::FieldInfo f;
      f.name = column.name;
      f.type = DaoToAdoType(dao);
      // A user function's text has no width, like a DAO Text field of size 0.
      f.definedSize = dao == dbText ? (item == ItemType::Text || column.size <= 0 ? 255 : column.size) : 0;
      f = ado::CompleteFieldInfo(f);
      // Set after CompleteFieldInfo, so nullability alone decides the attributes, whatever that
      // call filled in.
      f.attributes = column.nullable ? ado::adFldIsNullable : 0;
      fields.push_back(std::move(f));
    }
    std::vector<std::vector<vb::Variant>> rows;
    rows.reserve(result.rows.size());
    for (auto& row : result.rows) {
      std::vector<vb::Variant> values(row.size());
      for (size_t i = 0; i < row.size(); ++i) values[i] = appdb::ToVariant(row[i], fields[i].type);
      // The swap frees the source row's memory at once, so a large result is not held twice while
      // it is converted.
      std::vector<appdb::Value>().swap(row);
      rows.push_back(std::move(values));
    }
    auto rs = ado::Recordset::Create();
    rs->SetCursorLocation(ado::adUseClient);
    rs->OpenWithRows(std::move(fields), std::move(rows));
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
  }

  void LoadApp() override {
    // A second call keeps the application and its open database.
    if (!app_) app_ = std::make_unique<Application>();
  }

  // Frees the database and the application (nothing keeps running).
  void UnloadApp() override { app_.reset(); }

  CollectionPtr GetFieldAttribute(std::string dbName, std::string tableName) override {
    const std::string upper = vb::Upper(vb::Trim(tableName));
    // The blank after SELECT is part of the test, so a table named Selected is still read as a
    // table. The text is passed on untrimmed.
    if (upper.size() > 6 && upper.rfind("SELECT ", 0) == 0) return StatementFieldAttributes(dbName, tableName);
    return FieldAttributes(dbName, tableName);
  }

  // An error is both shown through the sink and raised again, so the caller still has to handle
  // it. A table without a primary key is no error and gives an empty text.
  std::string GetPrimaryKey(std::string dbName, std::string tableName) override {
    try {
      return PrimaryKeyText(dbName, tableName);
    } catch (const fdk::Error& e) {
      ShowMessage(e.description());
      throw;
    }
  }

  CollectionPtr GetIndex(std::string dbName, std::string tableName) override { return IndexTexts(dbName, tableName); }
  CollectionPtr GetQueryList(std::string dbName) override { return QueryNames(dbName); }
  std::string GetQuerySQL(std::string dbName, std::string& qName) override { return QuerySql(dbName, qName); }

 private:
  std::unique_ptr<Application> app_;
};

}  // namespace

// Several DAO types share one ADO type, so the mapping cannot be reversed. In Read an adSmallInt
// column becomes dbInteger and ends as adInteger, and an adDate column ends as adDBDate.
int32_t DaoToAdoType(int32_t daoType) {
  switch (daoType) {
    case dbBoolean:
    case dbByte: return ado::adBoolean;
    case dbInteger:
    case dbLong: return ado::adInteger;
    case dbCurrency: return ado::adCurrency;
    case dbSingle: return ado::adSingle;
    case dbDouble:
    case dbFloat: return ado::adDouble;
    case dbDate: return ado::adDBDate;
    case dbBinary: return ado::adBinary;
    case dbText: return ado::adVarChar;
    case dbLongBinary:
    case dbMemo: return ado::adLongVarBinary;
    case dbGUID: return ado::adGUID;
    case dbBigInt: return ado::adBigInt;
    case dbVarBinary: return ado::adVarBinary;
    case dbChar: return ado::adChar;
    case dbNumeric: return ado::adNumeric;
    case dbDecimal: return ado::adDecimal;
    case dbTime: return ado::adDBTime;
    case dbTimeStamp: return ado::adDBTimeStamp;
    default: Raise(kErrUnknownType, kTextUnknownType);
  }
}

std::shared_ptr<_AccessServer> CreateObject(std::string_view classId) {
  if (vb::SameName(classId, kAccessServerClassId)) return std::make_shared<AccessServer>();
  vb::Raise(vb::kErrCannotCreate, std::string(kSource));
}

MessageSink SetMessageSink(MessageSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  // After the swap the parameter holds the replaced sink, which is what gets returned.
  std::swap(Sink(), sink);
  return sink;
}

}  // namespace nimbrel
