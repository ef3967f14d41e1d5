#include "jet_dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "vb/calendar.h"

namespace appdb {
namespace {

using vb::CivilFromDays;
using vb::DaysFromCivil;

const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

struct Part {
  bool number = false;
  int value = 0;
  int digits = 0;
  std::string word;
  char sepAfter = 0;
};

}  // namespace

bool ValidDate(int y, int m, int d) {
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

int DaysInMonth(int y, int m) { return vb::DaysInMonth(y, m); }

std::string FormatCanonical(const DateTime& dt) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                dt.second);
  return buf;
}

double ToSerial(const DateTime& dt) {
  const double days = static_cast<double>(DaysFromCivil(dt.year, dt.month, dt.day) - kDayZero);
  const double frac = (dt.hour * 3600 + dt.minute * 60 + dt.second) / 86400.0;
  // Jet's negative day numbers count the time forward from the day's start.
  return days >= 0 ? days + frac : days - frac;
}

DateTime FromSerial(double serial) {
  double whole = std::trunc(serial);
  double frac = std::fabs(serial - whole);
  int64_t seconds = std::llround(frac * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += serial >= 0 ? 1 : -1;
  }
  DateTime dt;
  CivilFromDays(static_cast<int64_t>(whole) + kDayZero, dt.year, dt.month, dt.day);
  dt.hour = static_cast<int>(seconds / 3600);
  dt.minute = static_cast<int>(seconds / 60 % 60);
  dt.second = static_cast<int>(seconds % 60);
  return dt;
}

int Weekday(const DateTime& dt) {
  const int64_t days = DaysFromCivil(dt.year, dt.month, dt.day);  // 1970-01-01 was a Thursday
  return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
}

DateTime LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<DateTime> ParseDateText(std::string_view text) {
  std::vector<Part> parts;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      if (!parts.empty() && parts.back().sepAfter == 0) parts.back().sepAfter = ' ';
      ++i;
    } else if (std::isdigit(c)) {
      Part p;
      p.number = true;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (p.digits > 6) return std::nullopt;
        p.value = p.value * 10 + (text[i] - '0');
        ++p.digits;
        ++i;
      }
      parts.push_back(p);
    } else if (std::isalpha(c)) {
      Part p;
      while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        p.word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
      parts.push_back(p);
    } else if (c == '-' || c == '/' || c == ':' || c == '.' || c == 'T') {
      if (parts.empty() || (parts.back().sepAfter != 0 && parts.back().sepAfter != ' ')) return std::nullopt;
      parts.back().sepAfter = static_cast<char>(c);
      ++i;
    } else {
      return std::nullopt;
    }
  }
  DateTime dt;
  size_t k = 0;
  bool haveDate = false;
  auto num = [&](size_t at) { return at < parts.size() && parts[at].number; };
  // Date part: three numbers joined by "-" or "/".
  if (num(0) && num(1) && num(2) && (parts[0].sepAfter == '-' || parts[0].sepAfter == '/') &&
      parts[1].sepAfter == parts[0].sepAfter) {
    int a = parts[0].value, b = parts[1].value, c = parts[2].value;
    if (parts[0].digits == 4) {
      dt.year = a, dt.month = b, dt.day = c;
    } else {
      // Month first, as Jet reads a literal.
      dt.month = a, dt.day = b, dt.year = c;
      if (parts[2].digits <= 2) dt.year = c < 30 ? 2000 + c : 1900 + c;
    }
    if (!ValidDate(dt.year, dt.month, dt.day)) return std::nullopt;
    haveDate = true;
    k = 3;
  }
  // Time part: h:mm[:ss] [AM|PM].
  if (k < parts.size()) {
    if (k > 0 && parts[k - 1].sepAfter != ' ' && parts[k - 1].sepAfter != 'T') return std::nullopt;
    if (!num(k) || parts[k].sepAfter != ':' || !num(k + 1)) return std::nullopt;
    dt.hour = parts[k].value;
    dt.minute = parts[k + 1].value;
    k += 2;
    if (parts[k - 1].sepAfter == ':') {
      if (!num(k)) return std::nullopt;
      dt.second = parts[k].value;
      ++k;
    }
    if (k < parts.size() && !parts[k].number && (parts[k].word == "AM" || parts[k].word == "PM")) {
      if (dt.hour < 1 || dt.hour > 12) return std::nullopt;
      if (parts[k].word == "PM" && dt.hour != 12) dt.hour += 12;
      if (parts[k].word == "AM" && dt.hour == 12) dt.hour = 0;
      ++k;
    }
    if (k != parts.size() || dt.hour > 23 || dt.minute > 59 || dt.second > 59) return std::nullopt;
  } else if (!haveDate) {
    return std::nullopt;
  }
  return dt;
}

}  // namespace appdb
