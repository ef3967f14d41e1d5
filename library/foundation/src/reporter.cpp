#include "fdk/foundation/reporter.h"

#include <algorithm>
#include <vector>

#include "fdk/foundation/text_scan.h"

namespace fdk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = "|";

}  // namespace

std::string DbReporter::PrintResult(ado::Recordset& result) {
  if (result.Eof()) return msgFor0Row_ + std::string(kLineEnd);

  const int32_t count = result.Fields().Count();
  const size_t n = static_cast<size_t>(count);
  std::vector<ado::Field*> fields;
  std::vector<int> widths;
  for (int32_t i = 0; i < count; ++i) {
    fields.push_back(&result.Fields(vb::Variant(i)));
    widths.push_back(CharacterCount(fields.back()->Name()));
  }

  // Cells are kept one by one (never joined and split again), so a "|"
  // inside a value stays in its cell. Widths count the untrimmed texts.
  std::vector<std::string> cells;
  size_t rows = 0;
  while (!result.Eof()) {
    ++rows;
    for (size_t i = 0; i < n; ++i) {
      cells.push_back(VariantToDisplayText(fields[i]->Value()));
      widths[i] = std::max(widths[i], CharacterCount(cells.back()));
    }
    result.MoveNext();
  }

  std::string text = title_ + std::string(kLineEnd) + msgForNRow_ + std::string(kLineEnd);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) text += kSeparator;
    text += PadCellText(TrimSpaces(fields[i]->Name()), widths[i], "c");
  }
  text += kLineEnd;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) text += kSeparator;
    text.append(static_cast<size_t>(widths[i]), '-');
  }
  text += kLineEnd;
  for (size_t row = 0; row < rows; ++row) {
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) text += kSeparator;
      text += PadCellText(TrimSpaces(cells[row * n + i]), widths[i], "l");
    }
    text += kLineEnd;
  }
  return text;
}

std::shared_ptr<IReporter> CreateDbReporter() { return std::make_shared<DbReporter>(); }

}  // namespace fdk
