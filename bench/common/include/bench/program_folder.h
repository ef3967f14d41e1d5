#pragma once
// The program folder a benchmark runs the library in.

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "bench/common.h"
#include "fdk/foundation/program_folder.h"

namespace bench {

// A fresh program folder holding the first-run files, with FERRYDESK_HOME
// pointing at it ("/" at its end); empty, said on stderr, when they cannot
// be installed.
inline std::string MakeProgramFolder(const std::string& prefix) {
  const std::string folder = MakeWorkFolder(prefix).string() + "/";
  setenv("FERRYDESK_HOME", folder.c_str(), 1);
  if (!fdk::InstallFirstRunFiles(folder, fdk::FirstRunFolder())) {
    std::fprintf(stderr, "cannot prepare the program folder %s\n", folder.c_str());
    return {};
  }
  return folder;
}

}  // namespace bench
