/*
 * Reads the keys, indexes and columns of a table from the schema rowsets of a connection, and
 * writes table names for use in SQL. The readers split the table name into restrictions, open a
 * rowset, then sort and filter it and collect column or index names into a list. GetColumnsRowset,
 * GetPrimaryKeyColumns and GetTableKeyColumns report a failure as a null pointer, while the other
 * readers let the error through. On the SQL side, NameParts removes the quotes from a name and the
 * quoting functions put back those of the connection.
 */
#include "fdk/foundation/key_catalog.h"

#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {
namespace {

// Both are bits of Field::Attributes. GetTableKeyColumns takes a column as required only when both
// are clear.
constexpr int32_t kFieldIsNullable = 0x20;
constexpr int32_t kFieldMayBeNull = 0x40;

// Only an absent text becomes an empty variant, which leaves the restriction open. An empty text
// is passed on as a text, unlike in CatalogOf.
vb::Variant RestrictionOf(const std::optional<std::string>& text) { return text ? vb::Variant(*text) : vb::Variant(); }

vb::Variant CatalogOf(const std::string& databaseName) {
  return databaseName.empty() ? vb::Variant() : vb::Variant(databaseName);
}

// Closes a rowset a failed reader leaves open; its own failure changes nothing.
void CloseQuietly(const std::shared_ptr<ado::Recordset>& rowset) {
  if (!rowset) return;
  try {
    if (rowset->State() == ado::adStateOpen) rowset->Close();
  } catch (...) {}
}

// Null and Empty both read as an empty text, so callers cannot tell them from a stored empty text.
std::string TextOf(ado::Recordset& rowset, const char* column) {
  const vb::Variant& value = rowset.Fields(vb::Variant(column)).Value();
  return value.isNull() || value.isEmpty() ? std::string() : vb::CStr(value);
}

bool FlagOf(ado::Recordset& rowset, const char* column) {
  const vb::Variant& value = rowset.Fields(vb::Variant(column)).Value();
  return !value.isNull() && !value.isEmpty() && vb::CBool(value);
}

void SetFilter(ado::Recordset& rowset, const std::string& criteria) { rowset.SetFilter(vb::Variant(criteria)); }

// Every row's COLUMN_NAME under the current filter and order.
void AppendColumnNames(ado::Recordset& rowset, vb::Collection& list) {
  // MoveFirst is an error on an empty ADO recordset, so a filter that matches nothing has to
  // return before it.
  if (rowset.RecordCount() == 0) return;
  rowset.MoveFirst();
  for (; !rowset.Eof(); rowset.MoveNext()) list.Add(vb::Variant(TextOf(rowset, "COLUMN_NAME")));
}

// Appends the names not yet in the list (letter case ignored).
void AppendNew(vb::Collection& list, const std::string& name) {
  if (!InGroup(name, list, false)) list.Add(vb::Variant(name));
}

// The parts of a possibly schema-qualified name, each unquoted: "s.t",
// "[s].[t]", "\"a\"\"b\"", "`a``b`". A quoted part runs to its own closing
// quote; anything else after it than a dot is an error, not SQL.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    std::string part;
    const char open = at < name.size() ? name[at] : '\0';
    if (open == '[' || open == '"' || open == '`') {
      const char close = open == '[' ? ']' : open;
      size_t i = at + 1;
      for (;; ++i) {
        if (i >= name.size()) RaiseLibError(liberr::kFreeText, "The name " + name + " has no closing quote.");
        if (name[i] != close) {
          part += name[i];
        } else if (close != ']' && i + 1 < name.size() && name[i + 1] == close) {
          part += close;
          ++i;
        } else {
          break;
        }
      }
      at = i + 1;
      if (at < name.size() && name[at] != '.')
        RaiseLibError(liberr::kFreeText, "The name " + name + " is not a table name.");
    } else {
      // An unquoted part runs to the next dot, and its characters are not checked here; the
      // quoting functions decide whether it can be written. An empty name gives one empty part.
      const size_t dot = name.find('.', at);
      part = name.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
      at = dot == std::string::npos ? name.size() : dot;
    }
    parts.push_back(part);
    if (at >= name.size()) return parts;
    // After a trailing dot the position equals the size, and the next round adds an empty last
    // part: "s." gives "s" and "".
    ++at;  // the dot
  }
}

}  // namespace

TableNameParts SplitTableName(const std::string& tableName) {
  TableNameParts parts;
  size_t dot = tableName.find('.');
  if (dot == std::string::npos) {
    parts.table = tableName;
    return parts;
  }
  parts.schema = tableName.substr(0, dot);
  std::string rest = tableName.substr(dot + 1);
  size_t second = rest.find('.');
  parts.table = second == std::string::npos ? rest : rest.substr(second + 1);
  return parts;
}

