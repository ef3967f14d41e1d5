/*
 * Tests the recordset in memory, with no connection behind it: moving, editing, filtering,
 * sorting, searching, chunked values and batches. Most tests start from the same five rows built
 * by People and compare the visible rows, in order, through the list of ids that Ids returns. Ids
 * moves the cursor, so a test that cares about position has to set it again afterwards. Expected
 * failures are checked by error number.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ado/recordset.h"
#include "fdtest/errors.h"
#include "vb/error.h"
#include "vb/variant.h"

using namespace ado;
using vb::Variant;

namespace {

using fdtest::ErrorNumberOf;

// id, name, amount, born: five rows, two of them with Nulls.
std::shared_ptr<Recordset> People() {
  auto rs = Recordset::Create();
  // Appended without the null flags, unlike the other columns, so each row carries an id and the
  // tests can name rows by it.
  rs->Fields().Append("id", adInteger);
  rs->Fields().Append("name", adVarWChar, 50, adFldIsNullable | adFldMayBeNull);
  rs->Fields().Append("amount", adDouble, 0, adFldIsNullable | adFldMayBeNull);
  rs->Fields().Append("born", adDBTimeStamp, 0, adFldIsNullable | adFldMayBeNull);
  rs->Fields().Append("active", adBoolean, 0, adFldIsNullable | adFldMayBeNull);
  rs->Open();
  // The members are Variants so that a row can hold Null in place of a value.
  struct Row {
    int id;
    Variant name, amount, born, active;
  } rows[] = {
      {1, "O'Brien", 10.5, vb::DateTime(2001, 5, 17, 8, 30, 0), true},
      {2, "smith", Variant::Null(), vb::DateSerial(1999, 12, 31), false},
      {3, "Adams", 250.0, Variant::Null(), true},
      {4, Variant::Null(), -3.0, vb::DateSerial(2010, 1, 1), Variant::Null()},
      {5, "Zed 50%", 99.0, vb::DateSerial(2001, 5, 17), false},
  };
  for (const auto& r : rows) {
    rs->AddNew();
    rs->Fields("id").SetValue(r.id);
    rs->Fields("name").SetValue(r.name);
    rs->Fields("amount").SetValue(r.amount);
    rs->Fields("born").SetValue(r.born);
    rs->Fields("active").SetValue(r.active);
    // Update ends the edit of the row, but the row still counts as a pending addition until
    // UpdateBatch. Tests that use CancelBatch therefore call UpdateBatch first.
    rs->Update();
  }
  // Callers rely on starting at id 1.
  rs->MoveFirst();
  return rs;
}

// Reads the rows through the current filter and sort, so the result shows both which rows are
// visible and their order. It leaves the cursor past the last row, or where it was if no row is
// visible.
std::vector<int> Ids(Recordset& rs) {
  std::vector<int> ids;
  if (rs.RecordCount() == 0) return ids;
  rs.MoveFirst();
  while (!rs.Eof()) {
    ids.push_back(vb::CLng(rs["id"]));
    rs.MoveNext();
  }
  return ids;
}

// Each end has one position beyond the rows. Stepping onto it is allowed and sets Eof or Bof; a
// further step the same way, or reading a value there, raises an error.
TEST(Recordset, FabricatedFieldsAndNavigation) {
  auto rs = People();
  EXPECT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(rs->Fields().Count(), 5);
  Field& id = rs->Fields(0);
  EXPECT_EQ(id.Type(), adInteger);
  EXPECT_EQ(id.DefinedSize(), 4);
  EXPECT_TRUE(id.Attributes() & adFldFixed);
  EXPECT_EQ(rs->Fields("NAME").DefinedSize(), 50);  // names are case-blind
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(rs->AbsolutePosition(), 1);
  rs->MoveLast();
  EXPECT_EQ(vb::CLng((*rs)["id"]), 5);
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields("id").Value(); }), adErrNoCurrentRecord);
  // Stepping back from Eof lands on the last row, not on the one before it.
  rs->MovePrevious();
  EXPECT_EQ(vb::CLng((*rs)["id"]), 5);
  rs->MoveFirst();
  rs->MovePrevious();
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(ErrorNumberOf([&] { rs->MovePrevious(); }), adErrNoCurrentRecord);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields("nope"); }), adErrItemNotFound);
  // Five fields have the indexes 0 to 4. A bad index raises the same error as an unknown name.
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields(7); }), adErrItemNotFound);
  // Values take the field's kind.
  rs->MoveFirst();
  // The text is converted when it is set, so the stored value is a Double. Text that cannot be
  // converted is refused at the same point.
  rs->Fields("amount").SetValue("12.25");
  EXPECT_EQ((*rs)["amount"].type(), vb::VarType::Double);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields("id").SetValue("not a number"); }), adErrDataConversion);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields().Append("late", adInteger); }), adErrIllegalOperation);
}

// Looking up names must follow changes to the list. With a at 0 and B at 1, deleting a moves B to
// 0, and c is then appended at 1.
TEST(Recordset, FieldsByNameAfterChangesToTheFieldList) {
  auto rs = Recordset::Create();
  rs->Fields().Append("a", adInteger);
  rs->Fields().Append("B", adInteger);
  EXPECT_EQ(rs->Fields().IndexOf("b"), 1);
  rs->Fields().Delete("a");
  rs->Fields().Append("c", adInteger);
  EXPECT_EQ(rs->Fields().IndexOf("B"), 0);
  EXPECT_EQ(rs->Fields().IndexOf("c"), 1);
  // IndexOf reports an unknown name as -1, whereas Fields raises an error for it.
  EXPECT_EQ(rs->Fields().IndexOf("a"), -1);
  EXPECT_EQ(ErrorNumberOf([&] { rs->Fields().Append("C", adInteger); }), adErrObjectInCollection);
  rs->Open();
  rs->AddNew();
  rs->Fields("C").SetValue(3);
  EXPECT_EQ(vb::CLng((*rs)["c"]), 3);
}

TEST(Recordset, EditModeFollowsAddNewEditsAndMoves) {
  auto rs = People();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  rs->Fields("name").SetValue("x");
  EXPECT_EQ(rs->EditMode(), adEditInProgress);
  rs->Update();
  EXPECT_EQ(rs->EditMode(), adEditNone);
  rs->AddNew();
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  // Setting a field in a new row does not turn the mode into adEditInProgress; it stays adEditAdd
  // until the row is finished.
  rs->Fields("id").SetValue(9);
  EXPECT_EQ(rs->EditMode(), adEditAdd);
  // Moving away finishes the added row without a call to Update.
  rs->MoveFirst();
  EXPECT_EQ(rs->EditMode(), adEditNone);
}

TEST(Recordset, EmptyRecordsetIsAtBothEnds) {
  auto rs = Recordset::Create();
  rs->Fields().Append("a", adInteger);
  // Before Open the fields exist but there is nothing to move through, so this is an error, while
  // the same call after Open is allowed.
  EXPECT_EQ(ErrorNumberOf([&] { rs->MoveFirst(); }), adErrObjectClosed);
  rs->Open();
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  rs->MoveFirst();  // allowed on an empty recordset
  EXPECT_EQ(rs->GetString(), "");
  EXPECT_EQ(ErrorNumberOf([&] { rs->Open(); }), adErrObjectOpen);
  rs->Close();
  EXPECT_EQ(rs->State(), adStateClosed);
}

TEST(Recordset, DeleteKeepsPositionLikeAdo) {
  auto rs = People();
  rs->UpdateBatch();  // the added rows become the recordset's own
  rs->MoveFirst();
  rs->MoveNext();  // id 2
  // The cursor stays on the place of the deleted row, where no value can be read. The next
  // MoveNext goes to id 3; had Delete moved on by itself, it would skip to 4.
  rs->Delete();
  EXPECT_EQ(ErrorNumberOf([&] { (void)rs->Fields("id").Value(); }), adErrNoCurrentRecord);
  rs->MoveNext();
  EXPECT_EQ(vb::CLng((*rs)["id"]), 3);
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 3, 4, 5}));
  // The deletion was still pending, so cancelling brings id 2 back in its old place.
  rs->CancelBatch();
  EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Both * and % are wildcards in LIKE, so '%e%' finds O'Brien and Zed 50%. A quote inside a text is
// doubled, or the other kind of quote goes around it. A date without a time means midnight: row 5
// equals #2001-05-17#, while row 1, at 08:30 that day, counts as later.
TEST(Recordset, FilterCriteria) {
  struct Case {
    const char* criteria;
    std::vector<int> ids;
  } cases[] = {
      {"id = 3", {3}},
      {"id >= 4", {4, 5}},
      {"id <> 1", {2, 3, 4, 5}},
      {"name = 'O''Brien'", {1}},
      {"name = \"O'Brien\"", {1}},
      {"name = 'SMITH'", {2}},  // texts compare without case
      {"name LIKE 'a*'", {3}},
      {"name LIKE '%e%'", {1, 5}},
      {"name LIKE 'Zed 50%'", {5}},
      {"name <> 'smith'", {1, 3, 5}},  // the Null name satisfies nothing
      {"amount > 0", {1, 3, 5}},       // the Null amount satisfies nothing
      {"amount < 100 AND amount > 0", {1, 5}},
      {"id = 1 OR id = 4", {1, 4}},
      {"(id = 1 OR id = 2) AND active = false", {2}},
      {"(name = 'Adams' OR name = 'smith') AND (amount > 1 OR id = 2)", {2, 3}},
      {"born = #2001-05-17#", {5}},
      {"born > #5/17/2001#", {1, 4}},
      {"born >= '2001-05-17 08:30:00'", {1, 4}},
      {"name Is Null", {4}},
      {"amount IS NOT NULL", {1, 3, 4, 5}},
      {"active = TRUE", {1, 3}},
      {"active <> true", {2, 5}},  // Null is neither true nor false
      {"[id] = 2", {2}},
      {"id = '2'", {2}},
  };
  auto rs = People();
  for (const auto& c : cases) {
    // A new filter replaces the previous one and is applied to all five rows, so the cases do not
    // depend on their order.
    rs->SetFilter(c.criteria);
    EXPECT_EQ(Ids(*rs), c.ids) << c.criteria;
    EXPECT_EQ(rs->RecordCount(), static_cast<int32_t>(c.ids.size())) << c.criteria;
  }
  rs->SetFilter(Variant(int32_t{adFilterNone}));
  EXPECT_EQ(rs->RecordCount(), 5);
  rs->SetFilter("id = 1");
  rs->SetFilter("");
  EXPECT_EQ(rs->RecordCount(), 5);
}

TEST(Recordset, BadFilterRaisesAndKeepsTheOldOne) {
  auto rs = People();
  rs->SetFilter("id > 3");
  const char* bad[] = {"id = ",       "name = 'open",        "id === 2", "(id = 1", "id = 1 AND",
                       "name LIKE 5", "born = #not a date#", "id 2"};
  // Each text is malformed in its own way: a missing value, an unclosed quote or bracket, an
  // unknown operator, a dangling AND, a LIKE without text. None of them may disturb the filter set
  // above.
  for (const char* b : bad) EXPECT_EQ(ErrorNumberOf([&] { rs->SetFilter(b); }), adErrInvalidArgument) << b;
  // A well formed criterion on an unknown field gives a different error from a syntax mistake.
  EXPECT_EQ(ErrorNumberOf([&] { rs->SetFilter("nosuch = 1"); }), adErrItemNotFound);
  EXPECT_EQ(Ids(*rs), (std::vector<int>{4, 5}));
}

TEST(Recordset, SortWithSeveralKeysAndFilterTogether) {
  auto rs = People();
  rs->SetSort("active DESC, name");
  // active: True(1,3) then False(2,5) then Null(4); names case-blind inside.
  EXPECT_EQ(Ids(*rs), (std::vector<int>{3, 1, 2, 5, 4}));
  // Null sorts below each number, so id 2 comes last when descending, after -3. In the next sort,
  // ascending by born, the Null of id 3 comes first for the same reason.
  rs->SetSort("amount DESC");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{3, 5, 1, 4, 2}));
  rs->SetSort("[born] ASC, id DESC");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{3, 2, 5, 1, 4}));
  rs->SetFilter("id > 1");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{3, 2, 5, 4}));  // the sort stays under a filter
  EXPECT_EQ(ErrorNumberOf([&] { rs->SetSort("nosuch"); }), adErrItemNotFound);
  EXPECT_EQ(ErrorNumberOf([&] { rs->SetSort("id sideways"); }), adErrInvalidArgument);
  rs->SetSort("");
  EXPECT_EQ(Ids(*rs), (std::vector<int>{2, 3, 4, 5}));
}

// Find begins at the current row unless told to skip, and a search that finds nothing ends at Eof
// going forward or at Bof going backward.
TEST(Recordset, FindBookmarkClone) {
  auto rs = People();
  rs->Find("name = 'Adams'");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(vb::CLng((*rs)["id"]), 3);
  Variant mark = rs->Bookmark();
  // Id 3 itself has an amount of 250, so without skipping a row the search would stop where it
  // already is.
  rs->Find("amount > 50", 1);  // skips the current row
  EXPECT_EQ(vb::CLng((*rs)["id"]), 5);
  rs->Find("id = 1", 0, adSearchBackward);
  EXPECT_EQ(vb::CLng((*rs)["id"]), 1);
  rs->Find("id = 42");
  EXPECT_TRUE(rs->Eof());
  // The bookmark still leads back to its row after the failed search left the cursor at Eof.
  rs->SetBookmark(mark);
  EXPECT_EQ(vb::CLng((*rs)["id"]), 3);
  // From before the first row and from past the last.
  rs->MoveFirst();
  rs->MovePrevious();
  // From Bof a forward search starts with the first row, and below, from Eof, a backward one
  // starts with the last.
  rs->Find("id = 1");
  EXPECT_EQ(vb::CLng((*rs)["id"]), 1);
  rs->MoveLast();
  rs->MoveNext();
  rs->Find("id = 5", 0, adSearchBackward);
  EXPECT_EQ(vb::CLng((*rs)["id"]), 5);
  rs->Find("id = 99", 0, adSearchBackward);
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(rs->GetString(adClipString, 1, ",", ";"), "1,O'Brien,10.5,2001-05-17 08:30:00,True;");
  rs->SetBookmark(mark);

  auto clone = rs->Clone();
  EXPECT_EQ(clone->RecordCount(), 5);
  EXPECT_EQ(vb::CLng((*clone)["id"]), 1);  // its own position
  clone->SetFilter("id = 3");
  // No Update is needed for the change to show in the other recordset, which stands on the same
  // row through the bookmark.
  clone->Fields("name").SetValue("Changed");
  EXPECT_EQ(rs->Fields("name").Value().str(), "Changed");  // the rows are shared
  EXPECT_EQ(rs->RecordCount(), 5);                         // the filter is not
}

// The arguments after the format are the number of rows, with -1 for all the rest, then the column
// separator, the row separator and the text for Null, which is why the amount of id 2 prints as a
// dash.
TEST(Recordset, GetStringClipFormat) {
  auto rs = People();
  rs->SetFilter("id <= 2");
  EXPECT_EQ(rs->GetString(adClipString, -1, ";", "|", "-"),
            "1;O'Brien;10.5;2001-05-17 08:30:00;True|2;smith;-;1999-12-31 00:00:00;False|");
  // GetString moves the cursor past the rows it writes, so one row read from the start leaves it
  // on id 2.
  EXPECT_TRUE(rs->Eof());
  rs->MoveFirst();
  EXPECT_EQ(rs->GetString(adClipString, 1, ",", "\n", " "), "1,O'Brien,10.5,2001-05-17 08:30:00,True\n");
  EXPECT_EQ(vb::CLng((*rs)["id"]), 2);
}

// Chunks appended one after another to the same field are joined into one value.
TEST(Recordset, ChunksOfLongFields) {
  auto rs = Recordset::Create();
  rs->Fields().Append("memo", adLongVarWChar, 0, adFldIsNullable);
  rs->Fields().Append("blob", adLongVarBinary, 0, adFldIsNullable);
  EXPECT_TRUE(rs->Fields("memo").Attributes() & adFldLong);
  rs->Open();
  rs->AddNew();
  rs->Fields("memo").AppendChunk("héllo ");
  rs->Fields("memo").AppendChunk("world");
  rs->Fields("blob").AppendChunk(vb::Bytes{1, 2, 3});
  rs->Fields("blob").AppendChunk(vb::Bytes{4, 5});
  rs->Fields("blob").AppendChunk("67");  // a text piece lands as its bytes
  rs->Update();
  rs->MoveFirst();
  // The size is in bytes: the text has 11 characters, and é takes two bytes in UTF-8.
  EXPECT_EQ(rs->Fields("memo").ActualSize(), 12);
  std::string text;
  // Each GetChunk goes on where the last one ended and returns Null once the value is used up,
  // which ends the loop.
  for (Variant c = rs->Fields("memo").GetChunk(2); !c.isNull(); c = rs->Fields("memo").GetChunk(2)) text += c.str();
  EXPECT_EQ(text, "héllo world");
  vb::Bytes bytes;
  for (Variant c = rs->Fields("blob").GetChunk(2); !c.isNull(); c = rs->Fields("blob").GetChunk(2))
    bytes.insert(bytes.end(), c.bytes().begin(), c.bytes().end());
  EXPECT_EQ(bytes, (vb::Bytes{1, 2, 3, 4, 5, '6', '7'}));
  // A first AppendChunk after moving replaces the value.
  rs->MoveFirst();
  rs->Fields("memo").AppendChunk("new");
  EXPECT_EQ(rs->Fields("memo").Value().str(), "new");
}

TEST(Recordset, PendingFilterAndBatchWithoutConnection) {
  auto rs = People();
  // Makes the five rows the settled state. Otherwise they would be pending additions themselves,
  // and both the pending filter and CancelBatch below would take them in.
  rs->UpdateBatch();
  rs->MoveFirst();
  rs->Fields("amount").SetValue(1.0);
  // The value from before the pending change stays available until the batch is settled.
  EXPECT_DOUBLE_EQ(vb::CDbl(rs->Fields("amount").OriginalValue()), 10.5);
  rs->AddNew();
  rs->Fields("id").SetValue(6);
  rs->SetFilter(Variant(int32_t{adFilterPendingRecords}));
  EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 6}));
  rs->SetFilter(Variant(int32_t{adFilterNone}));
  // Cancelling undoes both kinds of change at once: the added id 6 disappears and the amount of id
  // 1 goes back from 1 to 10.5.
  rs->CancelBatch();
  EXPECT_EQ(Ids(*rs), (std::vector<int>{1, 2, 3, 4, 5}));
  rs->MoveFirst();
  EXPECT_DOUBLE_EQ(vb::CDbl((*rs)["amount"]), 10.5);
}

}  // namespace
