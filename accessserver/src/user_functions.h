#pragma once
// The user functions of a user-function database: the rows of its
// USER_FUNCTION table, each registered on the connection as a SQLite
// function whose body is one expression over its parameters.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace nimbrel {

enum class ResultKind { Text, Boolean, Integer };

class UserFunctions {
  struct Key {};

 public:
  explicit UserFunctions(Key);
  // Reads the table (none: no functions) and registers every row; a row
  // that fails a check is registered as a function raising its reason.
  // Throws fdk::Error when the table cannot be read.
  static std::unique_ptr<UserFunctions> Register(sqlite3* db);
  ~UserFunctions();
  UserFunctions(const UserFunctions&) = delete;
  UserFunctions& operator=(const UserFunctions&) = delete;

  // The kind of a registered function (also of one that fails when called).
  std::optional<ResultKind> KindOf(const std::string& name) const;
  // Empty for a function that works, else why it fails.
  std::string ProblemOf(const std::string& name) const;

  struct Function;

 private:
  std::vector<std::unique_ptr<Function>> functions_;
};

}  // namespace nimbrel
