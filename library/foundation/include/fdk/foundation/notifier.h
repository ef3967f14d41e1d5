#pragma once
// Where a library routine shows a message box, it tells the process's
// notifier instead: the program installs one that shows a dialog, a test or
// a batch run installs one that records. The library itself stays free of Qt.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fdk {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // An information box with an OK button. An empty caption means the
  // program's default title.
  virtual void Notify(std::string_view message, std::string_view caption) = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view message, std::string_view caption) = 0;
};

// The process-wide notifier; never null (until one is installed, messages
// are dropped and questions answered No).
Notifier& CurrentNotifier();
// Installs `notifier` (nullptr restores the stand-in) and returns the one it
// replaces.
std::shared_ptr<Notifier> SetNotifier(std::shared_ptr<Notifier> notifier);

// Keeps every message it is given; answers questions with a fixed answer.
class RecordingNotifier : public Notifier {
 public:
  struct Message {
    std::string text;
    std::string caption;
    bool question = false;
  };

  explicit RecordingNotifier(bool answer = false) : answer_(answer) {}
  void Notify(std::string_view message, std::string_view caption) override;
  bool AskYesNo(std::string_view message, std::string_view caption) override;

  const std::vector<Message>& messages() const { return messages_; }
  void set_answer(bool answer) { answer_ = answer; }
  void clear() { messages_.clear(); }

 private:
  bool answer_;
  std::vector<Message> messages_;
};

// Installs a notifier for the lifetime of the guard and puts the previous
// one back afterwards (tests).
class ScopedNotifier {
 public:
  explicit ScopedNotifier(std::shared_ptr<Notifier> notifier) : previous_(SetNotifier(std::move(notifier))) {}
  ~ScopedNotifier() { SetNotifier(std::move(previous_)); }
  ScopedNotifier(const ScopedNotifier&) = delete;
  ScopedNotifier& operator=(const ScopedNotifier&) = delete;

 private:
  std::shared_ptr<Notifier> previous_;
};

}  // namespace fdk
