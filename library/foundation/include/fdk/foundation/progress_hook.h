#pragma once
// Progress reports of a bulk transfer, for a window that shows them: the
// engine's, and those of the copies the library moves row by row itself,
// told the same way. The program hears both through the library only.

#include <cstdint>

namespace fdk {

// phase 1 start (count = the rows to move), 2 rows moved so far, 3 end
// (count = the rows moved).
using ProgressCallback = void (*)(int32_t count, int32_t phase);

// Registers the callback with the engine and the library's row copies;
// false when the engine holds no more. A callback registered twice is
// called twice.
bool AdviseProgress(ProgressCallback callback);
// Unregisters every registration of the callback; nothing when there is none.
void UnadviseProgress(ProgressCallback callback);

// One row-by-row copy's progress, in the engine's steps: a twentieth of the
// total, each at a 500th row. A copy of no more rows than one step (500)
// reports nothing, as the engine's transfer does not.
class RowProgress {
 public:
  static constexpr int64_t kRowsPerReport = 500;

  // total < 0: not known; nothing is reported.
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
