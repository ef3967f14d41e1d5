#pragma once
// What statement analysis and reference rewriting need to know of an alias.
// The library object answers these from its registered DbAlias objects;
// keeping the analysis on plain values lets it stay free of connections.

#include <string>
#include <string_view>
#include <vector>

#include "fdk/foundation/alias_names.h"

namespace fdk {

struct AliasFacts {
  std::string name;      // as registered
  std::string database;  // file path or folder, without the file mask
  std::string dsn;
  std::string uid;
  std::string pwd;
  std::string dbType;
  int channelType = 0;  // 2 own ADO connection, 3 through Jet, 4 engine, 0 none
};

class AliasDirectory {
 public:
  virtual ~AliasDirectory() = default;
  // The alias as GetDbAlias finds it: exactly "fdk_default_dbalias" is the
  // default alias, "[a].t" looks up a; raises library error 44 when unknown.
  virtual AliasFacts Lookup(std::string_view name) const = 0;
  // Every registered alias in registration order (the default alias is
  // not among them).
  virtual std::vector<AliasFacts> Registered() const = 0;
  virtual AliasFacts DefaultAlias() const = 0;
};

}  // namespace fdk
