#pragma once
// Keys and indexes of one table, read from the schema rowsets of an ADO
// connection. The table name may carry a schema in front ("s.t"; of a
// three-part name the first part is the schema and the last the table); the
// database name, when not empty, restricts the catalog.

#include <memory>
#include <optional>
#include <string>

#include "vb/collection.h"

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace fdk {

// The schema and table restrictions of a table name as the catalog asks
// them: "s.t" gives s and t, "s.x.t" gives s and t, "t" no schema and t.
struct TableNameParts {
  std::optional<std::string> schema;
  std::string table;
};
TableNameParts SplitTableName(const std::string& tableName);

// The indexes rowset of the table (one row per index column); errors reach
// the caller.
std::shared_ptr<ado::Recordset> OpenIndexesRowset(ado::Connection& connection, const std::string& tableName,
                                                  const std::string& databaseName);
// The same, an error raised again with its number, source and description.
std::shared_ptr<ado::Recordset> GetIndexesRowset(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName);
// The columns rowset of the table, or none on any error.
std::shared_ptr<ado::Recordset> GetColumnsRowset(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName);
// The primary-key column names in key order: the index flagged primary,
// else the index named "Primarykey", else the first unique index; an empty
// collection when there is none of these, none on any error.
std::shared_ptr<vb::Collection> GetPrimaryKeyColumns(ado::Connection& connection, const std::string& tableName,
                                                     const std::string& databaseName);
// One entry per index: its name, a blank, then "P" for the primary key and
// "U" for a unique index; keyed by the index name. Errors are raised again.
std::shared_ptr<vb::Collection> ListTableIndexes(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName);
// The column names of one index in key order. Errors are raised again.
std::shared_ptr<vb::Collection> ListIndexColumns(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& indexName, const std::string& databaseName);
// The columns a new copy of the table needs as its key: the primary-key
// columns, then the columns of every unique index, then the columns that
// accept no Null, each once. None on any error.
std::shared_ptr<vb::Collection> GetTableKeyColumns(ado::Connection& connection, const std::string& tableName,
                                                   const std::string& databaseName);

// A criteria literal for Filter and Find: the text between apostrophes,
// each apostrophe inside doubled.
std::string CriteriaLiteral(const std::string& text);
// The connection's identifier quote ("\"", "`"); empty when it quotes none.
// The application database's engine takes "\"" (its brackets cannot hold "]").
std::string IdentifierQuote(ado::Connection& connection);
// A table name as a statement names it: each part of a schema-qualified
// name ("s.t", "[s].[t]", "\"s\".\"t\"") quoted the connection's way, its
// case kept, so blanks, quotes and keywords in names work and nothing a name
// holds leaves its quotes. A quoted part that does not end where its quote
// closes is an error.
std::string QuotedTableName(ado::Connection& connection, const std::string& tableName);
// A name the library writes into SQL it makes (new tables' columns): bare
// when a plain identifier and no keyword, so it folds as the server folds
// names; quoted with quote otherwise. Raises when quote is empty and the
// name needs quoting.
std::string QuoteNewName(const std::string& name, const std::string& quote);
// A table name the library writes into SQL it makes, as the caller wrote
// it ("s.t", "[s].[two words]", "\"a b\""): each part unquoted and then
// written as QuoteNewName writes it, so a name with blanks stays whole.
std::string NewTableName(const std::string& tableName, const std::string& quote);
// A name read from a catalog, used on that connection: always quoted, its
// case kept (as QuoteNewName when the connection quotes none).
std::string QuoteCatalogName(const std::string& name, const std::string& quote);

}  // namespace fdk
