// The save-result dialog: what each tab makes of its entries, and those
// targets saved through the real library and read back.

#include <filesystem>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/querywindow/dlg_save_rst.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "filekinds/file_database.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;
using testing::OnNextModal;
using Entries = std::vector<std::pair<const char*, std::string>>;

// Works on the dialog that DlgSaveRst::Instance() hands out, without a modal loop. The dialog is
// shared by whoever asks for it, so texts and results of one case are still there for the next.
class SaveRst : public testing::ProgramFixture {
 protected:
  void TearDown() override {
    // The shared dialog goes before the program it is registered with. Without the unload, the
    // next test would start with old texts, and the check for the first "," in txtFldStop would
    // fail.
    DlgSaveRst::Unload();
    ProgramFixture::TearDown();
  }

  // Selects the tab, types the entries and presses OK.
  DlgSaveRst& Ok(const char* tab, const Entries& entries) {
    DlgSaveRst& dialog = DlgSaveRst::Instance();
    // Starts from empty boxes, so a box the entries do not name counts as blank. The results of
    // the last OK stay, which the table cases rely on.
    dialog.Reset();
    // Tabs are found by caption, so their order may change. An unknown caption leaves the current
    // tab selected, and the check after the loop reports it.
    for (int i = 0; i < dialog.SSTab1->count(); ++i)
      if (dialog.SSTab1->tabText(i) == tab) dialog.SSTab1->setCurrentIndex(i);
    EXPECT_EQ(dialog.SSTab1->tabText(dialog.SSTab1->currentIndex()), tab);
    // The names are Qt object names of line edits in the dialog. A renamed box must be renamed in
    // the entries too, because findChild gives null for a name it does not find.
    for (const auto& [name, text] : entries) dialog.findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
    // show() does not block, unlike exec(), so the click runs the OK handler to its end and the
    // caller can read the results straight away.
    dialog.show();
    dialog.OKButton->click();
    return dialog;
  }
};

// Runs OK on one tab after another and compares the target the dialog reports. Nothing is saved
// here. The order of the rows matters: the table rows expect the file name and supplement that the
// XLS row before them left behind.
TEST_F(SaveRst, EachTabGivesItsTarget) {
  const std::string out = folder() + "out";
  struct Case {
    const char* tab;
    Entries entries;
    std::string fileName;
    std::string supplement;
    std::string tableName = "";
    bool toTable = false;
  };
  // File names are trimmed. Supplement values are put in double quotes when they hold a blank,
  // tab, comma or quote, while ; and | stay bare. A double quote inside is doubled, so a lone one
  // becomes four in a row. For the table tab, the alias is what stands between the brackets,
  // trimmed: "x[ sales ]y" gives [sales]. The table name keeps its blanks, so " t 2" gives
  // "[sales]. t 2".
  const Case cases[] = {
      {"HTML", {{"TxtHtmlFName", "  " + out + ".html "}, {"TxtHtmlTName", "Sales"}}, out + ".html", "TableName=Sales"},
      {"HTML",
       {{"TxtHtmlFName", out + ".html"}, {"TxtHtmlTName", "Sales 2024"}},
       out + ".html",
       "TableName=\"Sales 2024\""},
      {"HTML", {{"TxtHtmlFName", out + ".html"}}, out + ".html", "TableName="},
      {"XML", {{"TxtXmlFName", out + ".xml"}}, out + ".xml", "xsl="},
      {"XML",
       {{"TxtXmlFName", out + ".xml"}, {"TxtSxlFName", "out/my style.xsl"}},
       out + ".xml",
       "xsl=\"out/my style.xsl\""},
      {"TEXT(Free)", {{"TxtTextFName", out + ".txt"}}, out + ".txt", "fldStop=, recstop="},
      {"TEXT(Free)",
       {{"TxtTextFName", out + ".txt"}, {"txtFldStop", ";"}, {"txtRecStop", "|"}},
       out + ".txt",
       "fldStop=;, recstop=|"},
      {"TEXT(Free)",
       {{"TxtTextFName", out + ".txt"}, {"txtFldStop", "\t"}, {"txtRecStop", ","}},
       out + ".txt",
       "fldStop=\"\t\", recstop=\",\""},
      {"TEXT(Free)",
       {{"TxtTextFName", out + ".txt"}, {"txtFldStop", "\""}, {"txtRecStop", "'"}},
       out + ".txt",
       "fldStop=\"\"\"\", recstop=\"'\""},
      {"TEXT(Fixed)", {{"txtTextFixFName", out + ".txt"}, {"txtFldStop", ";"}}, out + ".txt", "format=fixed"},
      {"XLS", {{"TxtXslFName", out + ".xls"}, {"txtShtName", "My sheet"}}, out + ".xls", "sheet=\"My sheet\""},
      // The table tab leaves the file fields as the last file target set them.
      {"TABLE",
       {{"txtAliasName", "[sales]"}, {"txtTableName", "t"}},
       out + ".xls",
       "sheet=\"My sheet\"",
       "[sales].t",
       true},
      {"TABLE",
       {{"txtAliasName", " sales "}, {"txtTableName", "t"}},
       out + ".xls",
       "sheet=\"My sheet\"",
       "[sales].t",
       true},
      {"TABLE",
       {{"txtAliasName", "x[ sales ]y"}, {"txtTableName", " t 2"}},
       out + ".xls",
       "sheet=\"My sheet\"",
       "[sales]. t 2",
       true},
      {"TABLE", {{"txtTableName", "t"}}, out + ".xls", "sheet=\"My sheet\"", "[].t", true},
  };
  for (const Case& c : cases) {
    // Several rows share a tab, so the trace adds the supplement and table name to tell which row
    // failed.
    SCOPED_TRACE(std::string(c.tab) + " " + c.supplement + " " + c.tableName);
    DlgSaveRst& dialog = Ok(c.tab, c.entries);
    // The message is built when the check fails, and then there is at least one box, so
    // Prompts()[0] exists.
    EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.Confirmed);
    EXPECT_EQ(dialog.FileName, c.fileName);
    EXPECT_EQ(dialog.Supplement, c.supplement);
    EXPECT_EQ(dialog.ToTable, c.toTable);
    if (c.toTable) {
      EXPECT_EQ(dialog.TableName, c.tableName);
      // The cleaned alias is also written back to its box. For "[sales].t" the bracket closes at
      // 6, so substr(1, 5) gives "sales"; for "[].t" it closes at 1 and the result is empty.
      EXPECT_EQ(dialog.txtAliasName->text().toStdString(), c.tableName.substr(1, c.tableName.find(']') - 1));
    }
  }
}

