// The create-table dialog and the binary column file dialog on a SQLite
// file and the PostgreSQL fixture.

#include <filesystem>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/querywindow/dlg_blob_file2.h"
#include "ferrydesk/querywindow/dlg_new_table.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

// Drives the create-table and blob file dialogs through their own widgets, then checks the
// recorded message boxes, the Confirmed flag, visibility and the rows read back through the
// library. Both suites below are this one class under two names. Server tables exist only where an
// environment variable supplies a DSN, and their drops are registered before the tables are made.
// Each dialog is reached through Instance(), so its entries last until Unload, which TearDown
// calls before the base fixture finishes.
class ServerTables : public testing::ProgramFixture {
 protected:
  // The drops run first because they go through the library and need their aliases still
  // registered.
  void TearDown() override {
    for (const std::string& statement : cleanup) {
      // Each drop has its own try, so one that fails does not keep the later ones from running.
      try {
        TheProgram().Man().SQLExecute(statement);
      } catch (const std::exception&) {}
    }
    DlgNewTable::Unload();
    DlgBlobFile2::Unload();
    ProgramFixture::TearDown();
  }
  // A fixture server as the alias; false when it is missing.
  bool AddServerAlias(const std::string& alias, const char* dsnVariable) {
    // The DSN variable alone decides whether the server counts as present. User and password are
    // dereferenced directly, so they must be set whenever the DSN is.
    const auto dsn = fdtest::Env(dsnVariable);
    if (!dsn) return false;
    TheProgram().Man().AddDbAlias(alias, "", *dsn, *fdtest::Env("FD_TEST_DB_USER"),
                                  *fdtest::Env("FD_TEST_DB_PASSWORD"));
    return true;
  }
  bool AddPgAlias() { return AddServerAlias("pg", "FD_TEST_PG_DSN"); }
  // Runs the statement on the server now and the cleanup at the end.
  void OnServer(const std::string& statement, const std::string& undo) {
    // Registered before anything runs, so the table is dropped even if a later step throws.
    cleanup.push_back(undo);
    // The undo also runs up front to clear a table left by an aborted run. It must therefore
    // succeed when there is nothing to drop, hence "if exists" in the callers.
    TheProgram().Man().SQLExecute(undo);
    TheProgram().Man().SQLExecute(statement);
  }

  // Statements with their alias prefix, run in the order they were added.
  std::vector<std::string> cleanup;
};

using NewTable = ServerTables;

TEST_F(NewTable, AJoinOfTwoAliasesMadeIntoATableOfEach) {
  AddItemsAlias();
  if (!AddPgAlias()) {
    FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  }
  OnServer("pg:create table nt_stock (id integer primary key, qty integer)", "pg:drop table if exists nt_stock");
  // Ids 1 and 3 match items and 4 matches none, so the inner join gives two rows: apple with 10
  // and plum with 30.
  TheProgram().Man().SQLExecute("pg:insert into nt_stock values (1, 10), (3, 30), (4, 40)");
  // The dialog creates this table itself, so OnServer cannot be used and only the drop is
  // registered.
  cleanup.push_back("pg:drop table if exists nt_made");

  DlgNewTable& dialog = DlgNewTable::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Create Table");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgNewTable"));
  EXPECT_TRUE(dialog.EditorOn->isEnabled());
  // The sources carry their aliases in brackets, so the query belongs to no single alias. The
  // target's alias comes from the table name instead.
  const std::string join = "select i.id, i.name, s.qty from [lite].items i inner join [pg].nt_stock s on i.id = s.id";
  dialog.txtQuery->setPlainText(QString::fromStdString(join));
  dialog.show();
  for (const char* table : {"[lite].nt_made", "[pg].nt_made"}) {
    SCOPED_TRACE(table);
    // Emptied each round so that the check below sees only this click's box.
    desktop->boxes.clear();
    dialog.txtTable->setText(table);
    dialog.OKButton->click();
    // An assertion, because the read below needs the table to exist.
    ASSERT_EQ(desktop->Prompts(),
              std::vector<std::string>{"Table " + std::string(table) + " is created successfully."});
    EXPECT_TRUE(dialog.isVisible());
    // Takes the text between the brackets: in "[lite].nt_made" the closing one is at 5, so
    // substr(1, 4) gives "lite", which then prefixes the read.
    const std::string alias = std::string(table).substr(1, std::string(table).find(']') - 1);
    fdk::RecordsetPtr back = TheProgram().Man().SQLRead(alias + ":select id, name, qty from nt_made order by id");
    ASSERT_EQ(back->RecordCount(), 2);
    EXPECT_EQ(vb::CStr((*back)["name"]), "apple");
    EXPECT_EQ(vb::CLng((*back)["qty"]), 10);
    back->MoveNext();
    EXPECT_EQ(vb::CStr((*back)["name"]), "plum");
    EXPECT_EQ(vb::CLng((*back)["qty"]), 30);
  }
  testing::SaveScreenshot(dialog, "DlgNewTable");

  // The table exists now: the library says so, and the dialog stays.
  desktop->boxes.clear();
  // The name field still holds "[pg].nt_made" from the last round, so this click meets an existing
  // table.
  dialog.OKButton->click();
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_NE(desktop->boxes[0].prompt.find("Failed to create table"), std::string::npos) << desktop->boxes[0].prompt;
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.txtTable->text(), "[pg].nt_made");
}

