/*
 * Scans and rebuilds SQL-like text by hand, with helpers for lists, display text and messages.
 * Scanning positions are 1-based ints and 0 means not found; the Next functions advance the
 * caller's position, so repeated calls walk through a text. The keyword search blanks out quoted
 * literals in a copy of equal layout, so its hits index the caller's own text. List builders work
 * on plain strings, on variants or on a collection read from item 1. Apart from the notifier used
 * for messages, the functions share no state.
 */
#include "fdk/foundation/text_scan.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "vb/text.h"
#include "vb/utf8.h"
#include "vorx.h"

namespace fdk {

namespace {

// Byte at 1-based position p (caller keeps p in range).
char At(std::string_view text, int p) { return text[static_cast<size_t>(p - 1)]; }

int Length(std::string_view text) { return static_cast<int>(text.size()); }

// 1-based InStr: position of `find` in `text` from `start`, 0 when absent.
int InStr(int start, std::string_view text, std::string_view find) {
  // A start below 1 is an error rather than a miss, so callers that accept such a start must clamp
  // it first.
  if (start < 1) RaiseRuntimeError(kRuntimeInvalidCall);
  if (start > Length(text) + (find.empty() ? 0 : 1)) return 0;
  size_t hit = text.find(find, static_cast<size_t>(start - 1));
  return hit == std::string_view::npos ? 0 : static_cast<int>(hit) + 1;
}

// Only ASCII letters change, one byte for one byte, so lengths and positions stay valid and bytes
// of multi-byte characters are left alone.
char LowerChar(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string Spaces(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), ' '); }

std::string TrimChars(std::string_view text, std::string_view chars) {
  size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(chars);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// Text of exactly the limit passes. The scanners call this before they count in int positions, so
// the casts from size_t cannot overflow.
void CheckStatementLength(std::string_view text) {
  if (text.size() > static_cast<size_t>(kMaxStatementLength)) {
    RaiseLibError(liberr::kFreeText,
                  "Statement text is longer than 32767 characters (" + std::to_string(text.size()) + ")");
  }
}

// The comparison is unsigned because char may be signed. Bytes from 0x80 up then fall outside the
// ASCII ranges, so an accented letter is not a letter here and ends an identifier.
bool InRange(char ch, char lo, char hi) {
  auto code = static_cast<unsigned char>(ch);
  return code >= static_cast<unsigned char>(lo) && code <= static_cast<unsigned char>(hi);
}
bool IsLetter(char ch) { return InRange(ch, 'A', 'Z') || InRange(ch, 'a', 'z'); }
bool IsDigit(char ch) { return InRange(ch, '0', '9'); }
bool IsAlnum(char ch) { return IsLetter(ch) || IsDigit(ch); }
bool IsIdentChar(char ch) { return ch == '_' || IsAlnum(ch); }
bool IsWhiteChar(char ch) { return ch == '\n' || ch == '\t' || ch == '\r' || ch == ' '; }
bool IsWhiteChar(std::string_view ch) { return ch.size() == 1 && IsWhiteChar(ch[0]); }

// Returns length + 1 when nothing but white characters remain, so a caller must test the result
// before reading a character there.
int SkipBlanks(std::string_view text, int start) {
  CheckStatementLength(text);
  int p = start < 1 ? 1 : start;
  while (p <= Length(text) && IsWhiteChar(At(text, p))) ++p;
  return p;
}

namespace {

// Leaves position on the first character that was not accepted, or one past the end. From 1, " id,
// x" gives "id" and position 4. An empty result means no accepted character followed the blanks;
// position has still moved over those blanks, but not over the character that stopped the run, so
// a looping caller must step on by itself. The incoming position may be at most length + 1, or
// substr throws.
template <typename Accept>
std::string NextRun(std::string_view text, int& position, Accept accept) {
  int p = SkipBlanks(text, position);
  int begin = p;
  while (p <= Length(text) && accept(At(text, p))) ++p;
  position = p;
  return std::string(text.substr(static_cast<size_t>(begin - 1), static_cast<size_t>(p - begin)));
}

}  // namespace

std::string NextIdentifier(std::string_view text, int& position) {
  return NextRun(text, position, [](char ch) { return IsIdentChar(ch); });
}

// Brackets and dots count as ordinary characters and are not paired, so "[a].b" comes back whole,
// while a blank ends the name even between brackets.
std::string NextQualifiedName(std::string_view text, int& position) {
  return NextRun(text, position, [](char ch) { return IsIdentChar(ch) || ch == '[' || ch == ']' || ch == '.'; });
}

// Searches backwards, with start as the lower bound. In "a.b.c" with the set ".", start 3 gives 4
// and start 5 gives 0.
int LastCharInSet(int start, std::string_view text, std::string_view set) {
  CheckStatementLength(text);
  int low = start < 1 ? 1 : start;
  for (int p = Length(text); p >= low; --p) {
    if (set.find(At(text, p)) != std::string_view::npos) return p;
  }
  return 0;
}

// The error_code overload turns a failing lookup into false instead of an exception. A directory
// also gives false.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Returns the 1-based position of the first whole-word match in any letter case, or 0. Masking
// replaces characters one for one, so the position also holds in the unmasked text. The start must
// be at least 1, since InStr raises an error below that.
int FindKeywordOutsideQuotes(int start, std::string_view text, std::string_view keyword) {
  CheckStatementLength(text);
  // Mask quoted literals: their inner characters become a lower-case "x",
  // which no upper-cased keyword can match.
  std::string masked = vb::Upper(text);
  // Holds the quote character that opened the current literal, or 0 outside one. The other kind of
  // quote inside a literal is masked like any character. A doubled quote closes and reopens at
  // once, so 'it''s' stays masked to its end.
  char quote = 0;
  for (char& ch : masked) {
    if (quote == 0) {
      if (ch == '"' || ch == '\'') quote = ch;
    } else if (ch == quote) {
      quote = 0;
    } else {
      ch = 'x';
    }
  }
  const std::string upper_keyword = vb::Upper(keyword);
  // A word boundary is required only on a side where the keyword itself has an identifier
  // character. "set" is thus not found in "offset", while the qualifier "a." matches in "a.id"
  // because its dot needs no boundary to the right, yet not in "ba.id".
  const bool needs_left = !keyword.empty() && IsIdentChar(keyword.front());
  const bool needs_right = !keyword.empty() && IsIdentChar(keyword.back());
  int from = start;
  while (true) {
    int p = InStr(from, masked, upper_keyword);
    if (p == 0) return 0;
    bool left = p == 1 || !needs_left || !IsIdentChar(At(masked, p - 1));
    int q = p + Length(keyword);
    bool right = q > Length(masked) || !needs_right || !IsIdentChar(At(masked, q));
    if (left && right) return p;
    // A rejected hit moves the search on by one character only, so an overlapping later match is
    // not missed.
    from = p + 1;
  }
}

// Replaces the first match only, and leaves the text alone when there is none.
void ReplaceKeywordOutsideQuotes(std::string& text, std::string_view keyword, std::string_view replacement) {
  int p = FindKeywordOutsideQuotes(1, text, keyword);
  if (p > 0) text.replace(static_cast<size_t>(p - 1), keyword.size(), replacement);
}

void ReplaceFirstText(std::string& text, std::string_view find, std::string_view replacement) {
  // An empty search text would be found at offset 0 and turn the replacement into an insertion.
  if (find.empty()) return;
  size_t hit = text.find(find);
  if (hit != std::string::npos) text.replace(hit, find.size(), replacement);
}

// Leading blanks are skipped, and a white character must follow the keyword: " update t" matches,
// "update" alone or "update(" does not.
bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  int p = SkipBlanks(text, 1);
  int after = p + Length(keyword);
  // Besides refusing a keyword with nothing after it, this keeps the substr and At calls below
  // within the text.
  if (after > Length(text)) return false;
  if (!vb::SameName(text.substr(static_cast<size_t>(p - 1), keyword.size()), keyword)) return false;
  return IsWhiteChar(At(text, after));
}

// Markers are matched exactly, letter case included, and the end marker is sought only behind the
// start marker. A missing marker and an empty stretch both give an empty string.
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
  size_t begin = text.find(startMarker);
  if (begin == std::string_view::npos) return {};
  begin += startMarker.size();
  size_t end = text.find(endMarker, begin);
  if (end == std::string_view::npos) return {};
  return TrimSpaces(text.substr(begin, end - begin));
}

