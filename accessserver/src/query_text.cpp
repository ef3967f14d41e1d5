// A stored query's rows: attribute 1 its kind (Flag), 2 parameters, 3
// options, 4 an IN database, 5 tables, 6 items, 7 joins, 8 to 11 WHERE,
// GROUP BY, HAVING and ORDER BY. Spacing and parentheses of the original
// text cannot be recovered; the meaning can.

#include "query_text.h"

#include <algorithm>
#include <map>
#include <optional>

#include "filekinds/file_database.h"
#include "nimbrel/access_server.h"
#include "vb/error.h"
#include "vb/text.h"

namespace nimbrel {

namespace {

constexpr const char* kCrLf = "\r\n";

// One MSysQueries row. What name1, name2, expression and flag mean depends on the attribute. The
// flag stays optional because a query whose kind row has none is refused, while elsewhere a
// missing flag counts as 0.
struct Row {
  int attribute = 0;
  std::string name1, name2, expression;
  std::optional<int64_t> flag;
};

// A floating value is cut toward zero. Null, text and other kinds give no value, so callers choose
// their own default.
std::optional<int64_t> IntegerOf(const filekinds::Value& v) {
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  return std::nullopt;
}
// Null or non-text gives an empty string, so the code below treats a missing name and an empty one
// alike.
std::string TextOf(const filekinds::Value& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// The positions of the named columns of a system table.
std::vector<int> ColumnsOf(filekinds::TableReader& reader, std::initializer_list<const char*> names,
                           const std::string& table) {
  // Positions come back in the order of the names asked for, and callers index them by that order.
  // A missing column raises an error, so the positions returned can be used without a check.
  std::vector<int> at;
  for (const char* name : names) {
    int found = -1;
    const auto& cols = reader.columns();
    for (size_t i = 0; i < cols.size(); ++i)
      if (vb::SameName(cols[i].name, name)) found = static_cast<int>(i);
    if (found < 0)
      throw fdk::Error(kDaoNotSupported, std::string(kSource), "The table " + table + " has no column " + name + ".");
    at.push_back(found);
  }
  return at;
}

// The single way out for anything that cannot be rebuilt. It does not return, which is why switch
// defaults can end in it without setting a result.
[[noreturn]] void NotUnderstood(const std::string& query, const std::string& what) {
  throw fdk::Error(kDaoNotSupported, std::string(kSource),
                   "The text of the query '" + query + "' cannot be rebuilt: " + what + ".");
}

// Turns a parameter row's flag into the type word for the PARAMETERS clause. A row without a flag
// arrives as 0 and is declared as Value.
std::string ParameterType(int64_t dao, const std::string& query) {
  switch (dao) {
    case 1: return "Bit";
    case 2: return "Byte";
    case 3: return "Short";
    case 4: return "Long";
    case 5: return "Currency";
    case 6: return "IEEESingle";
    case 7: return "IEEEDouble";
    case 8: return "DateTime";
    case 9: return "Binary";
    case 10: return "Text ( 255 )";
    case 11: return "LongBinary";
    case 12: return "Memo";
    case 15: return "Guid";
    case 0: return "Value";
    default: NotUnderstood(query, "a parameter of type " + std::to_string(dao));
  }
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

// Tells whether the query uses the table beyond listing it. For Orders it looks for ORDERS. or
// [ORDERS]. in the upper-cased expressions of items, joins and later clauses, and compares the two
// names of each join row.
bool Mentions(const std::vector<Row>& rows, const std::string& table) {
  const std::string plain = vb::Upper(table) + ".", bracketed = "[" + vb::Upper(table) + "].";
  return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
    const std::string text = vb::Upper(r.expression);
    return (r.attribute == 6 || r.attribute == 7 || r.attribute >= 8) &&
           (text.find(plain) != std::string::npos || text.find(bracketed) != std::string::npos ||
            (r.attribute == 7 && (vb::SameName(r.name1, table) || vb::SameName(r.name2, table))));
  });
}

// The FROM list: tables, then each join merging the two groups its tables
// are in. skip: an append query's target, which its table rows repeat.
std::string FromList(const std::vector<Row>& rows, const std::string& query, const std::string& skip = {}) {
  struct Group {
    std::string text;
    std::vector<std::string> members;  // names as the joins refer to them
    bool joined = false;
  };
  std::vector<Group> groups;
  // With no table to skip this starts out true, and it turns true after one row is dropped, so at
  // most one table row is left out.
  bool skipped = skip.empty();
  for (const Row& r : rows) {
    if (r.attribute != 5) continue;
    if (r.name1.empty()) NotUnderstood(query, "a table row names no table");
    // Drops the target's own row when it has no alias and nothing in the query refers to it. An
    // append into Log that reads from Orders lists both tables, and Log must not show up in FROM.
    if (!skipped && r.name2.empty() && vb::SameName(r.name1, skip) && !Mentions(rows, skip)) {
      skipped = true;
      continue;
    }
    Group g;
    g.text = r.name1 + (r.name2.empty() ? "" : " AS " + r.name2);
    // An aliased table is known to the joins by its alias, so the table name is not kept as a
    // member.
    g.members.push_back(r.name2.empty() ? r.name1 : r.name2);
    groups.push_back(std::move(g));
  }
  // Gives the index of the group holding a table, or -1. Indexes shift when a join erases a group,
  // so they are looked up anew for each join row.
  auto groupOf = [&](const std::string& name) -> int {
    for (size_t i = 0; i < groups.size(); ++i)
      for (const auto& m : groups[i].members)
        if (vb::SameName(m, name)) return static_cast<int>(i);
    return -1;
  };
  std::string lastLeft, lastRight;
  for (const Row& r : rows) {
    if (r.attribute != 7) continue;
    const char* kind = nullptr;
    switch (r.flag.value_or(0)) {
      case 1: kind = " INNER JOIN "; break;
      case 2: kind = " LEFT JOIN "; break;
      case 3: kind = " RIGHT JOIN "; break;
      default: NotUnderstood(query, "a join of kind " + std::to_string(r.flag.value_or(0)));
    }
    const int a = groupOf(r.name1), b = groupOf(r.name2);
    if (a < 0 || b < 0) NotUnderstood(query, "a join names a table it does not list");
    // Both tables are already in one group. The condition can be appended only if the row names
    // the same pair, in the same order, as the latest merge, because that group's text still ends
    // with that join's ON condition.
    if (a == b) {
      // A second condition between the same two tables joins the first one.
      if (!(vb::SameName(lastLeft, r.name1) && vb::SameName(lastRight, r.name2)))
        NotUnderstood(query, "a join of two tables already joined");
      groups[static_cast<size_t>(a)].text += " AND (" + r.expression + ")";
      continue;
    }
    Group& left = groups[static_cast<size_t>(a)];
    Group& right = groups[static_cast<size_t>(b)];
    // A side that is itself a join goes into parentheses. A joined to B and then B to C gives (A
    // INNER JOIN B ON ...) LEFT JOIN C ON ..., for flags 1 and 2.
    std::string text = (left.joined ? "(" + left.text + ")" : left.text) + kind +
                       (right.joined ? "(" + right.text + ")" : right.text) + " ON " + r.expression;
    left.text = std::move(text);
    left.joined = true;
    // The right group's members must be copied before the erase, which destroys that group. Later
    // joins can then find its tables in the merged group.
    left.members.insert(left.members.end(), right.members.begin(), right.members.end());
    groups.erase(groups.begin() + b);
    lastLeft = r.name1;
    lastRight = r.name2;
  }
  std::vector<std::string> parts;
  for (const auto& g : groups) parts.push_back(g.text);
  // Groups that no join connected are listed with commas, which makes them a cross product.
  if (parts.empty()) NotUnderstood(query, "it lists no table");
  return Joined(parts, ", ");
}

// Keeps the stored order, which becomes the order of items, tables and sort keys in the text. The
// pointers lead into rows, so the vector must outlive them and stay unchanged.
std::vector<const Row*> Attribute(const std::vector<Row>& rows, int attribute) {
  std::vector<const Row*> out;
  for (const Row& r : rows)
    if (r.attribute == attribute) out.push_back(&r);
  return out;
}

std::string ItemText(const Row& r) { return r.expression + (r.name1.empty() ? "" : " AS " + r.name1); }

// Builds the text clause by clause in the order Jet expects. The kind is 1 select, 2 make-table, 3
// append, 4 update, 5 delete, 6 crosstab, 7 or 8 text stored whole, 9 union. A select with table
// Orders, item ID and condition ID > 5 becomes SELECT ID, FROM Orders and WHERE ID > 5; on three
// lines.
std::string Rebuild(const std::vector<Row>& rows, const std::string& query) {
  const auto kindRows = Attribute(rows, 1);
  if (kindRows.size() != 1 || !kindRows[0]->flag) NotUnderstood(query, "it has no kind");
  const Row& kindRow = *kindRows[0];
  const int64_t kind = *kindRow.flag;
  // Attributes 0 and 255 are accepted but add no clause. Any other unknown one stops the rebuild,
  // including the -1 that stands for a missing attribute.
  for (const Row& r : rows)
    if (r.attribute != 0 && r.attribute != 255 && (r.attribute < 1 || r.attribute > 11))
      NotUnderstood(query, "a row of attribute " + std::to_string(r.attribute));
  // These kinds carry their full text in the kind row, so it is returned as stored, with no
  // semicolon added.
  if (kind == 7 || kind == 8) {
    if (kindRow.expression.empty()) NotUnderstood(query, "its text is missing");
    return kindRow.expression;
  }
  std::vector<std::string> clauses;
  std::vector<std::string> parameters;
  for (const Row* p : Attribute(rows, 2))
    parameters.push_back("[" + p->name1 + "] " + ParameterType(p->flag.value_or(0), query));
  // The declaration ends with its own semicolon, apart from the one that closes the whole text:
  // PARAMETERS [Start] DateTime; is followed by the statement on the next line.
  if (!parameters.empty()) clauses.push_back("PARAMETERS " + Joined(parameters, ", ") + ";");
  bool distinct = false;
  for (const Row* o : Attribute(rows, 3)) {
    const int64_t flag = o->flag.value_or(0);
    if (kind == 9) continue;  // a union's own options are in its texts
    // Flag 2 is DISTINCT and 0 is no option. Others are refused because dropping one would change
    // which rows the query returns.
    if (flag != 0 && flag != 2) NotUnderstood(query, "the option " + std::to_string(flag));
    distinct = distinct || flag == 2;
  }
  std::string in;
  for (const Row* i : Attribute(rows, 4)) in = " IN '" + i->name1 + "'";
  // Each part of a union is a complete statement held in a table row's expression. Trailing blanks
  // and line ends are trimmed so that UNION stands on a line of its own.
  if (kind == 9) {
    std::vector<std::string> parts;
    for (const Row* t : Attribute(rows, 5)) {
      std::string part = t->expression;
      while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' ')) part.pop_back();
      parts.push_back(part);
    }
    if (parts.size() < 2) NotUnderstood(query, "a union of fewer than two parts");
    std::string text = Joined(parts, "\r\nUNION\r\n");
    std::vector<std::string> order;
    for (const Row* o : Attribute(rows, 11)) order.push_back(o->expression + (o->name1 == "D" ? " DESC" : ""));
    if (!order.empty()) text += std::string(kCrLf) + "ORDER BY " + Joined(order, ", ");
    return text + ";";
  }
  // Kinds 7, 8 and 9 have returned by now, so 1 to 6 are the ones left to build.
  if (kind < 1 || kind > 6) NotUnderstood(query, "its kind " + std::to_string(kind));
  // The IN database follows the whole table list. Just an append passes its target as the table to
  // skip.
  const std::string from = FromList(rows, query, kind == 3 ? kindRow.name1 : std::string()) + in;
  std::vector<std::string> items, values, pivots, targets;
  for (const Row* i : Attribute(rows, 6)) {
    // A crosstab item's flag gives its role: 0 the value for TRANSFORM, 1 the pivot column, 2 a
    // row heading for SELECT. Sorting them here lets each go to its own clause.
    if (kind == 6) {
      switch (i->flag.value_or(0)) {
        case 0: values.push_back(ItemText(*i)); break;
        case 1: pivots.push_back(i->expression); break;
        case 2: items.push_back(ItemText(*i)); break;
        default: NotUnderstood(query, "a crosstab item of kind " + std::to_string(i->flag.value_or(0)));
      }
    } else if (kind == 4) {
      // In an update name2 is the column to set and the expression its new value, giving Price =
      // Price * 2. In an append name2 is the target column.
      if (i->name2.empty()) NotUnderstood(query, "an update item names no column");
      items.push_back(i->name2 + " = " + i->expression);
    } else {
      items.push_back(ItemText(*i));
      targets.push_back(i->name2);
    }
  }
  const std::string select = std::string(distinct ? "DISTINCT " : "") + Joined(items, ", ");
  if (kind == 6) {
    // Checked before anything is taken from either list; the PIVOT clause at the end relies on
    // there being exactly one entry.
    if (values.size() != 1 || pivots.size() != 1) NotUnderstood(query, "a crosstab without one value and one pivot");
    clauses.push_back("TRANSFORM " + values[0]);
  }
  switch (kind) {
    case 1:
    case 6: clauses.push_back("SELECT " + select); break;
    case 2:
      if (kindRow.name1.empty()) NotUnderstood(query, "a make-table query names no table");
      clauses.push_back("SELECT " + select + " INTO " + kindRow.name1);
      break;
    case 3: {
      if (kindRow.name1.empty()) NotUnderstood(query, "an append query names no table");
      // The column list is written when every item names its target. If one does not, the whole
      // list is left out, as a partial one would no longer match the items.
      const bool named = std::all_of(targets.begin(), targets.end(), [](const std::string& t) { return !t.empty(); });
      clauses.push_back("INSERT INTO " + kindRow.name1 + (named ? " ( " + Joined(targets, ", ") + " )" : ""));
      clauses.push_back("SELECT " + select);
      break;
    }
    case 4: clauses.push_back("UPDATE " + from); break;
    case 5: clauses.push_back("DELETE " + (items.empty() ? std::string("*") : select)); break;
  }
  // An update has its tables after UPDATE and takes SET at this point, where the other kinds have
  // FROM.
  if (kind == 4) clauses.push_back("SET " + Joined(items, ", "));
  else clauses.push_back("FROM " + from);
  // Adds one clause from the rows of an attribute, or nothing if there are none. The calls below
  // must stay in this order, since each one appends to the text.
  auto clause = [&](int attribute, const char* word, const char* separator, bool crosstabRows) {
    std::vector<std::string> parts;
    for (const Row* r : Attribute(rows, attribute)) {
      // A crosstab groups by its pivot too, but Jet takes that from PIVOT, so the row flagged 1 is
      // left out of GROUP BY.
      if (crosstabRows && kind == 6 && r->flag.value_or(0) == 1) continue;  // the pivot
      std::string part = r->expression;
      if (attribute == 11 && r->name1 == "D") part += " DESC";
      parts.push_back(part);
    }
    if (!parts.empty()) clauses.push_back(std::string(word) + Joined(parts, separator));
  };
  const auto where = Attribute(rows, 8);
  if (where.size() > 1) NotUnderstood(query, "more than one WHERE condition");
  clause(8, "WHERE ", " AND ", false);
  clause(9, "GROUP BY ", ", ", true);
  clause(10, "HAVING ", " AND ", false);
  clause(11, "ORDER BY ", ", ", false);
  // PIVOT closes a crosstab, so it comes after every other clause.
  if (kind == 6) clauses.push_back("PIVOT " + pivots[0]);
  return Joined(clauses, kCrLf) + ";";
}

}  // namespace