TEST_F(NewTable, MissingEntriesAreNamedAndExitHides) {
  // Set before the dialog is shown, so the empty field below proves that showing it clears old
  // entries.
  DlgNewTable::Instance().txtTable->setText("left from before");
  ShowNewTableDialog();
  DlgNewTable& dialog = DlgNewTable::Instance();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.txtTable->text().isEmpty());
  const struct {
    const char* table;
    const char* query;
    const char* message;
  } cases[] = {
      {"   ", "select 1", "Target table name not specified."},
      {"[lite].t", "    ", "Query to copy structure/data not specified."},
  };
  // Each case fills one entry and gives the other only spaces, so blanks must count as missing.
  for (const auto& c : cases) {
    desktop->boxes.clear();
    dialog.txtTable->setText(c.table);
    dialog.txtQuery->setPlainText(c.query);
    dialog.OKButton->click();
    EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog.isVisible());
  }
  // Set to true first; otherwise the check could pass on a flag that Cancel never touched.
  dialog.Confirmed = true;
  dialog.CancelButton->click();
  EXPECT_FALSE(dialog.Confirmed);
  EXPECT_FALSE(dialog.isVisible());
}

using BlobFile = ServerTables;

TEST_F(BlobFile, OnlyLongBinaryColumnsAreOffered) {
  // The third table and its column have spaces in their names, so the lookup must cope with names
  // that need quoting.
  AddLiteAlias({"create table bl_pics (id integer, note text, pic blob)", "create table bl_plain (id integer, t text)",
                "create table \"bl odd\" (\"the pic\" blob)"});
  // A missing server does not stop the SQLite checks; it matters only near the end of the test.
  const bool pg = AddPgAlias();
  if (pg) OnServer("pg:create table bl_bytes (id integer, memo text, data bytea)", "pg:drop table if exists bl_bytes");
  const bool maria = AddServerAlias("maria", "FD_TEST_MARIADB_DSN");
  if (maria)
    OnServer("maria:create table bl_maria (id integer, memo text, data blob)", "maria:drop table if exists bl_maria");

  DlgBlobFile2& dialog = DlgBlobFile2::Instance();
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgBlobFile2"));
  dialog.Init();
  QStringList aliases;
  for (int i = 0; i < dialog.AliasCmb->count(); ++i) aliases << dialog.AliasCmb->itemText(i);
  EXPECT_TRUE(aliases.contains("lite")) << aliases.join(",").toStdString();
  EXPECT_EQ(dialog.AliasCmb->currentIndex(), -1);

  // Selects by index as a user would and relies on the combo boxes' change signals to fill the
  // next list. A missing table is reported with EXPECT because ASSERT cannot be used in a lambda
  // that returns a value.
  auto columnsOf = [&](const char* alias, const char* table) {
    dialog.AliasCmb->setCurrentIndex(dialog.AliasCmb->findText(alias));
    const int at = dialog.DbTables->findText(table);
    EXPECT_GE(at, 0) << table;
    dialog.DbTables->setCurrentIndex(at);
    QStringList columns;
    for (int i = 0; i < dialog.ColLongVar->count(); ++i) columns << dialog.ColLongVar->itemText(i);
    return columns;
  };
  EXPECT_EQ(columnsOf("lite", "bl_pics"), QStringList{"pic"});
  EXPECT_EQ(columnsOf("lite", "bl odd"), QStringList{"the pic"});
  // Read after tables that do have a blob, so an empty list also shows that the previous column
  // was cleared.
  EXPECT_EQ(columnsOf("lite", "bl_plain"), QStringList{});
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];

  dialog.FileNameText->setText(QString::fromStdString(folder() + "out.bin"));
  dialog.show();
  // bl_plain is still selected and offers no column, so OK stops there although a file name is
  // given.
  dialog.OKButton->click();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Must choose a long var column"});
  EXPECT_TRUE(dialog.isVisible());

  if (!pg || !maria) {
    FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
    FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  }
  EXPECT_EQ(columnsOf("pg", "bl_bytes"), QStringList{"data"});
  EXPECT_EQ(columnsOf("maria", "bl_maria"), QStringList{"data"});
  // The one box is still the refusal above, so the server lookups raised none of their own.
  EXPECT_EQ(desktop->boxes.size(), 1u) << desktop->Prompts().back();
}

