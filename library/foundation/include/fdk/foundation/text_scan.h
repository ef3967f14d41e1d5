#pragma once
// Text routines under all statement analysis and rewriting. Texts are UTF-8
// byte strings and positions are 1-based byte positions; character classes
// and case folding cover ASCII only, so bytes of multi-byte characters are
// never letters, digits or white.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vb/collection.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

// Positions in statement scanning are 16-bit; a longer text fails with a
// library error instead of being scanned wrongly.
inline constexpr int kMaxStatementLength = 32767;
void CheckStatementLength(std::string_view text);

// Character classes.
bool InRange(char ch, char lo, char hi);
bool IsLetter(char ch);
bool IsDigit(char ch);
bool IsAlnum(char ch);
bool IsIdentChar(char ch);
bool IsWhiteChar(char ch);
// False for the empty text and for any text other than one white character.
bool IsWhiteChar(std::string_view ch);

// Scanners.
int SkipBlanks(std::string_view text, int start);
std::string NextIdentifier(std::string_view text, int& position);
std::string NextQualifiedName(std::string_view text, int& position);
int LastCharInSet(int start, std::string_view text, std::string_view set);
bool FileExists(const std::string& path);

// Keyword search: case-blind, whole words, never inside "..." or '...'.
int FindKeywordOutsideQuotes(int start, std::string_view text, std::string_view keyword);
void ReplaceKeywordOutsideQuotes(std::string& text, std::string_view keyword, std::string_view replacement);
// Plain case-sensitive replacement of the first occurrence.
void ReplaceFirstText(std::string& text, std::string_view find, std::string_view replacement);
bool StartsWithKeyword(std::string_view text, std::string_view keyword);
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// Splitting, joining and lists.
inline constexpr int kSplitTextMaxItems = 51;
std::vector<std::string> SplitText(std::string_view text, std::string_view separator = ",");
std::string nerFormalist(std::string_view pattern, std::span<const std::string> items, std::string_view separator);
std::string nerFormalist(std::string_view pattern, std::span<const vb::Variant> items, std::string_view separator);
std::string nerFormalist(std::string_view pattern, const vb::Collection& items, std::string_view separator);
std::string JoinWithPrefix(std::span<const std::string> items, std::string_view prefix);
std::string JoinGroup(std::span<const std::string> group, std::string_view separator);
std::string JoinGroup(const vb::Collection& group, std::string_view separator);
bool InGroup(std::string_view text, std::span<const std::string> group, bool caseSensitive);
bool InGroup(std::string_view text, const vb::Collection& group, bool caseSensitive);
// True when the collection has an item under the lower-cased key.
bool HasCollectionKey(const vb::Collection& collection, std::string_view key);
void AppendListItem(std::string& list, std::string_view item, std::string_view separator);
std::string GetKeyedValue(std::string_view text, std::string_view key);
void PackRuleResults(const std::vector<bool>& results, int32_t& low, int32_t& high);

// Trimming and cells. These trim spaces only, as VB's Trim and RTrim do
// (vb::Trim and vb::TrimRight trim tabs and line breaks too).
std::string TrimSpaces(std::string_view text);
std::string TrimRight(std::string_view text);
void LowerCaseAliasPrefixes(std::string& text);
// Width counts UTF-8 characters; a longer text is cut at a character boundary.
std::string PadCellText(std::string_view text, int width, std::string_view align);
// Number of UTF-8 characters (continuation bytes are not counted).
int CharacterCount(std::string_view text);
std::string QualifyFilterColumns(std::string_view filter, std::string_view prefix);

// Cell texts: "NULL" for Null, "Object Value" for an object, else the
// value's text form; the plain form gives "" for Null and trims spaces.
std::string VariantToDisplayText(const vb::Variant& value);
std::string VariantToPlainText(const vb::Variant& value);

// The caller's progress text box, as the library sees it.
class ProgressTextBox {
 public:
  virtual ~ProgressTextBox() = default;
  virtual bool IsEmpty() const = 0;
  // Puts the caret at the end of the box's text and inserts `text` there.
  virtual void InsertAtEnd(std::string_view text) = 0;
};
void AppendProgressText(ProgressTextBox* box, std::string_view text);

// The engine's message for one of its result codes; the empty text when the
// engine cannot give one.
std::string EngineErrorText(int32_t code);

// A message box with the text and an OK button, through the notifier.
void ShowMessage(std::string_view text);

}  // namespace fdk
