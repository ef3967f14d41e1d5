#pragma once
// A fixed table of aliases with their kinds, standing where the library
// object's registry stands for the text-only analysis tests.

#include <string>
#include <string_view>
#include <vector>

#include "fdk/facade/alias_facts.h"
#include "fdk/facade/alias_record.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk::testing {

class TableDirectory : public AliasDirectory {
 public:
  explicit TableDirectory(std::vector<AliasFacts> aliases, AliasFacts defaultAlias = DefaultFacts())
      : aliases_(std::move(aliases)), default_(std::move(defaultAlias)) {}

  static AliasFacts DefaultFacts() {
    return {std::string(kDefaultAliasName), "/home/u/fdk/FDK.mdb", "", "", "", "Access", 2};
  }

  AliasFacts Lookup(std::string_view name) const override {
    if (name == kDefaultAliasName) return default_;
    std::string key = std::string(name);
    if (key.find("].") != std::string::npos) key = AliasOfName(key);
    for (const AliasFacts& alias : aliases_) {
      if (vb::SameName(alias.name, key)) return alias;
    }
    RaiseLibError(liberr::kAliasNotDefined, vb::Lower(key));
  }
  std::vector<AliasFacts> Registered() const override { return aliases_; }
  AliasFacts DefaultAlias() const override { return default_; }

 private:
  std::vector<AliasFacts> aliases_;
  AliasFacts default_;
};

}  // namespace fdk::testing
