/*
 * Builds, stores, reloads and runs a plan that copies tables from a source alias to a target
 * alias. A plan holds target tables, each with its column mappings, and the tables turn these into
 * SELECT, INSERT and CREATE INDEX text, using the identifier quote and index naming that the plan
 * looks up for each alias. Save writes the plan to the repository in one transaction, and Load
 * resets the plan before reading it back. A run takes the tables in order, creates each from its
 * SELECT, then makes its indexes, and counts failed steps. The copyDB functions work on a single
 * plan shared by the whole program.
 */
#include "ferrydesk/copy/copy_database.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/show_prog_status.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr const char* kNoJoin = "ERROR: No join between tables";
constexpr const char* kNameUsed = "This job name is used already. CHoose another.";

// Goes into a statement as it stands, without quotes, so it is for ids and numbers; names and free
// text go through Literal.
vb::Variant Text(const std::string& text) { return vb::Variant(text); }
// A text literal for a statement: quoted, its quotes doubled.
vb::Variant Literal(const std::string& text) { return vb::Variant(vb::SqlQuote(text)); }
vb::Variant Flag(bool value) { return vb::Variant(std::string(value ? "True" : "False")); }

// Takes the statement by value because FillPlaceholders changes it in place. The values must stand
// in the order of the question marks, one for each.
std::string Filled(std::string statement, const std::vector<vb::Variant>& values) {
  FillPlaceholders(statement, "?", values);
  return statement;
}

// A repository user id enters statements unquoted: digits only.
const std::string& CheckedUserId(const std::string& uid) {
  // An empty id is refused as well, since all_of alone would accept it. The unsigned char matters:
  // isdigit is undefined for negative char values.
  if (uid.empty() || !std::all_of(uid.begin(), uid.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    vb::Raise(vb::kErrInvalidCall, "CopyDatabase", "The user id " + uid + " is not a number.");
  return uid;
}

// A name written into a statement: bare when a plain identifier and no
// keyword, so the target folds it as it folds the library's own tables.
std::string Named(const std::string& name, const std::string& quote) {
  return vb::QuoteIdentifierIfNeeded(name, quote);
}

// A source table as the alias lists it, "owner.table" part by part, each
// part in the alias's own quotes where it needs them (after "[alias]." too).
std::string TableNamed(const std::string& table, const std::string& quote) {
  // Splits at each dot and quotes the parts one by one, because quoting the whole would make the
  // dot part of a single name. With the quote ", dbo.Order Items becomes dbo."Order Items".
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t dot = table.find('.', from);
    out += Named(table.substr(from, dot == std::string::npos ? std::string::npos : dot - from), quote);
    if (dot == std::string::npos) return out;
    out += '.';
    from = dot + 1;
  }
}

using Register = std::vector<std::pair<std::string, char>>;  // source table, letter

// Each "table." becomes "letter.", longest table name first, so BIGORDER
// is replaced before ORDER can eat into it.
std::string RewriteTableNames(std::string text, const Register& tables) {
  // Each entry is the table name, a space and its letter, such as "ORDER B". All carry the same
  // two extra characters, so comparing entry lengths compares name lengths.
  std::vector<std::string> work;
  for (const auto& [table, letter] : tables) work.push_back(table + " " + letter);
  while (!work.empty()) {
    auto longest = work.begin();
    for (auto it = work.begin(); it != work.end(); ++it)
      if (it->size() > longest->size()) longest = it;
    const std::string letter = longest->substr(longest->size() - 1);
    const std::string table = longest->substr(0, longest->size() - 2);
    // With BIGORDER as A and ORDER as B, "BIGORDER.ID = ORDER.ID" becomes "A.ID = B.ID". Taking
    // ORDER first would leave "BIGB.ID" behind. Text inside quotes is not touched.
    text = ReplaceOutsideQuotes(text, table + ".", letter + ".");
    work.erase(longest);
  }
  return text;
}

std::string FieldText(ado::Recordset& rows, const char* field) { return vb::CStr(rows[vb::Variant(field)]); }

bool FieldFlag(ado::Recordset& rows, const char* field) { return vb::CBool(rows[vb::Variant(field)]); }

// The description of "CREATE [UNIQUE] INDEX desc": what follows " INDEX ".
std::string IndexDescription(const std::string& statement) {
  // The 7 is the length of " INDEX " with both spaces. "CREATE UNIQUE INDEX IX on [T].A( ID)"
  // gives "IX on [T].A( ID)"; a statement without that word comes back whole, trimmed.
  const size_t at = statement.find(" INDEX ");
  return vb::Trim(at == std::string::npos ? statement : statement.substr(at + 7));
}

// Stands between the library and the caller's progress box (or none): the
// lines go on to the caller's box, and rows the target refused are noted,
// since the library reports them as lines rather than as an error.
class RunBox : public vb::Object, public fdk::ProgressTextBox {
 public:
  explicit RunBox(const vb::Variant& callerBox)
      : inner_(callerBox.isObject() ? callerBox.objectAs<fdk::ProgressTextBox>() : nullptr) {}
  // Without a caller's box, the answer comes from whether anything was written through this one.
  bool IsEmpty() const override { return inner_ ? inner_->IsEmpty() : !written_; }
  void InsertAtEnd(std::string_view text) override {
    written_ = true;
    if (inner_) inner_->InsertAtEnd(text);
    // Only the first such line is kept until CloneTables clears refused before the next table, so
    // one table counts as one failed step however many lines report refused rows.
    if (text.find(" rows failed to be inserted.") != std::string_view::npos && refused.empty())
      refused = vb::Trim(std::string(text));
  }
  std::string refused;  // the first such line since the last look

 private:
  std::shared_ptr<fdk::ProgressTextBox> inner_;
  bool written_ = false;
};

}  // namespace

