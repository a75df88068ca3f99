// The conversion's failures, with stand-ins for soffice: each says what went wrong by its kind.

#include "salesimport/LibreOfficeConverter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "salesimport/SalesImportError.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

TEST(LibreOfficeConverter, FailuresTellTheirKind) {
  test::TTempDir dir;
  const std::string input = dir.Write("list.xls", "not a workbook");
  // Writes a shell script into the temporary folder and makes it executable, so it can stand in
  // for soffice.
  auto program = [&](const std::string& name, const std::string& script) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + script + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  struct TCase {
    const char* name;
    std::string soffice;
    int timeoutSeconds;
    TSalesImportErrorKind kind;
    std::string message;
  };
  const TCase cases[] = {
      {"converter fails", program("fails", "exit 1"), 60, TSalesImportErrorKind::Convert,
       "LibreOffice could not convert the workbook"},
      {"converter writes nothing", program("silent", "exit 0"), 60, TSalesImportErrorKind::Convert,
       "LibreOffice could not convert the workbook"},
      {"converter hangs", program("hangs", "exec sleep 30"), 1, TSalesImportErrorKind::TimedOut,
       "LibreOffice did not finish the conversion in time"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Constructing the object runs the conversion; reaching the next line means no error was
      // thrown, which fails the case.
      TConvertedWorkbook converted(c.soffice, input, c.timeoutSeconds);
      ADD_FAILURE() << "converted to " << converted.Path();
    } catch (const ESalesImportError& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// True while the process runs (a zombie has ended).
bool Running(pid_t pid) {
  // A process that has gone or been reaped has no stat file, the read gives an empty string, and
  // the process counts as not running.
  const std::string stat = test::ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  // The state letter sits two characters after the last ')', which closes the command name; the
  // name itself may hold spaces or parentheses.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
         stat[close + 2] != 'X';
}

// Waits up to ten seconds for `done`.
bool Eventually(const std::function<bool()>& done) {
  // 200 tries 50 ms apart make ten seconds, then one last check.
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

pid_t PidIn(const std::string& path) {
  const std::string text = test::ReadBytes(path);
  // An empty file means the script has not written its pid yet, giving 0; atoi stops at the
  // trailing newline.
  return text.empty() ? 0 : static_cast<pid_t>(std::atoi(text.c_str()));
}

std::vector<std::string> ConversionFolders(const std::string& temp) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(temp))
    if (e.path().filename().string().rfind("vantrel-convert-", 0) == 0)
      names.push_back(e.path().filename().string());
  // Sorted so the test can compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary folder of the conversions, for one test.
class TTempFolderOverride {
 public:
  explicit TTempFolderOverride(const std::string& folder) {
    // Keeps the earlier TMPDIR, if any, so the destructor can restore it or unset it.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    std::filesystem::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TTempFolderOverride() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(LibreOfficeConverter, AKilledProgramTakesSofficeWithItAndItsFolderIsSweptLater) {
  test::TTempDir dir;
  const std::string temp = dir.File("tmp");
  const TTempFolderOverride tempFolder(temp);
  const std::string input = dir.Write("list.xls", "not a workbook");
  // Like LibreOffice, the stand-in starts the process that does the work and waits for it.
  const std::string soffice =
      dir.Write("soffice", "#!/bin/sh\nsleep 30 &\necho $! >" + dir.File("worker.pid") +
                               "\necho $$ >" + dir.File("soffice.pid") + "\nwait\n");
  ::chmod(soffice.c_str(), 0755);

  // The program that converts: a child of this test, killed while soffice works.
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  // The child converts with a 60-second timeout and is meant to be killed while soffice runs;
  // _exit skips atexit handlers and static destructors that belong to the test process.
  if (program == 0) {
    try {
      TConvertedWorkbook converted(soffice, input, 60);
    } catch (...) {
    }
    ::_exit(0);
  }
  // Both pid files written means soffice is running and its worker has started; the child is
  // killed and reaped before the assertion so it never outlives a failed test.
  const bool started = Eventually(
      [&] { return PidIn(dir.File("worker.pid")) > 0 && PidIn(dir.File("soffice.pid")) > 0; });
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
  ASSERT_TRUE(started);
  const pid_t worker = PidIn(dir.File("worker.pid"));
  const pid_t standIn = PidIn(dir.File("soffice.pid"));
  EXPECT_TRUE(Eventually([&] { return !Running(standIn) && !Running(worker); }));
  // Stops a leftover worker so a failed expectation does not leave sleep running.
  if (Running(worker)) ::kill(worker, SIGKILL);

  // The killed program's folder stays until the next conversion, which sweeps it; a folder of a
  // running program and a folder of another kind stay.
  const std::vector<std::string> left = ConversionFolders(temp);
  // Exactly one folder remains, and its name begins with the killed program's pid followed by '-'.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind("vantrel-convert-" + std::to_string(program) + "-", 0), 0u);
  // This name carries the pid of the running test, so the sweep must keep it; the other folder
  // does not have the pid form.
  const std::string running = "vantrel-convert-" + std::to_string(::getpid()) + "-keep";
  std::filesystem::create_directory(temp + "/" + running);
  std::filesystem::create_directory(temp + "/vantrel-convert-other");
  const std::string fails = dir.Write("fails", "#!/bin/sh\nexit 1\n");
  ::chmod(fails.c_str(), 0755);
  // The failing conversion sweeps before it fails: afterwards only the two kept folders are left,
  // neither the killed program's folder nor its own.
  EXPECT_THROW(TConvertedWorkbook(fails, input, 60), ESalesImportError);
  EXPECT_EQ(ConversionFolders(temp), (std::vector<std::string>{running, "vantrel-convert-other"}));
}

TEST(LibreOfficeConverter, NothingSofficeStartedOutlivesTheConversion) {
  test::TTempDir dir;
  const std::string input = dir.Write("list.xls", "not a workbook");
  const std::string soffice = dir.Write(
      "soffice", "#!/bin/sh\nsleep 30 &\necho $! >" + dir.File("worker.pid") + "\nexit 1\n");
  ::chmod(soffice.c_str(), 0755);
  EXPECT_THROW(TConvertedWorkbook(soffice, input, 60), ESalesImportError);
  const pid_t worker = PidIn(dir.File("worker.pid"));
  ASSERT_GT(worker, 0);
  // After the conversion fails, the worker it left behind must end as well.
  EXPECT_TRUE(Eventually([&] { return !Running(worker); }));
}

}  // namespace
}  // namespace vantrel
