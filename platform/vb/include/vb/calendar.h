#pragma once
// Civil-date arithmetic under VB's and Jet's day numbers (proleptic Gregorian).

#include <cstdint>

namespace vb {

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

int DaysInMonth(int year, int month);

}  // namespace vb
