#pragma once
// Exception types shared by every layer. Each carries the exact text a person or a caller sees.

#include <stdexcept>
#include <string>

namespace vantrel {

// A text that should be a number is not one ("'%s' is not a valid floating point value").
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text cannot be written in the requested character set.
class EEncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vantrel
