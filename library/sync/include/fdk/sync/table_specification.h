#pragma once
// The source and target texts of the data services,
// "[alias].table(k*, a, b) on condition": their parts, their key marks and
// the parsed pair the engine's statements are built from. Everything here is
// text work; the steps that reach databases are in specification_pair.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fdk {

// The parsed pair of one data-service operation.
struct SpecPair {
  // The table parts as written, trimmed, the alias lower-case: every
  // statement uses these, since servers with case-sensitive names (MariaDB)
  // and quoted PostgreSQL names find the table only under them.
  std::string sourceTable;
  std::string targetTable;
  // The same with the name part upper-cased (NormalizeTableName): the texts
  // shown in report lines and error arguments.
  std::string sourceShown;
  std::string targetShown;
  // Column names by position, key marks removed; both of one length.
  std::vector<std::string> sourceColumns;
  std::vector<std::string> targetColumns;
  std::vector<bool> keyFlags;
  // Each side's condition with its column names qualified "s." or "t.";
  // empty when there is none.
  std::string sourceFilter;
  std::string targetFilter;
  // The TEMP_ table a source query was read into (no alias prefix), else
  // empty; the operation drops it when it ends.
  std::string tempTable;
  // The two texts as the caller passed them.
  std::string passedSource;
  std::string passedTarget;
  // Each side's alias (lower-case) and channel, from the pair check.
  std::string sourceAlias;
  std::string targetAlias;
  int32_t sourceChannel = 0;
  int32_t targetChannel = 0;
};

// The position of the first of the characters that stands outside '...',
// "...", `...` and [...]; npos when there is none.
size_t FindOutsideQuotes(std::string_view text, std::string_view chars);

// True when the text is a query rather than a table: it begins with
// "select" and a blank, or holds an alias prefix, a ":" outside quotes and
// brackets before the first "(". A ":" in a filter ("on t > '10:30'") or in
// a column list leaves a table a table.
bool IsQueryText(std::string_view text);

// The parts of a specification: the name before the first "(", the items
// between it and the first ")" after it (trimmed, key marks kept; an empty
// list gives one empty item) and the trimmed rest. Error 29 with the whole
// text when there is no "(", with the text after it when there is no ")".
struct TableSpecParts {
  std::string name;
  std::vector<std::string> columns;
  std::string rest;
};
TableSpecParts SplitTableSpec(std::string_view text);

// True unless a column without "*" stands before one with it.
bool KeysLeading(const std::vector<std::string>& columns);

// Rewrites both texts with the target's key positions first, in order, then
// the other positions; a source item at a key position gains a leading "*"
// when it has none. Lists of different length raise error 30 with the two
// texts as they came, before anything is rewritten.
void PutKeysFirst(std::string& source, const TableSpecParts& sourceParts, std::string& target,
                  const TableSpecParts& targetParts);

// The table part trimmed, with its name part (after the first "]." or the
// whole text) upper-cased; the alias keeps its case.
std::string NormalizeTableName(std::string_view text);

// Name rules for what a specification puts into every statement. A name is
// bare (letters, digits, "_", "$", "#", non-ASCII) or quoted whole in [...],
// "..." or `...` (no ";" and no closing quote inside). A table name may be
// dotted parts of these (schema.table); it is the part after the alias
// prefix "[alias]." when there is one.
bool IsColumnName(std::string_view name);
bool IsTableName(std::string_view tablePart);

// Cuts the condition after the first whole word "on" (outside quotes) off
// the text: the text keeps what stands before it, trimmed; returns the
// condition trimmed, or the empty text when there is no "on".
std::string CutFilter(std::string& text);

// The tables and paired column lists of two specifications without their
// filters: error 29 for a missing "(" or ")", text other than blanks after
// the ")", or a table or column that is no name (argument the
// specification); 30 for lists of different length; then, position by
// position, 31 for a key mark on one side only and 32 for a "*" that is
// neither first nor last in its item (argument the item). More than 51
// items raise the subscript error. Filters, aliases and channels stay empty.
SpecPair ParseColumnLists(std::string_view source, std::string_view target);

}  // namespace fdk
