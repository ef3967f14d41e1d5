#pragma once
// Jet SQL in, SQLite SQL out. A pure step: no database is touched (only the
// first bytes of a referenced database file are read to tell SQLite from
// Jet). External references become ATTACHed schemas or temporary virtual
// tables that the prelude declares; the statement then names those.

#include <string>
#include <string_view>
#include <vector>

namespace appdb {

struct ExternalReference {
  enum class Kind { SqliteFile, Odbc, Text, FileDatabase };
  Kind kind = Kind::SqliteFile;
  std::string isam;      // "Text", "Excel 8.0", "Access", "ODBC" ...
  std::string database;  // file or folder; for ODBC the connection text after "ODBC;"
  std::string table;     // table as the database names it ("orders.txt", "dbo.client")
  std::string sqlName;   // what the SQLite statement names ("fdx_1a2b.\"t\"", "temp.fdx_9c")
  bool fixedWidth = false;
  bool isTarget = false;  // created by SELECT ... INTO
};

struct Translation {
  // Run in order before the statement; each is safe to run again.
  std::vector<std::string> prelude;
  // The SQLite statement. For SELECT ... INTO it calls fd_select_into(),
  // whose single value is the number of rows written.
  std::string statement;
  // Run after the statement (also after a failure) to let go of references.
  std::vector<std::string> cleanup;
  std::vector<ExternalReference> references;
  bool selectInto = false;  // the statement's result is a row count
};

// Translates one Jet statement. Throws fdk::Error (source "appdb") for text
// that cannot be translated; the error text never holds a password.
Translation TranslateJet(std::string_view jet);

// Checks a condition that stored job data puts into a statement (a rule, a
// filter, a function body): empty when it is one expression, else the
// reason it is refused. A condition holds no ";", no comment, no statement
// word (SELECT, FROM, INSERT, ATTACH, PRAGMA, ...), no comma outside
// parentheses, no call of the engine's own functions (fd_..., load_extension),
// and balanced parentheses and quotes.
std::string CheckJetCondition(std::string_view text);

// The text with every password of a connection part replaced by "***".
std::string MaskSecrets(std::string_view text);

}  // namespace appdb
