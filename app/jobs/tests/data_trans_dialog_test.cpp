/*
 * Drives the data-transfer dialog through its widgets and real mouse clicks, then compares the
 * repository rows, the recorded prompts and the state of the controls. Most tests follow one path:
 * Init picks a user, job and kind, Fill types the job, Save clicks the button, and Jobs or Rows
 * reads back what was stored. Prompts are answered by the fixture's desktop, so an answer has to
 * be queued before the click that asks. The first click on the run button turns to the run page
 * and a later one starts the run. The last test carries a transfer through to a PostgreSQL table,
 * where that fixture is present.
 */
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_data_trans.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

class DataTransDialog : public testing::JobDialogsFixture {
 protected:
  // The column editor is reached through a static function and belongs to no test's scope, so it
  // is deleted here, before the base class takes down the rest. Deleting a null pointer does
  // nothing.
  void TearDown() override {
    delete DlgColEdit2::Existing();
    JobDialogsFixture::TearDown();
  }
  // Choosing the kind also sets the check boxes, so a test that wants other ticks has to set them
  // after this call. A kind that is not in the list gives index -1, which clears the choice.
  static void Fill(DlgDataTrans& d, const std::string& name, const std::string& kind, const std::string& source,
                   const std::string& target) {
    d.jobNameTxt->setText(QString::fromStdString(name));
    d.JobTypeCmb->setCurrentIndex(d.JobTypeCmb->findText(QString::fromStdString(kind)));
    d.TxtStable->setText(QString::fromStdString(source));
    d.TxtDtable->setText(QString::fromStdString(target));
  }
  static void Save(DlgDataTrans& d) { QTest::mouseClick(d.saveCmd, Qt::LeftButton); }
  // One text per job, columns parted by bars. In SQL a NULL makes the whole concatenation NULL, so
  // ACTION_CODE is wrapped; the filters and the description are not, and a comparison of the full
  // text therefore also shows that the dialog stores empty texts there instead of NULL.
  std::vector<std::string> Jobs() const {
    return Rows(
        "SELECT JOB_NAME || '|' || JOB_TYPE || '|' || IFNULL(ACTION_CODE, 'NULL') || '|' || SOURCE_TABLE || '|' || "
        "SOURCE_FIELDS || '|' || SOURCE_FILTER || '|' || TARGET_TABLE || '|' || TARGET_FIELDS || '|' || "
        "TARGET_FILTER || '|' || DESCRIPTION FROM DATA_TRANS_JOB ORDER BY JOB_NAME");
  }
};

