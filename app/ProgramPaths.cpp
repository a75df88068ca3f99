/*
 * Finds the running executable's folder through the /proc/self/exe link and picks the catalogue:
 * the shipped data.dll there when that folder is writable, else a per-user copy made from it on
 * first use.
 */
#include "app/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vantrel {

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string folder = exe.parent_path().string();
  // For a program at "/prog" the parent is "/", which already ends in a slash, so no second one is
  // added.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string DefaultCataloguePath() {
  const std::string folder = ProgramFolder();
  const std::string shipped = folder + "data.dll";
  if (::access(folder.c_str(), W_OK) == 0) return shipped;
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    data = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    data = std::filesystem::path(home) / ".local" / "share";
  else
    return shipped;
  const std::filesystem::path own = data / "vantrel" / "data.dll";
  std::error_code ec;
  if (!std::filesystem::exists(own, ec)) {
    std::filesystem::create_directories(own.parent_path(), ec);
    std::filesystem::copy_file(shipped, own, ec);
    // Only copy_file's outcome is checked, since it resets ec; when the copy fails the shipped
    // file is used instead.
    if (ec) return shipped;
  }
  return own.string();
}

}  // namespace vantrel
