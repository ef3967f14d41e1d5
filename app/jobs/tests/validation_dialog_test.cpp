/*
 * Drives the validation dialog through its widgets: the tests fill text boxes, click buttons, then
 * compare the two lists, the prompts that desktop recorded and the rows in the repository. A job
 * is defined first, then saved or loaded by its name, and run from a second view that writes to a
 * log file. Prompts pile up in desktop->boxes during a test, so an expectation covers all of them
 * since the last clear(). An answer to a question has to be queued before the click that raises
 * it.
 */
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "fdk/foundation/program_folder.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_expr_editor.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

// A rule and its message belong together by row number, so both lists are read in row order and
// compared index by index.
std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}

// The helpers act as a user would, so the checks behind the buttons run as well; desktop,
// folder(), Rows() and Repository() are inherited.
class ValidationDialog : public testing::JobDialogsFixture {
 protected:
  void TearDown() override {
    // Deleting a null pointer does nothing in C++, so neither line needs a check first.
    delete DlgColEdit2::Existing();
    delete dlgExprEditor::Existing();
    JobDialogsFixture::TearDown();
  }
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Overwrites both boxes before the click, so no text left from a selected row or a refused rule
  // gets in.
  static void AddRule(DlgValidation& d, const std::string& rule, const std::string& message) {
    d.RuleTxt->setText(QString::fromStdString(rule));
    d.MessageTxt->setText(QString::fromStdString(message));
    Click(d.AddRuleCmd);
  }
  static void Define(DlgValidation& d, const std::string& name) {
    d.JobNameTxt->setText(QString::fromStdString(name));
    d.TableTxt->setText("[lite].orders");
    d.KFieldTxt->setText("id");
  }
  // Gives one text per rule in RULE_NO order, such as "1|a|A". The inner join leaves out rules
  // whose job row is gone. The name is pasted between single quotes, so it must not contain one.
  std::vector<std::string> StoredRules(const std::string& job) const {
    return Rows(
        "SELECT r.RULE_NO || '|' || r.RULE || '|' || r.ERROR_MESSAGE FROM VALIDATION_RULE r JOIN VALIDATION_JOB "
        "j ON j.JOB_ID = r.JOB_ID WHERE j.JOB_NAME = '" +
        job + "' ORDER BY r.RULE_NO");
  }
};