// A refused OK shows one message and leaves the dialog open for another try.
TEST_F(SaveRst, EmptyNamesKeepTheDialogOpen) {
  // Blanks alone count as empty, for a file name as for a table name. An empty alias is no reason
  // to refuse: the table case "[].t" above passes without one.
  const std::pair<const char*, Entries> cases[] = {
      {"HTML", {{"TxtHtmlFName", "   "}, {"TxtHtmlTName", "t"}}},
      {"TEXT(Fixed)", {}},
      {"TABLE", {{"txtAliasName", "sales"}, {"txtTableName", "  "}}},
  };
  for (const auto& [tab, entries] : cases) {
    // Drops the message of the case before, as the check compares the whole list of prompts.
    desktop->boxes.clear();
    DlgSaveRst& dialog = Ok(tab, entries);
    EXPECT_TRUE(dialog.isVisible()) << tab;
    EXPECT_EQ(desktop->Prompts(),
              std::vector<std::string>{std::string(tab) == "TABLE" ? "Table name is empty." : "File name is empty."})
        << tab;
    // The refused dialog is still open, and the next case uses the same one, so it is put away by
    // hand.
    dialog.hide();
  }
}

TEST_F(SaveRst, AnOverwriteAnsweredNoClosesUnconfirmedAndCancelKeepsTheFields) {
  const std::string existing = folder() + "kept.txt";
  // The file has to exist before OK, or the dialog would have no reason to ask about overwriting.
  fdtest::WriteFile(existing, "old");
  // The answer is queued first because the question comes up inside the click on OK.
  desktop->Answer(vbNo);
  DlgSaveRst& dialog = Ok("TEXT(Fixed)", {{"txtTextFixFName", existing}});
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.Confirmed);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(fdtest::ReadFile(existing), "old");

  // A name that does not exist yet passes without a question. This leaves a confirmed target in
  // the dialog for the cancel below to be measured against.
  Ok("TEXT(Fixed)", {{"txtTextFixFName", folder() + "new.txt"}});
  ASSERT_TRUE(dialog.Confirmed);
  // The callback is set before exec(), which does not return until the dialog is closed.
  OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("txtTextFixFName")->setText("/elsewhere.txt");
    modal->close();
  });
  dialog.exec();
  // Opening the dialog again and closing it takes back the confirmation of the earlier OK.
  // FileName still holds new.txt although the box now says /elsewhere.txt, so typed text reaches
  // the results through OK and not on closing.
  EXPECT_FALSE(dialog.Confirmed);
  EXPECT_EQ(dialog.FileName, folder() + "new.txt");
  EXPECT_EQ(dialog.Supplement, "format=fixed");
}

