#pragma once
// Shared by every fuzz target: a target hands the input to one reader and accepts only the
// reader's own exceptions, which carry the messages a user would see. Anything else escapes:
// an unexpected exception, a crash, a sanitizer report, a hang or a leak is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/XLSError.h"
#include "workbook/xlsx/ZipArchive.h"

#define VANTREL_FUZZ_TARGET(data, size)                                             \
  static void FuzzOne(const uint8_t* data, size_t size);                            \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {         \
    /* One thread: a finding must replay the same way every time. */                \
    vantrel::SetBackgroundInflateThreshold(vantrel::kNoBackgroundInflate);          \
    try {                                                                           \
      FuzzOne(data, size);                                                          \
    } catch (const vantrel::EXLSError& e) {                                         \
      /* A clear refusal is the right outcome for a damaged file, if it says so. */ \
      if (std::string_view(e.what()).empty()) __builtin_trap();                     \
    }                                                                               \
    return 0;                                                                       \
  }                                                                                 \
  static void FuzzOne(const uint8_t* data, size_t size)
