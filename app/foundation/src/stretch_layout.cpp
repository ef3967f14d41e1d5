#include "ferrydesk/foundation/stretch_layout.h"

#include <cmath>

#include "vb/text.h"

namespace ferrydesk {
namespace {

// The nearest whole number, halves to the even one (the default rounding
// mode), as a 32-bit integer.
int32_t Whole(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

void StretchLayout::BeginRecording(float w0, float h0) {
  initialised_ = true;
  w0_ = w0;
  h0_ = h0;
  records_.clear();
  names_.clear();
}

bool StretchLayout::RecordGeometry(const void* control, std::string_view name, std::string_view tag,
                                   const TwipsRect& rect) {
  if (w0_ == 0 || h0_ == 0) return false;
  const std::string key = vb::Upper(name);
  if (names_.count(key)) return false;
  ControlGeometry geometry;
  geometry.control = control;
  if (tag == "WHOLE") {
    geometry.widthRatio = 1;
    geometry.heightRatio = 1;
  } else {
    geometry.leftRatio = rect.left / w0_;
    geometry.topRatio = rect.top / h0_;
    geometry.widthRatio = rect.width / w0_;
    geometry.heightRatio = rect.height / h0_;
    geometry.initialWidth = rect.width;
    geometry.initialHeight = rect.height;
  }
  names_[key] = records_.size();
  records_.push_back(geometry);
  return true;
}

const ControlGeometry* StretchLayout::Find(const void* control, std::string_view name) const {
  auto found = names_.find(vb::Upper(name));
  if (found == names_.end()) return nullptr;
  const ControlGeometry& geometry = records_[found->second];
  // Another control of the same name has no record of its own.
  return geometry.control == control ? &geometry : nullptr;
}

std::optional<TwipsRect> StretchLayout::ScaleControl(const void* control, std::string_view name, ControlKind kind,
                                                     float sw, float sh, const TwipsRect& current) const {
  const ControlGeometry* g = Find(control, name);
  if (!g || w0_ == 0 || h0_ == 0) return std::nullopt;
  // Half of what the control would grow if it were stretched.
  const float dx = (sw / w0_ - 1) * g->initialWidth * 0.5f;
  const float dy = (sh / h0_ - 1) * g->initialHeight * 0.5f;
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::Button: {
      float left = sw * g->leftRatio + dx;
      float top = sh * g->topRatio + dy;
      if (left < 0) left = 0;
      if (top < 0) top = 0;
      return TwipsRect{left, top, g->initialWidth, g->initialHeight};
    }
    case ControlKind::ComboBox:
      return TwipsRect{sw * g->leftRatio, sh * g->topRatio, sw * g->widthRatio, current.height};
    default: return TwipsRect{sw * g->leftRatio, sh * g->topRatio, sw * g->widthRatio, sh * g->heightRatio};
  }
}

bool StretchLayout::SetScaleFactors(float width, float height) {
  if (width == factorWidth_ && height == factorHeight_) return false;
  factorWidth_ = width;
  factorHeight_ = height;
  return true;
}

void TabItemResizer::GetPosition(double left, double top, double width, double height, const std::string& controlName,
                                 double tabWidth, double tabHeight) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  name = controlName;
  W0 = tabWidth;
  H0 = tabHeight;
}

TabItemResizer::Placement TabItemResizer::SetPosition(ControlKind kind, double W, double H, double strip) const {
  Placement p;
  p.top = Whole(Top * H / H0);
  if (strip + 20 > p.top) p.top = Whole(strip + 20);
  // Keeps its distance to the tab control's right edge.
  p.width = kind == ControlKind::Label ? Whole(Width) : Whole(Width - W0 + W);
  p.height = Whole(Height);
  if (kind == ControlKind::ListBox) {
    p.height = Whole(Height * H / H0);
    if (p.top + p.height > H) p.height = Whole(H - p.top);
  }
  p.withHeight = kind != ControlKind::ComboBox;
  return p;
}

}  // namespace ferrydesk
