#pragma once
// Date and time masks such as "mm-dd-yyyy hh:mm:ss": runs of the letters
// m d y h s (either case) are fields, everything else separates them. The
// first m run is the month, later ones the minute.

#include <cstdint>
#include <string>

#include "vb/variant.h"

namespace ferrydesk::DT_Format {

// "" on success with the three outputs set; else an error text ("Error: bad
// year." ... "Error: bad date or time") and the outputs as they were. A
// field that is not a number (nor a month name) raises 13.
std::string ParseDateByMask(const std::string& mask, const std::string& text, vb::Date& dateTime, vb::Date& datePart,
                            vb::Date& timePart);
// The value written by the mask; "" after a box when it cannot be.
std::string FormatDateByMask(const std::string& mask, vb::Date value);
// The number with a "0" in front for each character it is short of width.
std::string ZeroPad(int16_t number, int16_t width);
// value between the two bounds (either order), both included.
bool InRange(double value, double bound1, double bound2);

}  // namespace ferrydesk::DT_Format