void CopyField::Init(const std::string& targetColumn, const std::string& sourceColumn, const std::string& sourceTable) {
  name = targetColumn;
  scolumn = sourceColumn;
  stable = sourceTable;
}

void CopyTable::init2(const std::string& targetTable, bool copyIndexFlag, bool copyDataFlag,
                      const std::string& filterText, const std::string& joinText, ado::Recordset& columnRows) {
  name = targetTable;
  copyIndex = copyIndexFlag;
  copyData = copyDataFlag;
  filter = filterText;
  join = joinText;
  // Reads from the current row and does not rewind, so the caller must place the recordset first.
  // Afterwards it stands at Eof.
  for (; !columnRows.Eof(); columnRows.MoveNext()) {
    auto field = std::make_shared<CopyField>();
    field->Init(FieldText(columnRows, "TGT_COLUMN"), FieldText(columnRows, "SRC_COLUMN"),
                FieldText(columnRows, "SRC_TABLE"));
    copyFields.Add(field, field->name);
  }
}

// Adds to copyFields without clearing it, so call it on a new CopyTable.
void CopyTable::Init(CopyDatabase& plan, const std::string& sourceTable, bool copyIndexFlag, bool copyDataFlag) {
  // The dot of an owner goes, so "dbo.ORDERS" gives the target table "dbo_ORDERS". The fields keep
  // the dotted source name in stable, which the read query and the index lookup need.
  name = ReplaceText(sourceTable, ".", "_");
  copyIndex = copyIndexFlag;
  copyData = copyDataFlag;
  join.clear();
  filter.clear();
  std::shared_ptr<vb::Collection> columns = plan.getSourceTableColumns(sourceTable);
  for (const auto& entry : *columns) {
    const std::string column = vb::CStr(entry.value);
    auto field = std::make_shared<CopyField>();
    field->Init(column, column, sourceTable);
    copyFields.Add(field, column);
  }
}

// Names are compared exactly, so two spellings of one table that differ in case count as two
// sources.
std::vector<std::string> CopyTable::SourceTables() const {
  std::vector<std::string> tables;
  for (const auto& field : copyFields.Elements())
    if (std::find(tables.begin(), tables.end(), field->stable) == tables.end()) tables.push_back(field->stable);
  return tables;
}

