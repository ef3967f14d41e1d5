/*
 * Drives DbFerry through its public calls on a scratch program folder: alias registry, workspace
 * files, statement analysis and rewriting, temporary tables, progress box, output files and log.
 * The fixture sets FERRYDESK_HOME and installs the first-run files before it creates the object,
 * because creation opens the application database found there. That connection and the engine are
 * reached through static calls and shared by the DbFerry objects alive at the time, while each
 * object keeps its own registry. The last object to go closes them, so tests about start and end
 * must release the fixture's object first.
 */
#include "fdk/facade/db_ferry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;
using fdtest::ErrorNumberOf;

// A fresh program folder with the first-run files, as a first start sees it.
class DbFerryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FERRYDESK_HOME", folder().c_str(), 1);
    ASSERT_TRUE(InstallFirstRunFiles(folder(), FirstRunFolder()));
    ferry = std::make_shared<DbFerry>();
  }
  // Releasing the object here closes the shared connection while its folder still exists, and lets
  // the next test open the database of its own folder.
  void TearDown() override { ferry.reset(); }
  std::string folder() const { return home.path().string() + "/"; }

  fdtest::ScratchDir home;
  std::shared_ptr<DbFerry> ferry;
};

TEST_F(DbFerryTest, CreationFindsTheProgramFolderAndTheDefaultAlias) {
  EXPECT_EQ(ProgramFolder(), folder());
  auto byName = ferry->FindAlias("fdk_default_dbalias");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->database(), folder() + "FDK.mdb");
  EXPECT_EQ(byName->DbType(), "Access");
  EXPECT_EQ(ferry->GetAllDbAliases()->Count(), 0) << "the default alias is not in the registry";
  // Only the exact name reaches the default alias.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->GetDbAlias("FDK_DEFAULT_DBALIAS"); }), LibErrorNumber(liberr::kAliasNotDefined));
  // For a registered alias the brackets and the table part are stripped and case is ignored. The
  // default alias gets none of this: it is matched by its bare lower-case name.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->GetDbAlias("[fdk_default_dbalias].TASK"); }),
            LibErrorNumber(liberr::kAliasNotDefined));
  ASSERT_TRUE(DbFerry::GetAppConnection());
  EXPECT_EQ(DbFerry::GetAppConnection()->State(), ado::adStateOpen);
}

TEST_F(DbFerryTest, TheFactoryHandsOutTheInterface) {
  std::shared_ptr<IDbFerry> man = CreateDbFerry();
  man->AddDbAlias("Sales", "/data/sales.mdb");
  // The lookup takes a table reference as it appears in a statement: "[sales].orders" is cut down
  // to sales and compared without case. The alias keeps the spelling it was registered with.
  AliasPtr alias = man->GetDbAlias("[sales].orders");
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->name(), "Sales");
  EXPECT_EQ(alias->database(), "/data/sales.mdb");
  EXPECT_EQ(ferry->GetAllDbAliases()->Count(), 0) << "each object has its own registry";
}

TEST_F(DbFerryTest, TheEngineWritesItsResultFilesIntoTheProgramFolder) {
  auto engine = DbFerry::GetAppEngine();
  ASSERT_TRUE(engine && engine->IsConnected());
  int16_t query = engine->PrepareQuery("select 1 as a");
  auto results = engine->ExecuteQuery(query, -1);
  // The query handle is closed, but the results are still held while the folder is searched for
  // their files.
  engine->CloseQuery(query);
  ASSERT_TRUE(results);
  bool found = false;
  for (const auto& entry : fs::directory_iterator(home.path())) {
    found = found || entry.path().filename().string().rfind("VORX_", 0) == 0;
  }
  EXPECT_TRUE(found) << "RootDir is the program folder";
  // The same pointer, not just an equal one: the default alias works on the shared engine and
  // opens none of its own.
  EXPECT_EQ(ferry->FindAlias("fdk_default_dbalias")->EngineConnection(), engine);
}

