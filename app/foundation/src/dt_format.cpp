/*
 * Converts between text and dates under a mask such as dd/mm/yyyy hh:mm. Both directions walk the
 * mask, treat an unbroken run of field letters as one field and let any other character separate
 * fields. The first m run is the month and a later one the minutes, so the month has to come first
 * in a mask. Parsing returns a message for a value out of range and an empty string for success;
 * formatting shows a message box on an error and returns an empty string.
 */
#include "ferrydesk/foundation/dt_format.h"

#include <array>
#include <string_view>

#include "ferrydesk/foundation/desktop.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk::DT_Format {

namespace {

constexpr std::string_view kFieldLetters = "mdyhmsMDYHMS";
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsFieldLetter(char c) { return kFieldLetters.find(c) != std::string_view::npos; }

int16_t ReadNumber(const std::string& text) { return vb::CInt(vb::Variant(text)); }

// A month number or name (any letter case); other texts raise 13.
int16_t ReadMonth(const std::string& text) {
  if (vb::IsNumericText(text)) return ReadNumber(text);
  const std::string upper = vb::Upper(text);
  for (size_t i = 0; i < kMonthNames.size(); ++i)
    if (upper == vb::Upper(kMonthNames[i])) return static_cast<int16_t>(i + 1);
  vb::Raise(vb::kErrTypeMismatch);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed by month - 1, so month must already be known to lie in 1 to 12. February
  // 2000 gives 29, February 2100 gives 28.
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::string ParseDateByMask(const std::string& mask, const std::string& text, vb::Date& dateTime, vb::Date& datePart,
                            vb::Date& timePart) {
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string collected;
  char runLetter = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (!IsFieldLetter(c)) {
      collected.clear();
      runLetter = 0;
      continue;
    }
    if (!runLetter) runLetter = c;
    // Text and mask share one index, so a value must stand exactly under its letters. Where the
    // text is shorter than the mask, the field gets fewer characters or none.
    if (i < text.size()) collected += text[i];
    const bool runEnds = i + 1 == mask.size() || !IsFieldLetter(mask[i + 1]);
    if (!runEnds) continue;
    // The first letter of the run decides the field. With the mask dd/mm/yy, the text 05/03/24
    // gives day 5, month 3 and year 24.
    switch (runLetter) {
      case 'd': day = ReadNumber(collected); break;
      case 'y': year = ReadNumber(collected); break;
      case 'h': hour = ReadNumber(collected); break;
      case 's': second = ReadNumber(collected); break;
      case 'm':
      case 'M':
        if (month == 0) month = ReadMonth(collected);
        else minute = ReadNumber(collected);
        break;
      default: break;
    }
  }
  // Short years count from 2000: 24 becomes 2024, and a mask without a year field gives 2000.
  if (year < 200) year = static_cast<int16_t>(year + 2000);
  if (year < 2000 || year > 3000) return "Error: bad year.";
  // This has to come before the DaysIn call below, which would otherwise read outside its table.
  if (month < 1 || month > 12) return "Error: bad month.";
  if (day < 1 || day > 31) return "Error: bad day.";
  if (hour < 0 || hour > 23) return "Error: bad hour.";
  if (minute < 0 || minute > 59) return "Error: bad minute.";
  // A day the month does not have, or a second outside the minute, is no
  // date: the outputs stay as they were.
  if (day > DaysIn(year, month) || second < 0 || second > 59) return "Error: bad date or time";
  dateTime = vb::DateTime(year, month, day, hour, minute, second);
  datePart = vb::DateSerial(year, month, day);
  // Day zero of the date type is 30 December 1899, so this value carries just the time of day.
  timePart = vb::DateTime(1899, 12, 30, hour, minute, second);
  return {};
}

std::string ZeroPad(int16_t number, int16_t width) {
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Both ends count as inside and the bounds may come in either order: 5 lies in the range 10 to 1.
bool InRange(double value, double bound1, double bound2) {
  const double low = bound1 < bound2 ? bound1 : bound2;
  const double high = bound1 < bound2 ? bound2 : bound1;
  return value >= low && value <= high;
}

std::string FormatDateByMask(const std::string& mask, vb::Date value) {
  try {
    const vb::DateParts parts = vb::SplitDate(value);
    std::string result;
    int16_t run = 0;
    bool monthWritten = false;
    for (size_t i = 0; i < mask.size(); ++i) {
      const char c = mask[i];
      if (!IsFieldLetter(c)) {
        result += c;
        run = 0;
        continue;
      }
      ++run;
      // Output waits for the last letter of the run, when run holds the full width of the field.
      if (i + 1 < mask.size() && IsFieldLetter(mask[i + 1])) continue;
      switch (c) {
        case 'y': {
          int year = parts.year;
          // A two-letter year drops the century: 2005 becomes 5, which ZeroPad writes as 05.
          if (run == 2 && year > 999) year -= 2000;
          result += ZeroPad(static_cast<int16_t>(year), run);
          break;
        }
        case 'm':
        case 'M':
          if (!monthWritten) {
            monthWritten = true;
            if (run == 2) result += ZeroPad(static_cast<int16_t>(parts.month), 2);
            if (run == 3) result += kMonthNames[static_cast<size_t>(parts.month - 1)];
          } else {
            result += ZeroPad(static_cast<int16_t>(parts.minute), run);
          }
          break;
        case 'd': result += ZeroPad(static_cast<int16_t>(parts.day), run); break;
        case 'h': result += ZeroPad(static_cast<int16_t>(parts.hour), run); break;
        case 's': result += ZeroPad(static_cast<int16_t>(parts.second), run); break;
        default: break;
      }
    }
    return result;
  } catch (const fdk::Error&) {
    MsgBox("Bad date time format string: " + mask, vbOKOnly, "");
    return {};
  }
}

}  // namespace ferrydesk::DT_Format
