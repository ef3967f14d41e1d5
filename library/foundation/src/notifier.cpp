#include "fdk/foundation/notifier.h"

namespace fdk {

namespace {

std::shared_ptr<Notifier>& InstalledNotifier() {
  static std::shared_ptr<Notifier> installed;
  return installed;
}

// Until the program installs its own, messages go nowhere and questions
// are answered No.
class SilentNotifier : public Notifier {
 public:
  void Notify(std::string_view, std::string_view) override {}
  bool AskYesNo(std::string_view, std::string_view) override { return false; }
};

Notifier& StandInNotifier() {
  static SilentNotifier stand_in;
  return stand_in;
}

}  // namespace

Notifier& CurrentNotifier() {
  if (auto& installed = InstalledNotifier()) return *installed;
  return StandInNotifier();
}

std::shared_ptr<Notifier> SetNotifier(std::shared_ptr<Notifier> notifier) {
  std::shared_ptr<Notifier> previous = std::move(InstalledNotifier());
  InstalledNotifier() = std::move(notifier);
  return previous;
}

void RecordingNotifier::Notify(std::string_view message, std::string_view caption) {
  messages_.push_back({std::string(message), std::string(caption), false});
}

bool RecordingNotifier::AskYesNo(std::string_view message, std::string_view caption) {
  messages_.push_back({std::string(message), std::string(caption), true});
  return answer_;
}

}  // namespace fdk