TEST_F(DbFerryTest, WithoutAnApplicationDatabaseCreationFails) {
  // The shared connection stays open while an object lives, so the fixture's object has to go
  // before a creation can be made to fail.
  ferry.reset();
  // One empty folder serves both as program folder and as source of the first-run files, so a
  // database can be neither found nor installed.
  fdtest::ScratchDir empty;
  setenv("FERRYDESK_HOME", empty.path().c_str(), 1);
  setenv("FERRYDESK_FIRSTRUN_DIR", empty.path().c_str(), 1);
  int32_t number = ErrorNumberOf([] { DbFerry object; });
  // Undone at once, since the variable would otherwise stay set for the tests that follow in this
  // process. FERRYDESK_HOME needs no such step, as SetUp sets it anew.
  unsetenv("FERRYDESK_FIRSTRUN_DIR");
  EXPECT_EQ(number, LibErrorNumber(liberr::kFreeText));
  EXPECT_FALSE(DbFerry::GetAppConnection()) << "a failed creation keeps nothing open";
}

// These calls have to be accepted without an error and without effect. Their answers are fixed: a
// null result, false, and empty text even for a Variant that holds a string.
TEST_F(DbFerryTest, InertMembersDoNothing) {
  std::string text = "select 1";
  ferry->PrepareQuery(text);
  ferry->SetQueryParameter("a", 1, 1, vb::Variant(3));
  EXPECT_EQ(ferry->ExecuteQuery("a"), nullptr);
  ferry->CloseQuery("a");
  ferry->BeginTran();
  ferry->CommitTran();
  ferry->RollbackTran();
  ferry->ExcludeFromTran("a");
  EXPECT_FALSE(ferry->HasTable("TASK"));
  EXPECT_EQ(ferry->VariantToString(vb::Variant("x")), "");
  ferry->SetDebug(true);
}

TEST_F(DbFerryTest, TheDataServicesReachTheEngine) {
  std::string description;
  // The data services are built: an unknown alias is their first error.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->CompareData("[a].t(id*)", "[b].t(id*)"); }, &description),
            LibErrorNumber(liberr::kAliasNotDefined));
}

