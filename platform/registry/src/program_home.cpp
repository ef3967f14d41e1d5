/*
 * Works out the program folder from environment variables, with the password database as a last
 * source for the home folder. An empty variable counts the same as an unset one.
 */
#include "registry/program_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fdk {
namespace {

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  // sysconf gives -1 when there is no fixed limit; the buffer then gets 16384 bytes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r can return 0 and still find no entry, so found is checked too. pw_dir points into
  // buffer and is copied into the result before that is freed.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

std::string ProgramHomeFromEnvironment() {
  std::string home = EnvValue("FERRYDESK_HOME");
  // Made absolute: the program changes its current folder to this one.
  if (!home.empty()) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(home, error);
    // If no absolute path can be formed, the value is used as given.
    return WithSlash(error ? home : absolute.lexically_normal().string());
  }
  // Relative values of XDG_DATA_HOME are invalid and ignored.
  std::string data = EnvValue("XDG_DATA_HOME");
  if (!data.empty() && data.front() == '/') return WithSlash(data) + "ferrydesk/";
  return WithSlash(HomeFolder()) + ".local/share/ferrydesk/";
}

}  // namespace fdk
