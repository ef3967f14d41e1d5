/*
 * Opens a session with the provider that a connection text leads to, and passes statements,
 * transactions, schema requests and properties on to it. Open routes the text, finds a factory for
 * the routed kind and keeps the session it makes; Close lets go of that session, after which calls
 * that need one raise adErrObjectClosed. The factories sit in one registry for the whole process,
 * guarded by a mutex.
 */
#include "ado/connection.h"

#include <map>
#include <mutex>

#include "ado/recordset.h"
#include "criteria.h"
#include "drivermap/drivermap.h"
#include "odbc_provider.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ado {
namespace {

const char* kSource = "ADODB.Connection";

struct Registry {
  std::mutex mutex;
  std::map<ProviderKind, ProviderFactory> factories;
};

// Built on first use, so a factory can be registered from another file's static initialiser
// whatever order those run in.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Returns a copy taken under the lock, so the factory itself runs after the lock is released. A
// registered Odbc factory goes before the built-in one; a kind with none gives an empty function,
// which HasProvider reports as false.
ProviderFactory FactoryOf(ProviderKind kind) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.factories.find(kind);
  if (it != r.factories.end()) return it->second;
  if (kind == ProviderKind::Odbc) return OpenOdbcSession;
  return nullptr;
}

}  // namespace

void RegisterProvider(ProviderKind kind, ProviderFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.factories[kind] = std::move(factory);
}

bool HasProvider(ProviderKind kind) { return static_cast<bool>(FactoryOf(kind)); }

const Property& Properties::Item(const vb::Variant& indexOrName) const {
  if (indexOrName.isString()) {
    for (const auto& p : items_)
      if (vb::SameName(p.name, indexOrName.str())) return p;
    RaiseAdo(adErrItemNotFound, kSource);
  }
  // A value that does not convert leaves i at -1 and so raises adErrItemNotFound like a number out
  // of range; with 3 properties, 0 to 2 are valid. A string is taken as a name even when it reads
  // "0".
  int64_t i = -1;
  try {
    i = vb::CLngLng(indexOrName);
  } catch (const fdk::Error&) {}
  if (i < 0 || i >= static_cast<int64_t>(items_.size())) RaiseAdo(adErrItemNotFound, kSource);
  return items_[static_cast<size_t>(i)];
}

Connection::Connection() = default;
Connection::~Connection() = default;

OpenRequest Connection::Route(const std::string& text, const std::string& userId, const std::string& password,
                              ProviderKind& kind) {
  drivermap::Route route = drivermap::MapConnectionText(text);
  OpenRequest req;
  req.connectionText = text;
  req.driverConnectText = route.driverConnectText;
  req.dsn = route.dsn;
  // A user or password given to Open goes before the one in the text.
  req.userId = userId.empty() ? route.uid : userId;
  req.password = password.empty() ? route.pwd : password;
  req.driverName = route.driverName;
  req.path = route.path;
  req.isam = route.isam;
  req.readOnly = route.readOnly;
  switch (route.kind) {
    case drivermap::RouteKind::Odbc:
      kind = ProviderKind::Odbc;
      // An Access-kind file (SQLite or Jet) goes to the application-database
      // engine when it is registered: it runs the Jet SQL the callers write,
      // and the MDBTools driver's catalog calls are unsafe. Without it the
      // SQLite3 or MDBTools driver serves the file.
      if (!route.path.empty() && route.isam == "Access" && HasProvider(ProviderKind::AppDb)) kind = ProviderKind::AppDb;
      break;
    case drivermap::RouteKind::AppDb: kind = ProviderKind::AppDb; break;
    case drivermap::RouteKind::Error:
      throw fdk::Error(kProviderError, kSource,
                       route.error.empty() ? "The connection text cannot be served." : route.error);
  }
  return req;
}