TEST_F(DbFerryTest, RegistryNamesAndErrors) {
  // The blanks around the name are trimmed when it is registered. Removal further down does not
  // trim: " Sales" is reported as not existing.
  ferry->AddDbAlias("  Sales  ", "/data/sales.mdb");
  ASSERT_EQ(ferry->GetAllDbAliases()->Count(), 1);
  EXPECT_EQ(ferry->FindAlias("sales")->name(), "Sales");
  EXPECT_EQ(ferry->FindAlias("[Sales].Orders")->name(), "Sales");
  // The collection handed out is the registry itself; its items give their alias.
  CollectionPtr all = ferry->GetAllDbAliases();
  // The collection finds its items by name without regard to case. AliasFromItem turns an item
  // into its alias and gives null for a value that is not one.
  AliasPtr first = AliasFromItem(all->Item(vb::Variant("SALES")));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Sales");
  EXPECT_EQ(first, ferry->GetDbAlias("sales"));
  EXPECT_FALSE(AliasFromItem(vb::Variant(1)));

  std::string description;
  EXPECT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias("SALES", "/data/other.mdb"); }, &description),
            LibErrorNumber(liberr::kAliasAlreadyDefined));
  // The message repeats the name as the caller wrote it, SALES, and not the spelling already in
  // the registry.
  EXPECT_EQ(description, FormatErrorText(liberr::kAliasAlreadyDefined, "SALES"));

  // One refused call: the five arguments of AddDbAlias, then the one among them that the message
  // has to name.
  struct Refused {
    const char* name;
    const char* database;
    const char* dsn;
    const char* uid;
    const char* pwd;
    const char* reported;
  };
  // The rule covers more than the alias name. In the third row "ok" is accepted and the user "u-1"
  // is the part refused and reported; a semicolon fails in the data source, the user and the
  // folder alike.
  const Refused refused[] = {
      {"my-db", "/d/a.mdb", "", "", "", "my-db"},
      {"my db", "/d/a.mdb", "", "", "", "my db"},
      {"ok", "", "nosuchdsn", "u-1", "", "u-1"},
      // Values that would add settings to a connection text.
      {"ok", "", "nosuchdsn;DRIVER=x", "", "", "nosuchdsn;DRIVER=x"},
      {"ok", "", "nosuchdsn", "u;PWD=x", "", "u;PWD=x"},
      {"ok", "/d/x;DSN=y/*.txt", "", "", "", "/d/x;DSN=y/*.txt"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias(r.name, r.database, r.dsn, r.uid, r.pwd); }, &description),
              LibErrorNumber(liberr::kInvalidObjectName))
        << r.name << " " << r.database << " " << r.dsn;
    EXPECT_EQ(description, FormatErrorText(liberr::kInvalidObjectName, r.reported));
  }
  EXPECT_EQ(ferry->GetAllDbAliases()->Count(), 1) << "a refused alias leaves the registry as it was";
  // A file path the name rule refuses names a file that is not there.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias("ok", "/d/a b.mdb"); }, &description),
            LibErrorNumber(liberr::kFreeText));
  EXPECT_EQ(description, "File not found: /d/a b.mdb");

  // A password keeps every character the alias record and a connection
  // text can carry; the others are refused by a message naming the field.
  for (const char* pwd : {"pw-1", "pw#1", "p w", "a=b", "x(y", "[z]", "\xc3\xa9t\xc3\xa9", "'\"!$%&*+,./:<>?@^`|~"}) {
    // ErrorNumberOf gives 0 when nothing is thrown.
    ASSERT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias("pw", "", "nosuchdsn", "u", pwd); }), 0) << pwd;
    // Saved and loaded again, the record gives back the same password.
    const std::string file = folder() + "pw.fdk";
    bool scramble = false;
    ferry->SaveDbAliases(file, scramble, nullptr);
    EXPECT_NE(fdtest::ReadFile(file).find(std::string(";PWD(") + pwd + ")"), std::string::npos) << pwd;
    ferry->RemoveDbAlias("pw");
    // Sales has to go as well, because loading skips a name that is already registered. The load
    // brings both back, and removing pw again leaves Sales alone for the next round.
    ferry->RemoveDbAlias("Sales");
    ferry->LoadDbAliases(file, nullptr);
    // Comparing a second save with the first checks the whole record, without reading the password
    // back from the alias.
    ferry->SaveDbAliases(file + "2", scramble, nullptr);
    EXPECT_EQ(fdtest::ReadFile(file + "2"), fdtest::ReadFile(file)) << pwd;
    ferry->RemoveDbAlias("pw");
  }
  // Each holds a character that would end something early: the parenthesis its field, a line break
  // its record, the semicolon or a brace its place in a connection text.
  for (const char* pwd : {"p)w", "p\nw", "p\rw", "p;DSN=other", "{pw}", "p}w"}) {
    EXPECT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias("pw", "", "nosuchdsn", "u", pwd); }, &description),
              LibErrorNumber(liberr::kFreeText))
        << pwd;
    EXPECT_NE(description.find("password"), std::string::npos) << description;
    // The message must say which field is wrong without repeating the password, since such texts
    // end up on screens and in logs.
    EXPECT_EQ(description.find(pwd), std::string::npos) << description;
  }
  EXPECT_EQ(ferry->GetAllDbAliases()->Count(), 1);

  EXPECT_EQ(ErrorNumberOf([&] { ferry->RemoveDbAlias(" Sales"); }, &description),
            LibErrorNumber(liberr::kRemoveNonExisting));
  EXPECT_EQ(description, FormatErrorText(liberr::kRemoveNonExisting, " Sales", "Alias List"));
  // The default alias lives outside the registry, so it can't be removed by its name either.
  EXPECT_EQ(ErrorNumberOf([&] { ferry->RemoveDbAlias("fdk_default_dbalias"); }),
            LibErrorNumber(liberr::kRemoveNonExisting));
  ferry->RemoveDbAlias("sales");
  EXPECT_EQ(ferry->GetAllDbAliases()->Count(), 0);
  EXPECT_EQ(ErrorNumberOf([&] { ferry->GetDbAlias("sales"); }), LibErrorNumber(liberr::kAliasNotDefined));
}

