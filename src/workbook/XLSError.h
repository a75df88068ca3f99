#pragma once
// The exception every workbook reader throws. Its text is exactly the message a caller sees
// ("Invalid XLate code", "File is not a valid ZIP file", ...); its kind says what went wrong.

#include <string>

#include "base/Errors.h"
#include "base/FileIO.h"

namespace vantrel {

enum class TXLSErrorKind {
  Malformed,    // the file breaks the rules of its format (the general case)
  Unsupported,  // the file uses something the reader does not read
  Damaged,      // the container, a ZIP archive or a compound file, is damaged
  Limit,        // the file exceeds a bound that keeps the read's time and memory in proportion
  InOut,        // the file cannot be opened or read
  Numbered,     // one of the reader's numbered errors ("E1004: ...")
  OutOfRange,   // a sheet, cell or string asked for that the workbook does not hold
};

class EXLSError : public EVantrelError {
 public:
  // A reader error of the general kind. Raised while another reader error is being handled, it
  // wraps that one and takes its kind and number: it is the same failure, told with more context
  // (the .xls record in which it happened).
  explicit EXLSError(const std::string& message) : EVantrelError(message) { TakeInnerKind(); }
  EXLSError(TXLSErrorKind kind, const std::string& message) : EVantrelError(message), kind_(kind) {}
  // The file itself failed: the file error's text, wrapping it.
  explicit EXLSError(const EInOutError& cause)
      : EVantrelError(cause.what(), std::make_exception_ptr(cause)), kind_(TXLSErrorKind::InOut) {}

  // The text of a numbered error or warning: "E" or "W", the number, ": " and the text.
  static std::string NumberedText(bool error, int number, const std::string& text) {
    return (error ? "E" : "W") + std::to_string(number) + ": " + text;
  }
  // The numbered error `number` ("E1004: File is encrypted, password is wrong.").
  static EXLSError Numbered(int number, const std::string& text) {
    EXLSError error(TXLSErrorKind::Numbered, NumberedText(true, number, text));
    error.number_ = number;
    return error;
  }

  TXLSErrorKind Kind() const { return kind_; }
  // The number of a numbered error; 0 for the other kinds.
  int Number() const { return number_; }

 private:
  void TakeInnerKind() {
    if (const std::optional<EXLSError> inner = FindCause<EXLSError>(*this)) {
      kind_ = inner->kind_;
      number_ = inner->number_;
    }
  }

  TXLSErrorKind kind_ = TXLSErrorKind::Malformed;
  int number_ = 0;
};

}  // namespace vantrel
