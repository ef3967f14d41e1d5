#pragma once
// The connections of one application database's ODBC links, kept open
// between statements. Every statement that names a server's table links it
// anew; a new session costs the server's log-in each time (a password
// exchange on PostgreSQL), which a job of many short statements pays again
// and again. A connection is kept only while idle, at most a few a data
// source and a minute each, and all close with the database.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "odbc/handle.h"

namespace appdb {

struct OdbcLink {
  OdbcLink() = default;
  OdbcLink(OdbcLink&&) noexcept = default;
  // The connection goes before its environment, also when one is replaced.
  OdbcLink& operator=(OdbcLink&& other) noexcept {
    dbc.reset();
    env = std::move(other.env);
    dbc = std::move(other.dbc);
    return *this;
  }
  odbc::EnvHandle env;  // declared first: destroyed after its connection
  odbc::DbcHandle dbc;
};

class OdbcLinks {
 public:
  // An idle connection made with this connection text, or none.
  std::optional<OdbcLink> Take(const std::string& connectText);
  // A connection with no statement or transaction open, for the next link.
  void Give(const std::string& connectText, OdbcLink link);

 private:
  struct Idle {
    OdbcLink link;
    std::chrono::steady_clock::time_point since;
  };
  void DropExpired(std::chrono::steady_clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, std::vector<Idle>> idle_;
};

}  // namespace appdb
