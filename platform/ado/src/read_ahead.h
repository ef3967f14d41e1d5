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
  using Rows = std::vector<std::vector<vb::Variant>>;
  // Reads the next block into rows; false when the result ends (with the
  // block's last rows, if any). It runs on the thread, one call at a time;
  // what it raises reaches the reader at the row where it happened.
  using ReadBlock = std::function<bool(Rows& rows)>;

  explicit ReadAhead(ReadBlock read);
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
  Rows current_;
  size_t at_ = 0;
  std::thread thread_;  // last: it starts when everything else is made
};

}  // namespace ado
