#include "salesimport/ConverterProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "salesimport/SalesImportError.h"

namespace vantrel {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(25);

// The exit code of a wait status: 128 + the signal when a signal ended the process.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

// In the watchdog: the kernel sends SIGTERM when this program dies; the whole group ends, the
// watchdog with it.
void EndOwnGroup(int) {
  ::kill(0, SIGKILL);
}

// Everything the watchdog needs, prepared before fork(): after fork() in a program with threads
// the child may call only async-signal-safe functions, so it allocates nothing.
struct TLaunch {
  const char* program;
  char* const* argv;
  pid_t parent;
  int devnull;
  sigset_t noSignalsBlocked;
};

[[noreturn]] void RunWatchdog(const TLaunch& launch) {
  ::setpgid(0, 0);
  struct sigaction onTerm {};
  onTerm.sa_handler = EndOwnGroup;
  ::sigemptyset(&onTerm.sa_mask);
  ::sigaction(SIGTERM, &onTerm, nullptr);
  // The death signal follows the thread that forked; the conversion runs on the program's main
  // thread, which lives as long as the program.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != launch.parent) ::_exit(127);
  ::sigprocmask(SIG_SETMASK, &launch.noSignalsBlocked, nullptr);
  if (launch.devnull >= 0) {
    ::dup2(launch.devnull, 0);
    ::dup2(launch.devnull, 1);
    ::dup2(launch.devnull, 2);
  }
  const pid_t watchdog = ::getpid();
  const pid_t converter = ::fork();
  if (converter < 0) ::_exit(127);
  if (converter == 0) {
    // Should the watchdog itself be killed, the converter goes too.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != watchdog) ::_exit(127);
    ::execv(launch.program, launch.argv);
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(converter, &status, 0) < 0)
    if (errno != EINTR) ::_exit(127);
  ::_exit(ExitCode(status));
}

}  // namespace

TConverterProcess::TConverterProcess(const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> strings = args;
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  TLaunch launch{
      program.c_str(), argv.data(), ::getpid(), ::open("/dev/null", O_RDWR | O_CLOEXEC), {}};
  ::sigemptyset(&launch.noSignalsBlocked);

  const pid_t pid = ::fork();
  if (pid == 0) RunWatchdog(launch);
  if (launch.devnull >= 0) ::close(launch.devnull);
  if (pid < 0) throw ESalesImportError(TSalesImportErrorKind::Start, "cannot start soffice");
  ::setpgid(pid, pid);  // also here, so the group exists before the first kill
  watchdog_ = pid;
}

TConverterProcess::~TConverterProcess() {
  EndGroup();
}

std::optional<int> TConverterProcess::Wait(std::chrono::steady_clock::time_point deadline,
                                           const std::function<void()>& waiting) {
  for (;;) {
    // Waiting without reaping keeps the group id reserved, so ending the group's stragglers
    // cannot hit another program's group.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(watchdog_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      reaped_ = true;  // someone else reaped it; its status is lost
      return 127;
    }
    if (info.si_pid == watchdog_) {
      ::kill(-watchdog_, SIGKILL);
      int status = 0;
      while (::waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      return ExitCode(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      EndGroup();
      return std::nullopt;
    }
    if (waiting) waiting();
    std::this_thread::sleep_for(kPollInterval);
  }
}

void TConverterProcess::EndGroup() {
  if (reaped_ || watchdog_ <= 0) return;
  ::kill(-watchdog_, SIGKILL);
  while (::waitpid(watchdog_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

}  // namespace vantrel
