#pragma once
// Pure text rules of the engine: connection texts, parameter markers, the
// describing rewrite, catalog commands and the texts a transfer derives.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorx {

struct DsnLogon {
  std::string dsn, uid, pwd;
};

// "dsn=..;uid=..;pwd=.." split at ";" and blanks; nothing for an invalid text.
std::optional<DsnLogon> ParseConnectString(const std::string& text);

// "?" outside '...' and "..." quotes.
int CountParameterMarkers(const std::string& text);

// A statement with the same columns as the parameters of an INSERT, UPDATE
// or DELETE ("select a, b from t where 1=2"); nothing when the text does not
// name a column for every marker.
std::optional<std::string> DescribingStatement(const std::string& text);

enum class CatalogKind { None, PrimaryKeys, ForeignKeys, Tables, Unknown };
struct CatalogCommand {
  CatalogKind kind = CatalogKind::None;
  std::string argument;  // table name, or table type ("" for every type)
};
// True when the text (without markers) is kept as a catalog command.
bool IsCatalogCommand(const std::string& text);
CatalogCommand ParseCatalogCommand(const std::string& text);

// "union" anywhere outside quotes, letter case ignored.
bool ContainsUnion(const std::string& text);
// The count of a SELECT's rows: "select count(*) from (<select>) vorx_count".
std::string CountStatement(const std::string& select);
// The table an INSERT writes (after " INTO ", up to "(" or a blank).
std::string InsertTableName(const std::string& insert);

// "insert into t (a, b) values (?, ?)", or the same without its column
// list, written for `rows` rows at once ("... values (?, ?), (?, ?), ...");
// nothing when the text is not of that plain form with `columns` markers.
std::optional<std::string> MultiRowInsert(const std::string& insert, int columns, int rows);

// A SELECT (or WITH) that stays one query however it is embedded: outside
// quotes no ";", no comment and no ")" without its "(".
bool SelfContainedSelect(const std::string& select);
// The plain INSERT of one marker per conversion (as MultiRowInsert takes
// it) into its table of `schema`, fed by the select's columns by position,
// each through its conversion function where one is named: "with
// vorx_rows(c1, c2) as (<select>) insert into <schema>.t (a, b) select c1,
// f(c2) from vorx_rows"; nothing for another form, a table name of more
// than one part, or a select that is not self-contained.
std::optional<std::string> InsertFromSelect(const std::string& insert, const std::string& schema,
                                            const std::string& select, const std::vector<std::string>& conversions);

}  // namespace vorx
