#pragma once
// The workspace file: a header line and item lines (alias records and
// attachment lines) joined by CR LF, optionally scrambled, written byte for
// byte. Files are private to their user (mode 0600: they hold passwords).

#include <string>
#include <string_view>

#include "fdk/foundation/scrambler.h"

namespace fdk {

inline constexpr std::string_view kWorkspaceHeader = "Workspace for Ferrydesk";

// Writes the bytes to a temporary file beside fileName and renames it over
// fileName, so a failed write leaves the old file as it was. On failure
// errText is set to the reason; on success it is left as it was.
void WriteStringToFile(std::string_view text, const std::string& fileName, std::string& errText);

// The same with the file mode given (WriteStringToFile makes 0600 files).
void WriteFileReplacing(std::string_view bytes, const std::string& fileName, unsigned mode, std::string& errText);

// Reads the whole file; a missing file gives the empty text. Other failures
// raise an error.
void ReadFileToString(std::string& text, const std::string& fileName, std::string& errText);

// Header + CR LF + items, scrambled with `keys` when asked.
bool SaveItemsFile(const std::string& fileName, std::string_view items, bool scramble, std::string& errText,
                   const ScramblerKeys& keys = WorkspaceScramblerKeys());
// The items after the header, from a plain or a scrambled file; false (and
// empty items) for a file that is neither.
bool LoadItemsFile(const std::string& fileName, std::string& items, std::string& errText,
                   const ScramblerKeys& keys = WorkspaceScramblerKeys());

// What the workspace writer and reader need of the library object.
class AliasItemStore {
 public:
  virtual ~AliasItemStore() = default;
  // The next alias record or attachment line; false when none is left.
  virtual bool NextAliasRecord(std::string& line) = 0;
  // Takes one line read from a workspace file.
  virtual bool ParseAliasRecord(const std::string& line) = 0;
};

bool SaveAliasItems(const std::string& fileName, bool scramble, AliasItemStore& store);
bool LoadAliasItems(const std::string& fileName, AliasItemStore& store);

}  // namespace fdk
