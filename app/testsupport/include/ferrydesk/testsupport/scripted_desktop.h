#pragma once
// A desktop for tests: boxes with a choice take queued answers (an
// unanswered one fails the test), one-button boxes are answered OK; boxes,
// file requests and program starts are recorded.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ferrydesk/foundation/desktop.h"

namespace ferrydesk::testing {

class ScriptedDesktop : public Desktop {
 public:
  struct Box {
    std::string prompt;
    int style = 0;
    std::string title;  // as given (empty: the program's title)
    int answer = 0;
  };
  struct Start {
    std::string program;
    std::vector<std::string> args;
  };

  ~ScriptedDesktop() override;

  // The next box with a choice answers `answer`, after running `before`
  // (a test's change of the world while the box is up).
  void Answer(int answer, std::function<void()> before = {});
  // The next file chooser answers this path, or a cancel.
  void ChooseFileAnswer(std::optional<std::string> path);
  // Program starts fail from now on.
  void FailStarts() { failStarts_ = true; }

  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  void OpenUrl(const std::string& url) override;

  std::vector<Box> boxes;
  std::vector<FileRequest> fileRequests;
  std::vector<Start> starts;
  std::vector<std::string> urls;

  // The prompts shown, in order.
  std::vector<std::string> Prompts() const;

 private:
  struct Scripted {
    int answer;
    std::function<void()> before;
  };
  std::deque<Scripted> answers_;
  std::deque<std::optional<std::string>> files_;
  bool failStarts_ = false;
};

}  // namespace ferrydesk::testing
