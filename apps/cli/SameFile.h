#pragma once
// Whether two paths name one file, so that a command never writes over its own input.

#include <filesystem>
#include <string>
#include <system_error>

namespace vantrel::cli {

// True when both paths name the same existing file (the same device and inode), whatever the
// spelling: "./l.xlsx", a symbolic link to it or a hard link. A path that does not exist names
// no file yet and so collides with nothing.
inline bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return same && !ec;
}

}  // namespace vantrel::cli
