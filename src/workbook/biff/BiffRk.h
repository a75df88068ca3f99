#pragma once
// The packed numbers of RK and MULRK records: 30 significant bits, either the high bits of an IEEE
// double or a signed integer, optionally to be divided by 100.

#include <cstdint>
#include <cstring>

namespace vantrel {

inline double RkValue(uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<double>(static_cast<int32_t>(rk & ~3u) / 4);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & ~3u) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

}  // namespace vantrel