// Returns at least one item: empty text gives a single empty one, so callers may use front()
// without a check. Empty items between separators are kept, so "a,,b" gives three.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  if (separator.empty()) separator = ",";
  std::vector<std::string> items;
  size_t item_start = 0;
  while (true) {
    // Checked before an item is added, so exactly kSplitTextMaxItems items pass and one more
    // raises the error.
    if (items.size() == static_cast<size_t>(kSplitTextMaxItems)) {
      RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    }
    size_t hit = text.find(separator, item_start);
    if (hit == std::string_view::npos) {
      items.push_back(TrimSpaces(text.substr(item_start)));
      return items;
    }
    items.push_back(TrimSpaces(text.substr(item_start, hit - item_start)));
    // The next item begins one character after the hit; with a longer
    // separator its remaining characters lead the next item.
    item_start = hit + 1;
  }
}

// Writes the pattern once per item with its first "$1" replaced. Pattern "$1=?" with the items id
// and no and the separator " and " gives "id=? and no=?". A "$1" inside an item is not expanded
// again.
std::string nerFormalist(std::string_view pattern, std::span<const std::string> items, std::string_view separator) {
  std::string result;
  for (const std::string& item : items) {
    // The test is on the text so far, not on the index, so empty pieces at the front leave no
    // stray separator.
    if (!result.empty()) result += separator;
    std::string piece(pattern);
    ReplaceFirstText(piece, "$1", item);
    result += piece;
  }
  return result;
}

