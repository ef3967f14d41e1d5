#pragma once
// A control's place in twips, as the layout containers keep it.

namespace ferrydesk {

struct TwipsRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  bool operator==(const TwipsRect&) const = default;
};

}  // namespace ferrydesk
