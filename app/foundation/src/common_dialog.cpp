#include "ferrydesk/foundation/common_dialog.h"

#include "ferrydesk/foundation/desktop.h"

namespace ferrydesk {

bool CommonDialog::ShowOpen() { return Show(false); }
bool CommonDialog::ShowSave() { return Show(true); }

bool CommonDialog::Show(bool save) {
  FileRequest request;
  request.save = save;
  request.title = DialogTitle;
  request.filter = Filter;
  request.initDir = InitDir;
  request.fileName = FileName;
  request.flags = Flags;
  std::optional<std::string> chosen = TheDesktop().ChooseFile(request);
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace ferrydesk
