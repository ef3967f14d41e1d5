// Recordsets rendered as text, copied by columns, and pictures fitted to a
// box.

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QLabel>

#include "ado/recordset.h"
#include "ado/types.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;
using Row = std::vector<vb::Variant>;

// A disconnected recordset of text columns.
std::shared_ptr<ado::Recordset> Rows(const std::vector<std::string>& names, const std::vector<Row>& rows) {
  // Created without a connection; the columns have to be appended before Open.
  auto rs = ado::Recordset::Create();
  for (const std::string& name : names) rs->Fields().Append(name, ado::adVarWChar, 200);
  rs->Open();
  for (const Row& row : rows) {
    rs->AddNew();
    for (size_t i = 0; i < row.size(); ++i) rs->Fields(vb::Variant(static_cast<int32_t>(i))).SetValue(row[i]);
  }
  // AddNew commits the row begun before it, so only the last row still needs an Update.
  rs->Update();
  // Adding leaves the last row current. MoveFirst on an empty recordset would raise, hence the
  // check.
  if (!rows.empty()) rs->MoveFirst();
  return rs;
}

const vb::Variant kNull = vb::Variant::Null();

// A recordset of text columns and its rendering.
struct RenderCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<Row> rows;
  // The exact text expected, with its padding and line ends.
  std::string text;
};

// A column is as wide as its name or its longest trimmed value, plus one space, and the last line
// ends in a line break too. NULL is written out but neither widens the column nor gets padding, so
// in a column of width 2 it runs straight into the next value.
TEST(Rendering, ReportText) {
  RenderCase cases[] = {
      {"no rows", {"ID", "NAME"}, {}, "ID NAME \r\n"},
      {"null without padding",
       {"ID", "X"},
       {{vb::Variant("1"), vb::Variant("a")}, {kNull, vb::Variant("b")}},
       "ID X \r\n1  a \r\nNULLb \r\n"},
      {"values wider than names",
       {"a", "b"},
       {{vb::Variant("  long value "), vb::Variant("x")}},
       "a          b \r\nlong value x \r\n"},
      {"two-byte characters count once",
       {"näme", "z"},
       {{vb::Variant("äöü"), vb::Variant("1")}, {vb::Variant("ßßßßß"), vb::Variant("2")}},
       "näme  z \r\näöü   1 \r\nßßßßß 2 \r\n"},
  };
  for (const RenderCase& c : cases) {
    auto rs = Rows(c.names, c.rows);
    EXPECT_EQ(RecordsetToReportText(*rs), c.text) << c.name;
  }
}

// Unlike the report text there is no line break after the last row. A column is the longest value
// plus one space, and only a name longer than that widens it: with values of 3 the width is 4,
// which a name of 4 fills completely, while a name of 5 makes it 6.
TEST(Rendering, ClipboardText) {
  RenderCase cases[] = {
      {"no rows", {"ID", "NAME"}, {}, "ID NAME "},
      {"padded to the longest value", {"a", "b"}, {{vb::Variant("abc"), vb::Variant("x")}}, "a   b \r\nabc x "},
      // A name one longer than the longest value meets the next name.
      {"name one longer", {"abcd", "b"}, {{vb::Variant("abc"), vb::Variant("x")}}, "abcdb \r\nabc x "},
      {"name two longer", {"abcde", "b"}, {{vb::Variant("abc"), vb::Variant("x")}}, "abcde b \r\nabc   x "},
      {"null is blank", {"a", "b"}, {{kNull, vb::Variant("x")}, {vb::Variant("yy"), kNull}}, "a  b \r\n   x \r\nyy   "},
      {"two-byte characters", {"é", "b"}, {{vb::Variant("ü"), vb::Variant("x")}}, "é b \r\nü x "},
  };
  for (const RenderCase& c : cases) {
    auto rs = Rows(c.names, c.rows);
    EXPECT_EQ(RecordsetToText(*rs), c.text) << c.name;
    // Rendering uses up the recordset; a caller that needs the rows again has to move back first.
    EXPECT_TRUE(rs->Eof()) << c.name;
  }
}

TEST(Rendering, ReportTextRaisesInsteadOfAnsweringNothing) {
  auto closed = ado::Recordset::Create();
  closed->Fields().Append("a", ado::adVarWChar, 10);
  // The recordset has a column but was never opened.
  EXPECT_NE(ErrorNumberOf([&] { RecordsetToReportText(*closed); }), 0);
  EXPECT_NE(ErrorNumberOf([&] { RecordsetToText(*closed); }), 0);
}

