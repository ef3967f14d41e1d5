#pragma once
// Table names of a database made of files: an Access file, a workbook, a
// folder of text files, an HTML page, or a folder of data files named by a
// file mask ("/data/feeds/*.txt"). Decided by the database text alone;
// nothing stays open after the call.

#include <memory>
#include <string>

#include "vb/collection.h"

namespace fdk {

// The table names in the order found, or none when listing failed; every
// failure has been told to the user through the notifier, nothing is raised.
std::shared_ptr<vb::Collection> ListFileDbTables(const std::string& database);

// Base names (the text before the first ".") of the normal files that
// match a folder and wildcard pattern ("/" or "\" before the pattern;
// letter case ignored in matching), in name order, "schema" left out;
// none (after a message) when the folder cannot be read. No file matching
// gives an empty collection.
std::shared_ptr<vb::Collection> ListFilesByMask(const std::string& mask);

}  // namespace fdk
