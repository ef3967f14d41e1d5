#pragma once
// External references of a Jet statement: "[connect].table" names another
// database's table ("[Text;DATABASE=/feed].[orders#TXT]",
// "[Excel 5.0;DATABASE=b.xls;].[Sheet1$]", "[;DATABASE=shop.mdb;].items",
// "[ODBC;DSN=crm;UID=u;PWD=p].dbo.client", dBase, Paradox and HTML forms).
// Each becomes one name in the SQLite statement: an ATTACHed schema's table
// for a SQLite file, a temporary virtual table for the rest, which the
// translation's prelude declares and its cleanup drops.

#include <string>

#include "appdb/jet_translator.h"
#include "jet_statement.h"

namespace appdb {

// Replaces each reference in the tokens by one token naming its SQLite stand-in
// and keeps the reference in st.references; "[fdk_default_dbalias]." (the
// application database itself) is removed.
void ResolveReferences(JetStatement& st);

// The reference a connect text and a table name make; target: the table
// SELECT ... INTO creates. Throws when the connect text names no database.
ExternalReference MakeReference(const std::string& connect, const std::string& table, bool target);

// Adds what makes the reference usable to the prelude and what lets go of it
// to the cleanup, once per reference. createFile: a SQLite file that does not
// exist yet is made (only the target of SELECT ... INTO may).
void DeclareReference(JetStatement& st, const ExternalReference& ref, bool createFile = false);

// "CREATE VIRTUAL TABLE name USING module(args": the call that fd_select_into
// completes with the new table's columns.
std::string CreateTablePrefix(const ExternalReference& ref);

}  // namespace appdb
