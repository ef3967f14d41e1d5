#pragma once
// The library's two key checks as the key check dialogs run them: the
// table text each check takes and the result text it leaves, with the bad
// rows closed before the call returns.

#include <string>

namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

// The trimmed table text, then " on " and the trimmed filter when the
// filter holds more than blanks.
std::string KeyCheckText(const std::string& table, const std::string& filter);

// "Uniqueness check OK", or the failure line and the bad rows as report
// text. Errors are raised again after the bad rows are closed.
std::string CheckUniquenessText(fdk::IDbFerry& man, const std::string& tableText);
// "Key mapping check OK", or the failure line with the number of bad rows
// and the rows as report text. Errors are raised as above.
std::string CheckKeyMappingText(fdk::IDbFerry& man, const std::string& fkText, const std::string& pkText);

}  // namespace ferrydesk
