#pragma once
// One Jet statement under translation, shared by the translator's parts:
// references (jet_references), expressions (jet_expressions) and statement
// forms (jet_statements). jet_translator.cpp runs them in order.

#include <map>
#include <set>
#include <string>

#include "appdb/jet_translator.h"
#include "jet_tokens.h"

namespace appdb {

struct JetStatement {
  Toks toks;
  // The external references still to declare, by the token that names each.
  std::map<size_t, ExternalReference> references;
  Translation out;
  // What the prelude declares already (one declaration per reference and schema).
  std::set<std::string> declared;
  // SELECT ... INTO: the target's SQLite name and, for a target that is no
  // SQLite table, the module call that creates it ("" for a SQLite table).
  std::string intoTarget;
  std::string intoCreate;
};

}  // namespace appdb
