#pragma once
// A table's index definitions as the index reader and the copy plan keep
// them, with their keyed collections; and the small shared routines the
// copy plan and the windows use.

#include <memory>
#include <string>

#include "ferrydesk/foundation/keyed_collection.h"
#include "vb/variant.h"

namespace ado {
class Recordset;
}

namespace ferrydesk {

class IndexField {
 public:
  vb::Variant name;  // the column name
  bool isDesc = false;

  void Init(const vb::Variant& columnName, bool descending) {
    name = columnName;
    isDesc = descending;
  }
};

struct IndexFieldKey {
  std::string operator()(const IndexField& field) const { return vb::CStr(field.name); }
};
using IndexField_Collection = KeyedCollection<IndexField, IndexFieldKey, true>;

class IndexDef {
 public:
  std::string name;
  IndexField_Collection columns;
  bool isUnique = false;
  bool isPrimaryKey = false;

  void Init(const std::string& indexName) {
    name = indexName;
    isUnique = false;
    isPrimaryKey = false;
  }
};

struct IndexDefKey {
  std::string operator()(const IndexDef& index) const { return index.name; }
};
using Index_Collection = KeyedCollection<IndexDef, IndexDefKey, true>;

// The tab page re-layout's elements, keyed by their control's name.
class TabItemResizer;
struct TabItemResizerKey {
  template <class R>
  std::string operator()(const R& resizer) const {
    return resizer.name;
  }
};
using TiRz_Collection = KeyedCollection<TabItemResizer, TabItemResizerKey, false>;

// Closes the recordset when there is one and it is open.
void CloseIfOpen(const std::shared_ptr<ado::Recordset>& recordset);

// Tab, blank, CR or LF.
inline bool IsBlankChar(std::string_view c) {
  return c.size() == 1 && (c[0] == '\t' || c[0] == ' ' || c[0] == '\r' || c[0] == '\n');
}

}  // namespace ferrydesk
