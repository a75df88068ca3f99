#pragma once
// The peak resident memory of this process, as the kernel counts it, for the limits programs.

#include <cstdint>
#include <fstream>
#include <string>

namespace vantrel::test {

// Starts a new measurement of the peak resident memory.
inline void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory of this process since the last reset, in bytes.
inline uint64_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

}  // namespace vantrel::test
