// The main window's smaller commands on a fresh program folder: toolbar,
// copy formats and the clipboard, reports, help pages, the data-source
// window and the hidden Help Index.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/html_clipboard.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/main/data_sources_window.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_pickers.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_sort.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "odbc/data_sources.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;
using testing::OnNextModal;

class MainTools : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Added before the window is built; SQL text then reaches this database through the prefix
    // "lab:".
    TheProgram().Man().AddDbAlias("lab", folder() + "DataExample/mdb/Lab.mdb");
    main.emplace();
    main->resize(900, 600);
    main->show();
  }
  // A test may finish with HTML as the copy format, which leaves the renderer open, so it is
  // closed before the window and the base fixture go.
  void TearDown() override {
    iebrowser::CloseHtmlBrowser();
    main.reset();
    ProgramFixture::TearDown();
  }
  // Returns the action itself, so a caller can trigger it or ask whether it is enabled; an unknown
  // name gives null.
  QAction* Menu(const char* name) { return main->menuBar()->findChild<QAction*>(name); }
  // Shows the rows in the main window's grid.
  fdk::RecordsetPtr Show(const std::string& sql) {
    // The caller gets the very recordset the grid is bound to, so a filter set by a command shows
    // in its RecordCount(), and a test can check that the grid still has the same source.
    fdk::RecordsetPtr rows = TheProgram().Man().SQLRead(sql);
    main->DataGridQuery->show();
    BindGridToRecordset(main->DataGridQuery, rows);
    return rows;
  }
  // Answers the next DlgFileName with the name and OK.
  void AnswerFileName(const std::string& name, const std::string& caption) {
    // Call this before triggering the command, which blocks until the dialog closes. An empty name
    // still presses OK, standing for a user who gave no file.
    OnNextModal([name, caption](QWidget* modal) {
      auto* dialog = qobject_cast<DlgFileName*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle().toStdString(), caption);
      EXPECT_EQ(dialog->Filter(), "(*.rpt)|*.rpt");
      dialog->Text1->setText(QString::fromStdString(name));
      dialog->findChild<QPushButton*>("OKButton")->click();
    });
  }

  // Optional, so that a test can destroy the window and build a second one after changing the
  // registry file.
  std::optional<FormMain> main;
};

TEST_F(MainTools, ToolbarButtonsInOrder) {
  // The whole toolbar from left to right; a null tip marks a separator.
  const struct {
    const char* key;
    const char* tip;
  } rows[] = {
      {"refresh", "refresh current DbAlias"},
      {"addDA", "add DbAlias"},
      {"delDA", "delete DbAlias"},
      {"save_ws", "save workspace"},
      {"load_ws", "load workspace"},
      {"sep1", nullptr},
      {"cut", "cut to clipboard"},
      {"copy", "copy to clipboard"},
      {"paste", "paste from clipboard"},
      {"sep2", nullptr},
      {"new_qry", "clear query text"},
      {"exe_qry", "execute query"},
      {"exe_blob", "execute blob query"},
      {"save_qry", "save query"},
      {"load_qry", "load query "},
      {"sep3", nullptr},
      {"next_res", "next result "},
      {"filterR", "filter result"},
      {"sortR", "sort result"},
      {"save_res", "save result"},
      {"picture", "view image field"},
      {"sep4", nullptr},
      {"create_table", "create new table"},
      {"data_srv", "transfer data ..."},
      {"validation", "data validation"},
      {"task", "task management"},
      {"copyDB", "copy tables"},
  };
  const QList<QAction*> buttons = main->Toolbar1->actions();
  // Stops the test on a different count, so that indexing buttons in the loop stays in range.
  ASSERT_EQ(buttons.size(), static_cast<qsizetype>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(buttons[i]->objectName(), rows[i].key);
    EXPECT_EQ(buttons[i]->isSeparator(), rows[i].tip == nullptr);
    if (rows[i].tip) {
      EXPECT_EQ(buttons[i]->toolTip(), rows[i].tip);
    }
  }
  testing::SaveScreenshot(*main, "main_window_tools");
}

