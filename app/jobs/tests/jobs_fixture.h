#pragma once
// What the job tests share: a fresh program folder with the real library,
// the library's log read back as lines, and a progress box that keeps what
// the library appends to it.

#include <string>
#include <string_view>
#include <vector>

#include "fdk/foundation/text_scan.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "vb/variant.h"

namespace ferrydesk::testing {

class RecordingBox : public vb::Object, public fdk::ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

// The file's lines, split at LF (a CR LF inside a logged text stays as CR
// at the end of its piece).
inline std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  const std::string bytes = fdtest::ReadFile(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace ferrydesk::testing