TEST_F(ValidationDialog, RulesAreEditedInPairs) {
  DlgValidation dialog;
  ASSERT_TRUE(dialog.Init("7", ""));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Validation (Rule Defining)");
  EXPECT_FALSE(dialog.UserFunOption->isVisible());
  EXPECT_FALSE(dialog.ResultTxt->isVisible());
  EXPECT_FALSE(dialog.DeleteCmd->isEnabled());
  // Rule and message are both filled here; the missing definition alone is enough for the refusal.
  AddRule(dialog, "x > 0", "x");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Blank entries are not allowed"}) << "no table yet";
  Define(dialog, "j");
  // Adding trims both texts, which the next calls rely on: "X > 0" then equals the stored "x > 0"
  // when letter case is ignored, and a message of one space counts as blank.
  AddRule(dialog, "  x > 0 ", " x must be positive ");
  AddRule(dialog, "X > 0", "again");
  AddRule(dialog, "y > 0", " ");
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Blank entries are not allowed", "Rule is already in list.",
                                                          "Blank entries are not allowed"}));
  AddRule(dialog, "y > 0", "y");
  AddRule(dialog, "z > 0", "z");
  EXPECT_EQ(Texts(dialog.RuleLst), (std::vector<std::string>{"x > 0", "y > 0", "z > 0"}));
  EXPECT_EQ(Texts(dialog.ErrorLst), (std::vector<std::string>{"x must be positive", "y", "z"}));
  EXPECT_EQ(dialog.RuleTxt->text(), "");
  testing::SaveScreenshot(dialog, "DlgValidation_rules");

  // Selecting a row copies its pair into the boxes and enables Delete.
  dialog.RuleLst->setCurrentRow(1);
  EXPECT_TRUE(dialog.DeleteCmd->isEnabled());
  EXPECT_EQ(dialog.MessageTxt->text(), "y");
  dialog.RuleTxt->setText(" y >= 0 ");
  dialog.MessageTxt->setText("");
  // Edit, unlike Add, neither trims nor refuses an empty message.
  Click(dialog.EditCmd);
  EXPECT_EQ(Texts(dialog.RuleLst)[1], " y >= 0 ") << "edits go in as they stand";
  EXPECT_EQ(Texts(dialog.ErrorLst)[1], "");
  dialog.RuleLst->setCurrentRow(0);
  // Row 0 has to leave both lists; if only the rule went, every later message would sit beside the
  // wrong rule.
  Click(dialog.DeleteCmd);
  EXPECT_EQ(Texts(dialog.RuleLst), (std::vector<std::string>{" y >= 0 ", "z > 0"}));
  EXPECT_EQ(Texts(dialog.ErrorLst), (std::vector<std::string>{"", "z"}));
  EXPECT_EQ(dialog.RuleTxt->text(), "");

  // A user-function rule carries one blank as its message.
  dialog.UserFunOption->setChecked(true);
  EXPECT_FALSE(dialog.MessageTxt->isEnabled());
  EXPECT_FALSE(dialog.ErrorLst->isEnabled());
  // The typed message is dropped, not refused: the list receives " " in its place, so the two
  // lists stay equally long.
  AddRule(dialog, "Small(id)", "ignored");
  EXPECT_EQ(Texts(dialog.ErrorLst).back(), " ");
}

TEST_F(ValidationDialog, SaveLoadAndRename) {
  auto dialog = std::make_unique<DlgValidation>();
  ASSERT_TRUE(dialog->Init("7", ""));
  Define(*dialog, "Checks");
  // Quotes and question marks are the characters that SQL text and parameter markers use, so these
  // texts show that storing and reading leave them alone.
  AddRule(*dialog, "name <> 'O''Brien' and name <> '?'", "it's \"?\"");
  AddRule(*dialog, "id > ?", "marks ? stay");
  Click(dialog->SaveCmd);
  EXPECT_TRUE(desktop->Prompts().empty());
  // The first save does not turn this into a loaded job, so a second one counts as another new job
  // under a taken name.
  Click(dialog->SaveCmd);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job name is used already. CHoose another."});
  EXPECT_EQ(StoredRules("Checks"),
            (std::vector<std::string>{"1|name <> 'O''Brien' and name <> '?'|it's \"?\"", "2|id > ?|marks ? stay"}));

  // Loaded twice, each rule is listed once.
  dialog = std::make_unique<DlgValidation>();
  // Init with a name already loads the job, and "checks" finds "Checks"; the Load click below is
  // therefore the second load and must replace the lists, not append to them.
  ASSERT_TRUE(dialog->Init("7", "checks"));
  dialog->JobNameTxt->setText("checks");
  Click(dialog->LoadCmd);
  EXPECT_EQ(Texts(dialog->RuleLst), (std::vector<std::string>{"name <> 'O''Brien' and name <> '?'", "id > ?"}));
  EXPECT_EQ(Texts(dialog->ErrorLst)[0], "it's \"?\"");
  EXPECT_FALSE(dialog->UserFunOption->isChecked());

  // A save under the name in other letter case updates and keeps the stored name.
  dialog->JobNameTxt->setText("CHECKS");
  AddRule(*dialog, "amount > 0", "amount");
  // The box decides the job type at saving, so the update also turns VALIDATION into
  // VALIDATION_UDF.
  dialog->UserFunOption->setChecked(true);
  desktop->boxes.clear();
  Click(dialog->SaveCmd);
  EXPECT_TRUE(desktop->Prompts().empty());
  EXPECT_EQ(Rows("SELECT JOB_NAME || '|' || JOB_TYPE FROM VALIDATION_JOB"),
            std::vector<std::string>{"Checks|VALIDATION_UDF"});
  EXPECT_EQ(StoredRules("Checks").size(), 3u);

  // Renamed: No keeps one job; Yes stores a second job with the rules of now.
  dialog->JobNameTxt->setText("copy");
  desktop->Answer(vbNo);
  Click(dialog->SaveCmd);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VALIDATION_JOB"), std::vector<std::string>{"1"});
  // Three rules are listed by now; dropping one before the second save tells the jobs apart, two
  // rules for "copy" against three for "Checks".
  dialog->RuleLst->setCurrentRow(0);
  Click(dialog->DeleteCmd);
  desktop->Answer(vbYes);
  Click(dialog->SaveCmd);
  EXPECT_EQ(desktop->boxes.back().prompt, "You have changed jobname. DO you want to save it as new job?");
  EXPECT_EQ(StoredRules("copy").size(), 2u);
  EXPECT_EQ(StoredRules("Checks").size(), 3u) << "the old job keeps its rules";

  // Loading the user-function job checks the box again.
  DlgValidation again;
  ASSERT_TRUE(again.Init("7", "Checks"));
  EXPECT_TRUE(again.UserFunOption->isChecked());
  EXPECT_FALSE(again.MessageTxt->isEnabled());
}