TEST_F(MainTools, ToolbarKeysByEffect) {
  TheProgram().userID = "1";
  // A marker: had one of the wrong keys been taken for new_qry, the text would have been cleared.
  main->txtQuery->setPlainText("SELECT 1");
  // Keys compare with letter case; these, and the inert keys, do nothing.
  for (const char* key : {"New_Qry", "NEW_QRY", "new_qry ", "create_table", "sep2", ""})
    main->Toolbar1_ButtonClick(key);
  EXPECT_EQ(main->txtQuery->toPlainText(), "SELECT 1");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // A click on the button reaches the command: the save prompt opens.
  bool prompted = false;
  // The flag proves that the dialog opened. Without it, a command that did nothing would pass, as
  // the checks inside the handler would never run.
  OnNextModal([&](QWidget* modal) {
    prompted = qobject_cast<DlgGetObjName*>(modal) != nullptr;
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  main->Toolbar1->findChild<QAction*>("save_qry")->trigger();
  EXPECT_TRUE(prompted);
  // The Query menu is disabled without an alias; its buttons still work.
  main->SetMenuState("no_alias");
  // No query is stored, so the command answers with a box instead of a list; that box is proof
  // enough that the button got through.
  main->Toolbar1->findChild<QAction*>("load_qry")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"No Query"});
}

TEST_F(MainTools, CopyFormatSwitchOpensAndClosesTheRenderer) {
  // Each format is chosen twice in a row somewhere in the table, to show that a repeated choice
  // neither closes an open renderer nor opens one for text. HTML comes back once after text, so
  // the renderer must also be able to open again.
  const struct {
    const char* item;
    const char* format;
    bool rendererOpen;
  } steps[] = {
      {"mnuHTMLFormat", "HTML", true},          {"mnuHTMLFormat", "HTML", true},
      {"mnuVarTextFormat", "Text", false},      {"mnuVarTextFormat", "Text", false},
      {"mnuHTMLFormat", "HTML", true},          {"mnuFixTextFormat", "FixedText", false},
      {"mnuFixTextFormat", "FixedText", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.item);
    Menu(step.item)->trigger();
    EXPECT_EQ(TheProgram().ClipboardFormat, step.format);
    EXPECT_EQ(iebrowser::HtmlBrowserIsOpen(), step.rendererOpen);
  }
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(MainTools, CopyTheGridInEachFormat) {
  // The NOTE column holds characters that HTML must escape, so plain and HTML output can be told
  // apart.
  Show("lab: SELECT NAME, CITY, '<b> & co' AS NOTE FROM CUSTOMER WHERE CITY = 'Kingsport' ORDER BY NAME");
  // The grid has to hold the focus when mnuCopy runs; the assert stops the test here if it could
  // not take it.
  main->DataGridQuery->setFocus();
  ASSERT_EQ(main->focusWidget(), main->DataGridQuery);
  for (const char* item : {"mnuFixTextFormat", "mnuVarTextFormat", "mnuHTMLFormat"}) {
    SCOPED_TRACE(item);
    // Overwrites the previous round's copy, which would otherwise satisfy the checks below even if
    // this round copied nothing.
    QApplication::clipboard()->setText("before");
    Menu(item)->trigger();
    Menu("mnuCopy")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The plain text keeps the characters as they are in all three formats, HTML included.
    EXPECT_TRUE(data->text().contains("<b> & co")) << data->text().toStdString();
    EXPECT_TRUE(data->text().contains("Kingsport")) << data->text().toStdString();
    if (std::string(item) == "mnuHTMLFormat") {
      // In the HTML part, "<b> & co" must appear as "&lt;b&gt; &amp; co" and not in its raw form.
      EXPECT_TRUE(data->html().contains("&lt;b&gt; &amp; co")) << data->html().toStdString();
      EXPECT_FALSE(data->html().contains("<b> & co"));
    }
  }
  EXPECT_TRUE(desktop->boxes.empty());
}

// Answers the next filter or sort dialog: the text typed, then OK or
// Cancel; `seen` receives the text the dialog offered.
template <class Dialog>
void AnswerResultDialog(const std::string& text, bool ok, std::string* seen = nullptr, bool* ascend = nullptr) {
  // Copies the text and the pointers, so the variables behind seen and ascend must live until the
  // command has run.
  OnNextModal([=](QWidget* modal) {
    auto* dialog = qobject_cast<Dialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Both tests that use this helper show all columns of CUSTOMER: four fields, with NAME second.
    EXPECT_EQ(dialog->Combo1->count(), 4);
    EXPECT_EQ(dialog->Combo1->itemText(1), "NAME");
    if (seen) *seen = dialog->Text1->text().toStdString();
    // Compiled for the sort dialog only, so the filter dialog needs no option buttons.
    if constexpr (std::is_same_v<Dialog, DlgSort>) {
      // Read before Option2 is checked. Since each call leaves Option2 checked, a second call also
      // shows whether the dialog goes back to Option1 when it opens again.
      if (ascend) *ascend = dialog->Option1->isChecked();
      dialog->Option2->setChecked(true);
    }
    dialog->Text1->setText(QString::fromStdString(text));
    (ok ? dialog->OKButton : dialog->CancelButton)->click();
  });
}

// Finds the panel by its object name on the status bar.
QString RowCountPanel(FormMain& main) { return main.StatusBar1->findChild<QLabel*>("RowCount")->text(); }

TEST_F(MainTools, FilterTheShownResult) {
  fdk::RecordsetPtr rows = Show("lab: SELECT * FROM CUSTOMER");
  // The steps build on each other. Going from no rows back to 2 shows that a new condition applies
  // to the full result, not to the rows left by the last one. The faulty and the cancelled
  // condition keep the 2 rows, and a blank one removes the filter, giving all 4.
  const struct {
    const char* condition;
    bool ok;
    const char* panel;
    int shown;
    const char* box;
  } steps[] = {
      {"CITY = 'Kingsport'", true, "Record Count: 2", 2, nullptr},
      {"CITY = 'Nowhere'", true, "Record Count: 0", 0, nullptr},
      {"CITY = 'Kingsport'", true, "Record Count: 2", 2, nullptr},
      {"CITY === ", true, "Record Count: 2", 2, "Invalid condition. Setting filer failed."},
      {"NAME = 'x'", false, "Record Count: 2", 2, nullptr},
      {"  ", true, "Record Count: 4", 4, nullptr},
  };
  std::string offered;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.condition);
    // Cleared for each step so that the comparison below sees only the boxes of that step.
    desktop->boxes.clear();
    AnswerResultDialog<DlgFilter>(step.condition, step.ok, &offered);
    Menu("mnuFilter")->trigger();
    EXPECT_EQ(RowCountPanel(*main), step.panel);
    // Recordset, grid and panel must agree, since the filter acts on the bound recordset itself.
    EXPECT_EQ(rows->RecordCount(), step.shown);
    EXPECT_EQ(main->DataGridQuery->model()->rowCount(), step.shown);
    EXPECT_EQ(desktop->Prompts(), step.box ? std::vector<std::string>{step.box} : std::vector<std::string>{});
  }
  // The last step reads the text typed in the step before it, which was cancelled: the text is
  // remembered even though the condition was not applied.
  EXPECT_EQ(offered, "NAME = 'x'") << "the text typed last is offered again";
  // Filtering must not have replaced the recordset that the grid was bound to at the start.
  EXPECT_EQ(main->DataGridQuery->DataSource(), rows);
}