// Doubles each single quote so that it cannot end the literal early: O'Brien becomes 'O''Brien'.
std::string CriteriaLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  return out + "'";
}

std::string IdentifierQuote(ado::Connection& connection) {
  // The provider's own quoting of a sample name shows its quote character.
  const std::string sample = connection.Session().QuoteIdentifier("x");
  // An unchanged sample, or one too short to have a character on both sides, means that the
  // connection quotes no names. The empty result tells callers so.
  if (sample == "x" || sample.size() < 3) return {};
  // Brackets cannot escape "]": the application database's engine takes "\"" too.
  if (sample.front() == '[') return "\"";
  return sample.substr(0, 1);
}

// Each part is quoted by itself, so the dots between parts remain separators while a dot inside a
// quoted part belongs to the name.
std::string QuotedTableName(ado::Connection& connection, const std::string& tableName) {
  const std::string quote = IdentifierQuote(connection);
  std::string out;
  for (const std::string& part : NameParts(tableName)) {
    if (!out.empty()) out += '.';
    out += QuoteCatalogName(part, quote);
  }
  return out;
}

// For names that already exist: with a quote character the name is quoted whether it needs it or
// not. A blank quote, which is how ODBC reports that quoting is unsupported, leaves only plain
// names possible.
std::string QuoteCatalogName(const std::string& name, const std::string& quote) {
  return vb::TrimView(quote).empty() ? QuoteNewName(name, quote) : vb::QuoteIdentifier(name, quote);
}

std::string QuoteNewName(const std::string& name, const std::string& quote) {
  // Without a quote character, a name with a space or other special character would change the
  // statement it is put into, so it is refused.
  if (vb::TrimView(quote).empty() && !vb::IsPlainIdentifier(name))
    RaiseLibError(liberr::kFreeText, "The name " + name + " cannot be written on a connection that quotes no names.");
  return vb::QuoteIdentifierIfNeeded(name, quote);
}

std::string NewTableName(const std::string& tableName, const std::string& quote) {
  std::string out;
  // The name is trimmed first because NameParts recognises a quote only at the very start of a
  // part; a leading space would make "[a]" read as unquoted text.
  for (const std::string& part : NameParts(vb::Trim(tableName))) {
    if (!out.empty()) out += '.';
    out += QuoteNewName(part, quote);
  }
  return out;
}

std::shared_ptr<ado::Recordset> OpenIndexesRowset(ado::Connection& connection, const std::string& tableName,
                                                  const std::string& databaseName) {
  TableNameParts parts = SplitTableName(tableName);
  // Restrictions go by position: catalog, schema, index name, index type, table. The two empty
  // ones keep the indexes of every name and type. The rowset is returned open, and closing it is
  // up to the caller.
  return connection.OpenSchema(ado::adSchemaIndexes, {CatalogOf(databaseName), RestrictionOf(parts.schema),
                                                      vb::Variant(), vb::Variant(), vb::Variant(parts.table)});
}

std::shared_ptr<ado::Recordset> GetIndexesRowset(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName) {
  try {
    return OpenIndexesRowset(connection, tableName, databaseName);
  } catch (...) {
    // ReRaiseError throws on every path, so no return value is needed after it.
    ReRaiseError();
  }
}

std::shared_ptr<ado::Recordset> GetColumnsRowset(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName) {
  try {
    TableNameParts parts = SplitTableName(tableName);
    return connection.OpenSchema(ado::adSchemaColumns,
                                 {CatalogOf(databaseName), RestrictionOf(parts.schema), vb::Variant(parts.table)});
  } catch (...) {
    return nullptr;
  }
}

// Tries three sources in turn: rows marked as primary key, an index named Primarykey, then a
// unique index. An empty list means that none was found, a null pointer that reading failed.
std::shared_ptr<vb::Collection> GetPrimaryKeyColumns(ado::Connection& connection, const std::string& tableName,
                                                     const std::string& databaseName) {
  std::shared_ptr<ado::Recordset> rowset;
  try {
    rowset = OpenIndexesRowset(connection, tableName, databaseName);
    // The order stays in force under the filters set later, so the columns come out in key order.
    rowset->SetSort("ORDINAL_POSITION");
    auto list = std::make_shared<vb::Collection>();
    SetFilter(*rowset, "PRIMARY_KEY=true");
    if (rowset->RecordCount() == 0) SetFilter(*rowset, "INDEX_NAME='Primarykey'");
    if (rowset->RecordCount() == 0) {
      SetFilter(*rowset, "UNIQUE=true");
      if (rowset->RecordCount() == 0) {
        rowset->Close();
        return list;
      }
      // The first unique index in ordinal order; its columns alone.
      rowset->MoveFirst();
      const std::string chosen = TextOf(*rowset, "INDEX_NAME");
      bool other = false;
      for (; !rowset->Eof(); rowset->MoveNext()) {
        // Rows of several unique indexes are interleaved by ordinal. With A(x, y) and B(z) the
        // order can be A.x, B.z, A.y: the loop takes x, stops at B, and would miss y.
        if (TextOf(*rowset, "INDEX_NAME") != chosen) {
          other = true;
          break;
        }
        list->Add(vb::Variant(TextOf(*rowset, "COLUMN_NAME")));
      }
      if (other) {
        SetFilter(*rowset, "INDEX_NAME=" + CriteriaLiteral(chosen));
        // AppendColumnNames does not look for duplicates, so the columns gathered before the stop
        // have to go first.
        list->Clear();
        AppendColumnNames(*rowset, *list);
      }
    } else {
      AppendColumnNames(*rowset, *list);
    }
    rowset->Close();
    return list;
  } catch (...) {
    CloseQuietly(rowset);
    return nullptr;
  }
}

