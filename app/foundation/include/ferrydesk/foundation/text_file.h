#pragma once
// Writing a whole text file in one step, so a failure leaves the old file.

#include <string>

namespace ferrydesk {

// Writes the text and CR LF to the file through a temporary file beside it
// that then takes its name. A failure shows its box and answers false; the
// file is then as it was.
bool WriteTextFile(const std::string& fileName, const std::string& text);

}  // namespace ferrydesk