TEST_F(MainTools, SortTheShownResult) {
  fdk::RecordsetPtr rows = Show("lab: SELECT * FROM CUSTOMER ORDER BY CUSTOMER_ID");
  // Reads column 1, NAME, in the order the grid shows it, so it reflects the sort in force.
  auto names = [&] {
    std::vector<std::string> shown;
    for (int r = 0; r < main->DataGridQuery->model()->rowCount(); ++r)
      shown.push_back(main->DataGridQuery->model()->index(r, 1).data().toString().toStdString());
    return shown;
  };
  // The expected orders are worked out here from the names shown, so the test does not spell out
  // the sample data.
  std::vector<std::string> ascending = names();
  ASSERT_EQ(ascending.size(), 4u);
  std::sort(ascending.begin(), ascending.end());
  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());

  bool ascend = false;
  AnswerResultDialog<DlgSort>("NAME DESC", true, nullptr, &ascend);
  Menu("mnuSort")->trigger();
  EXPECT_TRUE(ascend) << "the dialog opens on Ascend";
  EXPECT_EQ(names(), descending);
  AnswerResultDialog<DlgSort>("NAME", false, nullptr, &ascend);
  Menu("mnuSort")->trigger();
  EXPECT_TRUE(ascend);
  EXPECT_EQ(names(), descending) << "Cancel changes nothing";
  // A failed sort must leave the previous order in place, not fall back to that of the query.
  AnswerResultDialog<DlgSort>("NO_SUCH_COLUMN", true);
  Menu("mnuSort")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Invalid order clause. Setting sort failed."});
  EXPECT_EQ(names(), descending);
  // Show binds the grid without filling this panel, and sorting does not add a number either; in
  // the filter test above the number follows each step.
  EXPECT_EQ(RowCountPanel(*main), "Record Count:");

  // A text result hides the grid: neither command opens its dialog.
  main->DataGridQuery->hide();
  // Tries the menu entry and the toolbar key of each command. No answer is registered, as no
  // dialog may open while the grid is hidden.
  for (const char* item : {"mnuFilter", "mnuSort"}) {
    Menu(item)->trigger();
    main->Toolbar1_ButtonClick(std::string(item) == "mnuFilter" ? "filterR" : "sortR");
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(names(), descending);
}

