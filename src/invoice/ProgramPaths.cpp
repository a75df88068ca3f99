#include "invoice/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/FileIO.h"

namespace vantrel {
namespace {

constexpr const char* kCatalogueName = "data.dll";
constexpr const char* kOwnFolder = "vantrel/";

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// An XDG base folder: the variable when it holds an absolute path, else $HOME + `homeRelative`;
// empty when neither is known.
std::string XdgFolder(const char* variable, const char* homeRelative) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return WithSlash(value);
  if (const char* home = std::getenv("HOME"); home && home[0])
    return WithSlash(home) + homeRelative;
  return {};
}

}  // namespace

std::string ProgramFile() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::string ProgramFolder() {
  const std::string file = ProgramFile();
  return file.empty() ? "./" : WithSlash(std::filesystem::path(file).parent_path().string());
}

TProgramPaths ResolveProgramPaths(const std::string& programFile) {
  TProgramPaths paths;
  const std::filesystem::path exe(programFile);
  paths.programFolder = programFile.empty() ? "./" : WithSlash(exe.parent_path().string());

  // Shipped files stand beside the program in a portable folder, in <prefix>/share/vantrel for an
  // installed one.
  paths.resourceFolder = paths.programFolder;
  if (!FileExists(paths.programFolder + kCatalogueName)) {
    std::error_code ec;
    const auto shared = std::filesystem::weakly_canonical(
        std::filesystem::path(paths.programFolder) / ".." / "share" / "vantrel", ec);
    if (!ec && DirectoryExists(shared.string())) paths.resourceFolder = WithSlash(shared.string());
  }

  // Portable only when the shipped files sit beside the program and its folder may be written:
  // an install into a prefix the user may write (~/.local) still keeps the user's files apart.
  const std::string ini = exe.stem().string() + ".ini";
  paths.portable = paths.resourceFolder == paths.programFolder &&
                   ::access(paths.programFolder.c_str(), W_OK | X_OK) == 0;
  const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config/");
  const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share/");
  if (paths.portable || config.empty() || data.empty()) {
    paths.settingsFile = paths.programFolder + ini;
    paths.catalogueFile = paths.programFolder + kCatalogueName;
  } else {
    paths.settingsFile = config + kOwnFolder + ini;
    paths.catalogueFile = data + kOwnFolder + kCatalogueName;
  }
  return paths;
}

TProgramPaths CurrentProgramPaths() {
  return ResolveProgramPaths(ProgramFile());
}

std::string PrepareCatalogue(const TProgramPaths& paths) {
  if (paths.portable || FileExists(paths.catalogueFile)) return paths.catalogueFile;
  const std::string shipped = paths.resourceFolder + kCatalogueName;
  const std::filesystem::path own(paths.catalogueFile);
  std::error_code ec;
  std::filesystem::create_directories(own.parent_path(), ec);
  // Copied under a temporary name first, so an interrupted copy never looks like a catalogue.
  const std::filesystem::path partial = own.string() + ".partial";
  std::filesystem::copy_file(shipped, partial, std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (!ec) {
    // An installed data.dll may be read-only; the user's copy must take their goods.
    std::filesystem::permissions(partial, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
    if (!ec) std::filesystem::rename(partial, own, ec);
  }
  if (ec) {
    std::filesystem::remove(partial, ec);
    return shipped;
  }
  return paths.catalogueFile;
}

std::string DefaultCataloguePath() {
  return PrepareCatalogue(CurrentProgramPaths());
}

}  // namespace vantrel
