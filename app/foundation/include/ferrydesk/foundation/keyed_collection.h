#pragma once
// The program's keyed collection: elements of one class at positions 1 to
// Count in the order they were added, each also reached by a text key
// (compared upper-cased). Storage grows by 10 positions at a time. KeyOf
// reads an element's key property, which Remove needs to renumber the
// elements behind the removed one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ferrydesk/foundation/desktop.h"
#include "vb/errors.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ferrydesk {

template <class T, class KeyOf, bool HasReplace>
class KeyedCollection {
 public:
  using Element = std::shared_ptr<T>;

  KeyedCollection() { slots_.resize(kGrowth + 1); }

  int32_t Count() const { return count_; }
  // The highest position the storage holds now (10, 20, ...).
  int32_t Capacity() const { return static_cast<int32_t>(slots_.size()) - 1; }

  bool Exists(std::string_view key) const { return index_.count(vb::Upper(key)) > 0; }

  bool Add(Element element, std::string_view key) {
    if (Exists(key)) return false;
    if (count_ == Capacity()) slots_.resize(slots_.size() + kGrowth);
    ++count_;
    slots_[count_] = std::move(element);
    index_[vb::Upper(key)] = count_;
    return true;
  }

  // A text is a key; any other value a position (converted as CLng does).
  bool Remove(const vb::Variant& keyOrPosition) {
    if (keyOrPosition.isString()) return Remove(std::string_view(keyOrPosition.str()));
    return RemoveAt(vb::CLng(keyOrPosition));
  }
  bool Remove(std::string_view key) {
    auto found = index_.find(vb::Upper(key));
    if (found == index_.end()) return false;
    return RemoveAt(found->second);
  }
  bool Remove(const char* key) { return Remove(std::string_view(key)); }
  bool Remove(const std::string& key) { return Remove(std::string_view(key)); }
  bool Remove(int32_t position) { return RemoveAt(position); }

  // Puts `element` under `key` in place of the element under `oldKey`: in
  // its place when the keys are the same letter case aside, else at the
  // end. A key another element holds is refused and nothing changes.
  bool Replace(Element element, std::string_view key, std::string_view oldKey) requires HasReplace {
    const std::string upperKey = vb::Upper(key);
    const std::string upperOld = vb::Upper(oldKey);
    auto old = index_.find(upperOld);
    if (old != index_.end() && upperKey == upperOld) {
      slots_[old->second] = std::move(element);
      return true;
    }
    if (Exists(key)) return false;
    if (old != index_.end()) RemoveAt(old->second);
    return Add(std::move(element), key);
  }

  void Clear() {
    count_ = 0;
    slots_.clear();
    slots_.resize(kGrowth + 1);
    index_.clear();
  }

  // Integer and Long values are positions, texts keys; any other kind gives
  // no element. A missing key raises 5; a negative position or one beyond
  // the storage raises 9.
  Element Item(const vb::Variant& keyOrPosition) const {
    if (keyOrPosition.isString()) return Item(std::string_view(keyOrPosition.str()));
    if (const auto* i = keyOrPosition.get_if<int16_t>()) return Item(static_cast<int32_t>(*i));
    if (const auto* l = keyOrPosition.get_if<int32_t>()) return Item(*l);
    return nullptr;
  }
  Element Item(int32_t position) const {
    if (position < 0 || position > Capacity()) vb::Raise(vb::kErrSubscript);
    return slots_[position];
  }
  Element Item(std::string_view key) const {
    auto found = index_.find(vb::Upper(key));
    if (found == index_.end()) vb::Raise(vb::kErrInvalidCall);
    return slots_[found->second];
  }
  Element Item(const char* key) const { return Item(std::string_view(key)); }
  Element Item(const std::string& key) const { return Item(std::string_view(key)); }

  // "3 items: A 1, b 2, C 3" and a line end.
  std::string DumpText() const {
    std::string text = std::to_string(count_) + " items: ";
    for (int32_t p = 1; p <= count_; ++p) {
      std::string key = KeyOf{}(*slots_[p]);
      auto found = index_.find(vb::Upper(key));
      text += (p > 1 ? ", " : "") + key + " " + (found == index_.end() ? std::string() : std::to_string(found->second));
    }
    return text + "\r\n";
  }
  void Dump() const { MsgBox(DumpText(), vbOKOnly, ""); }

  // The elements in position order.
  std::vector<Element> Elements() const { return {slots_.begin() + 1, slots_.begin() + 1 + count_}; }

 private:
  static constexpr int32_t kGrowth = 10;

  bool RemoveAt(int32_t position) {
    if (position > static_cast<int32_t>(index_.size())) return false;
    if (position < 1) vb::Raise(vb::kErrSubscript);
    index_.erase(vb::Upper(KeyOf{}(*slots_[position])));
    for (int32_t p = position; p < count_; ++p) {
      slots_[p] = std::move(slots_[p + 1]);
      auto moved = index_.find(vb::Upper(KeyOf{}(*slots_[p])));
      if (moved == index_.end()) vb::Raise(vb::kErrInvalidCall);
      moved->second = p;
    }
    slots_[count_].reset();
    --count_;
    return true;
  }

  std::vector<Element> slots_;  // position 0 never holds an element
  int32_t count_ = 0;
  std::unordered_map<std::string, int32_t> index_;
};

}  // namespace ferrydesk
