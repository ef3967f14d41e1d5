#pragma once
// Progress of the copies the library moves row by row itself, told to the
// program as the engine tells a bulk transfer's: callbacks of the engine's
// kind (a program registers its own with both), its phases (1 start with
// the total, 2 rows moved so far, 3 end) and its steps of a twentieth.

#include <cstdint>

namespace fdk {

using RowProgressCallback = void (*)(int32_t count, int32_t phase);

// The same callback may stand twice; Unadvise removes every entry of it.
void AdviseRowProgress(RowProgressCallback callback);
void UnadviseRowProgress(RowProgressCallback callback);

// One copy's progress. A copy of no more rows than one step of the engine
// (500) reports nothing, as the engine's transfer does not.
class RowProgress {
 public:
  static constexpr int64_t kRowsPerReport = 500;

  explicit RowProgress(int64_t total);
  // Called for every row; reports at each 500th.
  void Moved(int64_t rows);
  // The copy's end, with the rows it moved.
  void Finish(int64_t rows);

 private:
  int64_t total_;
  int64_t step_ = 1;
  int64_t next_ = 0;
};

}  // namespace fdk
