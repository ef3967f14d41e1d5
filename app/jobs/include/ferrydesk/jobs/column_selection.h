#pragma once
// The picker's selection records without the window: the number each list
// entry got when it was picked, the reorder of the selected list with its
// three-character prefixes, and the marking of key columns. A record grows
// with its list, so a table of any width is tracked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferrydesk {

class SelectionRecord {
 public:
  // The number of entry i, 0 for none.
  int32_t order(size_t i) const { return i < order_.size() ? order_[i] : 0; }
  void setOrder(size_t i, int32_t value);
  // The last number given.
  int32_t count = 0;
  // "REORDER" while the list is being reordered, else empty.
  std::string task;

  // Zeroes every number and the count; the task stays.
  void clear();
  bool Reordering() const { return task == "REORDER"; }

  // A click in the list: `selected[i]` says whether entry i is selected
  // now. Normally a newly selected entry takes the next number and an
  // unselected one loses its number; while reordering, a selected entry
  // without a number takes the next one and a selected one with a number
  // gives it back, and `texts` get their prefixes to match.
  void Click(const std::vector<bool>& selected, std::vector<std::string>& texts);
  // The positions of the numbered entries, in number order (1 to count).
  std::vector<size_t> PickedPositions(size_t entries) const;

 private:
  std::vector<int32_t> order_;
};

// "00 " for no number, else the number left-aligned in three characters.
std::string ReorderPrefix(int32_t number);

// The texts without their prefixes in number order; none when an entry has
// no number yet.
std::optional<std::vector<std::string>> ReorderedTexts(const SelectionRecord& record,
                                                       const std::vector<std::string>& texts);

// Puts "*" in front of the first column equal to each key name (letter case
// counts); answers how many were marked.
int32_t MarkKeyColumns(std::vector<std::string>& columns, const std::vector<std::string>& keys);

}  // namespace ferrydesk
