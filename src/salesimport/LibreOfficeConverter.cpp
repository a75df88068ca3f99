#include "salesimport/LibreOfficeConverter.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "salesimport/ConverterProcess.h"
#include "salesimport/SalesImportError.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Conversion folders are named "vantrel-convert-PID-XXXXXX", PID the program that made them.
constexpr std::string_view kFolderPrefix = "vantrel-convert-";

// The pid in a conversion folder's name; nothing for a name of another form.
std::optional<pid_t> FolderOwner(std::string_view name) {
  if (name.substr(0, kFolderPrefix.size()) != kFolderPrefix) return std::nullopt;
  name.remove_prefix(kFolderPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-')
    return std::nullopt;
  return pid;
}

bool ProcessRuns(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the conversion folders of programs that ended without removing them (killed during a
// conversion). A folder whose program still runs, a folder of another user and anything named
// otherwise stay, so two programs never sweep each other's folder.
void SweepLeftoverFolders(const fs::path& temp) {
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<pid_t> owner = FolderOwner(it->path().filename().string());
    if (!owner || ProcessRuns(*owner)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    leftovers.push_back(it->path());
  }
  for (const fs::path& folder : leftovers) fs::remove_all(folder, ec);
}

std::string MakeConversionFolder() {
  const fs::path temp = fs::temp_directory_path();
  SweepLeftoverFolders(temp);
  std::string pattern =
      (temp / (std::string(kFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    throw ESalesImportError(TSalesImportErrorKind::Prepare, "cannot create a temporary folder");
  return pattern;
}

// Calls `finished` when the wait is over, however it ends.
class TWaitScope {
 public:
  explicit TWaitScope(const TConversionWait& wait) : wait_(wait) {}
  ~TWaitScope() {
    if (wait_.finished) wait_.finished();
  }
  TWaitScope(const TWaitScope&) = delete;
  TWaitScope& operator=(const TWaitScope&) = delete;

 private:
  const TConversionWait& wait_;
};

}  // namespace

std::optional<std::string> FindSoffice() {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string dir = all.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/soffice";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

TConvertedWorkbook::TConvertedWorkbook(const std::string& soffice, const std::string& path,
                                       int timeoutSeconds, const TConversionWait& wait) {
  folder_ = MakeConversionFolder();
  try {
    // The input is copied under a plain name, so the converted file's name is known.
    const fs::path source = fs::absolute(path);
    const std::string input = folder_ + "/input" + source.extension().string();
    fs::copy_file(source, input);
    const std::string outDir = folder_ + "/out";
    const std::string profile = "-env:UserInstallation=file://" + folder_ + "/profile";
    std::optional<int> exitCode;
    {
      const TWaitScope scope(wait);
      TConverterProcess process(
          soffice, {soffice, profile, "--headless", "--norestore", "--nolockcheck", "--convert-to",
                    "xlsx", "--outdir", outDir, input});
      exitCode = process.Wait(
          std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds), wait.waiting);
    }
    if (!exitCode)
      throw ESalesImportError(TSalesImportErrorKind::TimedOut,
                              "LibreOffice did not finish the conversion in time");
    converted_ = outDir + "/input.xlsx";
    if (*exitCode != 0 || !fs::exists(converted_))
      throw ESalesImportError(TSalesImportErrorKind::Convert,
                              "LibreOffice could not convert the workbook");
  } catch (...) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    throw;
  }
}

TConvertedWorkbook::~TConvertedWorkbook() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace vantrel
