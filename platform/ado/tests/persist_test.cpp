/*
 * Checks that a recordset saved as an XML rowset file opens again with the same columns and
 * values, and that rowset files in the engine's own layout are read correctly. Each test works in
 * its own scratch directory: it either builds a recordset and saves it, or writes a literal XML
 * text there, and then opens the file in a fresh recordset to compare fields and rows. The later
 * tests take the failing paths, where unreadable input and values that XML cannot hold must raise
 * the provider error and leave no open recordset or stray file behind.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ado/recordset.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/error.h"
#include "vb/variant.h"

using namespace ado;
using vb::Variant;

namespace {

using fdtest::ErrorNumberOf;

// One column of the round trip: what is passed to Append, and the value stored in the first row. A
// precision or scale of 0 means the setter is not called, so the column keeps whatever Append gave
// it.
struct TypedColumn {
  const char* name;
  int32_t type;
  int64_t size;
  uint8_t precision, scale;
  Variant value;
};

// The names, sizes and values are picked so that a lossy or careless writer shows up. The position
// in this list is also the field index the round trip test compares by, so entries may be
// reordered but the name i4 must stay, because the test treats that column specially.
std::vector<TypedColumn> EveryType() {
  // Unsigned values are held in the next wider signed type, as 65535 does not fit int16_t and
  // 4294967295 does not fit int32_t. 0.1 + 0.2 is 0.30000000000000004 as a double, so writing too
  // few digits would change it. A raw tab or newline in an XML attribute is read back as a space,
  // so the vc text survives only if those are escaped. "odd name" has a space and "1st" begins
  // with a digit, so neither can serve as an XML name as it stands.
  return {
      {"i2", adSmallInt, 0, 0, 0, int16_t{-32768}},
      {"i4", adInteger, 0, 0, 0, int32_t{2147483647}},
      {"r4", adSingle, 0, 0, 0, 1.25f},
      {"r8", adDouble, 0, 0, 0, 0.1 + 0.2},
      {"cy", adCurrency, 0, 0, 0, vb::Currency{-123456789}},
      {"dt", adDate, 0, 0, 0, vb::DateTime(1999, 12, 31, 23, 59, 58)},
      {"bit", adBoolean, 0, 0, 0, true},
      {"dec", adDecimal, 0, 18, 4, vb::Decimal{"12345678901234.5678"}},
      {"i1", adTinyInt, 0, 0, 0, int16_t{-5}},
      {"ui1", adUnsignedTinyInt, 0, 0, 0, uint8_t{250}},
      {"ui2", adUnsignedSmallInt, 0, 0, 0, int32_t{65535}},
      {"ui4", adUnsignedInt, 0, 0, 0, int64_t{4294967295LL}},
      {"i8", adBigInt, 0, 0, 0, int64_t{-9223372036854775807LL}},
      {"guid", adGUID, 0, 0, 0, "{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
      {"bin", adBinary, 4, 0, 0, vb::Bytes{0, 1, 254, 255}},
      {"ch", adChar, 10, 0, 0, "fixed     "},
      {"wch", adWChar, 3, 0, 0, "äöü"},
      {"num", adNumeric, 0, 10, 2, vb::Decimal{"-0.50"}},
      {"d", adDBDate, 0, 0, 0, vb::DateSerial(2001, 5, 17)},
      {"t", adDBTime, 0, 0, 0, vb::Date{0.75}},
      {"ts", adDBTimeStamp, 0, 0, 0, vb::DateTime(2001, 5, 17, 8, 30, 15)},
      {"vc", adVarChar, 100, 0, 0, "quotes ' \" & <tags> tab\tnew\nline"},
      {"lvc", adLongVarChar, 0, 0, 0, std::string(100000, 'x')},
      {"vwc", adVarWChar, 20, 0, 0, ""},
      {"lvwc", adLongVarWChar, 0, 0, 0, "long ünïcode"},
      {"vb", adVarBinary, 16, 0, 0, vb::Bytes{}},
      {"lvb", adLongVarBinary, 0, 0, 0, vb::Bytes(70000, 0xAB)},
      {"odd name", adInteger, 0, 0, 0, int32_t{7}},
      {"1st", adVarWChar, 5, 0, 0, "n"},
  };
}

// Saves two rows, one full and one of Nulls, and compares the reopened recordset with the one
// still in memory, first the field definitions and then the values.
TEST(Persistence, EveryTypeRoundTrips) {
  fdtest::ScratchDir dir;
  auto cols = EveryType();
  auto rs = Recordset::Create();
  for (const auto& c : cols) {
    // The columns must all be appended before Open, since an open recordset refuses further ones.
    rs->Fields().Append(c.name, c.type, c.size, adFldIsNullable | adFldMayBeNull | adFldUpdatable);
    // For example dec gets precision 18 and scale 4, and num gets 10 and 2, while the other
    // columns skip both calls.
    if (c.precision) rs->Fields(c.name).SetPrecision(c.precision);
    if (c.scale) rs->Fields(c.name).SetNumericScale(c.scale);
  }
  // This replaces the flags given to Append, so i4 loses both null flags and becomes the one
  // column that cannot stay Null in the second row.
  rs->Fields("i4").SetAttributes(adFldUpdatable | adFldFixed);  // not nullable
  rs->Open();
  rs->AddNew();
  for (const auto& c : cols) rs->Fields(c.name).SetValue(c.value);
  rs->AddNew();  // a row of Nulls
  // The column is not nullable, so the otherwise empty row needs a real value here. No Update
  // follows, so Save has to include a row whose edit is still open.
  rs->Fields("i4").SetValue(0);
  std::string path = (dir / "every.xml").string();
  rs->Save(path);

  auto back = Recordset::Create();
  back->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
  // Both counts are fatal checks, because the loops below index fields by position and read two
  // rows.
  ASSERT_EQ(back->Fields().Count(), static_cast<int32_t>(cols.size()));
  ASSERT_EQ(back->RecordCount(), 2);
  for (size_t i = 0; i < cols.size(); ++i) {
    Field& a = rs->Fields(static_cast<int32_t>(i));
    Field& b = back->Fields(static_cast<int32_t>(i));
    SCOPED_TRACE(cols[i].name);
    EXPECT_EQ(b.Name(), a.Name());
    EXPECT_EQ(b.Type(), a.Type());
    EXPECT_EQ(b.DefinedSize(), a.DefinedSize());
    EXPECT_EQ(b.Precision(), a.Precision());
    EXPECT_EQ(b.NumericScale(), a.NumericScale());
    // Only these four flags are compared. Others, such as adFldUpdatable, are masked out and may
    // differ without failing the test.
    EXPECT_EQ(b.Attributes() & (adFldIsNullable | adFldMayBeNull | adFldFixed | adFldLong),
              a.Attributes() & (adFldIsNullable | adFldMayBeNull | adFldFixed | adFldLong));
  }
  // The source recordset still stands on the second row it added, while the reopened one starts on
  // its first row, so only the source has to move.
  rs->MoveFirst();
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    EXPECT_TRUE(back->Fields(static_cast<int32_t>(i)).Value() == rs->Fields(static_cast<int32_t>(i)).Value());
  }
  back->MoveNext();
  // In the second row each column but i4 must come back as Null. That differs from an empty value:
  // the vb column holds zero bytes in the first row and Null here.
  for (size_t i = 0; i < cols.size(); ++i)
    if (std::string(cols[i].name) != "i4") {
      EXPECT_TRUE(back->Fields(static_cast<int32_t>(i)).Value().isNull()) << cols[i].name;
    }
}

// Save writes the rows as they are seen, not as they are stored. From 3, 1, 2 the filter drops the
// 2 and the sort puts 1 before 3, so the file holds two rows in that order.
TEST(Persistence, SaveHonoursFilterAndSortAndReplacesTheFile) {
  fdtest::ScratchDir dir;
  auto rs = Recordset::Create();
  rs->Fields().Append("n", adInteger);
  rs->Open();
  for (int n : {3, 1, 2}) {
    rs->AddNew();
    rs->Fields("n").SetValue(n);
  }
  std::string path = (dir / "f.xml").string();
  // The target exists beforehand with text that is not XML. If Save appended to it or left part of
  // it in place, the reopening below would fail.
  fdtest::WriteFile(path, "old content");
  rs->SetFilter("n <> 2");
  rs->SetSort("n");
  rs->Save(path);
  auto back = Recordset::Create();
  // The path alone is enough here; the other arguments keep their defaults. The new recordset has
  // no filter or sort, so its count and order come purely from the file.
  back->Open(path);
  ASSERT_EQ(back->RecordCount(), 2);
  EXPECT_EQ(vb::CLng((*back)["n"]), 1);
  back->MoveNext();
  EXPECT_EQ(vb::CLng((*back)["n"]), 3);
}

// A result schema file as the engine writes it, byte for byte.
const char* kEngineRowsetFile =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
    "    xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "    xmlns:rs='urn:schemas-microsoft-com:rowset'\n"
    "    xmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    "  <s:ElementType name='row' content='eltOnly'>\n"
    "  <s:AttributeType name='NAME' rs:number='1' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='string' dt:maxLength='30' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='PRICE' rs:number='2' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='number' dt:maxLength='19' rs:scale='2' rs:precision='10' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='QTY' rs:number='3' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='SMALL' rs:number='4' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='RATE' rs:number='5' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='REALV' rs:number='6' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='r4' dt:maxLength='4' rs:precision='7' rs:fixedlength='true' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='DAY' rs:number='7' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='date' dt:maxLength='6' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='HOUR' rs:number='8' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='time' dt:maxLength='6' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='STAMP' rs:number='9' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='dateTime' dt:maxLength='16' rs:scale='0' rs:precision='19' rs:fixedlength='true' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='PIC' rs:number='10' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs.long='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='MEMO' rs:number='11' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='FLAG' rs:number='12' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true' rs:maybenull='false'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='TINY' rs:number='13' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='BIG' rs:number='14' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='VB' rs:number='15' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='bin.hex' dt:maxLength='50' />\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='FB' rs:number='16' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='bin.hex' dt:maxLength='8' rs:fixedlength='true'/>\n"
    "  </s:AttributeType>\n"
    "  <s:AttributeType name='fld17' rs:number='17' rs:nullable='true' rs:write='true'>\n"
    "     <s:datatype dt:type='string' dt:maxLength='5' />\n"
    "  </s:AttributeType>\n"
    "       <s:extends type='rs:rowbase' />\n"
    "  </s:ElementType>\n"
    "</s:Schema>\n"
    "<rs:data>\n"
    "</rs:data>\n"
    "</xml>\n";

// Opens a schema with no rows and checks how each datatype element maps to a field, then adds a
// row as a caller would. PIC spells its mark rs.long and MEMO spells it rs:long, and both are
// expected as long columns.
TEST(Persistence, EngineRowsetFileOpensWithItsTypesAndTakesRows) {
  fdtest::ScratchDir dir;
  std::string path = (dir / "VORX_00_03_01.XML").string();
  fdtest::WriteFile(path, kEngineRowsetFile);
  auto rs = Recordset::Create();
  rs->SetCursorLocation(adUseClient);
  rs->Open(path, nullptr, adOpenUnspecified, adLockUnspecified, adCmdFile);
  struct Expect {
    const char* name;
    int32_t type;
    // Taken straight from dt:maxLength, so it is a count of characters for the string columns and
    // the stated storage size for the others, for example 16 for STAMP. Precision and scale are 0
    // where the file leaves them out, as for NAME.
    int64_t size;
    uint8_t precision, scale;
    // The sum of the ADO field flags: 0x04 updatable, 0x10 fixed, 0x20 nullable, 0x40 may be null,
    // 0x80 long. A plain nullable column is 0x64, a fixed one 0x74 and a long one 0xE4. FLAG says
    // rs:maybenull='false' and so lacks 0x40, which gives 0x34.
    int32_t attributes;
  } expect[] = {
      {"NAME", adVarWChar, 30, 0, 0, 0x64},
      {"PRICE", adNumeric, 19, 10, 2, 0x74},
      {"QTY", adInteger, 4, 10, 0, 0x74},
      {"SMALL", adSmallInt, 2, 5, 0, 0x74},
      {"RATE", adDouble, 8, 15, 0, 0x74},
      {"REALV", adSingle, 4, 7, 0, 0x74},
      {"DAY", adDBDate, 6, 0, 0, 0x74},
      {"HOUR", adDBTime, 6, 0, 0, 0x74},
      {"STAMP", adDBTimeStamp, 16, 19, 0, 0x74},
      {"PIC", adLongVarBinary, 2147483647, 0, 0, 0xE4},
      {"MEMO", adLongVarWChar, 1073741823, 0, 0, 0xE4},
      {"FLAG", adBoolean, 2, 0, 0, 0x34},
      {"TINY", adUnsignedTinyInt, 1, 3, 0, 0x74},
      {"BIG", adBigInt, 8, 19, 0, 0x74},
      {"VB", adVarBinary, 50, 0, 0, 0x64},
      {"FB", adBinary, 8, 0, 0, 0x74},
      {"fld17", adVarWChar, 5, 0, 0, 0x64},
  };
  // Fatal, so that the loop never asks for a field the file did not produce. Entry i of the table
  // stands for the column with rs:number i + 1.
  ASSERT_EQ(rs->Fields().Count(), static_cast<int32_t>(std::size(expect)));
  for (size_t i = 0; i < std::size(expect); ++i) {
    Field& f = rs->Fields(static_cast<int32_t>(i));
    SCOPED_TRACE(expect[i].name);
    EXPECT_EQ(f.Name(), expect[i].name);
    EXPECT_EQ(f.Type(), expect[i].type);
    EXPECT_EQ(f.DefinedSize(), expect[i].size);
    EXPECT_EQ(f.Precision(), expect[i].precision);
    EXPECT_EQ(f.NumericScale(), expect[i].scale);
    EXPECT_EQ(f.Attributes(), expect[i].attributes);
  }
  // The rs:data element is empty, so the recordset is open with its fields known but has no
  // current row until AddNew.
  EXPECT_TRUE(rs->Eof());
  // The engine wrapper then adds the rows it fetches.
  rs->AddNew();
  // Both values are given as text and take the column's type. The slashes come back as dashes
  // because the date is stored as a date and formatted anew, and PRICE keeps its last zero, 12.50,
  // under a scale of 2.
  rs->Fields("STAMP").SetValue("2001/05/17 08:30:00");
  rs->Fields("PRICE").SetValue("12.50");
  rs->Update();
  EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["STAMP"])), "2001-05-17 08:30:00");
  EXPECT_EQ(vb::CStr((*rs)["PRICE"]), "12.50");
}

// Reads rows whose attributes use both kinds of quotes, XML entities, empty texts and missing
// attributes. The cursor stands on the first row after Open, so the checks walk the three rows in
// file order with MoveNext.
TEST(Persistence, EngineRecordFileWithRows) {
  fdtest::ScratchDir dir;
  std::string path = (dir / "UPDATED_REC.XML").string();
  fdtest::WriteFile(
      path,
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
      "    xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
      "    xmlns:rs='urn:schemas-microsoft-com:rowset'\n"
      "    xmlns:z='#RowsetSchema'>\n"
      "<s:Schema id='RowsetSchema'>\n"
      "  <s:ElementType name='row' content='eltOnly'>\n"
      "  <s:AttributeType name='id' rs:number='1' rs:nullable='true' rs:write='true'>\n"
      "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\n"
      "  </s:AttributeType>\n"
      "  <s:AttributeType name='name' rs:number='2' rs:nullable='true' rs:write='true'>\n"
      "     <s:datatype dt:type='string' dt:maxLength='40' />\n"
      "  </s:AttributeType>\n"
      "  <s:AttributeType name='at' rs:number='3' rs:nullable='true' rs:write='true'>\n"
      "     <s:datatype dt:type='dateTime' dt:maxLength='16' rs:scale='0' rs:precision='19' rs:fixedlength='true' />\n"
      "  </s:AttributeType>\n"
      "  <s:AttributeType name='amt' rs:number='4' rs:nullable='true' rs:write='true'>\n"
      "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />\n"
      "  </s:AttributeType>\n"
      "       <s:extends type='rs:rowbase' />\n"
      "  </s:ElementType>\n"
      "</s:Schema>\n"
      "<rs:data>\n"
      "\t<z:row id='1' name=\"O'Neil\" at='2001/05/17 08:30:00' amt='3.140000'/>\n"
      "\t<z:row id='2' name='a &lt;b&gt;' at='' amt=''/>\n"
      "\t<z:row id='3' name=\"both ' and &quot;\"/>\n"
      "</rs:data>\n"
      "</xml>\n");
  auto rs = Recordset::Create();
  rs->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(vb::CStr((*rs)["name"]), "O'Neil");
  EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["at"])), "2001-05-17 08:30:00");
  // The file holds 3.140000; the number is compared as a double, so the padding zeros do not
  // matter.
  EXPECT_DOUBLE_EQ(vb::CDbl((*rs)["amt"]), 3.14);
  rs->MoveNext();
  EXPECT_EQ(vb::CStr((*rs)["name"]), "a <b>");
  // An empty value text of a non-text field is a NULL (the engine writes
  // NULLs as empty texts).
  EXPECT_TRUE((*rs)["at"].isNull());
  EXPECT_TRUE((*rs)["amt"].isNull());
  rs->MoveNext();
  // This attribute is enclosed in double quotes, so the apostrophe stands as it is and only the
  // double quote is written as an entity.
  EXPECT_EQ(vb::CStr((*rs)["name"]), "both ' and \"");
  // The third row has no such attribute at all, and a missing attribute is read as Null too.
  EXPECT_TRUE((*rs)["at"].isNull());
}

// The files fail at different depths: the first is not well formed, the second is well formed but
// has no schema, and the third declares an int column whose row holds the word twelve. All three
// must end in the same error number.
TEST(Persistence, BadFilesRaiseClearErrors) {
  fdtest::ScratchDir dir;
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"truncated.xml", "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema id='RowsetSchema'>"},
      {"noschema.xml", "<xml><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></xml>"},
      {"badvalue.xml",
       "<xml xmlns:s='a' xmlns:dt='b' xmlns:rs='c' xmlns:z='d'><s:Schema><s:ElementType>"
       "<s:AttributeType name='n'><s:datatype dt:type='int'/></s:AttributeType></s:ElementType></s:Schema>"
       "<rs:data><z:row n='twelve'/></rs:data></xml>"},
  };
  for (const auto& c : cases) {
    std::string path = (dir / c.name).string();
    fdtest::WriteFile(path, c.content);
    auto rs = Recordset::Create();
    // The error is caught here instead of through ErrorNumberOf because its description is checked
    // as well as its number.
    try {
      rs->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
      // Reached only if Open did not throw. The failure is recorded without leaving the test, so
      // the remaining files are still tried.
      ADD_FAILURE() << c.name << " opened";
    } catch (const fdk::Error& e) {
      EXPECT_EQ(e.number(), kProviderError) << c.name;
      EXPECT_FALSE(e.description().empty());
    }
    // A failed Open must leave the recordset closed, even where the schema could be read before
    // the bad value was met.
    EXPECT_EQ(rs->State(), adStateClosed);
  }
  auto rs = Recordset::Create();
  EXPECT_EQ(ErrorNumberOf([&] { rs->Open((dir / "missing.xml").string(), nullptr, -1, -1, adCmdFile); }),
            kProviderError);
  // Opened without adCmdFile this time. The message has to name the file, so that a user can tell
  // which one is missing.
  try {
    rs->Open((dir / "missing.xml").string());
    ADD_FAILURE() << "opened";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("missing.xml"), std::string::npos) << e.description();
  }
}

// XML 1.0 does not allow the character U+0001, not even as a character reference, so Save has no
// way to write this value and must raise an error.
TEST(Persistence, ValueWithControlCharacterIsRefusedAndNoFileLeft) {
  fdtest::ScratchDir dir;
  auto rs = Recordset::Create();
  rs->Fields().Append("s", adVarWChar, 10);
  rs->Open();
  rs->AddNew();
  // The literal is split because a hex escape takes in all the hex digits that follow: written in
  // one piece, \x01b would be the single character 0x1B.
  rs->Fields("s").SetValue(
      std::string("a\x01"
                  "b"));
  std::string path = (dir / "ctl.xml").string();
  EXPECT_EQ(ErrorNumberOf([&] { rs->Save(path); }), kProviderError);
  // The directory was empty before the Save, so this covers both the target itself and a temporary
  // file under some other name.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
