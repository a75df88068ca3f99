#pragma once
// TBiffText: the 8-bit text of an .xls file. BIFF8 bytes are Latin-1; earlier versions use the
// code page the file names in its CODEPAGE record (Windows Latin until it names one).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/TextCodec.h"
#include "workbook/ExcelVersion.h"

namespace vantrel {

class TBiffRecord;

class TBiffText {
 public:
  TBiffText();
  ~TBiffText();

  TExcelVersion Version() const { return version_; }
  void SetVersion(TExcelVersion version) { version_ = version; }

  // CODEPAGE: the code page of the 8-bit text that follows.
  void ReadCodePage(const TBiffRecord& record);

  void Append8(const uint8_t* bytes, size_t count, std::string& out);
  // `count` 8-bit characters of the record at `at`, clipped to the record's length.
  std::string At(const TBiffRecord& record, size_t at, size_t count);

 private:
  TExcelVersion version_ = xvNone;
  int codePage_ = 1252;
  std::unique_ptr<TTextDecoder> decoder_;
  bool decoderFailed_ = false;
};

}  // namespace vantrel
