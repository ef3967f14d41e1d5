#pragma once
// Helpers of the engine's tests: results as "a|b|c" lines.

#include <cstdio>
#include <string>
#include <vector>

#include "appdb/database.h"
#include "fdtest/fixtures.h"

namespace appdb::test {

inline std::string Text(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", *d);
    return buf;
  }
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "<blob>";
}

inline std::vector<std::string> Lines(const Result& r) {
  std::vector<std::string> out;
  for (const auto& row : r.rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + Text(row[i]);
    out.push_back(line);
  }
  return out;
}

inline std::string ReadText(const std::string& path) { return fdtest::ReadFile(path); }

}  // namespace appdb::test
