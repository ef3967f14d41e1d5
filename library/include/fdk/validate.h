#pragma once
// The validator interface the library publishes for its callers. Nothing in
// the library calls it; its own implementation accepts every record.

#include <memory>
#include <string>

#include "vb/collection.h"

namespace fdk {

class IValidate {
 public:
  virtual ~IValidate() = default;
  // The row's fields; an empty text accepts the row.
  virtual std::string ValidateRecord(vb::Collection& fields) = 0;
};

// The library's own validator: ValidateRecord returns "".
std::shared_ptr<IValidate> CreateValidate();

}  // namespace fdk
