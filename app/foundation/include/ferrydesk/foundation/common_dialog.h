#pragma once
// The program's one common file dialog (CommonDialog1). Nothing is reset
// between uses; a cancel leaves FileName as it was.

#include <cstdint>
#include <string>

namespace ferrydesk {

// Flags of the file dialog, as Windows numbers them.
inline constexpr int32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr int32_t OFN_HIDEREADONLY = 0x4;
inline constexpr int32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr int32_t OFN_FILEMUSTEXIST = 0x1000;

class CommonDialog {
 public:
  std::string Filter;
  int32_t Flags = 0;
  std::string InitDir;
  std::string FileName;
  std::string DialogTitle;

  // True when a file was chosen (FileName then holds it).
  bool ShowOpen();
  bool ShowSave();

 private:
  bool Show(bool save);
};

}  // namespace ferrydesk
