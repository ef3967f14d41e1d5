#include "appdb/jet_translator.h"

#include <algorithm>

#include "appdb_error.h"
#include "jet_expressions.h"
#include "jet_references.h"
#include "jet_statement.h"
#include "jet_statements.h"
#include "vb/text.h"

namespace appdb {
namespace {

// The passes in order: literals first, so that no later pass takes a text
// for a name; references before the expressions that may quote them; TOP
// before &, whose operands would otherwise take in TOP's count; arithmetic
// before &, which binds looser; the statement form last, on the rewritten
// tokens.
Translation Translate(std::string_view jet) {
  JetStatement st;
  st.toks = Tokenize(jet);
  TranslateLiterals(st.toks);
  ResolveReferences(st);
  TranslateFunctionsAndWords(st.toks);
  TranslateTop(st.toks);
  TranslateArithmetic(st.toks);
  TranslateConcatenation(st.toks);
  TranslateStatementForm(st);
  for (const auto& [at, ref] : st.references) DeclareReference(st, ref);
  std::string sql = vb::Trim(Join(st.toks, 0, st.toks.size()));
  while (!sql.empty() && sql.back() == ';') sql = vb::Trim(sql.substr(0, sql.size() - 1));
  if (st.out.selectInto) {
    sql = "SELECT fd_select_into(" + vb::SqlQuote(st.intoTarget) + ", " +
          (st.intoCreate.empty() ? std::string("NULL") : vb::SqlQuote(st.intoCreate)) + ", " + vb::SqlQuote(sql) + ")";
  }
  st.out.statement = sql;
  // Cleanup in reverse order of declaration.
  std::reverse(st.out.cleanup.begin(), st.out.cleanup.end());
  return st.out;
}

}  // namespace

Translation TranslateJet(std::string_view jet) {
  try {
    return Translate(jet);
  } catch (const fdk::Error& e) {
    // A failure may quote a piece of the statement, and statements carry
    // the passwords of their ODBC links.
    throw fdk::Error(e.number(), e.source(), MaskSecrets(e.description()));
  }
}

std::string MaskSecrets(std::string_view text) {
  std::string out(text);
  const std::string upper = vb::Upper(out);
  std::string result;
  size_t i = 0;
  while (i < out.size()) {
    size_t hit = std::string::npos, keyLen = 0;
    for (const char* key : {"PWD=", "PASSWORD="}) {
      size_t p = upper.find(key, i);
      if (p != std::string::npos && p < hit) hit = p, keyLen = std::char_traits<char>::length(key);
    }
    if (hit == std::string::npos) {
      result += out.substr(i);
      break;
    }
    result += out.substr(i, hit + keyLen - i) + "***";
    size_t end = hit + keyLen;
    if (end < out.size() && out[end] == '{') {
      // "}}" is a brace inside the braced value.
      size_t close = out.find('}', end);
      while (close != std::string::npos && close + 1 < out.size() && out[close + 1] == '}') {
        close = out.find('}', close + 2);
      }
      end = close == std::string::npos ? out.size() : close + 1;
    } else {
      // A doubled quote is a quote inside a SQL text, part of the value.
      while (end < out.size() && out[end] != ';' && out[end] != ']') {
        const char c = out[end];
        if (c == '\'' || c == '"') {
          if (end + 1 < out.size() && out[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
    }
    i = end;
  }
  return result;
}

}  // namespace appdb
