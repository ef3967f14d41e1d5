/*
 * Turns the name of a file kind into the opener for it: the name is lowered and stripped of
 * blanks, then tested against the known kinds in turn, and the first match opens the path. A name
 * that matches nothing ends in an error, with separate messages for Lotus and plain text files.
 */
#include <string>

#include "common.h"
#include "filekinds/file_database.h"
#include "kinds.h"
#include "vb/text.h"

namespace filekinds {

namespace {
// "dBase III" and "dBaseIII" name the same kind: compare without blanks.
std::string KindKey(const std::string& kind) {
  std::string key;
  for (char ch : vb::Lower(kind))
    if (ch != ' ' && ch != '\t') key += ch;
  return key;
}
}  // namespace

std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string& isamKind, const std::string& path) {
  using namespace detail;
  const std::string key = KindKey(isamKind);
  // An empty kind means an Access file.
  if (key.empty() || key == "access" || key == "jet" || key == "msaccess") return OpenAccessFile(path);
  if (key.rfind("excel", 0) == 0) return OpenWorkbook(path);
  if (key == "htmlimport" || key == "html") return OpenHtmlFile(path);
  if (key == "dbaseiii" || key == "dbaseiv" || key == "dbase5.0" || key == "dbase") return OpenDbaseFolder(path);
  if (key.rfind("paradox", 0) == 0) {
    // "Paradox 4.x" leaves "4.x" after the seven letters; an unlisted version falls through to the
    // last error.
    const std::string version = key.substr(7);
    if (version == "3.x" || version == "4.x" || version == "5.x" || version == "7.x" || version.empty())
      return OpenParadoxFolder(path);
  }
  if (key.rfind("lotus", 0) == 0)
    Fail(kErrNotSupported,
         "The file kind \"" + isamKind + "\" is not supported on Linux: no library here reads Lotus files.");
  if (key == "text" || key == "text;fmt=fixed")
    Fail(kErrNoIsam,
         "The file kind \"" + isamKind + "\" is served by the application database, not as a file database.");
  Fail(kErrNoIsam, "Could not find installable ISAM \"" + isamKind + "\".");
}

}  // namespace filekinds
