#pragma once
// Cases of the Jet translator's parts: Jet text in, SQLite text out. An
// expected text names the references' SQLite names as {0}, {1} ... (they
// are hashes) and an attached file's schema as {s0}; blanks are compared as
// one blank, since rewrites leave blanks where they took words out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appdb/jet_translator.h"
#include "vb/error.h"

namespace appdb::test {

inline std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The expected text with the translation's reference names put in.
inline std::string Expand(std::string pattern, const Translation& t) {
  for (size_t i = 0; i < t.references.size(); ++i) {
    const std::string& name = t.references[i].sqlName;
    for (const auto& [mark, value] : {std::pair{"{" + std::to_string(i) + "}", name},
                                      std::pair{"{s" + std::to_string(i) + "}", name.substr(0, name.find('.'))}}) {
      for (size_t at; (at = pattern.find(mark)) != std::string::npos;) pattern.replace(at, mark.size(), value);
    }
  }
  return pattern;
}

struct TextCase {
  const char* jet;
  const char* sqlite;
};

// Each Jet text translates to its SQLite text.
inline void ExpectTranslations(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.jet);
    try {
      const Translation t = TranslateJet(c.jet);
      EXPECT_EQ(Squeeze(t.statement), Squeeze(Expand(c.sqlite, t)));
    } catch (const fdk::Error& e) {
      ADD_FAILURE() << "refused: " << e.description();
    }
  }
}

struct RefusalCase {
  const char* jet;
  const char* message;  // a part of the error text
};

// Each Jet text is refused with an error that says why.
inline void ExpectRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.jet);
    try {
      const Translation t = TranslateJet(c.jet);
      ADD_FAILURE() << "translated to " << t.statement;
    } catch (const fdk::Error& e) {
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
      EXPECT_EQ(e.source(), "appdb");
    }
  }
}

}  // namespace appdb::test
