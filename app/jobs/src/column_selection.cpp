#include "ferrydesk/jobs/column_selection.h"

#include <algorithm>

namespace ferrydesk {

void SelectionRecord::setOrder(size_t i, int32_t value) {
  if (i >= order_.size()) order_.resize(i + 1, 0);
  order_[i] = value;
}

void SelectionRecord::clear() {
  order_.clear();
  count = 0;
}

void SelectionRecord::Click(const std::vector<bool>& selected, std::vector<std::string>& texts) {
  for (size_t i = 0; i < selected.size(); ++i) {
    const bool numbered = order(i) != 0;
    if (!Reordering()) {
      if (selected[i] && !numbered) setOrder(i, ++count);
      if (!selected[i] && numbered) setOrder(i, 0);
      continue;
    }
    if (!selected[i]) continue;
    if (numbered) {
      setOrder(i, 0);
    } else {
      setOrder(i, ++count);
    }
    if (i < texts.size()) texts[i] = ReorderPrefix(order(i)) + texts[i].substr(std::min<size_t>(3, texts[i].size()));
  }
}

std::vector<size_t> SelectionRecord::PickedPositions(size_t entries) const {
  std::vector<size_t> positions;
  for (int32_t number = 1; number <= count; ++number) {
    for (size_t i = 0; i < entries; ++i) {
      if (order(i) == number) {
        positions.push_back(i);
        break;
      }
    }
  }
  return positions;
}

std::string ReorderPrefix(int32_t number) {
  if (number == 0) return "00 ";
  std::string prefix = std::to_string(number);
  if (prefix.size() < 3) prefix.resize(3, ' ');
  return prefix;
}

std::optional<std::vector<std::string>> ReorderedTexts(const SelectionRecord& record,
                                                       const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (record.order(i) == 0) return std::nullopt;
  std::vector<std::string> reordered;
  for (size_t i : record.PickedPositions(texts.size()))
    reordered.push_back(texts[i].substr(std::min<size_t>(3, texts[i].size())));
  return reordered;
}

int32_t MarkKeyColumns(std::vector<std::string>& columns, const std::vector<std::string>& keys) {
  int32_t marked = 0;
  for (const std::string& key : keys) {
    auto found = std::find(columns.begin(), columns.end(), key);
    if (found == columns.end()) continue;
    found->insert(0, "*");
    ++marked;
  }
  return marked;
}

}  // namespace ferrydesk
