#pragma once
// VB's Collection: Variants numbered from 1, each with an optional text
// key; keys compare without letter case. A missing key or a bad index
// raises 5 or 9, a key given twice 457.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vb/variant.h"

namespace vb {

class Collection : public Object {
 public:
  Collection() = default;

  // Adds at the end, or before/after the item named by index (Long) or key
  // (String). Give at most one of before and after.
  void Add(Variant item, const std::optional<std::string>& key = std::nullopt, const Variant& before = Variant(),
           const Variant& after = Variant());
  // The item at a 1-based index (a number) or with a key (a text).
  const Variant& Item(const Variant& indexOrKey) const;
  Variant& Item(const Variant& indexOrKey);
  const Variant& operator()(const Variant& indexOrKey) const { return Item(indexOrKey); }
  void Remove(const Variant& indexOrKey);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // True when an item has the key (case-blind); VB has no such member, the
  // callers build it from Item and an error handler.
  bool Contains(const std::string& key) const;
  void Clear() { items_.clear(); }

  // Iteration over the items in order.
  struct Entry {
    Variant value;
    std::optional<std::string> key;
  };
  std::vector<Entry>::const_iterator begin() const { return items_.begin(); }
  std::vector<Entry>::const_iterator end() const { return items_.end(); }

 private:
  size_t Position(const Variant& indexOrKey) const;
  std::vector<Entry> items_;
};

}  // namespace vb
