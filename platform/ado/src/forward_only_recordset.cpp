// Forward-only recordsets: the provider's result is kept and read a cache of
// rows at a time, so a large read holds no more than the cache.

#include <algorithm>
#include <vector>

#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/recordset.h"
#include "criteria.h"
#include "forward_only_fetch.h"
#include "record_store.h"

namespace ado {

namespace {
constexpr const char* kSource = "ADODB.Recordset";
}

ForwardFetch::ForwardFetch(std::unique_ptr<ProviderResult> result, size_t cacheRows)
    : result_(std::move(result)), cacheRows_(std::max<size_t>(cacheRows, 1)) {}

ForwardFetch::~ForwardFetch() = default;

bool ForwardFetch::Fill(RecordStore& store) {
  store.Reset();
  ++fills_;
  if (!result_) return false;
  row_.resize(store.fields.size());
  for (size_t n = 0; n < cacheRows_; ++n) {
    if (!result_->Fetch(row_)) {
      result_.reset();  // the provider lets go of its statement at once
      break;
    }
    store.AppendRow(row_);
  }
  ++store.generation;
  return store.RowCount() > 0;
}

void Recordset::OpenForwardOnly(std::unique_ptr<ProviderResult> result) {
  auto store = std::make_shared<RecordStore>();
  store->fields = result->Columns();
  forward_ = std::make_unique<ForwardFetch>(std::move(result), static_cast<size_t>(std::max(cacheSize_, 1)));
  forward_->Fill(*store);
  OpenStore(std::move(store));
}

bool Recordset::FetchForward() {
  if (!forward_->Fill(*store_)) return false;
  cacheRow_ = -1;
  RebuildView(true);
  return true;
}

void Recordset::RequireScrollable() const {
  if (forward_) RaiseAdo(adErrFeatureNotAvailable, kSource);
}

}  // namespace ado
