/*
 * Runs a block reader on its own thread and hands its rows out one at a time. Serve fills a block,
 * queues it and waits for the queue to empty; Next takes the block and returns its used buffer
 * through spare_. One mutex guards the queue, the spare and the end flags, while current_ and at_
 * belong to the caller of Next.
 */
#include "read_ahead.h"

#include <utility>

namespace ado {

namespace {
// Blocks read and not yet taken: one, so the thread is a block ahead.
constexpr size_t kBlocksAhead = 1;
}  // namespace

ReadAhead::ReadAhead(size_t width, ReadBlock read)
    : read_(std::move(read)), width_(width), thread_([this] { Serve(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::Serve() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || ready_.size() < kBlocksAhead; });
      if (stop_) return;
    }
    Rows rows;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      rows = std::exchange(spare_, Rows{});
    }
    rows.width = width_;
    rows.cells.clear();
    bool more = false;
    std::exception_ptr failure;
    // The read runs without the lock, so Next can go on taking rows meanwhile.
    try {
      more = read_(rows);
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Rows read before a failure are queued too, so Next delivers them before it raises.
    if (!rows.empty()) ready_.push_back(std::move(rows));
    if (failure || !more) {
      failure_ = failure;
      ended_ = true;
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
}

bool ReadAhead::Next(std::vector<vb::Variant>& values) {
  while (at_ >= current_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    if (ready_.empty()) {
      // Clearing the failure makes it raise once; a later call returns false.
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return false;
    }
    spare_ = std::exchange(current_, std::move(ready_.front()));
    ready_.pop_front();
    at_ = 0;
    changed_.notify_all();
  }
  values.resize(width_);
  vb::Variant* row = current_.cells.data() + at_++ * width_;
  for (size_t i = 0; i < width_; ++i) values[i] = std::move(row[i]);
  return true;
}

}  // namespace ado
