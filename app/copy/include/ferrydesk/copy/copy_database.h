#pragma once
// The copy plan: target tables of one alias built from the tables of
// another, stored as a copy job in the repository and run through the
// library. Plain C++: the wizard's windows live elsewhere in this folder.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/keyed_collection.h"
#include "vb/collection.h"
#include "vb/variant.h"

namespace ado {
class Recordset;
}

namespace ferrydesk {

class CopyDatabase;

// One column mapping of a target table.
class CopyField {
 public:
  std::string name;     // target column
  std::string scolumn;  // source column
  std::string stable;   // source table as the alias lists it (may hold ".")

  void Init(const std::string& targetColumn, const std::string& sourceColumn, const std::string& sourceTable);
};

struct CopyFieldKey {
  std::string operator()(const CopyField& field) const { return field.name; }
};
using CopyField_Collection = KeyedCollection<CopyField, CopyFieldKey, true>;

// How an alias's statements name things: its identifier quote ("\"", "`")
// and whether its index names are shared by all its tables (a schema or a
// file) rather than kept per table.
struct AliasDialect {
  std::string quote = "\"";
  bool sharedIndexNames = true;
  bool refusesSqlitePrefix = false;  // SQLite keeps "sqlite_" names to itself
};

// One target table.
class CopyTable {
 public:
  std::string name;
  bool copyIndex = false;
  bool copyData = false;
  std::string join;
  std::string filter;
  CopyField_Collection copyFields;

  // A table of a saved job: the column rows (filtered to this table, sorted
  // by ORDINAL_NO) are read from their current row to the end.
  void init2(const std::string& targetTable, bool copyIndexFlag, bool copyDataFlag, const std::string& filterText,
             const std::string& joinText, ado::Recordset& columnRows);
  // A column-for-column copy of one source table of `plan`.
  void Init(CopyDatabase& plan, const std::string& sourceTable, bool copyIndexFlag, bool copyDataFlag);

  // The read statement; errMsg is "ERROR: No join between tables" when it
  // cannot be built.
  std::string MakeReadQuery(const CopyDatabase& plan, std::string& errMsg) const;
  std::string MakeWriteQuery(const CopyDatabase& plan, std::string& errMsg) const;
  // The CREATE INDEX statements of the source indexes that can be carried
  // over. `usedNames` maps each index name (upper-cased) a run took to its
  // target table (upper-cased); the names taken here are added.
  // `renamed` receives "source name -> target name" for each index that had
  // to take another name. Errors reading the indexes reach the caller.
  std::vector<std::string> MakeIndexQuery(const CopyDatabase& plan, std::string& errMsg,
                                          std::map<std::string, std::string>* usedNames = nullptr,
                                          std::vector<std::string>* renamed = nullptr) const;

  static bool found(const vb::Variant& key, const vb::Collection& collection);

  std::string MakeSaveTableQuery(const std::string& userId, const std::string& jobId) const;
  std::vector<std::string> MakeSaveColumnQuery(const std::string& copyTableId) const;

  // The distinct source tables of copyFields, in order of first occurrence.
  std::vector<std::string> SourceTables() const;
};

struct CopyTableKey {
  std::string operator()(const CopyTable& table) const { return table.name; }
};
using CopyTable_Collection = KeyedCollection<CopyTable, CopyTableKey, true>;

// What a run hands back: the steps that failed (tables not built, rows the
// target refused, indexes not made) and the first failure's description.
struct CopyRunOutcome {
  int32_t failedSteps = 0;
  std::string firstFailure;
};

// The plan.
class CopyDatabase {
 public:
  CopyTable_Collection CopyTables;
  std::string tgtAlias;
  std::string srcAlias;
  std::string desc;
  std::string uid;
  std::string jname;
  bool isDirty = false;

  void CopyDBInit(const std::string& userId);
  // The source alias's table names, fresh from the alias information cache.
  std::shared_ptr<vb::Collection> GetSourceTables();
  // The names SetSrcDbAlias loaded (empty after Load).
  std::shared_ptr<vb::Collection> GetSourceTables2();
  std::shared_ptr<vb::Collection> GetTargetTables2();
  void SetTgtDbAlias(const std::string& aliasName);
  void SetSrcDbAlias(const std::string& aliasName);

  // Stores the whole plan under the name in one repository transaction; a
  // name another kind of job of the user holds is refused. Errors are
  // raised again after the rollback.
  void Save(const std::string& jobName);
  // Rebuilds the plan from the user's job of that name (empty when none).
  // A failure shows its box and keeps what was read before it. Returns
  // false when no job of that name was found or reading it failed, with
  // the reason in failure when given, so a scheduled run never copies an
  // empty or half-read plan as a success.
  bool Load(const std::string& jobName, std::string* failure = nullptr);
  // Runs the plan. progressBox: an object that is a fdk::ProgressTextBox,
  // or empty. An empty log file name writes into the log file the library
  // has open.
  CopyRunOutcome CloneTables(const std::string& logFileName, const vb::Variant& progressBox = vb::Variant());

  std::shared_ptr<vb::Collection> getSourceTableColumns(const std::string& tableName);

  // The identifier quote and index naming of an alias, asked of its
  // connection once per plan.
  const AliasDialect& DialectOf(const std::string& aliasName) const;

 private:
  std::shared_ptr<vb::Collection> srcTables = std::make_shared<vb::Collection>();
  std::shared_ptr<vb::Collection> tgtTables = std::make_shared<vb::Collection>();
  std::shared_ptr<vb::Collection> columnCache = std::make_shared<vb::Collection>();
  mutable std::vector<std::pair<std::string, AliasDialect>> dialects_;
};

namespace copyDB {

// The program's one plan, made on first use.
CopyDatabase& copyPlan();
void ResetCopyPlan(const std::string& userId);
std::shared_ptr<vb::Collection> GetSourceColumns(const std::string& tableName);
bool CopyPlanIsEmpty();
// The alias's tables, null when there is no such alias.
std::shared_ptr<vb::Collection> GetAliasTables(const std::string& aliasName);
void MoveFirstIfAny(const std::shared_ptr<ado::Recordset>& recordset);

}  // namespace copyDB

}  // namespace ferrydesk