void Connection::Open(const std::string& text, const std::string& userId, const std::string& password,
                      int32_t options) {
  (void)options;
  if (session_) RaiseAdo(adErrObjectOpen, kSource);
  std::string useText = text.empty() ? connectionString_ : text;
  ProviderKind kind;
  OpenRequest req = Route(useText, userId, password, kind);
  ProviderFactory factory = FactoryOf(kind);
  if (!factory) RaiseAdo(adErrProviderNotFound, kSource);
  // The connection's state changes after the factory has succeeded: if it throws, the connection
  // stays closed and keeps its former text.
  session_ = factory(req);
  if (!session_) RaiseAdo(adErrProviderNotFound, kSource);
  connectionString_ = useText;
  transactionLevel_ = 0;
  // Lets a Command see that its statement was prepared in an earlier session.
  ++generation_;
}

void Connection::Close() {
  if (!session_) RaiseAdo(adErrObjectClosed, kSource);
  // The rollback has to come while the session still exists; an error from it is swallowed so that
  // the close goes through.
  if (transactionLevel_ > 0) {
    try {
      session_->RollbackTrans();
    } catch (const fdk::Error&) {}
  }
  transactionLevel_ = 0;
  session_.reset();
  properties_.items_.clear();
}

ProviderSession& Connection::Session() {
  if (!session_) RaiseAdo(adErrObjectClosed, kSource);
  return *session_;
}

std::shared_ptr<Recordset> Connection::Execute(const std::string& text, int64_t* recordsAffected, int32_t options) {
  if (recordsAffected) *recordsAffected = 0;
  std::unique_ptr<ProviderResult> result = Session().Execute(text, {});
  // The unspecified value, -1, has the adExecuteNoRecords bit set too, hence the first test.
  if (options != adOptionUnspecified && (options & adExecuteNoRecords)) {
    if (recordsAffected) *recordsAffected = result->Columns().empty() ? result->RowsAffected() : -1;
    return nullptr;
  }
  // Needs the connection to be held by a shared_ptr; otherwise this throws std::bad_weak_ptr.
  auto self = shared_from_this();
  if (result->Columns().empty()) {
    auto rs = std::make_shared<Recordset>();
    rs->SetActiveConnection(self);
    // Read before the result is moved into the recordset.
    if (recordsAffected) *recordsAffected = result->RowsAffected();
    rs->AttachPendingResult(std::move(result));
    return rs;  // closed: the statement gave no rows
  }
  // Straight into the recordset's columns, never all rows as Variants.
  auto rs = RecordsetFromResult(*result);
  rs->SetActiveConnection(self);
  rs->SetLockType(adLockReadOnly);
  rs->AttachPendingResult(std::move(result));
  if (recordsAffected) *recordsAffected = -1;
  return rs;
}

int32_t Connection::BeginTrans() {
  Session().BeginTrans();
  // Counted after the session has begun the transaction, so a failure leaves the level as it was;
  // from level 0 this returns 1.
  return ++transactionLevel_;
}

void Connection::CommitTrans() {
  Session().CommitTrans();
  if (transactionLevel_ > 0) --transactionLevel_;
}

void Connection::RollbackTrans() {
  Session().RollbackTrans();
  if (transactionLevel_ > 0) --transactionLevel_;
}

std::shared_ptr<Recordset> Connection::OpenSchema(int32_t schema, const std::vector<vb::Variant>& restrictions) {
  std::unique_ptr<ProviderResult> result = Session().OpenSchema(schema, restrictions);
  auto rs = RecordsetFromResult(*result);
  rs->SetActiveConnection(shared_from_this());
  return rs;
}

// Asks the session afresh on each call and refills the same collection, so a reference to an item
// from an earlier call does not survive the next one.
const ado::Properties& Connection::Properties() {
  ProviderSession& s = Session();
  properties_.items_.clear();
  for (const std::string& name : s.PropertyNames()) {
    std::optional<vb::Variant> v;
    try {
      v = s.Property(name);
    } catch (const fdk::Error&) {
      continue;  // a property the driver cannot answer is left out
    }
    if (v) properties_.items_.push_back({name, *v});
  }
  return properties_;
}

std::string Connection::DefaultDatabase() { return Session().DefaultDatabase(); }
void Connection::SetDefaultDatabase(const std::string& name) { Session().SetDefaultDatabase(name); }
std::string Connection::Provider() { return session_ ? session_->ProviderName() : "MSDASQL"; }

}  // namespace ado