// For ID from ORDERS and NAME from CUST with the join "ORDERS.CID = CUST.ID", the result is SELECT
// A.ID AS ID, B.NAME AS NAME FROM [src].ORDERS A, [src].CUST B WHERE (A.CID = B.ID). The aliases
// after AS carry the target column names.
std::string CopyTable::MakeReadQuery(const CopyDatabase& plan, std::string& errMsg) const {
  errMsg.clear();
  const std::string& quote = plan.DialectOf(plan.srcAlias).quote;
  Register tables;
  // The null character means the table has no letter yet.
  auto letterOf = [&tables](const std::string& table) {
    for (const auto& [name, letter] : tables)
      if (name == table) return letter;
    return '\0';
  };
  // Letters follow first occurrence: the first source table is A, the second B. All must be given
  // out before the SELECT list is written, since that list and the FROM part both use them.
  for (const auto& field : copyFields.Elements())
    if (letterOf(field->stable) == '\0')
      tables.emplace_back(field->stable, static_cast<char>('A' + static_cast<int>(tables.size())));

  std::string sql = "SELECT ";
  bool first = true;
  for (const auto& field : copyFields.Elements()) {
    if (!first) sql += ", ";
    first = false;
    sql += std::string(1, letterOf(field->stable)) + "." + Named(field->scolumn, quote) + " AS " +
           Named(field->name, quote);
  }
  sql += " FROM ";
  for (size_t i = 0; i < tables.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += "[" + plan.srcAlias + "]." + TableNamed(tables[i].first, quote) + " " + tables[i].second;
  }

  const bool hasFilter = !vb::Trim(filter).empty();
  if (tables.size() <= 1) {
    // The table is read as A: a filter naming it is rewritten like a join.
    if (!copyData) {
      // A condition that is never true keeps the columns and returns no rows, so the table is
      // created empty. The filter is left out, as it could change nothing.
      sql += " WHERE 1=2";
    } else if (hasFilter) {
      sql += " WHERE (" + RewriteTableNames(filter, tables) + ")";
    }
    return sql;
  }
  // Without a join, two tables of 100 and 50 rows would yield 5000 pairs. The unfinished statement
  // is still returned, so callers must test errMsg before using it, as CloneTables does.
  if (vb::Trim(join).empty()) {
    errMsg = kNoJoin;
    return sql;
  }
  // The parentheses keep an OR inside the join together. Without them "J1 OR J2 AND F" would apply
  // the filter F to J2 alone.
  sql += " WHERE (" + RewriteTableNames(join, tables) + ")";
  if (!copyData) {
    sql += " AND (1=2)";
  } else if (hasFilter) {
    sql += " AND (" + RewriteTableNames(filter, tables) + ")";
  }
  return sql;
}

// Columns and markers are built in one pass, so they match in number and order: ID and NAME give
// INSERT INTO ORDERS(ID, NAME) VALUES(?, ?). The order is that of copyFields, the same as in
// MakeReadQuery's SELECT list.
std::string CopyTable::MakeWriteQuery(const CopyDatabase& plan, std::string& errMsg) const {
  errMsg.clear();
  const std::string& quote = plan.DialectOf(plan.tgtAlias).quote;
  std::string columns, markers;
  for (const auto& field : copyFields.Elements()) {
    columns += (columns.empty() ? "" : ", ") + Named(field->name, quote);
    markers += markers.empty() ? "?" : ", ?";
  }
  return "INSERT INTO " + Named(name, quote) + "(" + columns + ") VALUES(" + markers + ")";
}

