#include "ferrydesk/testsupport/scripted_desktop.h"

#include <gtest/gtest.h>

#include "vb/errors.h"

namespace ferrydesk::testing {

ScriptedDesktop::~ScriptedDesktop() {
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted box answers were not used";
  EXPECT_TRUE(files_.empty()) << files_.size() << " scripted file choices were not used";
}

void ScriptedDesktop::Answer(int answer, std::function<void()> before) {
  answers_.push_back({answer, std::move(before)});
}

void ScriptedDesktop::ChooseFileAnswer(std::optional<std::string> path) { files_.push_back(std::move(path)); }

int ScriptedDesktop::MsgBox(const std::string& prompt, int style, const std::string& title) {
  Box box{prompt, style, title, vbOK};
  std::vector<int> buttons = ButtonsOf(style);
  if (buttons.size() > 1) {
    if (answers_.empty()) {
      ADD_FAILURE() << "a box nobody answers: " << prompt;
      box.answer = buttons.back();
    } else {
      Scripted next = std::move(answers_.front());
      answers_.pop_front();
      if (next.before) next.before();
      box.answer = next.answer;
    }
  }
  boxes.push_back(box);
  return box.answer;
}

std::optional<std::string> ScriptedDesktop::ChooseFile(const FileRequest& request) {
  fileRequests.push_back(request);
  if (files_.empty()) {
    ADD_FAILURE() << "a file chooser nobody answers: " << request.title;
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(files_.front());
  files_.pop_front();
  return answer;
}

void ScriptedDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (failStarts_) vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot start " + program);
  starts.push_back({program, args});
}

void ScriptedDesktop::OpenUrl(const std::string& url) {
  if (failStarts_) vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot open " + url);
  urls.push_back(url);
}

std::vector<std::string> ScriptedDesktop::Prompts() const {
  std::vector<std::string> prompts;
  for (const Box& box : boxes) prompts.push_back(box.prompt);
  return prompts;
}

}  // namespace ferrydesk::testing
