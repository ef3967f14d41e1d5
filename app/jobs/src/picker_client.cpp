#include "ferrydesk/jobs/picker_client.h"

#include <string_view>

#include "fdk/foundation/text_scan.h"

namespace ferrydesk {

namespace {

// The picker marks a key in front; a mark behind is accepted as well.
std::string Unmarked(std::string_view name) {
  if (name.starts_with('*')) name.remove_prefix(1);
  if (name.ends_with('*')) name.remove_suffix(1);
  return std::string(name);
}

}  // namespace

std::string PickedColumns::TableRef() const { return "[" + alias + "]." + table; }

std::string PickedColumns::ColumnList() const { return fdk::JoinGroup(columns, ", "); }

std::string PickedColumns::PlainColumnList() const {
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const std::string& column : columns) names.push_back(Unmarked(column));
  return fdk::JoinGroup(names, ", ");
}

std::string PickedColumns::FullText() const { return TableRef() + "(" + ColumnList() + ")"; }

}  // namespace ferrydesk