std::vector<std::string> CopyTable::MakeIndexQuery(const CopyDatabase& plan, std::string& errMsg,
                                                   std::map<std::string, std::string>* usedNames,
                                                   std::vector<std::string>* renamed) const {
  errMsg.clear();
  const AliasDialect& target = plan.DialectOf(plan.tgtAlias);
  // Upper-cased like the keys of usedNames, so names that differ only in case count as the same.
  const std::string tableKey = vb::Upper(name);
  std::vector<std::string> statements;
  for (const std::string& source : SourceTables()) {
    std::shared_ptr<Index_Collection> indexes = LoadTableIndexes(plan.srcAlias, source);
    // A source with no index list adds no statements, and the other sources are still handled.
    if (!indexes) continue;
    for (const auto& index : indexes->Elements()) {
      std::string columns;
      bool complete = true;
      for (const auto& column : index->columns.Elements()) {
        const std::string wanted = vb::CStr(column->name);
        std::shared_ptr<CopyField> mapped;
        // The column must be mapped from this very source table, since another source may have a
        // column of the same name. When a source column is mapped twice, the first mapping is
        // used.
        for (const auto& field : copyFields.Elements()) {
          if (field->stable == source && field->scolumn == wanted) {
            mapped = field;
            break;
          }
        }
        if (!mapped) {
          complete = false;
          break;
        }
        if (!columns.empty()) columns += ", ";
        columns += Named(mapped->name, target.quote) + (column->isDesc ? " DESC" : "");
      }
      // An index is carried over whole or not at all. If a unique index on (A, B) were made with A
      // alone, it would refuse rows that are valid in the source.
      if (!complete) continue;

      // A name the target cannot take gets the target table's name before it.
      std::string indexName = index->name;
      const std::string key = vb::Upper(indexName);
      bool takenElsewhere = false;
      // Matters where all tables share one set of index names. If target tables A and B both bring
      // IX_NAME, A keeps it and B gets B_IX_NAME. An entry made by this same table does not count
      // as taken elsewhere.
      if (target.sharedIndexNames && usedNames) {
        auto used = usedNames->find(key);
        takenElsewhere = used != usedNames->end() && used->second != tableKey;
      }
      // An index called PRIMARY on target table ORDERS becomes ORDERS_PRIMARY, and the pair is
      // noted in renamed so that the run can report it.
      if (key == "PRIMARY" || vb::StartsWithNoCase(indexName, "sqlite_") || takenElsewhere) {
        indexName = name + "_" + index->name;
        if (renamed) renamed->push_back(index->name + " -> " + indexName);
      }
      // The final name is recorded, not the source name, so tables handled later in the run see
      // what was really used. An existing entry is not overwritten.
      if (usedNames) usedNames->emplace(vb::Upper(indexName), tableKey);

      // A primary key arrives as a unique index, not as a primary key of the target table.
      statements.push_back(
          std::string(index->isUnique || index->isPrimaryKey ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
          Named(indexName, target.quote) + " on [" + plan.tgtAlias + "]." + Named(name, target.quote) + "( " + columns +
          ")");
    }
  }
  return statements;
}

// Asks for the item and takes the error as absence. Only fdk::Error counts as absent; other
// exceptions pass through.
bool CopyTable::found(const vb::Variant& key, const vb::Collection& collection) {
  try {
    collection.Item(key);
    return true;
  } catch (const fdk::Error&) {
    return false;
  }
}

// The seven values follow the column list in order. Ids and flags go in bare; the name, filter and
// join are literals, so quotes inside a filter survive being stored.
std::string CopyTable::MakeSaveTableQuery(const std::string& userId, const std::string& jobId) const {
  return Filled(
      "INSERT INTO [fdk_default_dbalias].COPY_TABLE(USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, COPY_DATA, FILTER, "
      "JOINS) VALUES(?, ?, ?, ?, ?, ?, ?)",
      {Text(userId), Text(jobId), Literal(name), Flag(copyIndex), Flag(copyData), Literal(filter), Literal(join)});
}

std::vector<std::string> CopyTable::MakeSaveColumnQuery(const std::string& copyTableId) const {
  std::vector<std::string> statements;
  // Positions start at 1 and follow copyFields. Load sorts by them, so a reloaded table lists its
  // columns in the saved order.
  int32_t position = 0;
  for (const auto& field : copyFields.Elements()) {
    statements.push_back(
        Filled("INSERT INTO [fdk_default_dbalias].COPY_COLUMN(COPY_TABLE_ID, TGT_COLUMN, SRC_COLUMN, SRC_TABLE, "
               "ORDINAL_NO) VALUES(?, ?, ?, ?, ?)",
               {Text(copyTableId), Literal(field->name), Literal(field->scolumn), Literal(field->stable),
                Text(std::to_string(++position))}));
  }
  return statements;
}

// Also drops the cached columns and dialects, which belong to the aliases of the old plan.
void CopyDatabase::CopyDBInit(const std::string& userId) {
  tgtAlias.clear();
  srcAlias.clear();
  desc.clear();
  jname.clear();
  uid = userId;
  isDirty = false;
  // New collections replace the old ones, so a list handed out earlier by GetSourceTables2 keeps
  // its contents. A change of alias, by contrast, refills the same collection in place.
  srcTables = std::make_shared<vb::Collection>();
  tgtTables = std::make_shared<vb::Collection>();
  columnCache = std::make_shared<vb::Collection>();
  dialects_.clear();
  CopyTables.Clear();
}

std::shared_ptr<vb::Collection> CopyDatabase::GetSourceTables() { return DbInforStore::GetAliasInfo(srcAlias); }

std::shared_ptr<vb::Collection> CopyDatabase::GetSourceTables2() { return srcTables; }

std::shared_ptr<vb::Collection> CopyDatabase::GetTargetTables2() { return tgtTables; }

namespace {

void LoadAliasTables(const std::string& aliasName, vb::Collection& names) {
  names.Clear();
  std::shared_ptr<vb::Collection> tables = DbInforStore::GetAliasInfo(aliasName);
  // The list was cleared before this test, so an unknown alias leaves it empty rather than holding
  // the previous alias's tables.
  if (!tables) return;
  for (const auto& entry : *tables) {
    // The try stands inside the loop so that a failing entry costs only itself and the rest are
    // still added.
    try {
      const std::string table = vb::CStr(entry.value);
      names.Add(vb::Variant(table), table);
    } catch (const fdk::Error&) {
      // A name listed twice is skipped.
    }
  }
}

}  // namespace

void CopyDatabase::SetTgtDbAlias(const std::string& aliasName) {
  // Setting the same alias again does nothing, so the list is not read a second time.
  if (aliasName == tgtAlias) return;
  tgtAlias = aliasName;
  LoadAliasTables(aliasName, *tgtTables);
}

void CopyDatabase::SetSrcDbAlias(const std::string& aliasName) {
  if (aliasName == srcAlias) return;
  srcAlias = aliasName;
  LoadAliasTables(aliasName, *srcTables);
}

// Looks for the alias without regard to case and asks its connection only the first time. The
// reference points into dialects_, and adding another alias may move the elements, so do not keep
// it across a call for a different alias.
const AliasDialect& CopyDatabase::DialectOf(const std::string& aliasName) const {
  for (const auto& [name, dialect] : dialects_)
    if (vb::SameName(name, aliasName)) return dialect;
  // An alias without a connection keeps the defaults, a double quote and shared index names, and
  // that answer is stored too.
  AliasDialect dialect;
  fdk::AliasPtr alias = TheProgram().Man().GetDbAlias(aliasName);
  std::shared_ptr<ado::Connection> connection = alias ? alias->GetConnection() : nullptr;
  if (connection) {
    dialect.quote = fdk::IdentifierQuote(*connection);
    // MariaDB keeps index names per table; SQLite files and PostgreSQL
    // schemas share them among all their tables.
    dialect.sharedIndexNames = dialect.quote != "`";
  }
  dialects_.emplace_back(aliasName, dialect);
  return dialects_.back().second;
}

std::shared_ptr<vb::Collection> CopyDatabase::getSourceTableColumns(const std::string& tableName) {
  if (CopyTable::found(vb::Variant(tableName), *columnCache))
    return columnCache->Item(vb::Variant(tableName)).objectAs<vb::Collection>();
  std::shared_ptr<ado::Recordset> probe;
  try {
    // The condition yields no rows, but the recordset still describes the columns, so names are
    // read without fetching data.
    probe = TheProgram().Man().SQLRead("select * from [" + srcAlias + "]." +
                                       TableNamed(tableName, DialectOf(srcAlias).quote) + " where 1=2");
    auto columns = std::make_shared<vb::Collection>();
    for (int32_t i = 0; probe && i < probe->Fields().Count(); ++i) {
      const std::string column = probe->Fields(vb::Variant(i)).Name();
      // Added by position without a key, so the list keeps the column order of the source table.
      columns->Add(vb::Variant(column));
    }
    CloseIfOpen(probe);
    // Stored only after all names were read, so a failed probe leaves no partial list in the
    // cache.
    columnCache->Add(vb::Variant(std::static_pointer_cast<vb::Object>(columns)), tableName);
    return columns;
  } catch (const fdk::Error&) {
    CloseIfOpen(probe);
    throw;
  }
}

void CopyDatabase::Save(const std::string& jobName) {
  jname = jobName;
  fdk::IDbFerry& man = TheProgram().Man();
  // Checked before the transaction begins, so a refused id raises its error with nothing to roll
  // back.
  const std::string& user = CheckedUserId(uid);
  const vb::Variant name = Literal(jname);
  // Declared outside the lambda so that the handler below can close a recordset left open by an
  // error halfway through a read.
  std::shared_ptr<ado::Recordset> rows;
  auto firstValue = [&](const std::string& statement) {
    rows = man.SQLRead(statement);
    // No row is an error here, which ends the save through the rollback instead of going on with
    // an empty id.
    if (!rows || rows->Eof()) vb::Raise(vb::kErrInvalidCall, "CopyDatabase", "No row for: " + statement);
    // The value is taken before the recordset is closed.
    vb::Variant value = (*rows)[vb::Variant(int32_t{0})];
    CloseIfOpen(rows);
    return value;
  };

  std::shared_ptr<ado::Connection> repository = TheProgram().GetFdkConnection();
  repository->BeginTrans();
  try {
    // A second job of this name in another job table could not be reached by
    // its name from tasks and scripts.
    if (vb::CLng(firstValue(Filled("SELECT COUNT(*) FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=? AND "
                                   "JOB_NAME=? AND TBL<>'COPY_DB'",
                                   {Text(user), name}))) > 0)
      vb::Raise(vb::kErrInvalidCall, "CopyDatabase", kNameUsed);
    if (vb::CLng(firstValue(Filled("SELECT count(*) FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=? AND "
                                   "JOB_NAME=?",
                                   {Text(user), name}))) > 0) {
      // Nothing has been written yet when the user says no, but the open transaction still has to
      // be ended. The method then returns without an error.
      if (MsgBox("Job with this name exists already. Do you want to replace it?", vbYesNo, "") == vbNo) {
        repository->RollbackTrans();
        return;
      }
      // The old job's tables and columns go with it by the cascade.
      man.SQLWrite(
          Filled("DELETE * FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=? AND JOB_NAME=?", {Text(user), name}));
    }
    man.SQLWrite(
        Filled("INSERT INTO [fdk_default_dbalias].COPY_DB(USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS, "
               "DESCRIPTION) VALUES(?, ?, ?, ?, ?)",
               {Text(user), name, Literal(tgtAlias), Literal(srcAlias), Literal(desc)}));
    // The INSERT names no JOB_ID, so the id is read back by user and name. Any earlier job of that
    // name was deleted above, so the row found is the new one.
    const std::string jobId = vb::CStr(firstValue(
        Filled("SELECT JOB_ID FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=? AND JOB_NAME=?", {Text(user), name})));
    for (const auto& table : CopyTables.Elements()) {
      // The table row goes in first because its column rows need the COPY_TABLE_ID read back next.
      man.SQLWrite(table->MakeSaveTableQuery(user, jobId));
      const std::string tableId =
          vb::CStr(firstValue(Filled("SELECT COPY_TABLE_ID FROM [fdk_default_dbalias].COPY_TABLE WHERE JOB_ID=? AND "
                                     "TGT_TABLE=?",
                                     {Text(jobId), Literal(table->name)})));
      for (const std::string& statement : table->MakeSaveColumnQuery(tableId)) man.SQLWrite(statement);
    }
    repository->CommitTrans();
  } catch (...) {
    // Catches everything, not just fdk::Error, so no kind of exception leaves the transaction
    // open.
    CloseIfOpen(rows);
    repository->RollbackTrans();
    throw;
  }
}

bool CopyDatabase::Load(const std::string& jobName, std::string* failure) {
  // Clears jname too, so the name is set after it. The plan that was in memory is gone even if the
  // job is not found.
  CopyDBInit(TheProgram().userID);
  jname = jobName;
  std::shared_ptr<ado::Recordset> jobs, tables, columns;
  bool loaded = true;
  try {
    fdk::IDbFerry& man = TheProgram().Man();
    const std::string& user = CheckedUserId(uid);
    jobs =
        man.SQLRead(Filled("SELECT JOB_ID, TGT_DB_ALIAS, SRC_DB_ALIAS, DESCRIPTION FROM "
                           "[fdk_default_dbalias].COPY_DB WHERE USER_ID=? AND JOB_NAME=?",
                           {Text(user), Literal(jname)}));
    if (!jobs || jobs->Eof()) {
      CloseIfOpen(jobs);
      if (failure) *failure = "Cannot find job " + jobName;
      return false;
    }
    const std::string jobId = FieldText(*jobs, "JOB_ID");
    // The aliases are set directly rather than through SetTgtDbAlias and SetSrcDbAlias, so the
    // database tables are not listed and both name lists stay empty.
    tgtAlias = FieldText(*jobs, "TGT_DB_ALIAS");
    srcAlias = FieldText(*jobs, "SRC_DB_ALIAS");
    desc = FieldText(*jobs, "DESCRIPTION");
    CloseIfOpen(jobs);

    tables =
        man.SQLRead(Filled("SELECT COPY_TABLE_ID, TGT_TABLE, COPY_INDEX, COPY_DATA, FILTER, JOINS FROM "
                           "[fdk_default_dbalias].COPY_TABLE WHERE USER_ID=? AND JOB_ID=?",
                           {Text(user), Text(jobId)}));
    // One query fetches the columns of all the job's tables; the loop below then narrows this
    // recordset to one table at a time.
    columns = man.SQLRead(Filled(
        "SELECT COPY_TABLE_ID, TGT_COLUMN, SRC_COLUMN, SRC_TABLE, ORDINAL_NO FROM [fdk_default_dbalias].COPY_COLUMN "
        "WHERE COPY_TABLE_ID IN (SELECT COPY_TABLE_ID FROM [fdk_default_dbalias].COPY_TABLE WHERE USER_ID=? AND "
        "JOB_ID=?)",
        {Text(user), Text(jobId)}));
    copyDB::MoveFirstIfAny(columns);
    for (; tables && !tables->Eof(); tables->MoveNext()) {
      columns->SetFilter(vb::Variant("COPY_TABLE_ID=" + FieldText(*tables, "COPY_TABLE_ID")));
      columns->SetSort("ORDINAL_NO");
      // The previous table's init2 left the recordset at its end, so it must be put back on the
      // first row before the next one reads it.
      copyDB::MoveFirstIfAny(columns);
      auto table = std::make_shared<CopyTable>();
      table->init2(FieldText(*tables, "TGT_TABLE"), FieldFlag(*tables, "COPY_INDEX"), FieldFlag(*tables, "COPY_DATA"),
                   FieldText(*tables, "FILTER"), FieldText(*tables, "JOINS"), *columns);
      CopyTables.Add(table, table->name);
    }
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
    if (failure) *failure = e.description();
    // Tables added before the error stay in the plan, so callers must look at the result and not
    // just at whether the plan holds tables.
    loaded = false;
  }
  CloseIfOpen(jobs);
  CloseIfOpen(tables);
  CloseIfOpen(columns);
  return loaded;
}

CopyRunOutcome CopyDatabase::CloneTables(const std::string& logFileName, const vb::Variant& progressBox) {
  fdk::IDbFerry& man = TheProgram().Man();
  CopyRunOutcome outcome;
  auto failed = [&outcome](const std::string& description) {
    // The count is tested before it is raised, so only the first failure stores its text.
    if (outcome.failedSteps++ == 0) outcome.firstFailure = description;
  };
  // The log opened here is closed, and the box let go, on every way out.
  struct RunLog {
    fdk::IDbFerry& man;
    bool own;
    ~RunLog() {
      if (own) man.CloseLogFile();
      man.DetachProgressTextBox();
    }
  } runLog{man, !vb::Trim(logFileName).empty()};
  if (runLog.own) man.OpenLogFile(logFileName);
  man.SetLogHead("***Insert Failure: ");
  auto box = std::make_shared<RunBox>(progressBox);
  man.AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  // Lives for the whole run, so that an index name taken by one table is known when later tables
  // name theirs.
  std::map<std::string, std::string> usedIndexNames;

  // An error in one table's copy is reported and counted, and the loop goes on with the next
  // table.
  for (const auto& table : CopyTables.Elements()) {
    const std::string qualified = "[" + tgtAlias + "]." + Named(table->name, DialectOf(tgtAlias).quote);
    std::vector<std::string> indexStatements, renamed;
    // Becomes true only when indexes were asked for and their statements could be built. Otherwise
    // the index part below is skipped, but the table is still copied.
    bool indexStep = false;
    try {
      if (table->copyIndex) {
        std::string errMsg;
        try {
          // The statements are only built here; they run after CreateTableAs, since the table must
          // exist first.
          indexStatements = table->MakeIndexQuery(*this, errMsg, &usedIndexNames, &renamed);
          indexStep = errMsg.empty();
          if (!errMsg.empty()) {
            ReportProgress(errMsg);
            failed(errMsg);
          }
        } catch (const fdk::Error& e) {
          // An unreadable index list costs the index step only.
          ReportProgress(e.description());
          failed(e.description());
        }
      }
      std::string errMsg;
      std::string query = table->MakeReadQuery(*this, errMsg);
      if (!errMsg.empty()) {
        ReportProgress(errMsg);
        failed(errMsg);
        continue;
      }
      ShowProgStatus::SetProgressTaskName("Creating table " + qualified);
      vb::Variant longFields{std::string()};
      // Cleared just before the copy so that a line noted for an earlier table is not counted
      // against this one.
      box->refused.clear();
      man.CreateTableAs(qualified, query, &longFields);
      // Rows the target refused make the table's copy a failed step.
      if (!box->refused.empty()) failed(box->refused);
      const std::string longText = vb::CStr(longFields);
      if (!longText.empty()) man.WriteProgressTextbox("Data not copied for longvar field: " + longText);
    } catch (const fdk::Error& e) {
      ReportProgress(e.description());
      failed(e.description());
      // This table's own error decides: rows that would not copy leave a
      // table that still takes its indexes; anything else leaves no table.
      if (e.description().find("Failed to copy data:") == std::string::npos) continue;
    }

    if (!indexStep) continue;
    int32_t indexFailures = 0;
    man.WriteProgressTextbox("Creating index for " + qualified);
    for (const std::string& line : renamed) ReportProgress("index " + line + " on " + qualified);
    for (const std::string& statement : indexStatements) {
      const std::string description = IndexDescription(statement);
      ShowProgStatus::SetProgressAction("Creating index " + description);
      try {
        // The target alias and a colon go before the statement, as in "TGT: CREATE INDEX IX on
        // [TGT].ORDERS( ID)".
        man.SQLWrite(tgtAlias + ": " + statement);
        ReportProgress("index " + description + " created successfully");
      } catch (const fdk::Error& e) {
        ReportProgress("failed to create index " + description);
        ReportProgress(e.description());
        failed(e.description());
        // Counted per table, apart from the run's total, to decide on the closing line. The
        // remaining indexes are still tried.
        ++indexFailures;
      }
    }
    // Also written when the source had no index to carry over, since nothing failed then.
    if (indexFailures == 0) ReportProgress("indxe for " + qualified + " is created successfully.");
  }

  return outcome;
}

namespace copyDB {

CopyDatabase& copyPlan() {
  // Built at the first call and kept until the program ends; each caller gets the same object, so
  // a change made through one is seen by the others.
  static CopyDatabase plan;
  return plan;
}

void ResetCopyPlan(const std::string& userId) { copyPlan().CopyDBInit(userId); }

std::shared_ptr<vb::Collection> GetSourceColumns(const std::string& tableName) {
  return copyPlan().getSourceTableColumns(tableName);
}

bool CopyPlanIsEmpty() { return copyPlan().CopyTables.Count() == 0; }

std::shared_ptr<vb::Collection> GetAliasTables(const std::string& aliasName) {
  fdk::AliasPtr alias = TheProgram().Man().GetDbAlias(aliasName);
  return alias ? alias->GetTables() : nullptr;
}

void MoveFirstIfAny(const std::shared_ptr<ado::Recordset>& recordset) {
  // Null, or a recordset standing at Bof as an empty one does, is left alone, so callers need not
  // test for rows first.
  if (recordset && !recordset->Bof()) recordset->MoveFirst();
}

}  // namespace copyDB

}  // namespace ferrydesk
