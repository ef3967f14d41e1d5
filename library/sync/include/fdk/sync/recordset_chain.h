#pragma once
// The keyed batch reader: walks a key table of the application database and
// reads, batch after batch, only the rows of a data query whose keys occur
// in it, with one prepared query whose markers take the batch's key values.
// To the merge it is one forward row source.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/field.h"
#include "ado/provider.h"
#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/row_source.h"
#include "vb/variant.h"

namespace ado {
class Connection;
}

namespace fdk {

class RecordsetChain final : public RowSource {
 public:
  static constexpr size_t kMaxKeyColumns = 11;

  RecordsetChain() = default;
  ~RecordsetChain() override;
  RecordsetChain(const RecordsetChain&) = delete;
  RecordsetChain& operator=(const RecordsetChain&) = delete;

  // query is rewritten into the batch query (its key condition and
  // orderBy appended). The key table is read in its keys' binary order; the
  // data query's first columns are the key columns in the same order.
  // single >= 1 asks for one key value per query, else 10. Returns false,
  // having run no batch, when the key table is empty.
  bool OpenRecordset(std::string& query, const std::string& keyTable, std::shared_ptr<ado::Connection> keyConnection,
                     std::shared_ptr<ado::Connection> dataConnection, int32_t single, const std::string& orderBy = {},
                     SqlDialect dataDialect = SqlDialect::Other);

  const std::vector<ado::FieldInfo>& Columns() override;
  bool Next(std::vector<vb::Variant>& values) override;

  // The literal of a constant key: texts and dates quoted, other values as
  // their text.
  static std::string SqlLiteral(int32_t type, const std::string& valueText);

  int32_t batchSize() const { return batchSize_; }
  int32_t varyingCount() const { return varyingCount_; }
  int32_t keyCount() const { return keyCount_; }
  // Batch queries run so far and the last one's parameter values.
  int32_t batchesRun() const { return batchesRun_; }
  const std::vector<ado::ParameterValue>& lastParameters() const { return parameters_; }
  const std::string& batchQuery() const { return batchQuery_; }

 private:
  void PrepareChain(std::string& query, const std::string& keyTable, const std::string& orderBy);
  // Runs the next batch that finds rows; false when the key rows are used up.
  bool FetchNextBatch();
  void CloseChain() noexcept;
  std::string DataKey(size_t column) const;

  int32_t batchSize_ = 10;
  int32_t keyCount_ = 0;
  int32_t varyingCount_ = 0;
  SqlDialect dialect_ = SqlDialect::Other;
  std::shared_ptr<ado::Connection> keyConnection_;
  std::shared_ptr<ado::Connection> dataConnection_;
  std::unique_ptr<ado::ProviderResult> keyRows_;
  std::vector<vb::Variant> keyRow_;
  bool keyRowHeld_ = false;
  bool keysDone_ = false;
  std::unique_ptr<ado::ProviderStatement> command_;
  std::unique_ptr<ado::ProviderResult> current_;
  std::vector<ado::FieldInfo> columns_;
  std::vector<ado::ParameterValue> parameters_;
  std::string batchQuery_;
  // Without a varying key the query runs once, with its literals only.
  bool onlyLiterals_ = false;
  bool keyTableEmpty_ = false;
  bool literalsRun_ = false;
  int32_t batchesRun_ = 0;
};

}  // namespace fdk