TEST_F(ValidationDialog, FailedLoadsChangeNothing) {
  // The row is inserted directly to get a NULL table name into the repository.
  Repository(
      "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
      "VALUES (7, 'bare', 'VALIDATION', NULL, 'id')");
  DlgValidation dialog;
  ASSERT_TRUE(dialog.Init("7", "bare"));
  EXPECT_EQ(dialog.TableTxt->text(), "") << "a stored NULL";
  EXPECT_EQ(dialog.KFieldTxt->text(), "id");
  // A table is needed before a rule can be added. These unsaved edits are also what the two failed
  // loads below must leave in place.
  dialog.TableTxt->setText("[lite].orders");
  AddRule(dialog, "a", "A");
  dialog.JobNameTxt->setText("missing");
  Click(dialog.LoadCmd);
  dialog.JobNameTxt->setText("  ");
  Click(dialog.LoadCmd);
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Cannot load missing", "Nothing to load."}));
  EXPECT_EQ(dialog.LoadedJobName(), "bare");
  EXPECT_EQ(dialog.TableTxt->text(), "[lite].orders");
  EXPECT_EQ(Texts(dialog.RuleLst), std::vector<std::string>{"a"});
  EXPECT_FALSE(dialog.UserFunOption->isChecked());

  // Without a user, Load and Save each stop at a message of their own. Prompts raised by Init are
  // cleared first, so just these two are compared.
  TheProgram().userID.clear();
  DlgValidation nobody;
  desktop->Answer(vbNo);
  nobody.Init("", "bare");
  desktop->boxes.clear();
  nobody.JobNameTxt->setText("bare");
  Click(nobody.LoadCmd);
  Click(nobody.SaveCmd);
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{
                                    "Blank user id.", "You have to register to FDK database before saving any job."}));
}

TEST_F(ValidationDialog, ASaveFailingMidwayKeepsTheStoredJob) {
  DlgValidation dialog;
  ASSERT_TRUE(dialog.Init("7", ""));
  Define(dialog, "whole");
  AddRule(dialog, "a", "A");
  Click(dialog.SaveCmd);
  DlgValidation loaded;
  ASSERT_TRUE(loaded.Init("7", "whole"));
  // The trigger lets rule 1 through and aborts on rule 2, so the save fails after part of its work
  // may be done. Key fields and rules must both return to their old state, which takes one
  // transaction around the whole save.
  Repository(
      "CREATE TRIGGER no_second BEFORE INSERT ON VALIDATION_RULE WHEN NEW.RULE_NO = 2 "
      "BEGIN SELECT RAISE(ABORT, 'no second rule'); END");
  loaded.KFieldTxt->setText("id, name");
  AddRule(loaded, "b", "B");
  Click(loaded.SaveCmd);
  // Stops the test here when no box came up, since the next line reads boxes[0].
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_NE(desktop->boxes[0].prompt.find("no second rule"), std::string::npos) << desktop->boxes[0].prompt;
  EXPECT_EQ(Rows("SELECT KEY_FIELDS FROM VALIDATION_JOB"), std::vector<std::string>{"id"});
  EXPECT_EQ(StoredRules("whole"), std::vector<std::string>{"1|a|A"});
}

