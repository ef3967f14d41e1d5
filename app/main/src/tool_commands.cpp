// The main window's smaller commands: the Edit menu and the copy format,
// the report commands, the data-source window, the hidden Help Index and
// the toolbar's click handler.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

#include "ado/recordset.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/html_clipboard.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/registry_paths.h"
#include "ferrydesk/foundation/report_preview.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/main/data_sources_window.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_sort.h"
#include "tool_commands.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

// The toolbar keys whose command is a menu item's: the button does what
// the item does, also while the item's menu is disabled.
const std::pair<const char*, const char*> kButtonItems[] = {
    {"refresh", "mnuRefresh"},   {"addDA", "mnuAddAlias"},   {"delDA", "mnuSubAlias"},    {"save_ws", "mnuSaveSpace"},
    {"load_ws", "mnuLoadSpace"}, {"cut", "mnuCut"},          {"copy", "mnuCopy"},         {"paste", "mnuPaste"},
    {"new_qry", "mnuClear"},     {"exe_qry", "mnuExecute"},  {"exe_blob", "mnuExecBlob"}, {"save_qry", "mnuSaveQuery"},
    {"load_qry", "mnuLoadQry"},  {"next_res", "mnuNextRes"}, {"filterR", "mnuFilter"},    {"sortR", "mnuSort"},
    {"save_res", "mnuSaveRes"},
};

// The buttons' pictures: the desktop theme's icon, else the style's.
struct ButtonIcon {
  // The object name of the toolbar's action, which is also the key Toolbar1_ButtonClick receives.
  const char* key;
  const char* theme;
  // Used when the desktop's icon theme has no icon of the name in `theme`.
  QStyle::StandardPixmap fallback;
};
// The constructor looks up each key on the toolbar and passes over one it does not find, so a row
// without a button does no harm.
const ButtonIcon kButtonIcons[] = {
    {"refresh", "view-refresh", QStyle::SP_BrowserReload},
    {"addDA", "list-add", QStyle::SP_FileDialogNewFolder},
    {"delDA", "list-remove", QStyle::SP_TrashIcon},
    {"save_ws", "document-save", QStyle::SP_DialogSaveButton},
    {"load_ws", "document-open", QStyle::SP_DialogOpenButton},
    {"cut", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"copy", "edit-copy", QStyle::SP_FileDialogListView},
    {"paste", "edit-paste", QStyle::SP_DialogApplyButton},
    {"new_qry", "edit-clear", QStyle::SP_DialogResetButton},
    {"exe_qry", "media-playback-start", QStyle::SP_MediaPlay},
    {"exe_blob", "media-seek-forward", QStyle::SP_MediaSeekForward},
    {"save_qry", "document-save", QStyle::SP_DialogSaveButton},
    {"load_qry", "document-open", QStyle::SP_DialogOpenButton},
    {"next_res", "go-next", QStyle::SP_ArrowForward},
    {"filterR", "view-filter", QStyle::SP_FileDialogContentsView},
    {"sortR", "view-sort-ascending", QStyle::SP_ArrowDown},
    {"save_res", "document-save-as", QStyle::SP_DriveFDIcon},
    {"picture", "image-x-generic", QStyle::SP_FileDialogInfoView},
    {"create_table", "document-new", QStyle::SP_FileIcon},
    {"data_srv", "network-transmit-receive", QStyle::SP_ArrowRight},
    {"validation", "dialog-ok-apply", QStyle::SP_DialogYesButton},
    {"task", "appointment-new", QStyle::SP_FileDialogDetailedView},
    {"copyDB", "edit-copy", QStyle::SP_DirLinkIcon},
};

// Asks DlgFileName for a report file; "" when cancelled or left empty.
std::string AskReportFile(const char* caption) {
  // The dialog is one shared instance, so filter, mode and title are set anew for each question.
  // The answer is copied into a string before Unload lets the instance go.
  DlgFileName& dialog = DlgFileName::Instance();
  dialog.SetFilter("rpt");
  dialog.SetMode("R");
  dialog.setWindowTitle(caption);
  dialog.exec();
  const std::string name = dialog.fileNameOk ? dialog.GetFileName() : std::string();
  DlgFileName::Unload();
  return name;
}

}  // namespace

// Pictures are given first, then one handler is connected for the whole toolbar and one for each
// menu entry. The toolbar, the Edit menu and the entries must already exist in the main window,
// since they are looked up by name here.
ToolCommands::ToolCommands(FormMain& main) : QObject(&main), main_(main) {
  QToolBar* toolbar = main_.Toolbar1;
  toolbar->setIconSize(QSize(20, 20));
  for (const ButtonIcon& icon : kButtonIcons)
    if (QAction* button = toolbar->findChild<QAction*>(icon.key))
      button->setIcon(QIcon::fromTheme(icon.theme, main_.style()->standardIcon(icon.fallback)));
  // One connection serves all buttons: the action's object name is the key that tells them apart.
  connect(toolbar, &QToolBar::actionTriggered, this,
          [this](QAction* button) { Toolbar1_ButtonClick(button->objectName().toStdString()); });
  const auto menu = [this](const char* name) { return main_.Menu(name); };
  auto* edit = main_.menuBar()->findChild<QMenu*>("mnuEdit");
  // Cut, Copy and Paste are brought up to date as the menu opens, so their state follows the
  // control that is active at that moment. The helper `menu` is captured by copy because the local
  // one ends with the constructor.
  connect(edit, &QMenu::aboutToShow, this,
          [this, menu] { UpdateEditMenu(menu("mnuCut"), menu("mnuCopy"), menu("mnuPaste"), &main_); });
  connect(menu("mnuCut"), &QAction::triggered, this, [this] { CutActiveControl(&main_); });
  connect(menu("mnuPaste"), &QAction::triggered, this, [this] { PasteToActiveControl(&main_); });
  connect(menu("mnuHTMLFormat"), &QAction::triggered, this, [this] { SetCopyFormat("HTML"); });
  connect(menu("mnuFixTextFormat"), &QAction::triggered, this, [this] { SetCopyFormat("FixedText"); });
  connect(menu("mnuVarTextFormat"), &QAction::triggered, this, [this] { SetCopyFormat("Text"); });
  connect(menu("mnuFilter"), &QAction::triggered, this, &ToolCommands::FilterResult);
  connect(menu("mnuSort"), &QAction::triggered, this, &ToolCommands::SortResult);
  connect(menu("mnuMakeRpt"), &QAction::triggered, this, &ToolCommands::mnuMakeRpt_Click);
  connect(menu("mnuRstToRpt"), &QAction::triggered, this, &ToolCommands::mnuRstToRpt_Click);
  connect(menu("mnuEditCrystal"), &QAction::triggered, this, &ToolCommands::mnuEditCrystal_Click);
  connect(menu("mnuNewODBC"), &QAction::triggered, this, [this] {
    DlgDataSources sources(&main_);
    sources.exec();
  });
  connect(menu("mnuIndexH"), &QAction::triggered, this,
          [] { MsgBox(vb::FormatIsoDateTime(TheProgram().TaskRunTime), vbOKOnly); });
}