TEST_F(DbFerryTest, AnExistingFileWithConnectionSeparatorsInItsNameIsRefused) {
  std::string path = folder() + "a;DSN=x.mdb";
  // The file has to exist, so that the refusal is about the semicolon and not about a missing
  // file. The second half is the counterpart: a blank also breaks the name rule, but is accepted
  // in the path of a file that is there.
  fdtest::WriteFile(path, "");
  EXPECT_EQ(ErrorNumberOf([&] { ferry->AddDbAlias("x", path); }), LibErrorNumber(liberr::kInvalidObjectName));
  std::string plain = folder() + "my data.mdb";
  fdtest::WriteFile(plain, "");
  ferry->AddDbAlias("y", plain);
  EXPECT_EQ(ferry->FindAlias("y")->database(), plain);
}

TEST_F(DbFerryTest, WorkspaceIsWrittenAndReadByteForByte) {
  ferry->AddDbAlias("sales", "/data/sales.mdb");
  ferry->AddDbAlias("Feed", "/data/csv/*.txt");
  ferry->AddDbAlias("fixed", "/data/fx/*.txt;fixed");
  // Lines the caller wants kept in the same file. They are written after the alias records and
  // come back through the second argument of the load.
  auto attachment = std::make_shared<vb::Collection>();
  attachment->Add(vb::Variant("X=1"));
  // The DATABASE field holds the text given at registration, wildcard and ";fixed" included,
  // although the loaded alias reports just the folder. CR LF separates the lines, and none follows
  // the last one.
  const std::string expected =
      "Workspace for Ferrydesk\r\n"
      "DBALIAS(sales):DSN();DATABASE(/data/sales.mdb);UID();PWD()\r\n"
      "DBALIAS(Feed):DSN();DATABASE(/data/csv/*.txt);UID();PWD()\r\n"
      "DBALIAS(fixed):DSN();DATABASE(/data/fx/*.txt;fixed);UID();PWD()\r\n"
      "X=1";
  for (bool scrambled : {false, true}) {
    std::string file = folder() + (scrambled ? "ws2.fdk" : "ws1.fdk");
    ferry->SaveDbAliases(file, scrambled, attachment);
    if (scrambled) {
      EXPECT_NE(fdtest::ReadFile(file), expected);
    } else {
      EXPECT_EQ(fdtest::ReadFile(file), expected);
    }
    // Scrambling changes the bytes but not their number, so both forms have the same length.
    EXPECT_EQ(fdtest::ReadFile(file).size(), expected.size());

    DbFerry other;
    auto loaded = std::make_shared<vb::Collection>();
    // The load is not told whether the file is scrambled; it has to find that out by itself.
    other.LoadDbAliases(file, loaded);
    ASSERT_EQ(other.GetAllDbAliases()->Count(), 3);
    EXPECT_EQ(other.FindAlias("feed")->DbType(), "Text");
    EXPECT_EQ(other.FindAlias("feed")->database(), "/data/csv");
    EXPECT_EQ(other.FindAlias("fixed")->DbType(), "Text;FMT=Fixed");
    EXPECT_EQ(other.FindAlias("sales")->DbType(), "Access");
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(vb::CStr(loaded->Item(vb::Variant(1))), "X=1");
  }
}

