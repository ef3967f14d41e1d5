#include "ferrydesk/jobs/picker_client.h"

#include <string_view>

namespace ferrydesk {

namespace {

std::string Joined(const std::vector<std::string>& columns, bool keepMarks) {
  std::string list;
  for (const std::string& column : columns) {
    std::string_view name = column;
    if (!keepMarks) {
      // The picker marks a key in front; a mark behind is accepted as well.
      if (name.starts_with('*')) name.remove_prefix(1);
      if (name.ends_with('*')) name.remove_suffix(1);
    }
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

}  // namespace

std::string PickedColumns::TableRef() const { return "[" + alias + "]." + table; }

std::string PickedColumns::ColumnList() const { return Joined(columns, true); }

std::string PickedColumns::PlainColumnList() const { return Joined(columns, false); }

std::string PickedColumns::FullText() const { return TableRef() + "(" + ColumnList() + ")"; }

}  // namespace ferrydesk
