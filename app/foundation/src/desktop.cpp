#include "ferrydesk/foundation/desktop.h"

#include <cstdio>

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "ferrydesk/foundation/common_dialog.h"
#include "ferrydesk/foundation/form_building.h"
#include "vb/errors.h"

namespace ferrydesk {

namespace {

std::shared_ptr<Desktop>& Installed() {
  static std::shared_ptr<Desktop> desktop;
  return desktop;
}

Desktop& StandIn() {
  static BatchDesktop desktop([](const std::string& text) { std::fprintf(stderr, "ferrydesk: %s\n", text.c_str()); });
  return desktop;
}

// Icons and kinds by name only. Qt's own guess at a file's kind reads its
// first bytes when the name says nothing ("items.db"), and the close of
// that read drops the locks of a SQLite connection of this program on the
// file. A platform dialog may read them too, so only Qt's dialog is used.
class IconsByName : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + QStringLiteral(" File");
  }
};

}  // namespace

std::vector<int> ButtonsOf(int style) {
  switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

int DefaultAnswer(int style) {
  std::vector<int> buttons = ButtonsOf(style);
  size_t which = static_cast<size_t>((style >> 8) & 3);
  return which < buttons.size() ? buttons[which] : buttons[0];
}

std::string BoxTitle(std::string_view title) { return std::string(title.empty() ? kProgramTitle : title); }

std::string QtFilterFromVb(std::string_view vbFilter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t bar = vbFilter.find('|', start);
    parts.emplace_back(vbFilter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string result;
  for (size_t i = 0; i < parts.size(); i += 2) {
    std::string display = parts[i];
    if (display.empty() && i + 1 >= parts.size()) continue;
    std::string entry = display;
    if (i + 1 < parts.size()) {
      std::string patterns = parts[i + 1];
      for (char& c : patterns)
        if (c == ';') c = ' ';
      // A display that shows its pattern already, "Text (*.txt)", loses that
      // part, so Qt sees one pattern list.
      if (size_t open = display.rfind('('); open != std::string::npos && display.back() == ')') {
        entry = display.substr(0, open);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
      }
      entry += (entry.empty() ? "(" : " (") + patterns + ")";
    }
    if (!result.empty()) result += ";;";
    result += entry;
  }
  return result;
}

Desktop& TheDesktop() {
  std::shared_ptr<Desktop>& installed = Installed();
  return installed ? *installed : StandIn();
}

std::shared_ptr<Desktop> SetDesktop(std::shared_ptr<Desktop> desktop) {
  std::shared_ptr<Desktop> previous = std::move(Installed());
  Installed() = std::move(desktop);
  return previous;
}

int MsgBox(const std::string& prompt, int style, const std::string& title) {
  return TheDesktop().MsgBox(prompt, style, title);
}

int QtDesktop::MsgBox(const std::string& prompt, int style, const std::string& title) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(Q(BoxTitle(title)));
  box.setText(Q(prompt));
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Kind {
    int answer;
    QMessageBox::StandardButton button;
  };
  static const Kind kinds[] = {{vbOK, QMessageBox::Ok},         {vbCancel, QMessageBox::Cancel},
                               {vbAbort, QMessageBox::Abort},   {vbRetry, QMessageBox::Retry},
                               {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
                               {vbNo, QMessageBox::No}};
  auto buttonOf = [](int answer) {
    for (const Kind& kind : kinds)
      if (kind.answer == answer) return kind.button;
    return QMessageBox::Ok;
  };
  for (int answer : ButtonsOf(style)) box.addButton(buttonOf(answer));
  box.setDefaultButton(buttonOf(DefaultAnswer(style)));
  std::vector<int> answers = ButtonsOf(style);
  // Closing the box by its frame or Escape is its Cancel (or No, or the one
  // button it has).
  int escape = answers.back();
  for (int answer : answers)
    if (answer == vbCancel) escape = vbCancel;
  box.setEscapeButton(buttonOf(escape));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return escape;
  QMessageBox::StandardButton pressed = box.standardButton(clicked);
  for (const Kind& kind : kinds)
    if (kind.button == pressed) return kind.answer;
  return escape;
}

std::optional<std::string> QtDesktop::ChooseFile(const FileRequest& request) {
  IconsByName icons;  // outlives the dialog
  QFileDialog dialog(QApplication::activeWindow(), Q(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (request.save) {
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
  std::string filter = QtFilterFromVb(request.filter);
  if (!filter.empty()) dialog.setNameFilter(Q(filter));
  if (!request.initDir.empty()) dialog.setDirectory(Q(request.initDir));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.front().toStdString();
}

void QtDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& arg : args) list << Q(arg);
  if (!QProcess::startDetached(Q(program), list))
    vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot start " + program);
}

namespace {

// Why xdg-open gave up, by its exit code.
std::string OpenFailure(int code) {
  switch (code) {
    case 2: return "it is not there";
    case 3: return "no program on this desktop opens it";
    case 4: return "the program that should open it failed";
    default: return "xdg-open ended with code " + std::to_string(code);
  }
}

}  // namespace

// xdg-open tells only by its end whether a program took the file, so it runs
// as a child whose end is watched. Its output goes nowhere: a browser it
// starts may outlive the program and must not write into a closed pipe.
void QtDesktop::OpenUrl(const std::string& url) {
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram("xdg-open");
  opener->setArguments({Q(url)});
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  opener->start();
  if (!opener->waitForStarted()) {
    delete opener;
    vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot start xdg-open");
  }
  QObject::connect(opener, &QProcess::finished, opener, [opener, url](int code, QProcess::ExitStatus status) {
    opener->deleteLater();
    if (status == QProcess::NormalExit && code == 0) return;
    const std::string why = status == QProcess::NormalExit ? OpenFailure(code) : std::string("xdg-open stopped");
    TheDesktop().MsgBox(url + " cannot be opened: " + why + ".", vbOKOnly | vbExclamation, "");
  });
}

int BatchDesktop::MsgBox(const std::string& prompt, int style, const std::string& title) {
  if (sink_) sink_(title.empty() ? prompt : title + ": " + prompt);
  return DefaultAnswer(style);
}

std::optional<std::string> BatchDesktop::ChooseFile(const FileRequest&) { return std::nullopt; }

void BatchDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (!fallback_) vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot start " + program + " in a task run");
  fallback_->StartProgram(program, args);
}

void BatchDesktop::OpenUrl(const std::string& url) {
  if (!fallback_) vb::Raise(vb::kErrFileNotFound, "Ferrydesk", "Cannot open " + url + " in a task run");
  fallback_->OpenUrl(url);
}

void DesktopNotifier::Notify(std::string_view message, std::string_view caption) {
  TheDesktop().MsgBox(std::string(message), vbOKOnly, std::string(caption));
}

bool DesktopNotifier::AskYesNo(std::string_view message, std::string_view caption) {
  return TheDesktop().MsgBox(std::string(message), vbYesNo | vbQuestion, std::string(caption)) == vbYes;
}

}  // namespace ferrydesk
