#pragma once
// Command with typed parameters, over a connection's provider.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/provider.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace ado {

class Connection;
class Recordset;

class Parameter : public vb::Object {
 public:
  Parameter() = default;
  Parameter(std::string name, int32_t type, int32_t direction, int64_t size, vb::Variant value);

  const std::string& Name() const { return value_.name; }
  void SetName(const std::string& n) { value_.name = n; }
  int32_t Type() const { return value_.type; }
  void SetType(int32_t t) { value_.type = t; }
  int32_t Direction() const { return value_.direction; }
  void SetDirection(int32_t d) { value_.direction = d; }
  int64_t Size() const { return value_.size; }
  void SetSize(int64_t s) { value_.size = s; }
  uint8_t Precision() const { return value_.precision; }
  void SetPrecision(uint8_t p) { value_.precision = p; }
  uint8_t NumericScale() const { return value_.numericScale; }
  void SetNumericScale(uint8_t s) { value_.numericScale = s; }
  const vb::Variant& Value() const { return value_.value; }
  // Kept as given; the provider converts to the parameter's type when it
  // binds (a bad value fails the Execute, as in ADO).
  void SetValue(const vb::Variant& v);
  // Adds a piece of long data (text or bytes) to the value; the first
  // piece after the value was set replaces it.
  void AppendChunk(const vb::Variant& data);

  const ParameterValue& Bound() const { return value_; }

 private:
  ParameterValue value_;
  bool chunked_ = false;
};

class Parameters {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By 0-based position or by name (case-blind); adErrItemNotFound otherwise.
  Parameter& Item(const vb::Variant& indexOrName);
  Parameter& operator[](const vb::Variant& indexOrName) { return Item(indexOrName); }
  void Append(std::shared_ptr<Parameter> p);
  void Delete(const vb::Variant& indexOrName);
  void Clear() { items_.clear(); }

 private:
  friend class Command;
  std::vector<std::shared_ptr<Parameter>> items_;
};

class Command : public vb::Object {
 public:
  Command() = default;
  static std::shared_ptr<Command> Create() { return std::make_shared<Command>(); }

  std::shared_ptr<Connection> ActiveConnection() const { return connection_; }
  void SetActiveConnection(std::shared_ptr<Connection> c);
  const std::string& CommandText() const { return text_; }
  void SetCommandText(const std::string& t);
  int32_t CommandType() const { return commandType_; }
  void SetCommandType(int32_t t) { commandType_ = t; }
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool p);
  int32_t CommandTimeout() const { return timeout_; }
  void SetCommandTimeout(int32_t t) { timeout_ = t; }

  ado::Parameters& Parameters() { return parameters_; }
  std::shared_ptr<Parameter> CreateParameter(const std::string& name = {}, int32_t type = adEmpty,
                                             int32_t direction = adParamInput, int64_t size = 0,
                                             const vb::Variant& value = vb::Variant());

  // Runs the text with the parameters ("?" markers in order). A recordset
  // for rows, else a closed one; the affected count in recordsAffected.
  std::shared_ptr<Recordset> Execute(int64_t* recordsAffected = nullptr, int32_t options = adOptionUnspecified);

 private:
  std::shared_ptr<Connection> connection_;
  std::string text_;
  int32_t commandType_ = adCmdText;
  bool prepared_ = false;
  int32_t timeout_ = 30;
  ado::Parameters parameters_;
  std::unique_ptr<ProviderStatement> statement_;  // when prepared
  uint64_t statementGeneration_ = 0;
};

}  // namespace ado