TEST_F(SaveRst, ResetEmptiesTheBoxesAndABrowseCancelKeepsThem) {
  DlgSaveRst& dialog = DlgSaveRst::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Save Recordset");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgSaveRst"));
  // A newly made dialog starts with a comma as field delimiter; Reset empties that box instead of
  // restoring the comma.
  EXPECT_EQ(dialog.txtFldStop->text(), ",");
  dialog.Reset();
  EXPECT_TRUE(dialog.txtFldStop->text().isEmpty());
  EXPECT_TRUE(dialog.txtRecStop->text().isEmpty());

  // CommonDialog1 belongs to the whole program and may hold a name from another window. A
  // cancelled browse must not copy that name into the box.
  TheProgram().CommonDialog1.FileName = "/from/another/window.html";
  dialog.TxtHtmlFName->setText("/typed.html");
  desktop->ChooseFileAnswer(std::nullopt);
  dialog.cmdHtmlBrs->click();
  EXPECT_EQ(dialog.TxtHtmlFName->text(), "/typed.html");
  const std::tuple<QPushButton*, QLineEdit*, const char*> browses[] = {
      {dialog.cmdHtmlBrs, dialog.TxtHtmlFName, "(*.html;*.htm)|*.html;*.htm"},
      {dialog.cmdXmlBrs, dialog.TxtXmlFName, "(*.xml)|*.xml"},
      {dialog.cmdSxlBrs, dialog.TxtSxlFName, "(*.xsl)|*.xsl"},
      {dialog.cmdTextBrs, dialog.TxtTextFName, "(*.txt)|*.txt"},
      {dialog.CmdTextFixBrs, dialog.txtTextFixFName, "(*.txt)|*.txt"},
      {dialog.cmdXslBrs, dialog.TxtXslFName, "(*.xls)|*.xls"},
  };
  for (const auto& [button, box, filter] : browses) {
    // The picked path contains the name of the box, so a button that fills the wrong box is found
    // out.
    desktop->ChooseFileAnswer("/picked/" + box->objectName().toStdString());
    button->click();
    // The cancelled browse and the rows before have left their requests in the list, so the newest
    // one is looked at.
    EXPECT_EQ(desktop->fileRequests.back().filter, filter);
    EXPECT_EQ(box->text(), "/picked/" + box->objectName());
  }
}

// A grid showing a result, saved through SaveRecordsetByDialog with the
// dialog driven as a person would.
class SavingThroughTheDialog : public SaveRst {
 protected:
  // The alias has to exist before the query that starts with "lite:". The order by id fixes the
  // row order that the tests expect in the saved files.
  void SetUp() override {
    SaveRst::SetUp();
    AddItemsAlias();
    Show("lite:select id, name, price from items order by id");
  }
  void Show(const std::string& query) {
    result = TheProgram().Man().SQLRead(query);
    ASSERT_TRUE(result);
    BindGridToRecordset(&grid, result);
    grid.show();
  }
  // Queues the user's part first, then starts the save, which opens the dialog and blocks. When
  // Save returns, the file or table can be read.
  void Save(const char* tab, const Entries& entries) {
    // Captured by value, so the callback has its own copy of the entries when the dialog opens.
    OnNextModal([=](QWidget* modal) {
      auto* tabs = modal->findChild<QTabWidget*>("SSTab1");
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == tab) tabs->setCurrentIndex(i);
      for (const auto& [name, text] : entries)
        modal->findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
      // The picture is taken while the dialog is still open and filled in, before OK closes it.
      testing::SaveScreenshot(*modal, std::string("DlgSaveRst_") + tab);
      modal->findChild<QPushButton*>("OKButton")->click();
    });
    SaveRecordsetByDialog(&grid, TheProgram().Man(), DlgSaveRst::Instance().AsSaveResultDialog());
  }

  DataGrid grid;
  fdk::RecordsetPtr result;
};

