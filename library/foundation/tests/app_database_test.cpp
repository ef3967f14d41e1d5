/*
 * Tests how the application database is installed, chosen, prepared and opened, using real files
 * in a scratch program folder. The fixture points the program folder and the environment at
 * scratch directories; each test then lays out files, calls the library and checks which names and
 * contents remain. Short marker texts stand in for databases where only the renaming matters,
 * while the first-run tests use the real files and one of them runs SQL on the result.
 */
#include "fdk/foundation/app_database.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"

namespace {

namespace fs = std::filesystem;

using fdtest::ScopedEnv;

// A fresh program folder, also the registry's home, so that its INI file
// decides the Access version.
class AppDatabaseTest : public ::testing::Test {
 protected:
  // The program folder is state of the whole process, so each test sets its own and does not
  // inherit the one left by the test before.
  void SetUp() override { fdk::SetProgramFolder(folder()); }
  std::string folder() const { return home.path().string() + "/"; }
  bool Exists(const std::string& name) const { return fs::exists(home / name); }
  void Touch(const std::string& name, const std::string& bytes = "x") const {
    fs::create_directories((home / name).parent_path());
    fdtest::WriteFile(home / name, bytes);
  }
  // Writes the default value of the CurVer key, the "@" entry. Tests that do not call this run
  // without a registry.ini from the fixture.
  void SetAccessVersion(const std::string& version) const {
    fdtest::WriteFile(home / "registry.ini",
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Access.Application\\CurVer]\n@=" + version + "\n");
  }
  // Runs the preparation and returns the error it raises (number 0 when none).
  fdk::Error PrepareError() const {
    return fdtest::ErrorOf([] { fdk::PrepareAppDatabase(); });
  }
  // Where the build put the first-run files; the tests see none unless they ask.
  void UseRealFirstRunFiles() { firstRunEnv = std::make_unique<ScopedEnv>("FERRYDESK_FIRSTRUN_DIR", realFirstRun); }
  // The order of these members matters: the initializers below read home and noFirstRun, which
  // must exist by then.
  fdtest::ScratchDir home;
  ScopedEnv homeEnv{"FERRYDESK_HOME", home.path().string() + "/"};
  // Read before firstRunEnv redirects the variable to an empty folder; afterwards the build's own
  // location could no longer be asked for.
  std::string realFirstRun = fdk::FirstRunFolder();
  fdtest::ScratchDir noFirstRun;
  std::unique_ptr<ScopedEnv> firstRunEnv =
      std::make_unique<ScopedEnv>("FERRYDESK_FIRSTRUN_DIR", noFirstRun.path().string());
};

// Installing brings files with 00 in their names, and preparing renames them to the plain names.
// That is why the 00 names must be gone at the end.
TEST_F(AppDatabaseTest, FirstRunInstallsAndChoosesTheLaterAccessFiles) {
  ASSERT_TRUE(fdk::InstallFirstRunFiles(folder(), realFirstRun));
  ASSERT_TRUE(Exists("FDK00.mdb"));
  EXPECT_EQ(fdk::PrepareAppDatabase(), folder() + "FDK.mdb");
  for (const char* name : {"FDK.mdb", "UserFun.mdb", "DataExample/mdb/Lab.mdb"}) {
    ASSERT_TRUE(Exists(name)) << name;
    // The length 16 is given because the signature ends in a NUL: the 15 visible characters plus
    // that byte. Without it the string would stop at 15 and never match.
    EXPECT_EQ(fdtest::ReadFile(home / name).substr(0, 16), std::string("SQLite format 3\0", 16)) << name;
  }
  EXPECT_FALSE(Exists("FDK00.mdb"));
  EXPECT_FALSE(Exists("UserFun00.mdb"));
  EXPECT_FALSE(Exists("DataExample/mdb/Lab00.mdb"));
  EXPECT_EQ(fdk::UserFunDbPath(), folder() + "UserFun.mdb");
  EXPECT_EQ(fdtest::ReadFile(home / "fdk_path.txt"), folder() + "\r\n");
}

// The old content is longer than one line, so this also shows that the file is replaced and not
// appended to or partly overwritten.
TEST_F(AppDatabaseTest, EveryPreparationRewritesThePathFile) {
  Touch("FDK.mdb");
  fdtest::WriteFile(home / "fdk_path.txt", "/somewhere/else/\r\nand more\r\n");
  fdk::PrepareAppDatabase();
  EXPECT_EQ(fdtest::ReadFile(home / "fdk_path.txt"), folder() + "\r\n");
}

TEST_F(AppDatabaseTest, NothingToOpenIsErrorSixtyFiveWithItsThreeLines) {
  fdk::Error error = PrepareError();
  // The cast turns the unsigned constant into the negative number that a signed 32-bit error
  // number holds, here -2147221183.
  EXPECT_EQ(error.number(), static_cast<int32_t>(0x80040141u));
  EXPECT_EQ(error.source(), "Ordwick");
  EXPECT_EQ(error.description(),
            "Cannot open Ferry Works's application database.\r\n"
            "Check that file FDK.MDB is installed in the directory for Ferry Works.\r\n"
            "Make sure that Micorsoft Access (98 or later version) is installed on your machine.");
}

// Version 8 picks the files with 98 in their names even though a 00 file is present too. The
// blanks around the registry value must not spoil the match.
TEST_F(AppDatabaseTest, AccessNinetySevenTakesTheNinetyEightFiles) {
  SetAccessVersion("  Access.Application.8 ");
  Touch("FDK98.mdb", "98");
  Touch("FDK00.mdb", "00");
  Touch("UserFun98.mdb", "u98");
  fdk::PrepareAppDatabase();
  EXPECT_EQ(fdtest::ReadFile(home / "FDK.mdb"), "98");
  EXPECT_EQ(fdtest::ReadFile(home / "UserFun.mdb"), "u98");
  EXPECT_TRUE(Exists("FDK00.mdb"));
  EXPECT_FALSE(Exists("DataExample/mdb/Lab.mdb"));  // a missing source is skipped
}

// An empty version differs from an absent one: without a registry entry the 00 files are taken,
// but here neither set is. With no FDK.mdb the preparation fails, and it must do so before writing
// the path file.
TEST_F(AppDatabaseTest, NoAccessVersionRenamesNothing) {
  SetAccessVersion("");
  Touch("FDK00.mdb");
  EXPECT_EQ(PrepareError().number(), fdk::LibErrorNumber(fdk::liberr::kFreeText));
  EXPECT_TRUE(Exists("FDK00.mdb"));
  EXPECT_FALSE(Exists("FDK.mdb"));
  EXPECT_FALSE(Exists("fdk_path.txt"));
}

// Each database is decided on its own: FDK.mdb is missing and gets renamed into place, while
// UserFun.mdb exists and so its 00 source stays untouched.
TEST_F(AppDatabaseTest, AnExistingUserDatabaseIsNeverReplaced) {
  Touch("FDK00.mdb", "repository");
  Touch("UserFun00.mdb", "empty");
  Touch("UserFun.mdb", "the user's functions");
  fdk::PrepareAppDatabase();
  EXPECT_EQ(fdtest::ReadFile(home / "FDK.mdb"), "repository");
  EXPECT_EQ(fdtest::ReadFile(home / "UserFun.mdb"), "the user's functions");
  EXPECT_EQ(fdtest::ReadFile(home / "UserFun00.mdb"), "empty");
}

TEST_F(AppDatabaseTest, InstallingTwiceKeepsWhatIsThere) {
  Touch("FDK.mdb", "in use");
  ASSERT_TRUE(fdk::InstallFirstRunFiles(folder(), realFirstRun));
  EXPECT_EQ(fdtest::ReadFile(home / "FDK.mdb"), "in use");
  // A database already in use also keeps its 00 source from being copied, while the other two
  // files are still installed.
  EXPECT_FALSE(Exists("FDK00.mdb"));
  EXPECT_TRUE(Exists("UserFun00.mdb"));
  EXPECT_TRUE(Exists("DataExample/mdb/Lab00.mdb"));
  // Without first-run files nothing is copied and nothing half-written stays.
  fdtest::ScratchDir empty;
  std::string other = folder() + "other/";
  EXPECT_FALSE(fdk::InstallFirstRunFiles(other, empty.path().string()));
  // is_empty throws for a path that does not exist, so this also requires the failed install to
  // have created the folder.
  EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(AppDatabaseTest, ProgramFolderComesFromTheAppPathsEntry) {
  EXPECT_EQ(fdk::FindProgramFolder(), folder());
  // The folder need not exist; only the missing final slash is added.
  fdk::SetProgramFolder("/no/slash");
  EXPECT_EQ(fdk::ProgramFolder(), "/no/slash/");
}

}  // namespace

namespace {

int64_t Affected(ado::Connection& connection, const std::string& statement) {
  // Starts at -1 so that a statement reporting no count is not mistaken for one that changed 0
  // rows.
  int64_t count = -1;
  connection.Execute(statement, &count);
  return count;
}

// A newcomer's first run: the program folder does not exist yet.
TEST_F(AppDatabaseTest, FirstRunOpensAWorkingRepository) {
  UseRealFirstRunFiles();
  std::string fresh = folder() + "fresh/";
  fdk::SetProgramFolder(fresh);
  // This one call has to create the folder, install the files, rename them, write the path file
  // and connect.
  std::shared_ptr<ado::Connection> connection = fdk::OpenAppDatabase();
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->State(), ado::adStateOpen);
  EXPECT_EQ(fdk::AppDbPath(), fresh + "FDK.mdb");
  EXPECT_EQ(fdtest::ReadFile(fresh + "fdk_path.txt"), fresh + "\r\n");
  EXPECT_FALSE(fs::exists(fresh + "FDK00.mdb"));
  EXPECT_EQ(Affected(*connection, "INSERT INTO COPY_DB (USER_ID, JOB_NAME) VALUES (1, 'Clone')"), 1);
  EXPECT_EQ(Affected(*connection, "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_DEF) VALUES (1, 'Nightly', 'x')"), 1);
  auto jobs =
      connection->Execute("SELECT JOB_NAME, JOB_TYPE, TBL FROM Q_ALL_JOBS WHERE USER_ID = 1 AND JOB_NAME = 'clone'");
  ASSERT_TRUE(jobs && !jobs->Eof());  // the view, with the names' case-blind comparison
  EXPECT_EQ(vb::CStr(jobs->Fields(vb::Variant("TBL")).Value()), "COPY_DB");
  // References are enforced on this connection: a table row of a missing job is refused,
  // and deleting a job removes its table rows.
  EXPECT_THROW(connection->Execute("INSERT INTO COPY_TABLE (USER_ID, JOB_ID, TGT_TABLE) VALUES (1, 999, 't')"),
               fdk::Error);
  // Takes JOB_ID from the job's own row, so the test need not know which number the database gave
  // it.
  EXPECT_EQ(Affected(*connection,
                     "INSERT INTO COPY_TABLE (USER_ID, JOB_ID, TGT_TABLE) "
                     "SELECT 1, JOB_ID, 't' FROM COPY_DB WHERE JOB_NAME = 'Clone'"),
            1);
  // The delete names only the job; the count of 0 below can come only from the cascade to
  // COPY_TABLE.
  Affected(*connection, "DELETE FROM COPY_DB WHERE JOB_NAME = 'Clone'");
  auto left = connection->Execute("SELECT COUNT(*) AS N FROM COPY_TABLE");
  EXPECT_EQ(vb::CLng(left->Fields(vb::Variant(int32_t{0})).Value()), 0);
  // The recordsets are let go before their connection is closed.
  jobs.reset();
  left.reset();
  connection->Close();
  // The example database answers a newcomer's first join.
  auto lab = ado::Connection::Create();
  // Opened through an Access driver string, although the installed Lab.mdb carries the SQLite
  // signature checked in the first test.
  lab->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + fresh + "DataExample/mdb/Lab.mdb");
  auto orders = lab->Execute(
      "SELECT c.NAME, p.TITLE, o.QUANTITY FROM ORDERS o INNER JOIN CUSTOMER c ON c.CUSTOMER_ID = o.CUSTOMER_ID "
      "INNER JOIN PRODUCT p ON p.PRODUCT_ID = o.PRODUCT_ID ORDER BY o.ORDER_ID");
  ASSERT_TRUE(orders && !orders->Eof());
  // The query sorts by ORDER_ID, so the first row is fixed and can be compared by name.
  EXPECT_EQ(vb::CStr(orders->Fields(vb::Variant("NAME")).Value()), "Harbour Supplies");
  orders.reset();
  lab->Close();
}

// Preparing does not look inside the file, as the tests with marker texts show, so the failure
// appears only on opening. It must carry the same number as a missing database.
TEST_F(AppDatabaseTest, AFileThatIsNoDatabaseIsErrorSixtyFive) {
  Touch("FDK.mdb", "not a database at all, just text");
  try {
    fdk::OpenAppDatabase();
    // FAIL records the failure and returns from the test; the handler below sees only what
    // OpenAppDatabase throws.
    FAIL() << "opened a file that is no database";
  } catch (const fdk::Error& error) {
    EXPECT_EQ(error.number(), fdk::LibErrorNumber(fdk::liberr::kFreeText));
    EXPECT_EQ(error.description(), fdk::kAppDatabaseErrorText);
  }
}

}  // namespace