TEST_F(DbFerryTest, LoadingSkipsRecordsThatCannotBeRegistered) {
  ferry->AddDbAlias("sales", "/data/sales.mdb");
  std::string file = folder() + "ws.fdk";
  // Four records and two other lines. sales is already registered and keeps its old path, evil
  // carries a connection separator, bad-name breaks the name rule, and stock is the one that gets
  // in. That makes 2 aliases, and the empty line and "note" go to the attachment.
  fdtest::WriteFile(file,
                    "Workspace for Ferrydesk\r\n"
                    "DBALIAS(sales):DSN();DATABASE(/other.mdb);UID();PWD()\r\n"
                    "DBALIAS(evil):DSN(x;DRIVER=y);DATABASE();UID();PWD()\r\n"
                    "DBALIAS(bad-name):DSN();DATABASE(/b.mdb);UID();PWD()\r\n"
                    "DBALIAS(stock):DSN();DATABASE(/data/stock.mdb);UID();PWD()\r\n"
                    "\r\n"
                    "note");
  auto loaded = std::make_shared<vb::Collection>();
  ferry->LoadDbAliases(file, loaded);
  ASSERT_EQ(ferry->GetAllDbAliases()->Count(), 2);
  EXPECT_EQ(ferry->FindAlias("sales")->database(), "/data/sales.mdb");
  EXPECT_EQ(ferry->FindAlias("stock")->database(), "/data/stock.mdb");
  ASSERT_EQ(loaded->Count(), 2);
  EXPECT_EQ(vb::CStr(loaded->Item(vb::Variant(1))), "");
  EXPECT_EQ(vb::CStr(loaded->Item(vb::Variant(2))), "note");
  // Without an attachment collection the other lines are dropped quietly.
  DbFerry other;
  other.LoadDbAliases(file);
  // This registry started empty, so the sales record of the file is accepted here together with
  // stock.
  EXPECT_EQ(other.GetAllDbAliases()->Count(), 2);
}

TEST_F(DbFerryTest, AWorkspaceThatCannotBeWrittenIsAnError) {
  bool plain = false;
  EXPECT_EQ(ErrorNumberOf([&] { ferry->SaveDbAliases(folder() + "no/such/folder/ws.fdk", plain); }),
            LibErrorNumber(liberr::kFreeText));
}

TEST_F(DbFerryTest, FileDataSourcesBecomeFileAliases) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(sqliteDb, "FD_TEST_SQLITE_DB");
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // A data source that leads to a SQLite file is turned into a file alias: the name of the source
  // is cleared and the path takes its place. The server source below keeps its name.
  ferry->AddDbAlias("lite", "", sqliteDsn);
  ferry->AddDbAlias("pg", "", pgDsn, "u", "pw");
  auto lite = ferry->FindAlias("lite");
  EXPECT_EQ(lite->DSN(), "");
  EXPECT_EQ(lite->database(), sqliteDb);
  auto pg = ferry->FindAlias("pg");
  EXPECT_EQ(pg->DSN(), pgDsn);
  EXPECT_EQ(pg->ChannelType(), 4);
}

TEST_F(DbFerryTest, AnalysisUsesTheRegisteredKinds) {
  ferry->AddDbAlias("sales", folder() + "sales.db");
  ferry->AddDbAlias("csv", "/data/csv/*.txt");
  std::string statement = "select * from [Sales].o, [CSV].c where o.n = 'a:b'";
  std::string mode = "X", source, target, name;
  // Starts at a value neither check expects, so the route compared below must have been set by the
  // call.
  int32_t route = -1;
  ferry->AnalyzeQuery(statement, mode, source, target, name, route);
  EXPECT_EQ(route, 4);
  // Alias names are brought to lower case in the statement itself. The colon inside the quoted
  // 'a:b' must not be read as the end of an alias prefix.
  EXPECT_EQ(statement, "select * from [sales].o, [csv].c where o.n = 'a:b'");
  // Each bracketed alias becomes a connection text, and a table in a text folder becomes its file
  // name with # for the dot: c turns into [c#TXT].
  EXPECT_EQ(ferry->FormatQuery(statement, ""), "select * from [;DATABASE=" + folder() +
                                                   "sales.db;].o, [Text;DATABASE=/data/csv].[c#TXT] where o.n = 'a:b'");
  statement = "select * from [csv].c";
  ferry->AnalyzeQuery(statement, mode, source, target, name, route);
  EXPECT_EQ(route, 0);
  EXPECT_EQ(name, "csv");
}

