#pragma once
// The Nimbrel server: runs a statement on a database the way the
// user-function database's application would and answers schema questions
// about Access files. Here the "application" lives in-process: SQLite
// files (the user-function database among them) open read-only with the
// user functions registered; Jet files are read through libmdb. No window
// is shown: messages go to a sink the host may install.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vb/collection.h"

namespace ado {
class Recordset;
}

namespace nimbrel {

using RecordsetPtr = std::shared_ptr<ado::Recordset>;
using CollectionPtr = std::shared_ptr<vb::Collection>;

inline constexpr std::string_view kAccessServerClassId = "{9EEABCEF-8E41-11D5-A285-F8CA545D1105}";
inline constexpr std::string_view kSource = "Nimbrel";

enum ErrorNumber : int32_t {
  kErrNotLaunched = 32766,  // "Nimbrel is not launched."
  kErrNotOpened = 32765,    // "Database not opened." / "Cannot get dbEngine."
  kErrUnknownType = 32764,  // "Unknown data type."
};
// DAO's numbers for the errors the server raises as DAO would.
enum DaoErrorNumber : int32_t {
  kDaoNoCurrentRecord = 3021,  // "No current record."
  kDaoCannotOpen = 3051,       // the database file cannot be opened
  kDaoNotSupported = 3251,     // "Operation is not supported for this type of object."
  kDaoItemNotFound = 3265,     // "Item not found in this collection."
};
inline constexpr const char* kTextNotLaunched = "Nimbrel is not launched.";
inline constexpr const char* kTextNotOpened = "Database not opened.";
// Kept for callers that test for it; libmdb is built in, so it never occurs.
inline constexpr const char* kTextNoDbEngine = "Cannot get dbEngine.";
inline constexpr const char* kTextUnknownType = "Unknown data type.";

enum DaoDataType : int32_t {
  dbBoolean = 1,
  dbByte = 2,
  dbInteger = 3,
  dbLong = 4,
  dbCurrency = 5,
  dbSingle = 6,
  dbDouble = 7,
  dbDate = 8,
  dbBinary = 9,
  dbText = 10,
  dbLongBinary = 11,
  dbMemo = 12,
  dbGUID = 15,
  dbBigInt = 16,
  dbVarBinary = 17,
  dbChar = 18,
  dbNumeric = 19,
  dbDecimal = 20,
  dbFloat = 21,
  dbTime = 22,
  dbTimeStamp = 23,
};

// The ADO type a result field of that DAO type gets; 32764 for other codes.
int32_t DaoToAdoType(int32_t daoType);

// Members in method-table order.
class _AccessServer {
 public:
  virtual ~_AccessServer() = default;
  virtual void OpenDB(std::string& dbName) = 0;
  virtual void CloseDB() = 0;
  virtual RecordsetPtr Read(std::string& query) = 0;
  virtual void LoadApp() = 0;
  virtual void UnloadApp() = 0;
  virtual CollectionPtr GetFieldAttribute(std::string dbName, std::string tableName) = 0;
  virtual std::string GetPrimaryKey(std::string dbName, std::string tableName) = 0;
  virtual CollectionPtr GetIndex(std::string dbName, std::string tableName) = 0;
  virtual CollectionPtr GetQueryList(std::string dbName) = 0;
  virtual std::string GetQuerySQL(std::string dbName, std::string& qName) = 0;
};

// Makes the object of a class identifier; an unknown one raises VB's 429.
std::shared_ptr<_AccessServer> CreateObject(std::string_view classId);
inline std::shared_ptr<_AccessServer> CreateAccessServer() { return CreateObject(kAccessServerClassId); }

// Where the server's message boxes go (GetPrimaryKey's error); none drops
// them. Returns the sink it replaces.
using MessageSink = std::function<void(const std::string& message)>;
MessageSink SetMessageSink(MessageSink sink);

}  // namespace nimbrel
