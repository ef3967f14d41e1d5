// The engine frame: error texts, settings, utilities and handle checks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine_fixtures.h"
#include "engine_state.h"
#include "errors.h"
#include "vorx.h"

namespace {

// The buffer is filled with 'x' and holds no zero byte, so building the returned string depends on
// the terminator that GetLastErrorMsg writes. A caller that passes result also gets the return
// code, which the text alone does not show.
std::string Msg(int32_t c, int32_t q, int32_t code, int32_t* result = nullptr) {
  char buffer[256];
  std::memset(buffer, 'x', sizeof(buffer));
  char* p = buffer;
  int32_t r = GetLastErrorMsg(c, q, code, &p, sizeof(buffer));
  if (result) *result = r;
  return buffer;
}

// Connection and statement are -1 throughout: the texts for these codes need no open handle. The
// arguments set with SetErrorArgument are kept per code, so -17 and -29 do not disturb each other.
TEST(ErrorMessages, CodesAndArguments) {
  struct Case {
    int32_t code;
    int32_t result;
    const char* text;
  };
  const Case cases[] = {
      {3, 0, ""},
      {0, 0, ""},
      {-36, -15, ""},
      {-1, 0, "Invalid handle."},
      {-4, 0, "Invalid connection string."},
      {-22, 0, "Do not include LongVarChar/LongVarBinary field in regular query."},
      {-35, 0, "Too many files opened"},
  };
  for (const auto& c : cases) {
    int32_t result = 99;
    EXPECT_EQ(Msg(-1, -1, c.code, &result), c.text) << c.code;
    EXPECT_EQ(result, c.result) << c.code;
  }
  // "$" takes the record's latest non-empty argument, cut to 39 bytes.
  vorx::SetErrorArgument(-17, "/tmp/a.xml");
  EXPECT_EQ(Msg(-1, -1, -17), "Cannot create file /tmp/a.xml.");
  vorx::SetErrorArgument(-17, "");
  EXPECT_EQ(Msg(-1, -1, -17), "Cannot create file /tmp/a.xml.");
  vorx::SetErrorArgument(-29, std::string(50, 'a'));
  EXPECT_EQ(Msg(-1, -1, -29), "Cannot open file " + std::string(39, 'a'));
  // A cut never splits a UTF-8 character.
  vorx::SetErrorArgument(-29, std::string(38, 'a') + "\xC3\xA9");
  // The argument is 38 + 2 = 40 bytes, one over the limit. A plain cut at 39 would leave the lone
  // byte C3, so the whole character goes and 38 bytes remain.
  EXPECT_EQ(Msg(-1, -1, -29), "Cannot open file " + std::string(38, 'a'));
  // The message never overruns the caller's buffer.
  char small[8];
  char* p = small;
  // Eight bytes hold the seven letters of "Invalid" and the terminator. The return value is still
  // 0, so a caller cannot tell from it that the text was cut.
  EXPECT_EQ(GetLastErrorMsg(-1, -1, -1, &p, sizeof(small)), 0);
  EXPECT_STREQ(small, "Invalid");
}

// Running Mimiz twice with the same key gives back the first bytes, so one function both changes
// and restores. The text holds the bytes 01 and FF to show that the whole byte range survives, and
// the length is passed rather than found from a terminator.
TEST(Utilities, MimizRestoresPassSettingIsCaseBlind) {
  const std::string original = "Secret \x01\xff text";
  std::string bytes = original;
  EXPECT_EQ(Mimiz(bytes.data(), static_cast<int32_t>(bytes.size()), "Key1"), static_cast<int32_t>(bytes.size()));
  EXPECT_NE(bytes, original);
  Mimiz(bytes.data(), static_cast<int32_t>(bytes.size()), "Key1");
  EXPECT_EQ(bytes, original);
  Mimiz(bytes.data(), static_cast<int32_t>(bytes.size()), "");
  EXPECT_EQ(bytes, original);
  // A key character k changes each byte by k - 64: '@' (64) changes nothing.
  std::string at = "abc";
  Mimiz(at.data(), 3, "@@");
  EXPECT_EQ(at, "abc");
  std::string one = "A";
  Mimiz(one.data(), 1, "A");  // 'A' - 64 = 1
  // 65 combined with 1 gives 64, which is '@'. Adding would give 66, 'B', so this pins the
  // operation to an exclusive or.
  EXPECT_EQ(one, "@");

  EXPECT_EQ(DebugPrint("anything"), 1);
  int variable = 0;
  // The comparison is made at full pointer width; a result cut to 32 bits would lose the upper
  // half of a 64-bit address.
  EXPECT_EQ(PointerToLong(&variable), reinterpret_cast<intptr_t>(&variable));
}

TEST(Utilities, PassSettingRootDir) {
  EXPECT_EQ(PassSetting("rootdir", "/tmp/one/"), 0);
  EXPECT_EQ(vorx::State().rootDir, "/tmp/one/");
  EXPECT_EQ(PassSetting("RootDirectory", "/elsewhere/"), 0);
  EXPECT_EQ(PassSetting("ROOTDIR", "/tmp/two/"), 0);
  EXPECT_EQ(vorx::State().rootDir, "/tmp/two/");
  // The root folder belongs to the whole process and outlives this test, so it is put back for the
  // tests that run after it.
  PassSetting("RootDir", enginetest::DefaultRootDir().c_str());
}

// Each export is wrapped to take a connection and a statement, so one loop can drive them all;
// exports that need only a connection ignore the second number. A new export that takes a handle
// needs a row here to be covered.
TEST(Handles, EveryHandleExportRefusesBadHandles) {
  char buffer[64];
  int32_t count = 0;
  double value = 0;
  int16_t rows[4];
  using Call = std::function<int32_t(int32_t, int32_t)>;
  const std::pair<const char*, Call> calls[] = {
      {"CloseDatabase", [](int32_t c, int32_t) { return CloseDatabase(c); }},
      {"IsFastReadOk", [](int32_t c, int32_t) { return IsFastReadOk(c); }},
      {"IsFastWriteOk", [](int32_t c, int32_t) { return IsFastWriteOk(c); }},
      {"MakeSQL", [](int32_t c, int32_t) { return MakeSQL(c, "select 1"); }},
      {"BindParamArray",
       [](int32_t c, int32_t q) {
         // The arrays are left without values on purpose of the check: the handle has to be
         // refused before they are read.
         int32_t d[1];
         int64_t i[1];
         return BindParamArray(c, q, 1, "long", d, i, 1, 4);
       }},
      {"Execute", [](int32_t c, int32_t q) { return Execute(c, q, -1); }},
      {"FreeSQL", [](int32_t c, int32_t q) { return FreeSQL(c, q); }},
      {"BeginTrans", [](int32_t c, int32_t) { return BeginTrans(c); }},
      {"CommitTrans", [](int32_t c, int32_t) { return CommitTrans(c); }},
      {"RollbackTrans", [](int32_t c, int32_t) { return RollbackTrans(c); }},
      {"ExecuteDirect", [](int32_t c, int32_t) { return ExecuteDirect(c, "select 1"); }},
      {"HasResult", [](int32_t c, int32_t q) { return HasResult(c, q); }},
      {"NextResult", [&](int32_t c, int32_t q) { return NextResult(c, q, buffer, &count); }},
      {"NextRecord", [](int32_t c, int32_t q) { return NextRecord(c, q); }},
      {"GetFieldByIndex", [&](int32_t c, int32_t q) { return GetFieldByIndex(c, q, 1, buffer, sizeof(buffer)); }},
      {"GetDoubleFieldByIndex", [&](int32_t c, int32_t q) { return GetDoubleFieldByIndex(c, q, 1, &value); }},
      {"GetDbProperty", [&](int32_t c, int32_t) { return GetDbProperty(c, "DBMS_NAME", buffer, sizeof(buffer)); }},
      {"GetActionStatus", [&](int32_t c, int32_t) { return GetActionStatus(c, 0, rows, nullptr); }},
      {"WaitForTableReady", [](int32_t c, int32_t) { return WaitForTableReady(c, "t", 0, 10); }},
      {"TransferData(target)", [&](int32_t c, int32_t) { return TransferData("i", c, "s", c, &count, &count); }},
      {"GetLastErrorMsg(-5)",
       [&](int32_t c, int32_t q) {
         // With code -5 the handles are checked, unlike codes such as -4, which give their text
         // even for connection -1.
         char* p = buffer;
         return GetLastErrorMsg(c, q, -5, &p, sizeof(buffer));
       }},
  };
  // The number 7 counts as bad only while no connection with that number is open in this process,
  // so connections opened by other tests must be closed by then.
  for (int32_t handle : {50, -1, 7}) {
    for (const auto& [name, call] : calls) {
      EXPECT_EQ(call(handle, 0), -1) << name << " with connection " << handle;
    }
  }
}

}  // namespace