TEST_F(DbFerryTest, RewrittenStatementsRunOnTheApplicationConnection) {
  fs::create_directories(home / "csv");
  // The second note looks like a password setting inside plain data. It has to come out of the
  // query as it is, because masking is meant for messages and not for values.
  fdtest::WriteFile(home / "csv" / "orders.txt", "id,item,note\n1,10,plain\n2,11,\"PWD=x;\"\n");
  // Declares id and item as numbers, so that they can be joined with the integer columns of the
  // other two sources.
  fdtest::WriteFile(home / "csv" / "schema.ini",
                    "[orders.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=item Long\n"
                    "Col3=note Text Width 20\n");
  {
    auto lite = appdb::Database::Open(folder() + "lite.db", {.create = true});
    lite->ExecuteSqlite("create table items (id integer, name varchar(20))");
    lite->ExecuteSqlite("insert into items values (10, 'bolt'), (11, 'nut')");
  }
  auto app = DbFerry::GetAppConnection();
  app->Execute("create table TEMP_names (id integer, label varchar(20))");
  app->Execute("insert into TEMP_names values (1, 'first')");
  app->Execute("insert into TEMP_names values (2, 'second')");
  // The table was created directly on the shared connection, so the ferry knows of it only through
  // this call and drops it at its end.
  ferry->RememberTempTable("TEMP_names");
  ferry->AddDbAlias("Lite", folder() + "lite.db");
  ferry->AddDbAlias("csv", folder() + "csv/*.txt");

  // Joins a text file, a SQLite file and the application database in one statement. Order 1 has
  // item 10, which is bolt, and label first; order 2 has item 11, which is nut, and label second.
  std::string statement =
      "select o.id, i.name, n.label, o.note from [csv].orders o, [LITE].items i, [fdk_default_dbalias].TEMP_names n "
      "where o.item = i.id and n.id = o.id and o.note <> 'a:b' order by o.id";
  std::string mode = "X", source, target, name;
  int32_t route = -1;
  ferry->AnalyzeQuery(statement, mode, source, target, name, route);
  ASSERT_EQ(route, 4);
  // The statement is rewritten in place, so the result can be ignored and the same variable is run
  // next.
  ferry->FormatQuery(statement, "");
  auto rows = app->Execute(statement);
  ASSERT_TRUE(rows);
  std::vector<std::string> lines;
  for (; !rows->Eof(); rows->MoveNext()) {
    std::string line;
    for (int32_t i = 0; i < rows->Fields().Count(); ++i) {
      line += (i ? "|" : "") + vb::CStr(rows->Fields().Item(vb::Variant(i)).Value());
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"1|bolt|first|plain", "2|nut|second|PWD=x;"}));
}

TEST_F(DbFerryTest, TempTablesGoWithTheObjectThatMadeThem) {
  auto app = DbFerry::GetAppConnection();
  app->Execute("create table TEMP_keep1 (a integer)");
  ferry->RememberTempTable("TEMP_keep1");
  // Remembering records just a name. The table was never created, and clearing up has to get past
  // that without failing.
  ferry->RememberTempTable("TEMP_never_made");
  {
    DbFerry second;
    second.RememberTempTable("TEMP_other");
    app->Execute("create table TEMP_other (a integer)");
  }
  // The second object's end dropped its table and left the shared connection open.
  ASSERT_EQ(app->State(), ado::adStateOpen);
  // The restrictions are catalog, schema and table name; an empty Variant leaves the first two
  // open. No row means that the table is gone.
  auto gone = app->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant("TEMP_other")});
  EXPECT_TRUE(gone->Eof());
  auto kept = app->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant("TEMP_keep1")});
  EXPECT_FALSE(kept->Eof());
  ferry.reset();
  EXPECT_FALSE(DbFerry::GetAppConnection()) << "the last object closes what is shared";
  // Opens the same database again. TEMP_keep1 is missing from it, so the table was really dropped
  // when its object ended, not merely hidden by the closed connection.
  DbFerry again;
  auto after = DbFerry::GetAppConnection()->OpenSchema(ado::adSchemaTables,
                                                       {vb::Variant(), vb::Variant(), vb::Variant("TEMP_keep1")});
  EXPECT_TRUE(after->Eof());
}

