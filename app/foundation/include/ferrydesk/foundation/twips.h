#pragma once
// The program's one conversion between twips, in which windows keep their
// sizes and positions, and screen pixels.

#include <cmath>

namespace ferrydesk {

inline constexpr int kTwipsPerPixel = 15;

// Whole pixels for a twip value (rounded to the nearest).
inline int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }

}  // namespace ferrydesk