std::vector<StoredQuery> StoredQueries(const std::string& path) {
  auto db = filekinds::OpenFileDatabase("Access", path);
  auto objects = db->open("MSysObjects");
  const std::vector<int> at = ColumnsOf(*objects, {"Id", "Name", "Type"}, "MSysObjects");
  std::vector<StoredQuery> out;
  std::vector<filekinds::Value> row;
  while (objects->next(row)) {
    // Type 5 marks a query in MSysObjects. Rows of another type, or with none, are tables and
    // other objects and are passed over.
    if (IntegerOf(row[static_cast<size_t>(at[2])]).value_or(0) != 5) continue;
    out.push_back({TextOf(row[static_cast<size_t>(at[1])]), IntegerOf(row[static_cast<size_t>(at[0])]).value_or(0)});
  }
  // DAO lists a database's query definitions by name.
  std::sort(out.begin(), out.end(),
            [](const StoredQuery& a, const StoredQuery& b) { return vb::Upper(a.name) < vb::Upper(b.name); });
  return out;
}

// Finds the query's id by name, collects the MSysQueries rows with that id and hands them to
// Rebuild. The rows keep the order in which they are read.
std::string RebuildQueryText(const std::string& path, const std::string& queryName) {
  std::optional<int64_t> id;
  for (const auto& q : StoredQueries(path))
    if (vb::SameName(q.name, queryName)) id = q.id;
  if (!id) throw fdk::Error(kDaoItemNotFound, "DAO.QueryDefs", "Item not found in this collection.");
  auto db = filekinds::OpenFileDatabase("Access", path);
  auto reader = db->open("MSysQueries");
  const std::vector<int> at =
      ColumnsOf(*reader, {"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"}, "MSysQueries");
  std::vector<Row> rows;
  std::vector<filekinds::Value> v;
  while (reader->next(v)) {
    // Compares two optionals. id holds a value here, so a row with a null ObjectId does not match.
    if (IntegerOf(v[static_cast<size_t>(at[0])]) != id) continue;
    Row r;
    // A missing attribute becomes -1, which Rebuild refuses, rather than 0, which it would skip
    // silently.
    r.attribute = static_cast<int>(IntegerOf(v[static_cast<size_t>(at[1])]).value_or(-1));
    r.name1 = TextOf(v[static_cast<size_t>(at[2])]);
    r.name2 = TextOf(v[static_cast<size_t>(at[3])]);
    r.expression = TextOf(v[static_cast<size_t>(at[4])]);
    r.flag = IntegerOf(v[static_cast<size_t>(at[5])]);
    rows.push_back(std::move(r));
  }
  return Rebuild(rows, queryName);
}

}  // namespace nimbrel