TEST_F(ValidationDialog, ViewsKeepTheirTextsAndRunsAccumulate) {
  AddShopAlias();
  DlgValidation dialog;
  ASSERT_TRUE(dialog.Init("7", ""));
  dialog.show();
  // DoCmd has two roles: in the rules view it checks the definition and switches to the execution
  // view, and there it runs the job. A first run therefore takes two clicks.
  Click(dialog.DoCmd);
  Define(dialog, "my job");
  Click(dialog.DoCmd);
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Blank entries are not allowed", "No rule in rule list."}));
  AddRule(dialog, "id > 0", "no id");
  Click(dialog.DoCmd);
  EXPECT_TRUE(dialog.InExecutionView());
  EXPECT_EQ(dialog.windowTitle(), "Validation (Execution)");
  EXPECT_EQ(dialog.Label7->text(), "Log File");
  EXPECT_EQ(dialog.DoCmd->text(), "Run");
  EXPECT_EQ(dialog.SwitchCmd->text(), "Show Rules");
  EXPECT_EQ(dialog.ResultFrame->title(), "Validation Result");
  // One text box serves both views, as job name and as log file name. Each view's text is kept
  // while the other shows, as the two switches further down confirm.
  EXPECT_EQ(dialog.JobNameTxt->text(), "");
  EXPECT_FALSE(dialog.SaveCmd->isVisible());
  EXPECT_TRUE(dialog.ResultTxt->isVisible());
  // Positions are given in twips and converted, so the expectation uses the same conversion and
  // not fixed pixel numbers.
  EXPECT_EQ(dialog.ResultTxt->geometry().top(), TwipsToPixels(240));
  EXPECT_EQ(dialog.ResultTxt->geometry().height(), TwipsToPixels(3855));

  desktop->boxes.clear();
  Click(dialog.DoCmd);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Log file name is blank"});
  const std::string log = folder() + "validation.log";
  dialog.JobNameTxt->setText(QString::fromStdString(log));
  Click(dialog.SwitchCmd);
  EXPECT_EQ(dialog.JobNameTxt->text(), "my job");
  EXPECT_TRUE(dialog.UserFunOption->isVisible()) << "shown once the views have switched";
  Click(dialog.SwitchCmd);
  EXPECT_EQ(dialog.JobNameTxt->text().toStdString(), log);

  Click(dialog.DoCmd);
  EXPECT_EQ(dialog.ResultTxt->toPlainText(), "Validation check is ok");
  EXPECT_FALSE(TheProgram().FdkIsBusy);
  testing::SaveScreenshot(dialog, "DlgValidation_result");

  // A rule two rows break: the library's lines, under the first run's.
  Click(dialog.SwitchCmd);
  AddRule(dialog, "amount > 2", "small amount");
  // The first click returns to the execution view, the second runs.
  Click(dialog.DoCmd);
  Click(dialog.DoCmd);
  const std::string shown = dialog.ResultTxt->toPlainText().toStdString();
  // rfind with position 0 matches at the very start only, so this proves that the earlier run's
  // text still stands first.
  EXPECT_EQ(shown.rfind("Validation check is ok\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("Row(1): small amount"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Row(2): small amount"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Row(3)"), std::string::npos) << shown;
  std::ifstream file(log);
  std::stringstream written;
  written << file.rdbuf();
  EXPECT_NE(written.str().find("Row(1): small amount"), std::string::npos) << written.str();
  // The one prompt is the blank log file name from above; nothing has been cleared since.
  EXPECT_TRUE(desktop->Prompts().size() == 1u) << "no box from the runs";

  // Clear in the execution view empties the result only.
  dialog.ClearCmd_Click();
  EXPECT_EQ(dialog.ResultTxt->toPlainText(), "");
  EXPECT_EQ(dialog.RuleLst->count(), 2);
}

TEST_F(ValidationDialog, AUserFunctionRun) {
  AddShopAlias();
  {
    // The inner block ends the handle's life before the dialog runs the function.
    auto db = appdb::Database::Open(fdk::UserFunDbPath());
    db->ExecuteSqlite(
        "INSERT INTO USER_FUNCTION (FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY) "
        "VALUES ('Small', 'n', 'boolean', 'n < 3')");
  }
  DlgValidation dialog;
  ASSERT_TRUE(dialog.Init("7", ""));
  Define(dialog, "udf");
  dialog.UserFunOption->setChecked(true);
  // An empty message is accepted in this mode and stored as one blank, hence the trailing space in
  // "1|Small(id)| ".
  AddRule(dialog, "Small(id)", "");
  Click(dialog.SaveCmd);
  EXPECT_EQ(Rows("SELECT JOB_TYPE FROM VALIDATION_JOB"), std::vector<std::string>{"VALIDATION_UDF"});
  EXPECT_EQ(StoredRules("udf"), std::vector<std::string>{"1|Small(id)| "});
  Click(dialog.DoCmd);
  dialog.JobNameTxt->setText(QString::fromStdString(folder() + "udf.log"));
  Click(dialog.DoCmd);
  const std::string shown = dialog.ResultTxt->toPlainText().toStdString();
  // The body n < 3 is true for an id of 1 and false for 3, so Row(3) is reported and Row(1) is
  // not.
  EXPECT_NE(shown.find("Row(3)"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Row(1)"), std::string::npos) << shown;
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts()[0];
}

// A table the alias does not have: the message names it as the job does,
// in the box and in the validation's log, for both kinds of rule.
TEST_F(ValidationDialog, AMissingTableIsNamedAsWritten) {
  AddShopAlias();
  for (const bool userFunctions : {false, true}) {
    SCOPED_TRACE(userFunctions);
    // desktop outlives each pass of the loop, so the first pass's box would break the count of one
    // in the second.
    desktop->boxes.clear();
    DlgValidation dialog;
    ASSERT_TRUE(dialog.Init("7", ""));
    dialog.show();
    Define(dialog, "missing");
    dialog.TableTxt->setText("[lite].NOPE");
    dialog.UserFunOption->setChecked(userFunctions);
    AddRule(dialog, "id > 0", "no id");
    Click(dialog.DoCmd);
    // Each pass has its own log file, so the lines compared below come from that pass alone.
    const std::string log = folder() + (userFunctions ? "udf-missing.log" : "missing.log");
    dialog.JobNameTxt->setText(QString::fromStdString(log));
    Click(dialog.DoCmd);
    ASSERT_EQ(desktop->boxes.size(), 1u);
    const std::string message = desktop->boxes[0].prompt;
    EXPECT_NE(message.find("[lite].NOPE"), std::string::npos) << message;
    EXPECT_EQ(message.find("fdx_"), std::string::npos) << message;
    // Box, log and result view must carry the identical text, and the log nothing besides it.
    EXPECT_EQ(testing::FileLines(log), std::vector<std::string>{message});
    EXPECT_EQ(dialog.ResultTxt->toPlainText().toStdString(), message);
    EXPECT_FALSE(TheProgram().Man().LogFileReady());
  }
}

}  // namespace
}  // namespace ferrydesk