TEST_F(SavingThroughTheDialog, HtmlTitleAndXslPathKeepTheirBlanks) {
  // The folder has a blank in its name, so the stylesheet path has one in the folder and one in
  // the file name.
  fs::create_directories(folder() + "out dir");
  // The title holds a blank and a comma, both of which make the dialog quote it in the supplement.
  // The whole text arriving in TITLE shows that the library reads the quoting back.
  Save("HTML", {{"TxtHtmlFName", folder() + "items.html"}, {"TxtHtmlTName", "Sales 2024, all"}});
  const std::string page = fdtest::ReadFile(folder() + "items.html");
  EXPECT_NE(page.find("<TITLE>Sales 2024, all</TITLE>"), std::string::npos) << page;
  EXPECT_NE(page.find(">plum<"), std::string::npos);

  const std::string xsl = folder() + "out dir/my style.xsl";
  Save("XML", {{"TxtXmlFName", folder() + "items.xml"}, {"TxtSxlFName", xsl}});
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
  EXPECT_NE(fdtest::ReadFile(xsl).find("xsl:stylesheet"), std::string::npos);
  // A path cut at its first blank would end in "out", so a file of that name would show that the
  // quoting was lost.
  EXPECT_FALSE(fs::exists(folder() + "out"));
  // Reads the saved XML back as a recordset from the file, with no connection, to show that the
  // three items are all there.
  auto back = ado::Recordset::Create();
  back->Open(folder() + "items.xml", nullptr, ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdFile);
  EXPECT_EQ(back->RecordCount(), 3);
}

TEST_F(SavingThroughTheDialog, DelimitedTextWithEachDelimiter) {
  // Tab and comma are quoted in the supplement, while ; and | are not; in the file the bare
  // character must appear in either case.
  const std::pair<std::string, std::string> cases[] = {{";", ";"}, {"|", "|"}, {",", ","}, {"\t", "\t"}};
  int n = 0;
  for (const auto& [typed, expected] : cases) {
    // A new file name for each delimiter keeps the overwrite question from coming up.
    const std::string file = folder() + "free" + std::to_string(++n) + ".txt";
    Save("TEXT(Free)", {{"TxtTextFName", file}, {"txtFldStop", typed}});
    const std::string text = fdtest::ReadFile(file);
    // Row 2 of the items with the delimiter after id and after name, such as "2;pear;" for the
    // semicolon. The price follows and is not compared.
    const std::string row = "2" + expected + "pear" + expected;
    EXPECT_NE(text.find(row), std::string::npos) << "[" << typed << "] " << text;
  }
  EXPECT_TRUE(desktop->boxes.empty());

  Save("TEXT(Fixed)", {{"txtTextFixFName", folder() + "fixed.txt"}});
  const std::string fixed = fdtest::ReadFile(folder() + "fixed.txt");
  EXPECT_EQ(fixed.find(';'), std::string::npos);
  EXPECT_NE(fixed.find("pear"), std::string::npos) << fixed;
  EXPECT_NE(fixed.find("12.25"), std::string::npos) << fixed;
}

TEST_F(SavingThroughTheDialog, ASheetNameWithABlank) {
  Save("XLS", {{"TxtXslFName", folder() + "book.xls"}, {"txtShtName", "My sheet"}});
  // The name typed ends in .xls, but the workbook is written as .xlsx, so the file to look for and
  // to open is book.xlsx.
  ASSERT_TRUE(fs::exists(folder() + "book.xlsx"));
  auto book = filekinds::OpenFileDatabase("Excel 8.0", folder() + "book.xlsx");
  // A sheet is listed as a table with $ after its name. One entry with the blank intact shows that
  // the name was not split.
  EXPECT_EQ(book->tables(), (std::vector<std::string>{"My sheet$"}));
}

TEST_F(SavingThroughTheDialog, IntoATableOfSqliteAndOfPostgres) {
  // The SQLite half comes first, so it is checked before the settings for a PostgreSQL server are
  // asked for.
  Save("TABLE", {{"txtAliasName", "[lite]"}, {"txtTableName", "sr_copy"}});
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne("lite:select count(*) from sr_copy")), 3);

  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  TheProgram().Man().AddDbAlias("sales", "", pgDsn, user, password);
  // The table lives on a server and may remain from a run that stopped early, so it is dropped
  // before the save and again at the end.
  TheProgram().Man().SQLExecute("sales:drop table if exists sr_saved");
  Save("TABLE", {{"txtAliasName", " sales "}, {"txtTableName", "sr_saved"}});
  EXPECT_EQ(DlgSaveRst::Instance().TableName, "[sales].sr_saved");
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
  EXPECT_EQ(vb::CStr(TheProgram().Man().SQLReadOne("sales:select name from sr_saved where id = 3")), "plum");
  TheProgram().Man().SQLExecute("sales:drop table sr_saved");
}

}  // namespace
}  // namespace ferrydesk
