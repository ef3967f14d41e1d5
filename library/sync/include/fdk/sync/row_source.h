#pragma once
// What the merge reads a side from: rows taken forward, one at a time, into
// a vector the caller keeps, so that reading holds no more than one row
// beyond what the provider holds.

#include <memory>
#include <vector>

#include "ado/field.h"
#include "ado/provider.h"
#include "vb/variant.h"

namespace ado {
class Recordset;
}

namespace fdk {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual const std::vector<ado::FieldInfo>& Columns() = 0;
  // The next row into values; false at the end.
  virtual bool Next(std::vector<vb::Variant>& values) = 0;
};

// A provider's result, fetched as the merge moves.
class ResultRows final : public RowSource {
 public:
  explicit ResultRows(std::unique_ptr<ado::ProviderResult> result) : result_(std::move(result)) {}
  const std::vector<ado::FieldInfo>& Columns() override { return result_->Columns(); }
  bool Next(std::vector<vb::Variant>& values) override { return result_->Fetch(values); }

 private:
  std::unique_ptr<ado::ProviderResult> result_;
};

// An open recordset, from its current row on.
class RecordsetRows final : public RowSource {
 public:
  explicit RecordsetRows(std::shared_ptr<ado::Recordset> recordset);
  const std::vector<ado::FieldInfo>& Columns() override;
  bool Next(std::vector<vb::Variant>& values) override;

 private:
  std::shared_ptr<ado::Recordset> recordset_;
};

}  // namespace fdk
