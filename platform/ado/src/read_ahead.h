#pragma once
// Rows of a result read on a thread of its own, one block ahead of the
// reader: the server and the driver work on the next block while the
// reader takes this one.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "vb/variant.h"

namespace ado {

class ReadAhead {
 public:
  // A block of rows of `width` values each, one row after another in one
  // buffer, which the next block reuses: no allocation per row.
  struct Rows {
    size_t width = 0;
    std::vector<vb::Variant> cells;
    size_t size() const { return width == 0 ? 0 : cells.size() / width; }
    bool empty() const { return cells.empty(); }
    // A new last row; its values to be filled.
    vb::Variant* Append() {
      cells.resize(cells.size() + width);
      return cells.data() + cells.size() - width;
    }
  };
  // Reads the next block into rows; false when the result ends (with the
  // block's last rows, if any). It runs on the thread, one call at a time;
  // what it raises reaches the reader at the row where it happened.
  using ReadBlock = std::function<bool(Rows& rows)>;

  ReadAhead(size_t width, ReadBlock read);
  // Waits for the block being read; nothing more is read.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next row; false at the end of the result.
  bool Next(std::vector<vb::Variant>& values);

 private:
  void Serve();

  ReadBlock read_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Rows> ready_;
  bool ended_ = false;  // the thread read the last block, or failed
  bool stop_ = false;
  std::exception_ptr failure_;
  size_t width_;
  Rows current_;
  Rows spare_;  // a taken block's buffer, for the thread's next block
  size_t at_ = 0;
  std::thread thread_;  // last: it starts when everything else is made
};

}  // namespace ado
