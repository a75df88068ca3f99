#include "salesimport/LibreOfficeConverter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "salesimport/SalesImportError.h"

namespace vantrel {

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
                                       int timeoutSeconds) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vantrel-convert-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw ESalesImportError(TSalesImportErrorKind::Prepare, "cannot create a temporary folder");
  folder_ = pattern;
  try {
    // The input is copied under a plain name, so the converted file's name is known.
    const std::filesystem::path source = std::filesystem::absolute(path);
    std::string ext = source.extension().string();
    const std::string input = folder_ + "/input" + ext;
    std::filesystem::copy_file(source, input);
    const std::string outDir = folder_ + "/out";
    const std::string profile = "-env:UserInstallation=file://" + folder_ + "/profile";
    std::vector<std::string> argv = {soffice,         profile,        "--headless", "--norestore",
                                     "--nolockcheck", "--convert-to", "xlsx",       "--outdir",
                                     outDir,          input};
    const pid_t pid = ::fork();
    if (pid < 0) throw ESalesImportError(TSalesImportErrorKind::Start, "cannot start soffice");
    if (pid == 0) {
      ::setpgid(0, 0);  // its own process group, so a timeout can end all of it
      const int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
      }
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(soffice.c_str(), args.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        throw ESalesImportError(TSalesImportErrorKind::TimedOut,
                                "LibreOffice did not finish the conversion in time");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    converted_ = outDir + "/input.xlsx";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(converted_))
      throw ESalesImportError(TSalesImportErrorKind::Convert,
                              "LibreOffice could not convert the workbook");
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw;
  }
}

TConvertedWorkbook::~TConvertedWorkbook() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace vantrel
