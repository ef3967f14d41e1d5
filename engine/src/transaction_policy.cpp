#include "transaction_policy.h"

#include "connection_loss.h"
#include "errors.h"

namespace vorx {

TransactionPolicy::TransactionPolicy(OdbcConnection& target, bool sameConnection, SQLULEN commitRows)
    : target_(target), commitRows_(commitRows) {
  caller_ = !target_.AutocommitOn() || sameConnection;
  if (!caller_) {
    target_.SetAutocommit(false);
    own_ = true;
  }
  // The standard forms: MariaDB knows no "RELEASE name" without SAVEPOINT.
  savepoints_ = target_.ExecOwn("SAVEPOINT vorx_probe") && target_.ExecOwn("RELEASE SAVEPOINT vorx_probe");
}

TransactionPolicy::~TransactionPolicy() {
  if (!own_) return;
  SQLEndTran(SQL_HANDLE_DBC, target_.dbc(), SQL_ROLLBACK);
  // The rows since the last commit are gone from the target (also when the
  // connection was lost): the record files lose them too.
  if (files_) files_->DropUndone();
  SQLSetConnectAttr(target_.dbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

void TransactionPolicy::FollowFiles(TransferFiles& files) {
  // In the caller's transaction the caller decides what stays.
  if (!own_) return;
  files_ = &files;
  files_->MarkDurable();
}

bool TransactionPolicy::BeginStep(const char* name) {
  return savepoints_ && target_.ExecOwn((std::string("SAVEPOINT ") + name).c_str());
}

bool TransactionPolicy::UndoStep(const char* name, bool marked, const std::string& failure) {
  if (!marked) {
    // Without a savepoint the own transaction holds this batch alone (each
    // batch commits), so the rollback takes nothing that was counted. One
    // row of a retry wrote nothing when it failed.
    if (own_ && !rowByRow_) {
      SQLEndTran(SQL_HANDLE_DBC, target_.dbc(), SQL_ROLLBACK);
      if (uncommitted_ > 0) RaiseLostRows(failure);
    }
    return true;
  }
  if (target_.ExecOwn((std::string("ROLLBACK TO SAVEPOINT ") + name).c_str())) return true;
  // The driver rolled back the whole transaction: the savepoint is gone with
  // every row written since the last commit. When such rows were at stake
  // the transfer stops rather than count them as moved.
  SQLEndTran(SQL_HANDLE_DBC, target_.dbc(), SQL_ROLLBACK);
  if (caller_ || uncommitted_ > 0) RaiseLostRows(failure);
  return false;
}

void TransactionPolicy::EndStep(const char* name, bool marked) {
  if (marked) target_.ExecOwn((std::string("RELEASE SAVEPOINT ") + name).c_str());
}

void TransactionPolicy::BeginRowByRow() {
  rowByRow_ = true;
  autocommitRows_ = own_ && !savepoints_;
  if (autocommitRows_) target_.SetAutocommit(true);
}

void TransactionPolicy::EndRowByRow() {
  if (autocommitRows_) target_.SetAutocommit(false);
  autocommitRows_ = false;
  rowByRow_ = false;
}

void TransactionPolicy::BatchDone(SQLULEN rows, const TransferResult& counts) {
  if (!own_) return;
  uncommitted_ += rows;
  // Where a failure can undo the whole transaction, each batch is committed
  // so that no failure can take earlier batches with it.
  if (!savepoints_ || uncommitted_ >= commitRows_ || (target_.traits().failureEndsTransaction && !singleStatements_))
    Commit(counts);
}

void TransactionPolicy::Finish(const TransferResult& counts) {
  if (!own_) return;
  Commit(counts);
  target_.SetAutocommit(true);
  own_ = false;
}

void TransactionPolicy::Commit(const TransferResult& counts) {
  try {
    target_.EndTransaction(true);
  } catch (const Failure&) {
    RaiseIfConnectionLost(target_, SQL_NULL_HANDLE, "target database", kTransferStopped);
    throw;
  }
  uncommitted_ = 0;
  committed_ = counts;
  if (files_) files_->MarkDurable();
}

void TransactionPolicy::RaiseLostRows(const std::string& failure) {
  target_.lastErrorRef() = "The target undid its whole transaction after a failed row (" + failure +
                           "); rows written since the last commit were not kept, so the transfer stopped.";
  Raise(VORX_SQL_ERROR);
}

}  // namespace vorx
