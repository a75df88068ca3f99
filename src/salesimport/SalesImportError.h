#pragma once
// The errors of the sales-list import's own work: converting a workbook with LibreOffice for the
// fallback reading. Failures of the workbook reader reach the import as EXLSError.

#include <string>

#include "base/Errors.h"

namespace vantrel {

enum class TSalesImportErrorKind {
  Prepare,   // the private folder for the conversion cannot be made
  Start,     // the converter cannot be started
  TimedOut,  // the converter did not finish in time
  Convert,   // the converter failed or wrote no workbook
};

class ESalesImportError : public EVantrelError {
 public:
  ESalesImportError(TSalesImportErrorKind kind, const std::string& message)
      : EVantrelError(message), kind_(kind) {}

  TSalesImportErrorKind Kind() const { return kind_; }

 private:
  TSalesImportErrorKind kind_;
};

}  // namespace vantrel
