/*
 * Cuts an HTML page into tags and runs of text and gathers its tables in one pass. Each token
 * feeds two trackers: a small state machine that decides which table gets which name, and a stack
 * of open tables that fills rows and cells. They share the list of tables in opening order and
 * refer to it by index. The names are joined to the rows after the last token, so a table left
 * without a name has its rows gathered and then dropped.
 */
#include "html_tables.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "vb/text.h"
#include "vb/utf8.h"

namespace filekinds::detail {
namespace {

enum TagName { kTable = 1, kCaption = 2, kTr = 3, kTh = 4, kTd = 5, kOther = 99 };

struct Token {
  bool isTag = false;
  bool closing = false;
  int tag = kOther;
  std::string_view text;
};

// std::isspace is undefined for negative values, so the bytes of UTF-8 text above 0x7F have to
// pass through unsigned char.
bool IsSpace(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

int TagOf(std::string_view name) {
  auto is = [&](const char* s) { return vb::SameName(name, s); };
  if (is("TABLE")) return kTable;
  if (is("CAPTION")) return kCaption;
  if (is("TR")) return kTr;
  if (is("TH")) return kTh;
  if (is("TD")) return kTd;
  return kOther;
}

class Tokenizer {
 public:
  // Tokens hold views into the page, so its characters must outlive both the tokenizer and the
  // tokens.
  explicit Tokenizer(std::string_view page) : page_(page) {}
  bool error = false;

  // The next token, or nothing at the end or after a tag error.
  std::optional<Token> next() {
    while (pos_ < page_.size() && IsSpace(page_[pos_])) ++pos_;
    if (pos_ >= page_.size()) return std::nullopt;
    Token t;
    if (page_[pos_] == '<') {
      t.isTag = true;
      size_t i = pos_ + 1;
      size_t end = i;
      while (end < page_.size() && page_[end] != '>') {
        if (page_[end] == '<') return fail();
        ++end;
      }
      if (end >= page_.size()) {  // the file ends inside a tag
        pos_ = end;
        return std::nullopt;
      }
      while (i < end && IsSpace(page_[i])) ++i;
      if (i < end && page_[i] == '/') {
        t.closing = true;
        ++i;
      }
      // The name ends at white space or '=', so "td align=left" gives "td", while "br/" keeps its
      // slash and counts as kOther.
      size_t nameEnd = i;
      while (nameEnd < end && !IsSpace(page_[nameEnd]) && page_[nameEnd] != '=') ++nameEnd;
      t.tag = TagOf(page_.substr(i, nameEnd - i));
      pos_ = end + 1;
      return t;
    }
    size_t end = pos_;
    while (end < page_.size() && page_[end] != '<') {
      if (page_[end] == '>') return fail();
      ++end;
    }
    // The skipping above leaves pos_ on a visible character, so a text token is never empty after
    // trimming.
    size_t last = end;
    while (last > pos_ && IsSpace(page_[last - 1])) --last;
    t.text = page_.substr(pos_, last - pos_);
    pos_ = end;
    return t;
  }

 private:
  std::optional<Token> fail() {
    error = true;
    pos_ = page_.size();
    return std::nullopt;
  }
  std::string_view page_;
  size_t pos_ = 0;
};

// Cell text as shown: entities decoded, runs of white space as one blank.
void AppendCellText(std::string& cell, std::string_view raw) {
  static const struct {
    const char* name;
    uint32_t cp;
  } kEntities[] = {
      {"amp", '&'},   {"lt", '<'},    {"gt", '>'},      {"quot", '"'},   {"apos", '\''},   {"nbsp", 0xA0},
      {"copy", 0xA9}, {"reg", 0xAE},  {"euro", 0x20AC}, {"auml", 0xE4},  {"ouml", 0xF6},   {"uuml", 0xFC},
      {"Auml", 0xC4}, {"Ouml", 0xD6}, {"Uuml", 0xDC},   {"szlig", 0xDF}, {"eacute", 0xE9}, {"egrave", 0xE8},
  };
  // Tags inside a cell split its text into several calls: "a<b>c</b>" gives "a c".
  if (!cell.empty()) cell += ' ';
  bool space = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    char ch = raw[i];
    if (IsSpace(ch)) {
      space = true;
      continue;
    }
    if (space) {
      cell += ' ';
      space = false;
    }
    if (ch == '&') {
      size_t semi = raw.find(';', i);
      // At most nine characters may stand between '&' and ';', enough for "#x10FFFF"; a longer or
      // unknown name stays in the text as written.
      if (semi != std::string_view::npos && semi - i <= 10) {
        std::string_view name = raw.substr(i + 1, semi - i - 1);
        std::optional<uint32_t> cp;
        if (!name.empty() && name[0] == '#') {
          uint32_t v = 0;
          bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
          bool ok = name.size() > (hex ? 2u : 1u);
          for (size_t k = hex ? 2 : 1; k < name.size() && ok; ++k) {
            char d = name[k];
            if (d >= '0' && d <= '9') v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d - '0');
            else if (hex && std::isxdigit(static_cast<unsigned char>(d)))
              v = v * 16 + static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            else ok = false;
            // Checked after each digit: v is at or below 0x10FFFF before it is multiplied by 16,
            // so 32 bits cannot overflow.
            if (v > 0x10FFFF) ok = false;
          }
          if (ok) cp = v;
        } else {
          for (const auto& e : kEntities)
            if (name == e.name) cp = e.cp;
        }
        if (cp) {
          // Code 0 becomes the replacement character. Decoded characters skip the folding of white
          // space, so two "&nbsp;" stay two.
          vb::AppendUtf8(cell, *cp == 0 ? 0xFFFD : *cp);
          i = semi;
          continue;
        }
      }
    }
    cell += ch;
  }
}

}  // namespace