namespace {

template <typename Items>
std::string FormalistOfTexts(std::string_view pattern, const Items& items, std::string_view separator) {
  std::string result;
  for (const auto& item : items) {
    if (!result.empty()) result += separator;
    std::string piece(pattern);
    ReplaceFirstText(piece, "$1", vb::CStr(item));
    result += piece;
  }
  return result;
}

std::vector<vb::Variant> CollectionItems(const vb::Collection& collection) {
  std::vector<vb::Variant> items;
  items.reserve(static_cast<size_t>(collection.Count()));
  // Collection items are numbered from 1, and the number is wrapped in a variant to select by
  // position.
  for (int32_t i = 1; i <= collection.Count(); ++i) items.push_back(collection.Item(vb::Variant(i)));
  return items;
}

}  // namespace

std::string nerFormalist(std::string_view pattern, std::span<const vb::Variant> items, std::string_view separator) {
  return FormalistOfTexts(pattern, items, separator);
}

std::string nerFormalist(std::string_view pattern, const vb::Collection& items, std::string_view separator) {
  return FormalistOfTexts(pattern, CollectionItems(items), separator);
}

std::string JoinWithPrefix(std::span<const std::string> items, std::string_view prefix) {
  std::string result;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) result += ", ";
    result += prefix;
    result += items[i];
  }
  return result;
}

// The separator depends on the index, so empty items keep their place: "" and "b" joined with ","
// give ",b", where nerFormalist would give "b".
std::string JoinGroup(std::span<const std::string> group, std::string_view separator) {
  std::string result;
  for (size_t i = 0; i < group.size(); ++i) {
    if (i > 0) result += separator;
    result += group[i];
  }
  return result;
}

bool InGroup(std::string_view text, std::span<const std::string> group, bool caseSensitive) {
  for (const std::string& item : group) {
    if (caseSensitive ? item == text : vb::SameName(item, text)) return true;
  }
  return false;
}