TEST(Rendering, CopyColumnsFromTheCurrentRow) {
  auto source = Rows({"a", "b", "c"}, {{vb::Variant("a1"), vb::Variant("b1"), vb::Variant("c1")},
                                       {vb::Variant("a2"), vb::Variant("b2"), vb::Variant("c2")},
                                       {vb::Variant("a3"), vb::Variant("b3"), vb::Variant("c3")}});
  // The copy starts at the current row, so a1 is left out and two rows remain.
  source->MoveNext();
  // The list sets the order of the columns, and the space after the comma is not part of the name.
  auto copy = CopyRecordsetColumns(source, "b, a");
  EXPECT_TRUE(source->Eof());
  ASSERT_EQ(copy->Fields().Count(), 2);
  EXPECT_EQ(copy->Fields(vb::Variant(int32_t{0})).Name(), "b");
  EXPECT_EQ(copy->Fields(vb::Variant(int32_t{1})).Name(), "a");
  EXPECT_EQ(copy->Fields(vb::Variant(int32_t{0})).Type(), ado::adVarWChar);
  EXPECT_EQ(copy->Fields(vb::Variant(int32_t{0})).DefinedSize(), 200);
  // The last added row counts.
  EXPECT_EQ(copy->RecordCount(), 2);
  EXPECT_EQ(RecordsetToReportText(*copy), "b  a  \r\nb2 a2 \r\nb3 a3 \r\n");

  // The copy left the source at its end, so it has to be rewound before each further copy.
  source->MoveFirst();
  auto all = CopyRecordsetColumns(source, "");
  EXPECT_EQ(all->Fields().Count(), 3);
  EXPECT_EQ(all->RecordCount(), 3);

  source->MoveFirst();
  EXPECT_NE(ErrorNumberOf([&] { CopyRecordsetColumns(source, "a, nosuch"); }), 0);
}

vb::Bytes Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  // Declared before the buffer that writes into it, so it outlives the buffer.
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return vb::Bytes(data.begin(), data.end());
}

// The label takes the picture's 40 x 30, neither its former 10 x 10 nor the larger box.
TEST(Pictures, SmallPicturesShowUnscaled) {
  QLabel image;
  image.resize(10, 10);
  // The box is given in twips, and as variables because the function may write the size it used
  // back into them.
  int32_t width = 100 * kTwipsPerPixel, height = 80 * kTwipsPerPixel;
  ShowPictureBytes(Png(40, 30), &image, width, height);
  EXPECT_EQ(image.size(), QSize(40, 30));
  EXPECT_FALSE(image.hasScaledContents());
  // A new top-level widget starts hidden, so the function must have shown it.
  EXPECT_FALSE(image.isHidden());
}

// The width needs a factor of 100 / 200, and the same factor is applied to the height to keep the
// proportions.
TEST(Pictures, TwiceAsWideEndsHalfAsHigh) {
  QLabel image;
  int32_t width = 100 * kTwipsPerPixel, height = 100 * kTwipsPerPixel;
  ShowPictureBytes(Png(200, 100), &image, width, height);
  EXPECT_EQ(image.size(), QSize(100, 50));
  EXPECT_TRUE(image.hasScaledContents());
}

// One zero is enough to discard both box sizes: the height of 700 is replaced as well. The picture
// of 100 x 60 then fits 50 x 60 at half size, giving 50 x 30.
TEST(Pictures, AZeroBoxTakesTheControlsSize) {
  QLabel image;
  image.resize(50, 60);
  int32_t width = 0, height = 700;
  ShowPictureBytes(Png(100, 60), &image, width, height);
  EXPECT_EQ(width, 50 * kTwipsPerPixel);
  EXPECT_EQ(height, 60 * kTwipsPerPixel);
  EXPECT_EQ(image.size(), QSize(50, 30));
}

TEST(Pictures, BytesThatAreNoPictureRaise481) {
  QLabel image;
  image.resize(20, 20);
  int32_t width = 0, height = 0;
  const vb::Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  std::string description;
  EXPECT_EQ(ErrorNumberOf([&] { ShowPictureBytes(text, &image, width, height); }, &description), 481);
  EXPECT_EQ(description, "Invalid picture");
  EXPECT_EQ(ErrorNumberOf([&] { ShowPictureBytes({}, &image, width, height); }), 481);
  // Still zero, so the failure comes before the box is replaced by the control's size, and the
  // label is not resized either.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(image.size(), QSize(20, 20));
}

}  // namespace
}  // namespace ferrydesk
