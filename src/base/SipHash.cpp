#include "base/SipHash.h"

#include <chrono>
#include <random>

namespace vantrel {

namespace {

TSipKey DrawKey() {
  try {
    std::random_device source;
    auto word = [&source] { return (static_cast<uint64_t>(source()) << 32) | source(); };
    return {word(), word()};
  } catch (const std::exception&) {
    // No random source: the clock and an address still keep the key from being known ahead.
    const auto now =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    static int anchor;
    return {now * 0x9E3779B97F4A7C15ull, reinterpret_cast<uintptr_t>(&anchor) ^ ~now};
  }
}

}  // namespace

TSipKey ProcessSipKey() {
  static const TSipKey key = DrawKey();
  return key;
}

}  // namespace vantrel
