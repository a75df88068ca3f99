// Opening a file with the desktop's program: a stand-in xdg-open on PATH plays the desktop.

#include "desktop/DesktopOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace vantrel::test {
namespace {

// PATH holds only a private folder for the life of the object, with an xdg-open that records
// the file it was given and ends with `exitCode` (no xdg-open at all when `exitCode` is -1).
class TFakeDesktop {
 public:
  explicit TFakeDesktop(int exitCode) : oldPath_(std::getenv("PATH")) {
    if (exitCode >= 0) {
      const std::string script =
          dir_.Write("xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir_.File("opened") +
                                     "\"\nexit " + std::to_string(exitCode) + "\n");
      ::chmod(script.c_str(), 0755);
    }
    ::setenv("PATH", dir_.Path().c_str(), 1);
  }
  ~TFakeDesktop() { ::setenv("PATH", oldPath_.c_str(), 1); }

  std::string Opened() const { return ReadBytes(dir_.File("opened")); }

 private:
  TTempDir dir_;
  std::string oldPath_;
};

// Runs the event loop until `done` or `milliseconds` have passed.
template <class F>
void WaitFor(F done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(DesktopOpener, AnOpenerThatGivesUpIsReported) {
  const std::string help = "/opt/vantrel/Vantrel操作说明.html";
  struct TCase {
    int exitCode;  // of xdg-open; -1: there is none
    bool failed;
  };
  for (const TCase c : {TCase{3, true}, TCase{4, true}, TCase{-1, true}, TCase{0, false}}) {
    TFakeDesktop desktop(c.exitCode);
    int failures = 0;
    OpenWithDesktop(help, [&failures] { ++failures; });
    // The opener ran and, with a program for the file, ended without complaint.
    if (c.exitCode >= 0) WaitFor([&] { return desktop.Opened() == help; }, 5000);
    WaitFor([&] { return failures > 0; }, c.failed ? 5000 : 1000);
    EXPECT_EQ(failures, c.failed ? 1 : 0) << "xdg-open exit " << c.exitCode;
    if (c.exitCode >= 0) {
      EXPECT_EQ(desktop.Opened(), help);
    }
  }
}

}  // namespace
}  // namespace vantrel::test