// A progress box as the program's text box behaves.
class RecordingBox : public vb::Object, public ProgressTextBox {
 public:
  // Decides about the separator: the first line goes in as it is, and later ones get a line break
  // in front, which gives "one\r\ntwo".
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

TEST_F(DbFerryTest, ProgressBoxTakesOnlyTextBoxes) {
  auto box = std::make_shared<RecordingBox>();
  ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  ferry->WriteProgressTextbox("one");
  // The value after PWD= is replaced by *** before the text reaches the box.
  ferry->WriteProgressTextbox("two;PWD=secret");
  EXPECT_EQ(box->text, "one\r\ntwo;PWD=***");
  for (const vb::Variant& notABox :
       {vb::Variant(3), vb::Variant(),
        vb::Variant(std::static_pointer_cast<vb::Object>(std::make_shared<vb::Collection>()))}) {
    // The real box is attached again in each round, so that every wrong value is shown to detach
    // it. A write without a box is dropped without an error.
    ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
    ferry->AttachProgressTextbox(notABox);
    ferry->WriteProgressTextbox("lost");
  }
  EXPECT_EQ(box->text, "one\r\ntwo;PWD=***");
}

TEST_F(DbFerryTest, FilesAndTheLogThroughTheEngine) {
  auto box = std::make_shared<RecordingBox>();
  ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  // With no current file the call does nothing at all; the text does not even reach the attached
  // box.
  ferry->WriteFile2("before any file");
  EXPECT_EQ(box->text, "");

  std::string missing = folder() + "no/such/dir/out.txt";
  // OpenFile, CloseFile and SaveStringToFile answer with the error text, and an empty answer means
  // success.
  EXPECT_NE(ferry->OpenFile(missing, true), "");
  EXPECT_EQ(ferry->CurrentFile(), "");

  std::string out = folder() + "out.txt";
  EXPECT_EQ(ferry->OpenFile(out, true), "");
  EXPECT_EQ(ferry->CurrentFile(), out);
  EXPECT_NE(ferry->OpenFile(missing, true), "");
  EXPECT_EQ(ferry->CurrentFile(), out) << "a failed open keeps the current file";
  // Goes to the current file and to the progress box alike, as the two checks below show.
  ferry->WriteFile2("first line");
  EXPECT_EQ(ferry->CloseFile(out), "");
  EXPECT_EQ(ferry->CurrentFile(), "");
  EXPECT_NE(fdtest::ReadFile(out).find("first line"), std::string::npos);
  EXPECT_EQ(box->text, "first line");

  ferry->OpenFile(out, false);
  ferry->CloseFile(folder() + "never-opened.txt");
  EXPECT_EQ(ferry->CurrentFile(), "") << "closing any name forgets the current file";

  EXPECT_EQ(ferry->SaveStringToFile(folder() + "s.txt", "abc", true), "");
  EXPECT_NE(ferry->SaveStringToFile(missing, "abc", true), "");

  std::string log = folder() + "transfer.log";
  EXPECT_FALSE(ferry->LogFileReady());
  ASSERT_TRUE(ferry->OpenLogFile(log));
  EXPECT_TRUE(ferry->LogFileReady());
  // One line sent to the log and the box, with the password masked in both. The mask ends at the
  // closing bracket, so "].t" is still there after PWD=***.
  ferry->ReportLine("select * from [ODBC;DSN=crm;UID=ann;PWD=s3cret].t");
  EXPECT_TRUE(ferry->WriteLogFile("PWD=other", false));
  // Closed before the file is read, so that everything written has reached it.
  EXPECT_TRUE(ferry->CloseLogFile());
  EXPECT_FALSE(ferry->LogFileReady());
  std::string logged = fdtest::ReadFile(log);
  EXPECT_NE(logged.find("PWD=***"), std::string::npos);
  EXPECT_EQ(logged.find("s3cret"), std::string::npos);
  EXPECT_EQ(logged.find("other"), std::string::npos);
  EXPECT_NE(box->text.find("PWD=***].t"), std::string::npos);
}

}  // namespace
}  // namespace fdk
