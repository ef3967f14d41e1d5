/*
 * Tests for keys in VB-style collections, empties them, and gathers the names of the program's
 * database aliases.
 */
#include "ferrydesk/foundation/collection_routines.h"

#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/program.h"

namespace ferrydesk {

bool CollectionHasKey(const std::shared_ptr<vb::Collection>& collection, const vb::Variant& key) {
  try {
    if (!collection) return false;
    // Called for its exception: a missing key throws and so ends in false.
    collection->Item(key);
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<vb::Collection> GetAliasList() {
  auto names = std::make_shared<vb::Collection>();
  fdk::CollectionPtr aliases = TheProgram().Man().GetAllDbAliases();
  if (!aliases) return names;
  for (const auto& entry : *aliases) {
    fdk::AliasPtr alias = fdk::AliasFromItem(entry.value);
    if (!alias) continue;
    const std::string name = alias->name();
    names->Add(vb::Variant(name), name);
  }
  return names;
}

void ClearCollection(vb::Collection& collection) {
  // Counting down keeps the positions still to be removed valid.
  for (int32_t i = collection.Count(); i >= 1; --i) collection.Remove(vb::Variant(i));
}

}  // namespace ferrydesk