// Keys found in kButtonItems are passed on to their menu item; of the others only "picture" does
// something here. Errors end in a message box, so none leaves the toolbar's slot.
void ToolCommands::Toolbar1_ButtonClick(const std::string& key) {
  try {
    for (const auto& [button, item] : kButtonItems) {
      if (key != button) continue;
      // Emits the signal itself instead of calling trigger(), which does nothing on a disabled
      // action. The key "exe_qry", for example, runs whatever is connected to mnuExecute, even
      // while that item is disabled.
      if (QAction* action = main_.Menu(item)) emit action->triggered(false);
      return;
    }
    if (key == "picture") main_.ShowCellPicture();
    // "create_table" and the separators have no command; the job keys are
    // the job commands' own.
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// Switches the program-wide clipboard format and keeps the HTML browser in step with it: open for
// "HTML", closed for the other formats. Choosing the current format again returns at once and
// leaves the browser alone.
void ToolCommands::SetCopyFormat(const std::string& format) {
  try {
    std::string& current = TheProgram().ClipboardFormat;
    if (current == format) return;
    // A copy, not a reference: `current` refers to the program's own setting, which the next line
    // overwrites, and the former value is needed if the browser does not open.
    const std::string former = current;
    current = format;
    if (format != "HTML") {
      iebrowser::CloseHtmlBrowser();
      return;
    }
    iebrowser::OpenHtmlBrowser();
    // Opening can fail without an exception, so the state is asked for. On failure the former
    // format comes back; after "Text", for instance, the setting is "Text" again.
    if (!iebrowser::HtmlBrowserIsOpen()) {
      MsgBox("Cannot start IE browser", vbOKOnly);
      current = former;
    }
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// Filter and sort work on the shown recordset itself, on all its rows; a
// hidden grid (a text result is shown) leaves them alone.
void ToolCommands::FilterResult() {
  // Without a count the panel keeps its text. A count of 0 is still a result and is shown as
  // "Record Count: 0".
  if (const std::optional<int32_t> count = FilterGridResult(main_.DataGridQuery))
    main_.SetPanel("RowCount", "Record Count: " + std::to_string(*count));
}

void ToolCommands::SortResult() { SortGridResult(main_.DataGridQuery); }

void ToolCommands::mnuMakeRpt_Click() {
  try {
    // With no recordset in the grid the command ends before it asks for a file name.
    fdk::RecordsetPtr rs = main_.DataGridQuery->DataSource();
    if (!rs) return;
    const std::string name = AskReportFile("Crystal RPT File Name");
    if (!name.empty()) main_.Man().CreateCrystalReport(rs, name);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// Unlike mnuMakeRpt_Click, which creates a report file from the recordset, this opens an existing
// report on the recordset and previews it.
void ToolCommands::mnuRstToRpt_Click() {
  try {
    fdk::RecordsetPtr rs = main_.DataGridQuery->DataSource();
    if (!rs) return;
    const std::string name = AskReportFile("Get Crystal RPT File Name");
    if (name.empty()) return;
    std::shared_ptr<CrystalFun::Report> report = CrystalFun::OpenReportWithRecordset(rs, name);
    // Drops this function's own hold on the recordset before the preview starts, so the report
    // does not share it with a waiting caller.
    rs.reset();
    CrystalFun::PreviewReport(report);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// The designer is looked up once per window; none found disables the item.
// The file name goes as one argument, blanks and all.
void ToolCommands::mnuEditCrystal_Click() {
  try {
    // A reference to the program's setting: a path found here is stored there, and a path already
    // present skips the lookup.
    std::string& designer = TheProgram().CrystalExe;
    if (designer.empty() && !designerLookedUp_) {
      designer = GetCrystalDesignerPath();
      // Set after the lookup returns, so a lookup that throws is tried again at the next click,
      // while one that finds nothing is not repeated.
      designerLookedUp_ = true;
    }
    if (designer.empty()) {
      // Reached when there is no path, before any file name is asked for.
      main_.Menu("mnuEditCrystal")->setEnabled(false);
      return;
    }
    const std::string name = AskReportFile("Open Crystal RPT File");
    if (!name.empty()) TheDesktop().StartProgram(designer, {name});
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

void FormMain::Toolbar1_ButtonClick(const std::string& key) { toolCommands_->Toolbar1_ButtonClick(key); }

}  // namespace ferrydesk
