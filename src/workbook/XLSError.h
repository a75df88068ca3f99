#pragma once
// The exception every workbook reader throws. Its text is exactly the message a caller sees
// ("Invalid XLate code", "File is not a valid ZIP file", ...).

#include <stdexcept>
#include <string>

namespace vantrel {

class EXLSError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vantrel