TEST_F(MainTools, ReportDesignerGetsTheFileAsOneArgument) {
  // No designer: the first use disables the item, without a box or dialog.
  Menu("mnuEditCrystal")->trigger();
  EXPECT_FALSE(Menu("mnuEditCrystal")->isEnabled());
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_TRUE(desktop->starts.empty());

  // The item of this window is now disabled, so a new window is built once the registry file names
  // a designer.
  main.reset();
  const std::string designer = folder() + "designer.sh";
  // The section is the full registry key and Path is the value under it.
  fdtest::WriteFile(folder() + "registry.ini",
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Seagate Software\\Crystal Reports]\nPath=" + designer + "\n");
  // An executable, so the registry value names the designer as it stands.
  fdtest::WriteFile(designer, "#!/bin/sh\nexit 0\n");
  ::chmod(designer.c_str(), 0700);
  main.emplace();
  // OK with an empty name must start nothing.
  AnswerFileName("", "Open Crystal RPT File");
  Menu("mnuEditCrystal")->trigger();
  EXPECT_TRUE(desktop->starts.empty());
  AnswerFileName("my report.rpt", "Open Crystal RPT File");
  Menu("mnuEditCrystal")->trigger();
  ASSERT_EQ(desktop->starts.size(), 1u);
  EXPECT_EQ(desktop->starts[0].program, designer);
  // The blank in the file name must not split it into two arguments.
  EXPECT_EQ(desktop->starts[0].args, std::vector<std::string>{"my report.rpt"});
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(MainTools, ReportsOverTheShownResult) {
  // Nothing shown yet: neither command asks for a file.
  Menu("mnuMakeRpt")->trigger();
  // Called without a registered answer, since without a result no file dialog may appear.
  Menu("mnuRstToRpt")->trigger();
  fdk::RecordsetPtr rows = Show("lab: SELECT NAME, CITY FROM CUSTOMER ORDER BY NAME");
  const std::string report = folder() + "customers.rpt";
  AnswerFileName(report, "Crystal RPT File Name");
  Menu("mnuMakeRpt")->trigger();
  ASSERT_TRUE(fs::exists(report));
  // Making the report must leave the grid bound to the same recordset.
  EXPECT_EQ(main->DataGridQuery->DataSource(), rows);

  bool previewed = false;
  AnswerFileName(report, "Get Crystal RPT File Name");
  // The command opens the file dialog first and the preview after it, all within one trigger()
  // call. The zero timer fires once an event loop is running, so the answer for the preview gets
  // registered while the command is under way. The captures by reference hold because the test
  // function is still waiting in that call.
  QTimer::singleShot(0, [&] {
    OnNextModal([&](QWidget* modal) {
      auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
      ASSERT_NE(preview, nullptr);
      previewed = true;
      // Closes the preview without printing.
      preview->reject();
    });
  });
  Menu("mnuRstToRpt")->trigger();
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
}

TEST_F(MainTools, HelpPagesAndHelpIndex) {
  Menu("mnuGenH")->trigger();
  Menu("mnuSynH")->trigger();
  // The help pages are looked for beside the running executable.
  const std::string pages = QCoreApplication::applicationDirPath().toStdString() + "/fdk_help/";
  EXPECT_EQ(desktop->urls, (std::vector<std::string>{pages + "GHelpIndex.html", pages + "QStartIndex.html"}));
  // The size check makes sure that each URL leads to a file with content, not to an empty one.
  for (const std::string& url : desktop->urls) EXPECT_GT(fs::file_size(url), 200u) << url;

  // The single digits in 17:05:09 check that the box pads minutes and seconds with zeros.
  TheProgram().TaskRunTime = vb::DateTime(2026, 12, 31, 17, 5, 9);
  Menu("mnuIndexH")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"2026-12-31 17:05:09"});
}