TEST_F(DataTransDialog, LoadsWithItsControls) {
  DlgDataTrans first;
  // A second dialog alive at the same time, to show that each one registers under a number of its
  // own.
  DlgDataTrans second;
  EXPECT_TRUE(first.formLoaded);
  EXPECT_EQ(first.windowTitle(), "Data Management ");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgDataTrans" + std::to_string(first.InstanceNumber())));
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgDataTrans" + std::to_string(second.InstanceNumber())));
  EXPECT_NE(first.InstanceNumber(), second.InstanceNumber());
  // This kind is not among the four in the list, so Init succeeds but nothing is chosen.
  ASSERT_TRUE(first.Init("7", "", "DELETE_LIKE_DATA"));
  // Qt reports a widget as visible just when its window is shown, so the visibility checks need
  // this call.
  first.show();
  EXPECT_EQ(first.JobTypeCmb->count(), 4);
  EXPECT_EQ(first.JobTypeCmb->currentIndex(), -1) << "no kind chosen";
  for (QCheckBox* box : {first.ExtraCheck, first.UnlikeCheck, first.LikeCheck}) {
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
  }
  EXPECT_EQ(first.LikeCheck->text(), "Trasfer Like");
  EXPECT_FALSE(first.TextQuery->isVisible());
  EXPECT_FALSE(first.Frame2->isVisible());
  EXPECT_FALSE(first.clearCmd->isVisible());
  EXPECT_EQ(first.Frame1->title(), "Job Information");
  testing::SaveScreenshot(first, "DlgDataTrans_job");

  // Kinds set their boxes.
  struct Case {
    const char* kind;
    bool extra, unlike, like;
    const char* extraCaption;
    bool shown, likeShown;
  };
  // The kinds are chosen one after another on the same dialog. The rows after DELETE_DATA expect
  // the same ticks and caption as that row and differ in visibility alone, so another order may
  // give other results.
  const Case cases[] = {{"TRANSFER_DATA", true, true, false, "Transfer Extra", true, false},
                        {"DELETE_DATA", false, false, true, "Delete Extra", true, true},
                        {"COMPARE_DATA", false, false, true, "Delete Extra", false, false},
                        {"RELOCATE_DATA", false, false, true, "Delete Extra", false, false}};
  for (const Case& c : cases) {
    first.JobTypeCmb->setCurrentIndex(first.JobTypeCmb->findText(c.kind));
    EXPECT_EQ(first.ExtraCheck->isChecked(), c.extra) << c.kind;
    EXPECT_EQ(first.UnlikeCheck->isChecked(), c.unlike) << c.kind;
    EXPECT_EQ(first.LikeCheck->isChecked(), c.like) << c.kind;
    EXPECT_EQ(first.ExtraCheck->text(), c.extraCaption) << c.kind;
    EXPECT_EQ(first.ExtraCheck->isVisible(), c.shown) << c.kind;
    EXPECT_EQ(first.LikeCheck->isVisible(), c.likeShown) << c.kind;
  }

  QTest::mouseClick(first.RunCmd, Qt::LeftButton);  // "Execute" only switches
  EXPECT_TRUE(first.Frame2->isVisible());
  EXPECT_FALSE(first.Frame1->isVisible());
  EXPECT_EQ(first.RunCmd->text(), "Run");
  EXPECT_FALSE(first.saveCmd->isVisible());
  EXPECT_TRUE(first.ViewLogCmd->isVisible());
  // Both pages take the same place in the window, one hidden while the other shows.
  EXPECT_EQ(first.Frame2->geometry(), first.Frame1->geometry());
  testing::SaveScreenshot(first, "DlgDataTrans_run");
  // Now on the run page, the same button starts a run, and the missing log name stops it. The
  // single prompt also proves that the first click raised none.
  QTest::mouseClick(first.RunCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Please specify log file name."});
  QTest::mouseClick(first.SwitchCmd, Qt::LeftButton);
  EXPECT_TRUE(first.Frame1->isVisible());
  EXPECT_EQ(first.RunCmd->text(), "Execute");
}

TEST_F(DataTransDialog, SaveUpdateAndRename) {
  auto dialog = std::make_unique<DlgDataTrans>();
  ASSERT_TRUE(dialog->Init("7", "", "TRANSFER_DATA"));
  // The blanks are there to be removed: ' [a].s ( *k, v ) ' is stored as table '[a].s' and fields
  // '*k, v', and the name as 'first'.
  Fill(*dialog, " first ", "TRANSFER_DATA", " [a].s ( *k, v ) ", "[b].t(*k, v)");
  // Quotes and a question mark both have a meaning in SQL; the text must arrive as typed, except
  // for the outer blanks.
  dialog->TxtSFilter->setText(" name = 'O''Brien' and x <> '?' ");
  dialog->DescTxt->setPlainText("what it's for\n");
  // Fill has ticked both extra and unlike for a transfer; with unlike off, the stored code is 1.
  dialog->UnlikeCheck->setChecked(false);
  Save(*dialog);
  EXPECT_TRUE(desktop->Prompts().empty());
  EXPECT_EQ(Jobs(), std::vector<std::string>{
                        "first|TRANSFER_DATA|1|[a].s|*k, v|name = 'O''Brien' and x <> '?'|[b].t|*k, v||what it's for"});
  // A new job saved again is refused: the dialog still holds a new job.
  Save(*dialog);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job name is used already. Job name must be unique."});

  // Loaded, the texts come back as typed; a save in other letter case updates.
  dialog = std::make_unique<DlgDataTrans>();
  // The job is found in spite of the letter case, and the name box shows the name as given here,
  // not as stored.
  ASSERT_TRUE(dialog->Init("7", "FIRST", ""));
  EXPECT_EQ(dialog->jobNameTxt->text(), "FIRST");
  // The table and field columns are put together again, without the blanks first typed around the
  // bracket.
  EXPECT_EQ(dialog->TxtStable->text(), "[a].s(*k, v)");
  EXPECT_EQ(dialog->TxtSFilter->text(), "name = 'O''Brien' and x <> '?'");
  EXPECT_EQ(dialog->JobTypeCmb->currentText(), "TRANSFER_DATA");
  EXPECT_TRUE(dialog->ExtraCheck->isChecked());
  EXPECT_FALSE(dialog->UnlikeCheck->isChecked()) << "ACTION_CODE 1";
  dialog->jobNameTxt->setText("First");
  // This tick does not last: choosing DELETE_DATA below resets the boxes to like alone. With like
  // then off and extra on, the code is 8; had unlike survived, it would be 40.
  dialog->UnlikeCheck->setChecked(true);
  dialog->TxtDFilter->setText("v > 0");
  dialog->JobTypeCmb->setCurrentIndex(dialog->JobTypeCmb->findText("DELETE_DATA"));
  dialog->LikeCheck->setChecked(false);
  dialog->ExtraCheck->setChecked(true);
  Save(*dialog);
  // 'First' differs from the opened name in case alone, so the row is updated in place and keeps
  // its stored spelling.
  EXPECT_EQ(Jobs(), std::vector<std::string>{"first|TRANSFER_DATA|8|[a].s|*k, v|name = 'O''Brien' and x <> '?'|[b].t|"
                                             "*k, v|v > 0|what it's for"})
      << "the kind is not rewritten; the bits are those of the boxes' kind";

  // Renamed: No stores nothing, Yes a second job beside the first.
  dialog->jobNameTxt->setText("second");
  // Queued before the click, since the question is asked while the save is under way.
  desktop->Answer(vbNo);
  Save(*dialog);
  EXPECT_EQ(Jobs().size(), 1u);
  desktop->Answer(vbYes);
  Save(*dialog);
  // The new row takes the kind now chosen in the dialog, while the first one keeps its own kind.
  EXPECT_EQ(Rows("SELECT JOB_NAME || JOB_TYPE || ACTION_CODE FROM DATA_TRANS_JOB ORDER BY 1"),
            (std::vector<std::string>{"firstTRANSFER_DATA8", "secondDELETE_DATA8"}));
  // Index 0 is the refusal of the repeated save further up and the update raised no prompt, so the
  // rename question comes second.
  EXPECT_EQ(desktop->boxes[1].prompt, "Job name has been changed. Save it as a new job?");
  // This is also why the save after the No was asked again: the name is still compared with
  // 'FIRST'.
  EXPECT_EQ(dialog->OpenedJobName(), "FIRST") << "saving keeps the opened name";
}

TEST_F(DataTransDialog, ActionCodeSavedAndReloaded) {
  struct Case {
    const char* kind;
    bool extra, unlike, like;
    int code;
  };
  // For a transfer, extra counts 1 and unlike 2, and like adds nothing. For a deletion, extra
  // counts 8, like 16 and unlike 32, so extra with like gives 24 and all three 56. The other two
  // kinds store 0 whatever is ticked.
  const Case cases[] = {
      {"TRANSFER_DATA", true, true, false, 3},   {"TRANSFER_DATA", false, true, true, 2},
      {"TRANSFER_DATA", false, false, false, 0}, {"DELETE_DATA", true, false, true, 24},
      {"DELETE_DATA", false, true, false, 32},   {"DELETE_DATA", true, true, true, 56},
      {"COMPARE_DATA", true, true, true, 0},     {"RELOCATE_DATA", true, false, true, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "job" + std::to_string(++n);
    {
      // The block ends the saving dialog, so the one below can show just what the repository
      // holds.
      DlgDataTrans dialog;
      dialog.Init("7", "", c.kind);
      // Before the ticks, because the kind it chooses would overwrite them.
      Fill(dialog, name, c.kind, "[a].s(*k)", "[b].t(*k)");
      dialog.ExtraCheck->setChecked(c.extra);
      dialog.UnlikeCheck->setChecked(c.unlike);
      dialog.LikeCheck->setChecked(c.like);
      Save(dialog);
    }
    EXPECT_EQ(Rows("SELECT ACTION_CODE FROM DATA_TRANS_JOB WHERE JOB_NAME = '" + name + "'"),
              std::vector<std::string>{std::to_string(c.code)})
        << c.kind;
    DlgDataTrans reloaded;
    // The kind is left empty, so the one checked next comes from the stored row.
    reloaded.Init("7", name, "");
    EXPECT_EQ(reloaded.JobTypeCmb->currentText().toStdString(), c.kind);
    if (c.code == 0 && std::string(c.kind) != "TRANSFER_DATA") continue;  // no boxes to read back
    EXPECT_EQ(reloaded.ExtraCheck->isChecked(), c.extra) << name;
    EXPECT_EQ(reloaded.UnlikeCheck->isChecked(), c.unlike) << name;
    // A transfer's code has no bit for like, so there is nothing to compare for that kind.
    if (std::string(c.kind) == "DELETE_DATA") {
      EXPECT_EQ(reloaded.LikeCheck->isChecked(), c.like) << name;
    }
  }
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(DataTransDialog, NoKindStoresAnEmptyType) {
  DlgDataTrans dialog;
  dialog.Init("7", "", "");
  dialog.show();
  dialog.jobNameTxt->setText("kindless");
  dialog.TxtStable->setText("[a].s(*k)");
  dialog.TxtDtable->setText("[b].t(*k)");
  // Ticked on purpose: without a kind the tick has no bit, and the code stays 0.
  dialog.ExtraCheck->setChecked(true);
  Save(dialog);
  // The square brackets make the empty type visible in the result.
  EXPECT_EQ(Rows("SELECT '[' || JOB_TYPE || ']' || ACTION_CODE FROM DATA_TRANS_JOB"), std::vector<std::string>{"[]0"});
  QTest::mouseClick(dialog.SwitchCmd, Qt::LeftButton);
  dialog.LogFileTxt->setText(QString::fromStdString(folder() + "none.log"));
  dialog.txtResult->setPlainText("old");
  // The switch button has already turned to the run page, so this click is a run. With no kind
  // there is nothing to start, and no prompt is raised either.
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  EXPECT_EQ(dialog.txtResult->toPlainText(), "") << "only the result box is emptied";
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(DataTransDialog, SaveRefusals) {
  DlgDataTrans dialog;
  ASSERT_TRUE(dialog.Init("7", "", "COMPARE_DATA"));
  struct Case {
    std::string name, source, target, message;
  };
  // Each row breaks one rule, and the messages are compared letter by letter, so their spelling
  // has to match the dialog's. The name of two blanks counts as missing.
  const Case cases[] = {
      {"  ", "S(a)", "T(a)", "Job name is missing"},   {"j", "S(a", "T(a)", "Missing ')'."},
      {"j", "S()", "T(a)", "Missing soource fields."}, {"j", "S(a)", "T", "Missing '('."},
      {"j", "S(a)", "()", "Missig table name."},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that exactly one prompt is expected and a refusal cannot be
    // mistaken for the one before.
    desktop->boxes.clear();
    Fill(dialog, c.name, "COMPARE_DATA", c.source, c.target);
    Save(dialog);
    EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{c.message}) << c.source << " " << c.target;
  }
  EXPECT_TRUE(Jobs().empty());

  // An update of a job that has gone.
  Fill(dialog, "gone", "COMPARE_DATA", "S(a)", "T(a)");
  Save(dialog);
  DlgDataTrans reopened;
  ASSERT_TRUE(reopened.Init("7", "gone", ""));
  // The job vanishes after it was loaded, so the dialog still tries an update. It must report that
  // no row is there and not insert one.
  Repository("DELETE FROM DATA_TRANS_JOB");
  desktop->boxes.clear();
  Save(reopened);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job does not exists and cannot be updated."});
}

TEST_F(DataTransDialog, WithoutAUserNothingIsSaved) {
  // The program's user is cleared as well as the one given to Init, so no user can be picked up
  // from there.
  TheProgram().userID.clear();
  Repository(
      "INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS, TARGET_TABLE, "
      "TARGET_FIELDS) VALUES (7, 'stored', 'COMPARE_DATA', 's', 'a', 't', 'a')");
  DlgDataTrans dialog;
  // Init itself asks the question, so the answer has to be waiting.
  desktop->Answer(vbNo);
  ASSERT_TRUE(dialog.Init("", "stored", "COMPARE_DATA"));
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt,
            "As a user with no FDK database registration, you can define a \r\n"
            "temperary job and execute it, but you can neither save your job \r\n"
            "nor submit your job for later execusion. It is recommended that \r\n"
            "you should do FDK database registration now.");
  // The low three bits of a message box style hold the set of buttons; the mask drops icon and
  // default button.
  EXPECT_EQ(desktop->boxes[0].style & 7, vbYesNo);
  EXPECT_EQ(dialog.TxtStable->text(), "") << "the given job is not loaded";
  EXPECT_EQ(dialog.OpenedJobName(), "");
  Fill(dialog, "fresh", "COMPARE_DATA", "S(a)", "T(a)");
  Save(dialog);
  EXPECT_EQ(desktop->boxes.back().prompt, "You have to register to FDK database before saving any job.");
  // The one job is the row inserted above; 'fresh' was not added.
  EXPECT_EQ(Jobs().size(), 1u);
}

TEST_F(DataTransDialog, LoadShowsOnlyTheLoadedJob) {
  // The marker in the table column says that the field column holds a query. The line break in it
  // and the NULL filters and description are what the checks below look at.
  Repository(
      "INSERT INTO DATA_TRANS_JOB VALUES (7, 'by query', 'COMPARE_DATA', 0, 'SOURCE_BY_QUERY', "
      "'select k,\n v from [a].s', NULL, '[b].t', '*k, v', NULL, NULL)");
  // 40 is 8 for extra plus 32 for unlike. The filters and the description are filled so that
  // leftovers would be noticed when the other job is loaded.
  Repository(
      "INSERT INTO DATA_TRANS_JOB VALUES (7, 'plain', 'DELETE_DATA', 40, '[a].s', '*k', 'k > 1', '[b].t', "
      "'*k', 't > 2', 'described')");
  DlgDataTrans dialog;
  ASSERT_TRUE(dialog.Init("7", "plain", ""));
  dialog.show();
  EXPECT_TRUE(dialog.ExtraCheck->isChecked());
  EXPECT_TRUE(dialog.UnlikeCheck->isChecked());
  EXPECT_FALSE(dialog.LikeCheck->isChecked()) << "ACTION_CODE 40";
  EXPECT_EQ(dialog.DescTxt->toPlainText(), "described");

  // Load through the job picker: only data-service jobs are offered.
  Repository(
      "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
      "VALUES (7, 'checks', 'VALIDATION', 't', 'k')");
  std::vector<std::string> offered;
  // Set up before the click, because the click does not return until the picker is closed.
  testing::OnNextModal([&](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("ObjectCmb");
    for (int i = 0; i < combo->count(); ++i) offered.push_back(combo->itemText(i).toStdString());
    // The picker's order is not part of the check.
    std::sort(offered.begin(), offered.end());
    combo->setEditText("by query");
    QTest::mouseClick(modal->findChild<QPushButton*>("OkCmd"), Qt::LeftButton);
  });
  QTest::mouseClick(dialog.LoadCmd, Qt::LeftButton);
  // 'checks' is a job of the same user in another table and must be missing here.
  EXPECT_EQ(offered, (std::vector<std::string>{"by query", "plain"}));
  EXPECT_TRUE(dialog.QueryOption->isChecked());
  EXPECT_TRUE(dialog.TextQuery->isVisible());
  EXPECT_FALSE(dialog.TxtStable->isVisible());
  EXPECT_FALSE(dialog.TxtSFilter->isVisible());
  EXPECT_EQ(dialog.TextQuery->toPlainText(), "select k,\n v from [a].s");
  EXPECT_EQ(dialog.TxtStable->text(), "") << "the other job's texts are gone";
  EXPECT_EQ(dialog.TxtSFilter->text(), "");
  // NULL in the loaded row, so the box must be emptied of 't > 2' and not left as it was.
  EXPECT_EQ(dialog.TxtDFilter->text(), "");
  EXPECT_EQ(dialog.DescTxt->toPlainText(), "");
  EXPECT_EQ(dialog.jobNameTxt->text(), "by query");
  EXPECT_EQ(dialog.OpenedJobName(), "by query");
  testing::SaveScreenshot(dialog, "DlgDataTrans_query");

  // Saved again, the query keeps its lines and the marker.
  Save(dialog);
  EXPECT_EQ(Rows("SELECT SOURCE_TABLE || '|' || SOURCE_FIELDS FROM DATA_TRANS_JOB WHERE JOB_NAME = 'by query'"),
            std::vector<std::string>{"SOURCE_BY_QUERY|select k,\n v from [a].s"});

  // And back to the plain job: the query box goes.
  ASSERT_TRUE(dialog.Init("7", "plain", ""));
  EXPECT_FALSE(dialog.QueryOption->isChecked());
  EXPECT_EQ(dialog.TextQuery->toPlainText(), "");
  EXPECT_EQ(dialog.TxtSFilter->text(), "k > 1");
}

TEST_F(DataTransDialog, ExchangeAndTwoDialogs) {
  DlgDataTrans first;
  DlgDataTrans second;
  first.Init("7", "", "TRANSFER_DATA");
  second.Init("7", "", "DELETE_DATA");
  Fill(first, "one", "TRANSFER_DATA", "[a].s(*k)", "[b].t(*k)");
  first.TxtSFilter->setText("k > 1");
  QTest::mouseClick(first.ExchangeCmd, Qt::LeftButton);
  EXPECT_EQ(first.TxtStable->text(), "[b].t(*k)");
  EXPECT_EQ(first.TxtDtable->text(), "[a].s(*k)");
  EXPECT_EQ(first.TxtSFilter->text(), "k > 1") << "the filter stays with the source";
  // The second dialog is untouched by the exchange: texts and kind belong to each instance.
  EXPECT_EQ(second.TxtStable->text(), "");
  EXPECT_EQ(second.JobTypeCmb->currentText(), "DELETE_DATA");
  EXPECT_EQ(first.JobTypeCmb->currentText(), "TRANSFER_DATA");
}

TEST_F(DataTransDialog, RunMessagesAndTheStatusWindow) {
  DlgDataTrans dialog;
  dialog.Init("7", "", "TRANSFER_DATA");
  dialog.show();
  QTest::mouseClick(dialog.SwitchCmd, Qt::LeftButton);
  dialog.LogFileTxt->setText(QString::fromStdString(folder() + "run.log"));
  dialog.txtResult->setPlainText("old lines");
  // The tables are still empty and both transfer boxes are ticked by the kind. What counts here is
  // that the status window appears, the old lines go and the busy flag is free again.
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  ASSERT_TRUE(dialog.StatusWindow());
  EXPECT_TRUE(dialog.StatusWindow()->isVisible());
  EXPECT_EQ(dialog.txtResult->toPlainText(), "") << "a run empties the result box first";
  EXPECT_FALSE(TheProgram().FdkIsBusy);

  // No box checked: the warning, and the run goes on with no bits.
  dialog.ExtraCheck->setChecked(false);
  dialog.UnlikeCheck->setChecked(false);
  dialog.TxtStable->setText("[nowhere].s(*k)");
  dialog.TxtDtable->setText("[nowhere].t(*k)");
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  // The prompts were not cleared after the first run, so the warning in first place also shows
  // that the first run raised none. The second prompt or more comes from the run going on with an
  // alias that does not exist.
  const std::vector<std::string> prompts = desktop->Prompts();
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "You did not choose data to be transfered.");
  EXPECT_FALSE(TheProgram().FdkIsBusy);

  // While another run holds the program, nothing runs.
  desktop->boxes.clear();
  // Set by hand to play the other run. The dialog must neither start nor clear a flag it did not
  // take.
  TheProgram().FdkIsBusy = true;
  // Ticked again, so that the warning about no chosen data cannot come in place of the busy
  // message.
  dialog.ExtraCheck->setChecked(true);
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Another run is going on. Run this job when it has ended."});
  EXPECT_TRUE(TheProgram().FdkIsBusy) << "the holder keeps the flag";
}

TEST_F(DataTransDialog, ATransferRunIntoPostgreSql) {
  AddShopAlias();
  if (!AddPgAlias("pg")) GTEST_SKIP() << "no PostgreSQL fixture here";
  fdk::AliasPtr pg = TheProgram().Man().GetDbAlias("pg");
  std::shared_ptr<ado::Connection> connection = pg->GetConnection();
  // A table left over from a broken-off run would make the CREATE fail.
  connection->Execute("DROP TABLE IF EXISTS dialog_transfer_orders");
  connection->Execute(
      "CREATE TABLE dialog_transfer_orders (id integer primary key, name varchar(20), amount double precision)");
  // Id 2 exists with another name and amount, so the transfer has one row to update beside the one
  // to insert.
  connection->Execute("INSERT INTO dialog_transfer_orders VALUES (2, 'old pear', 9)");

  DlgDataTrans dialog;
  dialog.Init("7", "", "TRANSFER_DATA");
  dialog.show();
  Fill(dialog, "to pg", "TRANSFER_DATA", "[lite].orders(*id, name, amount)",
       "[pg].dialog_transfer_orders(*id, name, amount)");
  // Leaves ids 1 and 2: the first is inserted and the second overwrites 'old pear', which gives
  // the counts expected below.
  dialog.TxtSFilter->setText("id <> 3");
  // Turns to the run page; the click after the log name is the run.
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  const std::string log = folder() + "transfer.log";
  dialog.LogFileTxt->setText(QString::fromStdString(log));
  QTest::mouseClick(dialog.RunCmd, Qt::LeftButton);
  const std::vector<std::string> prompts = desktop->Prompts();
  // The text after the check is evaluated just when the check fails, so prompts[0] is not read
  // from an empty list.
  EXPECT_TRUE(prompts.empty()) << prompts[0];
  std::shared_ptr<ado::Recordset> rows = connection->Execute("SELECT id, name FROM dialog_transfer_orders ORDER BY id");
  std::vector<std::string> moved;
  for (; !rows->Eof(); rows->MoveNext()) {
    moved.push_back(vb::CStr(rows->Fields(0).Value()) + " " + vb::CStr(rows->Fields(1).Value()));
  }
  rows->Close();
  // Dropped before the remaining checks, so the table is gone whatever they find.
  connection->Execute("DROP TABLE dialog_transfer_orders");
  EXPECT_EQ(moved, (std::vector<std::string>{"1 apple", "2 pear"}));
  const std::string shown = dialog.txtResult->toPlainText().toStdString();
  EXPECT_NE(shown.find("dialog_transfer_orders"), std::string::npos) << shown;
  const std::string counts = "1 rows updated, 1 rows inserted, 0 rows deleted.";
  EXPECT_NE(shown.find(counts), std::string::npos) << shown;
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("dialog_transfer_orders"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(counts), std::string::npos) << text.str();
}

}  // namespace
}  // namespace ferrydesk