std::string JoinGroup(const vb::Collection& group, std::string_view separator) {
  std::string result;
  for (int32_t i = 1; i <= group.Count(); ++i) {
    if (i > 1) result += separator;
    result += vb::CStr(group.Item(vb::Variant(i)));
  }
  return result;
}

bool InGroup(std::string_view text, const vb::Collection& group, bool caseSensitive) {
  for (int32_t i = 1; i <= group.Count(); ++i) {
    std::string item = vb::CStr(group.Item(vb::Variant(i)));
    if (caseSensitive ? item == text : vb::SameName(item, text)) return true;
  }
  return false;
}

// The key is looked up in lower case, and an exception raised by the lookup counts as an absent
// key.
bool HasCollectionKey(const vb::Collection& collection, std::string_view key) {
  try {
    return collection.Contains(vb::Lower(key));
  } catch (...) {
    return false;
  }
}

// An empty list takes no separator, so an empty item added first leaves no trace once another
// follows.
void AppendListItem(std::string& list, std::string_view item, std::string_view separator) {
  if (!list.empty()) list += separator;
  list += item;
}

// Reads entries of the form key(value): from "size(10) scale(2)" the key scale gives "2". The key
// is matched with its letter case, and the value ends at the first closing parenthesis.
std::string GetKeyedValue(std::string_view text, std::string_view key) {
  std::string opener = std::string(key) + "(";
  size_t begin = text.find(opener);
  if (begin == std::string_view::npos) return {};
  begin += opener.size();
  size_t end = text.find(')', begin);
  if (end == std::string_view::npos) return {};
  return TrimSpaces(text.substr(begin, end - begin));
}

// Result i becomes bit i of low, or bit i - 32 of high: with only results 0 and 33 true, low is 1
// and high is 2. More than 64 results are reported and leave both at 0, the same values as when no
// result is true.
void PackRuleResults(const std::vector<bool>& results, int32_t& low, int32_t& high) {
  low = 0;
  high = 0;
  if (results.size() > 64) {
    CurrentNotifier().Notify("In Pack logical: Too many conditions", "");
    return;
  }
  // Bits are gathered unsigned because result 31 or 63 sets the top bit, which makes the signed
  // output negative.
  uint32_t low_bits = 0;
  uint32_t high_bits = 0;
  for (size_t i = 0; i < results.size(); ++i) {
    if (!results[i]) continue;
    if (i < 32) {
      low_bits |= 1u << i;
    } else {
      high_bits |= 1u << (i - 32);
    }
  }
  low = static_cast<int32_t>(low_bits);
  high = static_cast<int32_t>(high_bits);
}

// Strips only the space character; tabs and line breaks at the ends stay, unlike in SkipBlanks.
std::string TrimSpaces(std::string_view text) { return TrimChars(text, " "); }

