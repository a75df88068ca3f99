#pragma once
// Exception types shared by every layer. Each carries the exact text a person or a caller sees
// (what()), and each layer's own type adds a kind that says what went wrong without parsing the
// text. An error raised while another one is being handled wraps that one, so a caller can ask
// what lay below: the reader's "Cannot open file" over the file error, the failing field under
// the .xls record that holds it.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace vantrel {

// The common base of the program's errors: the message and the error it wraps, if any.
class EVantrelError : public std::runtime_error {
 public:
  // Wraps the exception being handled, if there is one: an error thrown from a handler keeps the
  // error it replaces.
  explicit EVantrelError(const std::string& message)
      : std::runtime_error(message), cause_(std::current_exception()) {}
  // Wraps `cause` (null: wraps nothing).
  EVantrelError(const std::string& message, std::exception_ptr cause)
      : std::runtime_error(message), cause_(std::move(cause)) {}

  // The error this one wraps; null when it arose by itself.
  const std::exception_ptr& Cause() const { return cause_; }

 private:
  std::exception_ptr cause_;
};

template <class E>
std::optional<E> FindCause(const EVantrelError& error);

// `error` itself when it is an E, else the first E among the errors it wraps, nearest first.
template <class E>
std::optional<E> FindError(const std::exception& error) {
  if (const auto* found = dynamic_cast<const E*>(&error)) return *found;
  if (const auto* wrapper = dynamic_cast<const EVantrelError*>(&error))
    return FindCause<E>(*wrapper);
  return std::nullopt;
}

// The first E among the errors `error` wraps, nearest first (never `error` itself).
template <class E>
std::optional<E> FindCause(const EVantrelError& error) {
  if (!error.Cause()) return std::nullopt;
  try {
    std::rethrow_exception(error.Cause());
  } catch (const std::exception& inner) {
    return FindError<E>(inner);
  } catch (...) {
    return std::nullopt;
  }
}

// A text that should be a number is not one ("'%s' is not a valid floating point value").
class EConvertError : public EVantrelError {
 public:
  using EVantrelError::EVantrelError;
};

// A text cannot be written in the requested character set.
class EEncodingError : public EVantrelError {
 public:
  using EVantrelError::EVantrelError;
};

}  // namespace vantrel