TEST_F(MainTools, DataSourcesWindowListsAndOpensTheUserFile) {
  const char* sqliteDsn = std::getenv("FD_TEST_SQLITE_DSN");
  const char* userIni = std::getenv("ODBCINI");
  // Skips where the environment names no SQLite source or no user file, as there would be nothing
  // to compare with.
  if (!sqliteDsn || !userIni) GTEST_SKIP() << "the fixture data sources are not set up";
  const std::vector<odbc::DataSource> sources = odbc::ListDataSources();
  // A source counts only if it comes from the expected file, user or system, and names a driver.
  auto has = [&](const std::string& name, bool user) {
    for (const odbc::DataSource& s : sources)
      if (s.name == name && s.user == user && !s.driver.empty()) return true;
    return false;
  };
  EXPECT_TRUE(has(sqliteDsn, true));
  EXPECT_TRUE(has(std::getenv("FD_TEST_PG_DSN"), false));
  EXPECT_TRUE(has(std::getenv("FD_TEST_MARIADB_DSN"), false));

  bool shown = false;
  OnNextModal([&](QWidget* modal) {
    auto* window = qobject_cast<DlgDataSources*>(modal);
    ASSERT_NE(window, nullptr);
    shown = true;
    // One row per source, compared with the list read before the window opened.
    EXPECT_EQ(window->SourceList->topLevelItemCount(), static_cast<int>(sources.size()));
    EXPECT_EQ(window->UserFileLbl->text().toStdString(), std::string("Your data sources: ") + userIni);
    EXPECT_EQ(window->SystemFileLbl->text().toStdString(),
              std::string("System data sources: ") + std::getenv("ODBCSYSINI") + "/odbc.ini");
    testing::SaveScreenshot(*window, "data_sources_window");
    // Edit hands the user file to the desktop, which records it in urls; Close then ends the modal
    // loop so that trigger() returns.
    window->EditCmd->click();
    window->CloseCmd->click();
  });
  Menu("mnuNewODBC")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(desktop->urls, std::vector<std::string>{userIni});
  EXPECT_NE(fdtest::ReadFile(userIni).find(std::string("[") + sqliteDsn + "]"), std::string::npos)
      << "an existing file is left as it is";
}

TEST_F(MainTools, AMissingUserOdbcIniIsMadeWithExamples) {
  const std::string path = folder() + "odbc/user.ini";
  // Points to a file in a folder that does not exist yet, so the first click has nowhere to write.
  fdtest::ScopedEnv userIni("ODBCINI", path);
  // Built directly and never shown modally, so the clicks run at once and no modal answer is
  // needed.
  DlgDataSources window;
  window.EditCmd->click();
  EXPECT_EQ(desktop->Prompts().size(), 1u) << "the folder is missing";
  EXPECT_FALSE(fs::exists(path));
  fs::create_directories(folder() + "odbc");
  // The same click now succeeds, since the folder is there.
  window.EditCmd->click();
  ASSERT_TRUE(fs::exists(path));
  // Masked to the permission bits and compared exactly: the owner may read and write (0600), and
  // nobody else has access.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string text = fdtest::ReadFile(path);
  // The examples start with a semicolon, the comment sign of an ini file, so they do not count as
  // data sources.
  for (const char* part :
       {"; [MyPostgres]", "; Driver=PostgreSQL Unicode", "; [MyMariaDB]", "; Driver=MariaDB Unicode"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // One entry after two clicks: the first click, which could not make the file, must not have
  // tried to open it.
  EXPECT_EQ(desktop->urls, std::vector<std::string>{path});
}

}  // namespace
}  // namespace ferrydesk
