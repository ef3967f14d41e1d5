#pragma once
// The tables of an HTML page, named the way the engine's HTML table lister
// names them: by the caption's text or, without one, by the last text of the
// first row; a table that never gets a name is not listed.

#include <string>
#include <string_view>
#include <vector>

namespace filekinds::detail {

struct HtmlTable {
  std::string name;                            // as the lister gives it (raw text)
  std::vector<std::vector<std::string>> rows;  // cell texts, entities decoded
};

struct HtmlTables {
  std::vector<HtmlTable> tables;  // the named tables, in the lister's order
  bool tagError = false;          // a "<" inside a tag or a ">" in text
};

HtmlTables ParseHtmlTables(std::string_view page);

}  // namespace filekinds::detail
