#pragma once
// The proportional container's geometry, without any window toolkit: each
// control's place recorded as fractions of the container's initial size
// and scaled to its current size by the control's kind; and the re-layout
// of a tab control's page controls below its strip. Lengths are twips.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ferrydesk/foundation/twips_rect.h"

#include "ferrydesk/foundation/index_def.h"

namespace ferrydesk {

// What the scaling distinguishes of a control.
enum class ControlKind {
  Other,       // stretched
  Label,       // keeps its size, centred on its stretched place
  Button,      // option button, check box, command button: as a label
  ComboBox,    // keeps its height
  ListBox,     // grows in height on a tab page
  TabControl,  // stretched; its pages' controls are re-laid out
};

struct ControlGeometry {
  float leftRatio = 0;
  float topRatio = 0;
  float widthRatio = 0;
  float heightRatio = 0;
  float initialWidth = 0;
  float initialHeight = 0;
  const void* control = nullptr;  // the control recorded under its name
};

class StretchLayout {
 public:
  bool Initialised() const { return initialised_; }
  float W0() const { return w0_; }
  float H0() const { return h0_; }

  // Sets the initialised flag and the initial size and empties the table.
  void BeginRecording(float w0, float h0);
  // Records one control under its name (case-blind). False, recording
  // nothing, when the initial size is zero or the name is recorded already.
  bool RecordGeometry(const void* control, std::string_view name, std::string_view tag, const TwipsRect& rect);
  const ControlGeometry* Find(const void* control, std::string_view name) const;

  // The control's place at the scale size (sw, sh); none when it has no
  // record of its own or the initial size is not known. `current` gives
  // the height a combo box keeps.
  std::optional<TwipsRect> ScaleControl(const void* control, std::string_view name, ControlKind kind, float sw,
                                        float sh, const TwipsRect& current) const;

  float ScaleFactorWidth() const { return factorWidth_; }
  float ScaleFactorHeight() const { return factorHeight_; }
  // Stores both factors; true when either differed.
  bool SetScaleFactors(float width, float height);

 private:
  bool initialised_ = false;
  float w0_ = 0;
  float h0_ = 0;
  std::vector<ControlGeometry> records_;
  std::unordered_map<std::string, size_t> names_;  // upper-cased name -> record
  float factorWidth_ = 1.0f;
  float factorHeight_ = 1.0f;
};

// One control on a tab control's pages: its place at recording, in the tab
// control's coordinates (strip included), and the tab control's size then.
class TabItemResizer {
 public:
  struct Placement {
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool withHeight = true;  // false: a combo box keeps its height
    bool operator==(const Placement&) const = default;
  };

  void GetPosition(double left, double top, double width, double height, const std::string& controlName,
                   double tabWidth, double tabHeight);
  // The new top, width and height (whole twips, halves to even) for the
  // tab control's size W x H and strip height; the left stays.
  Placement SetPosition(ControlKind kind, double W, double H, double strip) const;

  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  std::string name;
  double W0 = 0;
  double H0 = 0;
};

}  // namespace ferrydesk
