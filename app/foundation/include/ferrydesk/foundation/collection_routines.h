#pragma once
// Small routines over the VB layer's keyed collections: a key lookup that
// never raises, the list of the library's alias names, and clearing.

#include <memory>

#include "vb/collection.h"
#include "vb/variant.h"

namespace ferrydesk {

// True when the collection has an item under the key; false for any error.
bool CollectionHasKey(const std::shared_ptr<vb::Collection>& collection, const vb::Variant& key);

// A new collection of the names of the library's aliases, in its order,
// each keyed by its name.
std::shared_ptr<vb::Collection> GetAliasList();
// Removes every item, the last first.
void ClearCollection(vb::Collection& collection);

}  // namespace ferrydesk
