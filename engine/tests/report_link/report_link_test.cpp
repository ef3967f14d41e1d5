// The engine loads the report library from its own folder when it loads.
// Each case loads the real libvorx.so in a child process, so that every
// load starts from nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "fdtest/fixtures.h"

namespace {

using ReadyFn = int32_t (*)();
using CreateFn = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

// Runs body in a child process with FERRYDESK_LIBDIR set; its result is the
// child's exit code.
int InChild(const std::string& libdir, const std::function<int(void*)>& body) {
  // The child gets its own copy of the process, so whatever it loads or sets is gone when it exits
  // and the parent's environment stays as it was.
  pid_t pid = fork();
  if (pid == 0) {
    // This must come before dlopen, because the engine looks for the report library while it is
    // being loaded.
    setenv("FERRYDESK_LIBDIR", libdir.c_str(), 1);
    void* engine = dlopen(VORX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!engine) _exit(100);
    // _exit skips the exit handlers and stream buffers inherited from the test program, which
    // would otherwise run or be written a second time. Only the low 8 bits of the result reach the
    // parent, so body should return 0 to 255 and keep clear of 100, which means the engine did not
    // load.
    _exit(body(engine));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // 200 stands for a child that did not exit by itself, for instance one ended by a signal after a
  // crash.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

int Ready(void* engine) { return reinterpret_cast<ReadyFn>(dlsym(engine, "CrystalAutoReportReady"))(); }
// The engine's failure codes are negative and an exit code is not, so the sign is turned: -3 comes
// back from the child as 3.
int Create(void* engine, intptr_t first) {
  return -reinterpret_cast<CreateFn>(dlsym(engine, "CreateCrystalRptFromRst"))(first, 2, 3, 4, 5);
}

TEST(ReportLink, LoadedFromTheEngineFolderAndCalled) {
  EXPECT_EQ(InChild(VORX_REPORT_OK_DIR, [](void* e) { return Ready(e); }), 1);
  EXPECT_EQ(InChild(VORX_REPORT_OK_DIR, [](void* e) { return Create(e, 42); }), 0);
  EXPECT_EQ(InChild(VORX_REPORT_OK_DIR, [](void* e) { return Create(e, 7); }), 3);
  // The five values arrive unchanged and in order, pointer-sized.
  EXPECT_EQ(InChild(VORX_REPORT_OK_DIR,
                    [](void* e) {
                      auto create = reinterpret_cast<CreateFn>(dlsym(e, "CreateCrystalRptFromRst"));
                      int marker = 0;
                      intptr_t pointer = reinterpret_cast<intptr_t>(&marker);
                      // A real address, -1 and INTPTR_MAX would each show a value narrowed to 32
                      // bits on the way. The results 1, 2 and 3 tell which step failed: the call,
                      // finding the library, or comparing the values.
                      if (create(42, pointer, -1, INTPTR_MAX, 0) != 0) return 1;
                      // RTLD_NOLOAD gives a handle only if the library is already loaded, so the
                      // values read are those of the copy the engine called, not of a fresh one.
                      void* report = dlopen(VORX_REPORT_OK_DIR "/libferrydesk_report.so", RTLD_NOW | RTLD_NOLOAD);
                      if (!report) return 2;
                      auto* values = static_cast<intptr_t*>(dlsym(report, "gTestReportValues"));
                      return values[0] == 42 && values[1] == pointer && values[2] == -1 && values[3] == INTPTR_MAX &&
                                     values[4] == 0
                                 ? 0
                                 : 3;
                    }),
            0);
}

// Ready answers 1 as soon as the library is loaded, even if it lacks the entry. Only Create tells
// the cases apart: -1 without a library, -2 without the entry.
TEST(ReportLink, MissingLibraryOrEntry) {
  fdtest::ScratchDir empty;
  EXPECT_EQ(InChild(empty.path().string(), [](void* e) { return Ready(e); }), 0);
  EXPECT_EQ(InChild(empty.path().string(), [](void* e) { return Create(e, 42); }), 1);
  EXPECT_EQ(InChild(VORX_REPORT_NOENTRY_DIR, [](void* e) { return Ready(e); }), 1);
  EXPECT_EQ(InChild(VORX_REPORT_NOENTRY_DIR, [](void* e) { return Create(e, 42); }), 2);
}

}  // namespace

namespace {

TEST(Exports, EveryExportByItsName) {
  void* engine = dlopen(VORX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // The test must stop here on failure: with glibc, dlsym on a null handle searches the whole
  // process instead of the engine.
  ASSERT_NE(engine, nullptr) << dlerror();
  const char* names[] = {"OpenDatabase",
                         "CloseDatabase",
                         "IsFastReadOk",
                         "IsFastWriteOk",
                         "MakeSQL",
                         "BindParamArray",
                         "Execute",
                         "FreeSQL",
                         "TransferData",
                         "BeginTrans",
                         "CommitTrans",
                         "GetActionStatus",
                         "GetLastErrorMsg",
                         "ExecuteDirect",
                         "RollbackTrans",
                         "HasResult",
                         "NextResult",
                         "NextRecord",
                         "GetFieldByIndex",
                         "GetDoubleFieldByIndex",
                         "GetDbProperty",
                         "Mimiz",
                         "PointerToLong",
                         "GetTablesFromHTML",
                         "OpenFile2",
                         "WriteFile2",
                         "CloseFile2",
                         "StringToFile",
                         "CreateCrystalRptFromRst",
                         "OpenLogFile",
                         "CloseLogFile",
                         "WriteLogFile",
                         "LogFileReady",
                         "SetLogHead",
                         "SetLogFields",
                         "OpenOkRecordFile",
                         "CloseOkRecordFile",
                         "OpenBadRecordFile",
                         "CloseBadRecordFile",
                         "CrystalAutoReportReady",
                         "WaitForTableReady",
                         "DebugPrint",
                         "PassSetting",
                         "VorxAdvise",
                         "VorxUnadvise",
                         "GetOpenErrorMsg"};
  // The names are looked up as plain C names, so an export that is renamed or loses its C linkage
  // is reported here. EXPECT lets the loop go on and list all missing names in one run.
  for (const char* name : names) EXPECT_NE(dlsym(engine, name), nullptr) << name;
  // Nothing of the engine's insides leaves the library.
  EXPECT_EQ(dlsym(engine, "_ZN4vorx5StateEv"), nullptr);
  dlclose(engine);
}

}  // namespace
