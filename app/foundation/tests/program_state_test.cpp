// The program state: the loaded-forms registry and the library object.

#include <gtest/gtest.h>
#include <QDialog>

#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;

// A dialog that registers itself while it lives.
class Registered : public QDialog {
 public:
  // The body has to use key_, since key has already been moved from.
  explicit Registered(std::string key) : key_(std::move(key)) { TheProgram().LoadedForms.Add(this, key_); }
  // Remove raises error 5 for an unknown key, so the entry must still exist when the dialog is
  // destroyed.
  ~Registered() override { TheProgram().LoadedForms.Remove(key_); }

 private:
  std::string key_;
};

// The program object is shared by the tests, so each resets it before and after. Keys ignore case,
// which is why adding FrmAbout after frmAbout is a duplicate and raises 457. Deleting a form
// changes the registry, so the loop runs over a snapshot.
TEST(ProgramState, LoadedFormsKeyByNameAndUnloadFromASnapshot) {
  ResetProgram();
  FormRegistry& forms = TheProgram().LoadedForms;
  auto* about = new Registered("frmAbout");
  auto* batch = new Registered("DlgBatchJob1");
  EXPECT_EQ(forms.Count(), 2);
  EXPECT_TRUE(forms.Exists("FRMABOUT"));
  EXPECT_EQ(forms.Item("dlgbatchjob1"), batch);
  EXPECT_EQ(ErrorNumberOf([&] { forms.Add(about, "FrmAbout"); }), 457);
  EXPECT_EQ(ErrorNumberOf([&] { forms.Remove("DlgSort"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { forms.Item("DlgSort"); }), 5);
  // The main window's unload: each form's end removes its own entry.
  for (const QPointer<QWidget>& form : forms.Snapshot()) delete form.data();
  EXPECT_EQ(forms.Count(), 0);
  ResetProgram();
}

TEST(ProgramState, NoLibraryObjectRaises91) {
  ResetProgram();
  // Without a library object the accessor raises instead of handing out a null reference.
  EXPECT_EQ(ErrorNumberOf([] { TheProgram().Man(); }), 91);
  EXPECT_EQ(TheProgram().ClipboardFormat, "FixedText");
  ResetProgram();
}

using ProgramOnAFolder = testing::ProgramFixture;

TEST_F(ProgramOnAFolder, TheRepositoryConnectionComesThroughTheLibrary) {
  auto connection = TheProgram().GetFdkConnection();
  ASSERT_TRUE(connection);
  // A second request gives the same shared connection, not a newly opened one.
  EXPECT_EQ(TheProgram().GetFdkConnection(), connection);
}

}  // namespace
}  // namespace ferrydesk
