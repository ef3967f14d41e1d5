#include "ferrydesk/main/program_icon.h"

// A static library's resources are registered by name, from the global namespace.
static void LoadProgramIconResource() { Q_INIT_RESOURCE(program_icon); }

namespace ferrydesk {

QIcon ProgramIcon() {
  static const bool loaded = (LoadProgramIconResource(), true);
  (void)loaded;
  return QIcon(QStringLiteral(":/ferrydesk/ferrydesk.svg"));
}

}  // namespace ferrydesk
