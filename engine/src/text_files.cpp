/*
 * Keeps a shared table of open text files addressed by path, writes whole strings to files, and
 * extracts table names from HTML. Open claims a free slot, Write and Close find it again by path,
 * and Close frees it. These calls and StringToFile raise on failure, whereas TablesFromHtml
 * returns a code. For the HTML, HtmlReader cuts the stream into tag and text tokens, and
 * TablesFromHtml runs a small state machine over them.
 */
#include "text_files.h"

#include <cctype>
#include <memory>

#include "errors.h"
#include "vb/text.h"

namespace vorx {

// Built on the first call and shared by every caller; its destructor closes whatever is still open
// at exit.
TextFiles& OpenTextFiles() {
  static TextFiles files;
  return files;
}

TextFiles::~TextFiles() {
  for (auto& slot : slots_) {
    if (slot.file) std::fclose(slot.file);
  }
}

TextFiles::Slot* TextFiles::Find(const std::string& path) {
  for (auto& slot : slots_) {
    // Free slots have an empty name and are passed over, so an empty path never yields a slot
    // whose file is null.
    if (!slot.name.empty() && vb::SameName(slot.name, path)) return &slot;
  }
  return nullptr;
}

int32_t TextFiles::Open(const std::string& path, bool truncate) {
  Slot* free = nullptr;
  for (auto& slot : slots_) {
    if (slot.name.empty()) {
      free = &slot;
      break;
    }
  }
  // Checked before fopen, so a full table neither creates nor truncates the file.
  if (!free) Raise(VORX_TOO_MANY_FILES);
  FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), truncate ? "w" : "a");
  if (!file) Raise(VORX_CANNOT_OPEN_FILE, path);
  free->name = path;
  free->file = file;
  free->writeErrors = 0;
  return 0;
}

int32_t TextFiles::Write(const std::string& path, const std::string& line) {
  Slot* slot = Find(path);
  if (!slot) Raise(VORX_FILE_NOT_OPENED, path);
  bool ok = std::fwrite(line.data(), 1, line.size(), slot->file) == line.size() &&
            std::fputc('\n', slot->file) != EOF && !std::ferror(slot->file);
  if (!ok) {
    // The stream's error flag is sticky: cleared here, the next line is judged on its own, while
    // writeErrors remembers the failure for Close.
    std::clearerr(slot->file);
    ++slot->writeErrors;
    Raise(VORX_CANNOT_WRITE_FILE, path);
  }
  return 0;
}

int32_t TextFiles::Close(const std::string& path) {
  Slot* slot = Find(path);
  if (!slot) Raise(VORX_FILE_NOT_OPENED, path);
  // Taken out before the slot is reset, so the slot is free again even when the close raises.
  FILE* file = slot->file;
  const bool hadErrors = slot->writeErrors > 0;
  *slot = Slot{};
  // Buffered lines are written here: a full disk shows as a failed close.
  if (std::fclose(file) != 0 || hadErrors) Raise(VORX_CANNOT_CLOSE_FILE, path);
  return 0;
}

int32_t StringToFile(const std::string& path, const std::string& text, bool truncate) {
  FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), truncate ? "w" : "a");
  if (!file) Raise(VORX_CANNOT_OPEN_FILE, path);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && !std::ferror(file);
  // Closed before any failure is raised, so the handle is not leaked; a write failure is reported
  // ahead of a close failure.
  int closed = std::fclose(file);
  if (!written) Raise(VORX_CANNOT_WRITE_FILE, path);
  if (closed != 0) Raise(VORX_CANNOT_CLOSE_FILE, path);
  return 0;
}

namespace {

enum TagName { kTable = 1, kCaption = 2, kTr = 3, kTh = 4, kTd = 5, kOther = 99 };

struct Token {
  enum Kind { End, Tag, Text } kind = End;
  bool closing = false;
  int name = kOther;
  std::string text;
};

class HtmlReader {
 public:
  explicit HtmlReader(FILE* file) : file_(file) {}

