#pragma once
// The desktop seam: every message box, file chooser and outside program of
// the program goes through the current Desktop, so tests answer boxes from a
// script and task runs never wait for a person. Only QtDesktop talks to Qt's
// dialogs and to QProcess.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/foundation/notifier.h"

namespace ferrydesk {

// Message box styles, as VB numbers them.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Message box answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The answers a style offers, in button order (OK for an unknown set).
std::vector<int> ButtonsOf(int style);
// The answer of the style's default button.
int DefaultAnswer(int style);
// The program's title: the frame's caption, and the title of a box that
// names none. It is not Qt's application display name, which the desktop
// would append to every window title.
inline constexpr char kProgramTitle[] = "Ferry Works";
// The title a box shows: the program's title for an empty one.
std::string BoxTitle(std::string_view title);

// One showing of a file chooser.
struct FileRequest {
  bool save = false;
  std::string title;
  std::string filter;  // VB form: "Text files (*.txt)|*.txt|All (*.*)|*.*"
  std::string initDir;
  std::string fileName;
  int32_t flags = 0;
};

// A VB filter text in Qt's form: pairs joined by ";;", each "display
// (patterns)" with the pattern's ";" as blanks. A display without a pattern
// stays as it is.
std::string QtFilterFromVb(std::string_view vbFilter);

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows a box and answers one of the vb answers above.
  virtual int MsgBox(const std::string& prompt, int style, const std::string& title) = 0;
  // The chosen path, nothing when the chooser was cancelled.
  virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
  // Starts a program with an argument vector (no shell); raises when it
  // cannot be started. Does not wait.
  virtual void StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Opens a file or a web address in the user's default program; raises
  // when that cannot be started. Where the desktop finds no program for it
  // later, a box on the current desktop says so and names what it was.
  virtual void OpenUrl(const std::string& url) = 0;
};

// The current desktop; never null (until one is installed, a batch desktop
// that writes its notices to the standard error stream).
Desktop& TheDesktop();
// Installs a desktop (nullptr restores the stand-in); returns the previous.
std::shared_ptr<Desktop> SetDesktop(std::shared_ptr<Desktop> desktop);

// MsgBox through the current desktop.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = {});

// Qt's dialogs and processes.
class QtDesktop : public Desktop {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  void OpenUrl(const std::string& url) override;
};

// For task runs: each box becomes a notice and takes its default button at
// once; there is no file chooser. Outside programs go to the fallback
// desktop when there is one, else they raise.
class BatchDesktop : public Desktop {
 public:
  using NoticeSink = std::function<void(const std::string& text)>;
  explicit BatchDesktop(NoticeSink sink, std::shared_ptr<Desktop> fallback = nullptr)
      : sink_(std::move(sink)), fallback_(std::move(fallback)) {}
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::optional<std::string> ChooseFile(const FileRequest& request) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  void OpenUrl(const std::string& url) override;

 private:
  NoticeSink sink_;
  std::shared_ptr<Desktop> fallback_;
};

// The library's boxes follow the current desktop: Notify is an OK box,
// AskYesNo a Yes/No box.
class DesktopNotifier : public fdk::Notifier {
 public:
  void Notify(std::string_view message, std::string_view caption) override;
  bool AskYesNo(std::string_view message, std::string_view caption) override;
};

}  // namespace ferrydesk
