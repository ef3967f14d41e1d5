/*
 * Keeps an ordered list of values with optional keys, reached by key or by a position counted from
 * 1. Item, Remove and the before and after arguments of Add turn their Variant into a vector index
 * through Position, which raises an error rather than return a bad index. Keys are found by a
 * linear scan.
 */
#include "vb/collection.h"

#include <algorithm>

#include "vb/errors.h"
#include "vb/text.h"

namespace vb {
size_t Collection::Position(const Variant& indexOrKey) const {
  if (indexOrKey.isString()) {
    // A string is matched as a key even when it holds digits, so "2" does not mean the second
    // entry.
    const std::string& key = indexOrKey.str();
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].key && SameName(*items_[i].key, key)) return i;
    Raise(kErrInvalidCall);
  }
  if (indexOrKey.isNull() || indexOrKey.isEmpty() || indexOrKey.isObject()) Raise(kErrTypeMismatch);
  int64_t index = CLngLng(indexOrKey);
  if (index < 1 || index > static_cast<int64_t>(items_.size())) Raise(kErrSubscript);
  return static_cast<size_t>(index - 1);
}

void Collection::Add(Variant item, const std::optional<std::string>& key, const Variant& before, const Variant& after) {
  if (!before.isEmpty() && !after.isEmpty()) Raise(kErrInvalidCall);
  if (key && Contains(*key)) Raise(kErrDuplicateKey);
  // The checks and lookups come before the insert, so a refused Add leaves the list unchanged.
  // With three entries, before 2 gives at = 1 and after 3 gives at = 3, the end.
  size_t at = items_.size();
  if (!before.isEmpty()) at = Position(before);
  else if (!after.isEmpty()) at = Position(after) + 1;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{std::move(item), key});
}

const Variant& Collection::Item(const Variant& indexOrKey) const { return items_[Position(indexOrKey)].value; }
Variant& Collection::Item(const Variant& indexOrKey) { return items_[Position(indexOrKey)].value; }

void Collection::Remove(const Variant& indexOrKey) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(indexOrKey)));
}

bool Collection::Contains(const std::string& key) const {
  return std::any_of(items_.begin(), items_.end(), [&](const Entry& e) { return e.key && SameName(*e.key, key); });
}

}  // namespace vb