TEST_F(BlobFile, OkChecksInOrderAndLoadingNeedsAFile) {
  AddLiteAlias({"create table bl_pics (id integer, pic blob)"});
  DlgBlobFile2& dialog = DlgBlobFile2::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Save Blob To File");
  dialog.Init();
  dialog.show();
  const struct {
    const char* alias;
    const char* table;
    const char* column;
    const char* file;
    const char* message;
  } cases[] = {
      {" ", "t", "c", "f", "Must choose a DbAlias"},
      {"lite", "  ", "c", "f", "Must choose a table"},
      {"lite", "t", "", "f", "Must choose a long var column"},
      {"lite", "t", "c", "  ", "File Name should not be blank"},
  };
  // Each row leaves one entry blank and fills the other three. The second, for example, passes the
  // alias check with "lite" and stops at a table of two spaces.
  for (const auto& c : cases) {
    desktop->boxes.clear();
    {
      // Keeps the typed texts from setting off the change handlers, which would look up a table
      // "t" that does not exist. The blockers end with this scope, before OK is clicked.
      const QSignalBlocker quiet1(dialog.AliasCmb), quiet2(dialog.DbTables);
      dialog.AliasCmb->setEditText(c.alias);
      dialog.DbTables->setEditText(c.table);
    }
    dialog.ColLongVar->setEditText(c.column);
    dialog.FileNameText->setText(c.file);
    dialog.OKButton->click();
    EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dialog.isVisible());
  }

  // Saving accepts a file that does not exist yet; loading does not.
  desktop->boxes.clear();
  // Signals are live again here, so choosing the alias and then the table refills the column list
  // and replaces the typed "c" with "pic".
  dialog.AliasCmb->setCurrentIndex(dialog.AliasCmb->findText("lite"));
  dialog.DbTables->setCurrentIndex(dialog.DbTables->findText("bl_pics"));
  ASSERT_EQ(dialog.ColLongVar->currentText(), "pic");
  dialog.ConditionText->setText("id = 1");
  const std::string missing = folder() + "missing.bmp";
  dialog.FileNameText->setText(QString::fromStdString(missing));
  dialog.OKButton->click();
  EXPECT_TRUE(dialog.Confirmed);
  EXPECT_FALSE(dialog.isVisible());

  // Only the title changes, and with it the direction: the same missing file that was accepted for
  // saving is now refused.
  dialog.setWindowTitle("Load Blob From File");
  dialog.Confirmed = false;
  dialog.show();
  // The reply must be set before the click that raises the box.
  desktop->Answer(vbCancel);
  dialog.OKButton->click();
  EXPECT_FALSE(dialog.Confirmed);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(desktop->boxes.size(), 1u);  // the read check's own box
  testing::SaveScreenshot(dialog, "DlgBlobFile2");

  // The entries stay as they were; the file now existing is what lets OK through.
  fdtest::WriteFile(missing, "BM picture bytes");
  dialog.OKButton->click();
  EXPECT_TRUE(dialog.Confirmed);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BlobFile, BrowsingByDirectionAndACancelKeepsTheName) {
  DlgBlobFile2& dialog = DlgBlobFile2::Instance();
  dialog.FileNameText->setText("/kept.bmp");
  // A different name in the shared file dialog, so a cancel that copied it into the field would
  // show.
  TheProgram().CommonDialog1.FileName = "/from/elsewhere.bmp";
  desktop->ChooseFileAnswer(std::nullopt);
  dialog.Command1->click();
  EXPECT_EQ(dialog.FileNameText->text(), "/kept.bmp");
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  EXPECT_TRUE(desktop->fileRequests[0].save);

  dialog.setWindowTitle("Load Blob From File");
  desktop->ChooseFileAnswer("/picked/a.bmp");
  dialog.Command1->click();
  // Requests accumulate, so index 1 is this second browse.
  EXPECT_FALSE(desktop->fileRequests[1].save);
  EXPECT_EQ(desktop->fileRequests[1].filter, "Pictures (*.bmp)|*.bmp");
  EXPECT_EQ(dialog.FileNameText->text(), "/picked/a.bmp");

  // Registered before exec(), which does not return until the dialog is closed.
  OnNextModal([](QWidget* modal) { modal->close(); });
  // Starts true so that closing the window, like Cancel, is seen to reset it.
  dialog.Confirmed = true;
  dialog.exec();
  EXPECT_FALSE(dialog.Confirmed);
}

}  // namespace
}  // namespace ferrydesk