  // 0 with a token (End at the end of the file), or -30 / -34.
  int32_t Next(Token& token) {
    // The caller reuses one token, so text and flags of the previous one must go.
    token = Token{};
    int c;
    do {
      c = std::fgetc(file_);
    } while (c != EOF && std::isspace(c));
    if (c == EOF) return std::ferror(file_) ? VORX_CANNOT_READ_FILE : VORX_OK;
    if (c == '>') return VORX_UNBALANCED_TAG;
    if (c == '<') return ReadTag(token);
    token.kind = Token::Text;
    while (c != EOF && c != '<') {
      if (c == '>') return VORX_UNBALANCED_TAG;
      token.text += static_cast<char>(c);
      c = std::fgetc(file_);
    }
    // Put back so that the next call sees the start of the tag.
    if (c == '<') std::ungetc(c, file_);
    else if (std::ferror(file_)) return VORX_CANNOT_READ_FILE;
    while (!token.text.empty() && std::isspace(static_cast<unsigned char>(token.text.back()))) token.text.pop_back();
    return 0;
  }

 private:
  int32_t ReadTag(Token& token) {
    token.kind = Token::Tag;
    std::string name;
    bool started = false;
    bool ended = false;
    while (true) {
      int c = std::fgetc(file_);
      if (c == EOF) return std::ferror(file_) ? VORX_CANNOT_READ_FILE : VORX_UNBALANCED_TAG;  // a tag without its ">"
      if (c == '>') break;
      if (c == '<') return VORX_UNBALANCED_TAG;
      // Attributes are read but dropped up to the ">": "<td width=5>" gives the name "td".
      if (ended) continue;
      if (!started) {
        if (std::isspace(c)) continue;
        started = true;
        if (c == '/') {
          token.closing = true;
          continue;
        }
      }
      if (std::isspace(c) || c == '=') {
        ended = true;
        continue;
      }
      name += static_cast<char>(c);
    }
    static const std::pair<const char*, int> kNames[] = {
        {"TABLE", kTable}, {"CAPTION", kCaption}, {"TR", kTr}, {"TH", kTh}, {"TD", kTd}};
    for (const auto& [text, number] : kNames) {
      // Without a match the name stays kOther, which TablesFromHtml ignores.
      if (vb::SameName(name, text)) token.name = number;
    }
    return 0;
  }

  // Not owned; the caller closes it.
  FILE* file_;
};

}  // namespace

int32_t TablesFromHtml(const std::string& path, std::string& names) {
  names.clear();
  std::unique_ptr<FILE, int (*)(FILE*)> file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return VORX_CANNOT_OPEN_FILE;
  HtmlReader reader(file.get());
  // A table goes from InTable through InCaption or InRow to Named, where further rows and captions
  // are ignored until its end tag, so it gives one name.
  enum State { Outside, InTable, InCaption, InRow, Named } state = Outside;
  std::string remembered;
  Token token;
  while (true) {
    int32_t rc = reader.Next(token);
    if (rc != 0) return rc;
    if (token.kind == Token::End) return 0;
    if (token.kind == Token::Text) {
      // Each text replaces the one before: a first row with cells "A" and "B" names the table "B".
      if (state == InCaption || state == InRow) remembered = token.text;
      continue;
    }
    if (!token.closing) {
      if (token.name == kTable && state == Outside) state = InTable;
      else if (token.name == kCaption && state == InTable) state = InCaption;
      else if (token.name == kTr && state == InTable) state = InRow;
      continue;
    }
    if ((token.name == kCaption && state == InCaption) || (token.name == kTr && state == InRow)) {
      if (!names.empty()) names += ',';
      names += remembered;
      state = Named;
    } else if (token.name == kTable && state == Named) {
      state = Outside;
    }
  }
}

}  // namespace vorx