std::string TrimRight(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// Lowers the name in each "[Name]." prefix, so "[T1].Name" becomes "[t1].Name". The length does
// not change, which keeps positions valid while the text is edited in place.
void LowerCaseAliasPrefixes(std::string& text) {
  CheckStatementLength(text);
  int search_start = 1;
  while (true) {
    int p = InStr(search_start, text, "].");
    if (p == 0) return;
    // Walks back to the nearest opening bracket, but not past the previous hit, so an unmatched
    // "]." changes nothing.
    for (int b = p; b >= search_start; --b) {
      if (At(text, b) == '[') {
        for (int i = b; i <= p + 1; ++i) text[static_cast<size_t>(i - 1)] = LowerChar(At(text, i));
        break;
      }
    }
    search_start = p + 1;
  }
}

int CharacterCount(std::string_view text) { return static_cast<int>(vb::Utf8Length(text)); }

// Width counts characters, not bytes. Text that is too long is cut and text that fits exactly is
// returned, whatever align says; only when padding is needed does an unknown or empty align give
// an empty string.
std::string PadCellText(std::string_view text, int width, std::string_view align) {
  if (width < 0) RaiseRuntimeError(kRuntimeInvalidCall);
  int count = CharacterCount(text);
  if (count > width) {
    // Cut before the first byte of character width + 1.
    return std::string(text.substr(0, vb::Utf8Offset(text, static_cast<size_t>(width))));
  }
  if (count == width) return std::string(text);
  int n = width - count;
  const char how = align.empty() ? '\0' : LowerChar(align.front());
  switch (how) {
    case 'l': return std::string(text) + Spaces(n);
    case 'r': return Spaces(n) + std::string(text);
    case 'c': {
      // n / 2 rounded to the nearest integer, halves to even.
      int h = n / 2;
      // h is the right-hand share. For n = 3, h goes from 1 to 2, giving 1 space left and 2 right;
      // for n = 5, h stays 2, giving 3 left and 2 right.
      if (n % 2 == 1 && h % 2 == 1) ++h;
      return Spaces(n - h) + std::string(text) + Spaces(h);
    }
    default: return {};
  }
}

// Puts the prefix before each word taken for a column name. With "t.", the filter "Name like 'A*'
// and Len(City) > 3" becomes "t.Name like 'A*' and Len(t.City) > 3".
std::string QualifyFilterColumns(std::string_view filter, std::string_view prefix) {
  CheckStatementLength(filter);
  static constexpr std::string_view kKeptWords[] = {"or", "and", "not", "null", "like", "between", "is"};
  std::string result;
  result.reserve(filter.size() * 2);
  char quote = 0;
  const size_t n = filter.size();
  size_t i = 0;
  while (i < n) {
    char ch = filter[i];
    if (quote != 0) {
      result += ch;
      if (ch == quote) quote = 0;
      ++i;
    } else if (ch == '"' || ch == '\'' || ch == '#') {
      result += ch;
      quote = ch;
      ++i;
    } else if (IsLetter(ch)) {
      size_t end = i;
      while (end < n && IsIdentChar(filter[end])) ++end;
      size_t next = end;
      while (next < n && IsWhiteChar(filter[next])) ++next;
      // A word before a parenthesis is never prefixed, even with blanks between. This also covers
      // "in (", since "in" is not among the kept words. Scanning resumes inside the parenthesis,
      // so column names there are still handled.
      if (next < n && filter[next] == '(') {
        // A function call: copied as it is.
        result.append(filter.substr(i, next + 1 - i));
        i = next + 1;
        continue;
      }
      std::string lower = vb::Lower(filter.substr(i, end - i));
      bool kept = false;
      for (std::string_view word : kKeptWords) kept = kept || lower == word;
      if (!kept) result += prefix;
      result.append(filter.substr(i, end - i));
      // The character that ended the word is copied here and then skipped. At the end of the
      // filter there is none, and i = n + 1 still ends the loop.
      if (end < n) result += filter[end];
      i = end + 1;
    } else {
      result += ch;
      ++i;
    }
  }
  return result;
}

// Null and objects are answered before the text conversion, which then sees only other values.
std::string VariantToDisplayText(const vb::Variant& value) {
  if (value.isNull()) return "NULL";
  if (value.isObject()) return "Object Value";
  return vb::CStr(value);
}

std::string VariantToPlainText(const vb::Variant& value) {
  if (value.isNull()) return {};
  return TrimSpaces(vb::CStr(value));
}

void AppendProgressText(ProgressTextBox* box, std::string_view text) {
  if (box == nullptr) return;
  // The line break goes before the new text, so the box never gains an empty line at its end from
  // this call.
  box->InsertAtEnd(box->IsEmpty() ? std::string(text) : "\r\n" + std::string(text));
}

std::string EngineErrorText(int32_t code) {
  constexpr int16_t kBufferSize = 256;
  std::array<char, kBufferSize> buffer{};
  char* target = buffer.data();
  // A negative result means no message was obtained, and the caller gets an empty string.
  if (::GetLastErrorMsg(0, 0, code, &target, kBufferSize) < 0) return {};
  // The text as the engine wrote it, without the fixed buffer's padding.
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void ShowMessage(std::string_view text) { CurrentNotifier().Notify(text, ""); }

}  // namespace fdk
