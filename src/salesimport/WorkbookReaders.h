#pragma once
// The two ways the import reads a sales-list workbook: the workbook reader, and (where LibreOffice
// is installed) a copy converted to .xlsx by LibreOffice and read by the same reader with the
// fallback's rules. The reader keeps the last workbook read until the next read.

#include <memory>

#include "salesimport/LibreOfficeConverter.h"
#include "salesimport/SalesListImport.h"

namespace vantrel {

class TXLSReader;

class TWorkbookReaders {
 public:
  TWorkbookReaders();
  ~TWorkbookReaders();

  // Readers for one import; they use this object's reader and must not outlive it. `wait` is
  // what the caller does while LibreOffice converts a workbook for the fallback reading.
  TSalesListReaders Readers(TConversionWait wait = {});

  TXLSReader& Reader() { return *reader_; }

 private:
  std::unique_ptr<TXLSReader> reader_;
  std::unique_ptr<TXLSReader> fallbackReader_;
};

}  // namespace vantrel