HtmlTables ParseHtmlTables(std::string_view page) {
  // A table opening in any state starts over at kInTable, so an outer table whose first row holds
  // another table is not named by that row. kNamed ignores later rows, which leaves a table one
  // name at most.
  enum State { kOutside, kInTable, kInCaption, kInRow, kNamed } state = kOutside;
  struct Open {
    std::vector<std::vector<std::string>> rows;
    bool inRow = false, inCell = false;
  };
  std::vector<Open> all;                              // every table in the order of its opening tag
  std::vector<size_t> stack;                          // tables open now, innermost last
  std::vector<std::pair<std::string, size_t>> names;  // name and its table
  std::string remembered;
  Tokenizer tokens(page);
  while (auto t = tokens.next()) {
    if (t->isTag) {
      if (!t->closing) {
        if (t->tag == kTable) {
          state = kInTable;
          all.emplace_back();
          stack.push_back(all.size() - 1);
        } else if (state == kInTable && t->tag == kCaption) {
          state = kInCaption;
        } else if (state == kInTable && t->tag == kTr) {
          state = kInRow;
        }
      } else {
        if ((state == kInCaption && t->tag == kCaption) || (state == kInRow && t->tag == kTr)) {
          // The lister's current table is the one opened last.
          names.emplace_back(remembered, all.size() - 1);
          state = kNamed;
        } else if (state == kNamed && t->tag == kTable) {
          state = kOutside;
        }
      }
      // Cells of the innermost open table.
      if (stack.empty()) continue;
      Open& table = all[stack.back()];
      if (t->tag == kTable && t->closing) {
        stack.pop_back();
      } else if (t->tag == kTr) {
        table.inCell = false;
        table.inRow = !t->closing;
        if (!t->closing) table.rows.emplace_back();
      } else if (t->tag == kTd || t->tag == kTh) {
        if (t->closing) {
          table.inCell = false;
        } else {
          if (!table.inRow) {  // a cell without its row tag starts a row
            table.rows.emplace_back();
            table.inRow = true;
          }
          table.rows.back().emplace_back();
          table.inCell = true;
        }
      } else if (t->tag == kCaption) {
        table.inCell = false;
      }
    } else {
      // Each text run replaces the one before, so a first row of cells A and B names the table
      // "B".
      if (state == kInCaption || state == kInRow) remembered = std::string(t->text);
      if (!stack.empty()) {
        Open& table = all[stack.back()];
        // inCell is set after a row and a cell were added and cleared before an empty row is, so
        // both back() calls find an element.
        if (table.inCell) AppendCellText(table.rows.back().back(), t->text);
      }
    }
  }
  HtmlTables result;
  result.tagError = tokens.error;
  for (auto& [name, index] : names) {
    HtmlTable table;
    table.name = name;
    table.rows = all[index].rows;
    result.tables.push_back(std::move(table));
  }
  return result;
}

}  // namespace filekinds::detail