std::shared_ptr<vb::Collection> ListTableIndexes(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& databaseName) {
  try {
    std::shared_ptr<ado::Recordset> rowset = OpenIndexesRowset(connection, tableName, databaseName);
    rowset->SetSort("INDEX_NAME");
    auto list = std::make_shared<vb::Collection>();
    if (rowset->RecordCount() > 0) rowset->MoveFirst();
    for (; !rowset->Eof(); rowset->MoveNext()) {
      const vb::Variant& name = rowset->Fields(vb::Variant("INDEX_NAME")).Value();
      if (name.isNull() || name.isEmpty()) continue;
      const std::string indexName = vb::CStr(name);
      // An index has one row for each of its columns. The list is keyed by index name, so the
      // first row supplies the entry and the others are skipped.
      if (list->Contains(indexName)) continue;
      std::string flags;
      if (FlagOf(*rowset, "PRIMARY_KEY")) flags += "P";
      if (FlagOf(*rowset, "UNIQUE")) flags += "U";
      // A unique primary key PK gives "PK PU". An index with neither flag still ends in the
      // separating space.
      list->Add(vb::Variant(indexName + " " + flags), indexName);
    }
    rowset->Close();
    return list;
  } catch (...) {
    ReRaiseError();
  }
}

std::shared_ptr<vb::Collection> ListIndexColumns(ado::Connection& connection, const std::string& tableName,
                                                 const std::string& indexName, const std::string& databaseName) {
  try {
    std::shared_ptr<ado::Recordset> rowset = OpenIndexesRowset(connection, tableName, databaseName);
    SetFilter(*rowset, "INDEX_NAME=" + CriteriaLiteral(indexName));
    rowset->SetSort("ORDINAL_POSITION");
    auto list = std::make_shared<vb::Collection>();
    // An unknown index name matches no row and gives an empty list, not an error.
    AppendColumnNames(*rowset, *list);
    rowset->Close();
    return list;
  } catch (...) {
    ReRaiseError();
  }
}

// Collects the columns of the primary key, then those of all unique indexes, then every column
// that cannot be null. AppendNew keeps a column found in several of these steps from being listed
// twice.
std::shared_ptr<vb::Collection> GetTableKeyColumns(ado::Connection& connection, const std::string& tableName,
                                                   const std::string& databaseName) {
  std::shared_ptr<ado::Recordset> rowset;
  try {
    rowset = OpenIndexesRowset(connection, tableName, databaseName);
    rowset->SetSort("ORDINAL_POSITION");
    auto list = std::make_shared<vb::Collection>();
    for (const char* criteria : {"PRIMARY_KEY=true", "UNIQUE=true"}) {
      SetFilter(*rowset, criteria);
      if (rowset->RecordCount() == 0) continue;
      rowset->MoveFirst();
      for (; !rowset->Eof(); rowset->MoveNext()) AppendNew(*list, TextOf(*rowset, "COLUMN_NAME"));
    }
    rowset->Close();
    // The condition is false for every row, so the query delivers the field descriptions without
    // data. The index rowset is closed before this because the variable is reused, and the handler
    // below closes only what it currently holds.
    rowset = connection.Execute("SELECT * FROM " + QuotedTableName(connection, tableName) + " WHERE 1=2");
    if (rowset) {
      ado::Fields& fields = rowset->Fields();
      for (int32_t i = 0; i < fields.Count(); ++i) {
        ado::Field& field = fields.Item(vb::Variant(i));
        if ((field.Attributes() & (kFieldIsNullable | kFieldMayBeNull)) == 0) AppendNew(*list, field.Name());
      }
      // The list is complete by now, so a failing close must not turn it into a null result.
      CloseQuietly(rowset);
    }
    return list;
  } catch (...) {
    CloseQuietly(rowset);
    return nullptr;
  }
}

}  // namespace fdk
