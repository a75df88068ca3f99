#pragma once
// A converter program run as a child that never outlives this program. The child is a small
// watchdog that leads a process group of its own and starts the converter inside it; when this
// program dies (killed, Ctrl-C, a crash) the watchdog is told by the kernel and ends the whole
// group, the converter and everything it started. A time limit ends the group the same way.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class TConverterProcess {
 public:
  // Starts `program` with `args` (args[0] included), its standard streams on /dev/null. Throws
  // ESalesImportError (Start) when it cannot be started.
  TConverterProcess(const std::string& program, const std::vector<std::string>& args);
  // Ends the group when it still runs and reaps the watchdog.
  ~TConverterProcess();
  TConverterProcess(const TConverterProcess&) = delete;
  TConverterProcess& operator=(const TConverterProcess&) = delete;

  // Waits for the converter to end, calling `waiting` between short polls. Gives its exit code
  // (128 + the signal when a signal ended it), or nothing when the deadline passed first; then
  // everything the converter started has been ended. Whatever the converter left running in
  // its group when it ended is ended too.
  std::optional<int> Wait(std::chrono::steady_clock::time_point deadline,
                          const std::function<void()>& waiting);

 private:
  void EndGroup();

  pid_t watchdog_ = -1;
  bool reaped_ = false;
};

}  // namespace vantrel
