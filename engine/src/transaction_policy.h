#pragma once
// How a transfer's writes become durable on its target. Committed rows are
// durable rows: what the policy commits stays, what it has not committed is
// undone when the transfer ends early, and the counts it hands back then are
// those of the committed rows.

#include <sql.h>

#include <string>

#include "odbc_connection.h"
#include "record_files.h"

namespace vorx {

// 64-bit: a transfer may move more rows than a 32-bit count holds.
struct TransferResult {
  int64_t rowsRead = 0;
  int64_t ok = 0;
  int64_t bad = 0;
};

class TransactionPolicy {
 public:
  static constexpr SQLULEN kCommitRows = 10000;

  // Inside the caller's transaction when the target is not in autocommit
  // mode or is the source's own connection; otherwise in the engine's own,
  // with autocommit off until Finish, committed every `commitRows` rows, and
  // after every batch where there are no savepoints or where a failure may
  // undo the whole transaction. Raises when autocommit cannot be switched.
  TransactionPolicy(OdbcConnection& target, bool sameConnection, SQLULEN commitRows = kCommitRows);
  // An unfinished own transaction is rolled back; autocommit comes back on.
  ~TransactionPolicy();
  TransactionPolicy(const TransactionPolicy&) = delete;
  TransactionPolicy& operator=(const TransactionPolicy&) = delete;

  // The record files follow the own transaction from here on: marked now
  // and at each commit, cut back to the mark when it is rolled back.
  void FollowFiles(TransferFiles& files);
  // Each batch is one statement: a failure undoes no more than its savepoint
  // even where a failing parameter array would take the whole transaction.
  void BatchesAreSingleStatements() { singleStatements_ = true; }

  bool ownTransaction() const { return own_; }
  bool savepoints() const { return savepoints_; }

  // One all-or-nothing step (a batch, or one row of a retry): a savepoint
  // where the target has them. True when the savepoint was set.
  bool BeginStep(const char* name);
  // The step failed: its writes are undone. False when the target undid its
  // whole transaction instead, savepoint and all. Raises VORX_SQL_ERROR
  // (with `failure` in the connection's text) when that also took rows
  // written before the step that the last commit had not made durable.
  bool UndoStep(const char* name, bool marked, const std::string& failure);
  // The step's savepoint is let go; its writes stay with the transaction.
  void EndStep(const char* name, bool marked);

  // Around a row-by-row retry of a batch: in the engine's own transaction
  // without savepoints each row commits on its own.
  void BeginRowByRow();
  void EndRowByRow();

  // After a batch has been judged (`counts` includes it): commits when due.
  void BatchDone(SQLULEN rows, const TransferResult& counts);
  // Commits what remains and ends the engine's own transaction.
  void Finish(const TransferResult& counts);

  // The counts that stand if the transfer ends now.
  TransferResult Durable(const TransferResult& counts) const { return own_ ? committed_ : counts; }

 private:
  [[noreturn]] void RaiseLostRows(const std::string& failure);
  void Commit(const TransferResult& counts);

  OdbcConnection& target_;
  const SQLULEN commitRows_;
  TransferFiles* files_ = nullptr;
  bool caller_ = false;
  bool own_ = false;
  bool savepoints_ = false;
  bool rowByRow_ = false;
  bool autocommitRows_ = false;
  bool singleStatements_ = false;
  SQLULEN uncommitted_ = 0;
  TransferResult committed_;
};

}  // namespace vorx
