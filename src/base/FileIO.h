#pragma once
// Whole-file reading and safe whole-file writing, with the system's own reason in the message.

#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

// A file could not be opened, read or written ("Cannot open file "x". No such file or directory").
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string ReadFileContents(const std::string& path);

// Writes `bytes` to a new temporary file in the target's folder, flushes it to disk and renames it
// over `path`: a failure leaves no half-written file and an existing file at `path` untouched.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// The folder part of a path including its trailing separator ("" for a bare name).
std::string ExtractFilePath(const std::string& path);
// The name part of a path (after the last separator).
std::string ExtractFileName(const std::string& path);
// The path with its extension (from the last "." of the name part) replaced; appended when the
// name has none.
std::string ChangeFileExt(const std::string& path, std::string_view ext);

}  // namespace vantrel
