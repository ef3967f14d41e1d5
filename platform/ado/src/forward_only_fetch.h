#pragma once
// The rows of a forward-only recordset: its provider result, read into the
// recordset's store one cache of rows at a time.

#include <cstddef>
#include <memory>
#include <vector>

#include "vb/variant.h"

namespace ado {

class ProviderResult;
struct RecordStore;

class ForwardFetch {
 public:
  ForwardFetch(std::unique_ptr<ProviderResult> result, size_t cacheRows);
  ~ForwardFetch();
  ForwardFetch(const ForwardFetch&) = delete;
  ForwardFetch& operator=(const ForwardFetch&) = delete;
  // Replaces the store's rows by the next cache of rows; false when none is left.
  bool Fill(RecordStore& store);
  // True once a cache after the first was read.
  bool Moved() const { return fills_ > 1; }

 private:
  std::unique_ptr<ProviderResult> result_;
  size_t cacheRows_;
  size_t fills_ = 0;
  std::vector<vb::Variant> row_;
};

}  // namespace ado
