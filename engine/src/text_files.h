#pragma once
// Text files kept open for callers by path, and whole strings to files.

#include <array>
#include <cstdio>
#include <string>

namespace vorx {

constexpr int kTextFileSlots = 20;

class TextFiles {
 public:
  ~TextFiles();
  int32_t Open(const std::string& path, bool truncate);
  int32_t Write(const std::string& path, const std::string& line);
  int32_t Close(const std::string& path);

 private:
  struct Slot {
    std::string name;  // empty: free
    FILE* file = nullptr;
    int32_t writeErrors = 0;
  };
  Slot* Find(const std::string& path);
  std::array<Slot, kTextFileSlots> slots_;
};

TextFiles& OpenTextFiles();

int32_t StringToFile(const std::string& path, const std::string& text, bool truncate);

// Names of the tables of an HTML file, by its tags: a caption's text or,
// without one, the last text of the first row. Returns 0 or -29, -30, -34
// (the names found before a tag error stay in `names`).
int32_t TablesFromHtml(const std::string& path, std::string& names);

}  // namespace vorx
