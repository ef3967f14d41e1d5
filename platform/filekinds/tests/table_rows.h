#pragma once
// Helpers of the file-kind tests: reading whole tables and naming values.

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "filekinds/file_database.h"

namespace filekinds {

// Lets GoogleTest print cells in failure messages.
inline void PrintTo(const Value& v, std::ostream* os) {
  if (std::holds_alternative<std::monostate>(v)) *os << "NULL";
  else if (auto i = std::get_if<int64_t>(&v)) *os << *i << "i";
  else if (auto d = std::get_if<double>(&v)) *os << *d << "d";
  else if (auto s = std::get_if<std::string>(&v)) *os << '"' << *s << '"';
  else *os << "bytes[" << std::get<std::vector<uint8_t>>(v).size() << "]";
}

}  // namespace filekinds

namespace fktest {

using filekinds::Value;
using Rows = std::vector<std::vector<Value>>;

inline Rows ReadAll(filekinds::TableReader& reader) {
  Rows rows;
  std::vector<Value> row;
  while (reader.next(row)) rows.push_back(row);
  return rows;
}

// Names of the files in a folder, sorted: what a write left on disk.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> ColumnNames(const filekinds::TableReader& reader) {
  std::vector<std::string> names;
  for (const auto& c : reader.columns()) names.push_back(c.name);
  return names;
}

inline Value I(int64_t v) { return Value(v); }
inline Value D(double v) { return Value(v); }
inline Value S(const char* v) { return Value(std::string(v)); }
inline const Value Null{};

}  // namespace fktest
