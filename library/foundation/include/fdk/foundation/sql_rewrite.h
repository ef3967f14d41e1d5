#pragma once
// Rewriting of statements that name tables of several aliases into a read of
// the source rows and a parameterised write on the target alias. Keyword
// searches are those of FindKeywordOutsideQuotes: case-blind, whole words,
// never inside literals. Positions are 1-based.

#include <optional>
#include <string>
#include <string_view>

namespace fdk {

// The trimmed text between startKeyword and endKeyword (to the end when
// endKeyword is empty), with the keywords' positions; "" and 0, 0 when a
// keyword is missing.
std::string GetClause(std::string_view text, std::string_view startKeyword, std::string_view endKeyword, int& startPos,
                      int& endPos);

// The table reference a select-into, insert, update or delete writes to, as
// written. Nothing (positions untouched) for any other statement.
std::optional<std::string> GetTargetTable(std::string_view statement, int& startPos, int& endPos);

// Splits "a = 1, b = 2" into "a, b" and "1, 2" appended to columns and
// values; returns the number of assignments.
int ParseSetClause(std::string_view setClause, std::string& columns, std::string& values);

// The names written as prefix + "." + name from position start on, in order
// of first appearance, joined with ", ".
std::string CollectQualifiedColumns(std::string_view text, std::string_view prefix, int start);

// 'select <list> into <target> from ...' -> the select without INTO and
// 'insert into <target>  values()' (the empty values() is filled by the
// write path with one "?" per source column).
void SplitSelectInto(std::string_view statement, std::string& sourceQuery, std::string& insertStatement,
                     std::string& target);

// 'insert into <target> select ...' -> the select and
// 'insert into <target> values()'. Outputs stay unchanged without a select.
void SplitInsertSelect(std::string_view statement, std::string& sourceQuery, std::string& insertStatement,
                       std::string& target);

// 'update <tables> set <t>.<col> = <value>, ... where ...' -> a select of the
// values and the updated table's keys, and 'update <table> set col=?, ...
// where key=? and ...' whose parameters follow the select's columns.
void BuildUpdateFromSelect(std::string_view statement, std::string& sourceQuery, std::string& updateStatement,
                           std::string& target);

// The lower-cased correlation name of a table reference ('[a].T t' -> "t",
// '[a].T as x' -> "x", 'Orders' -> "orders").
std::string GetCorrelationName(std::string_view reference);

}  // namespace fdk
