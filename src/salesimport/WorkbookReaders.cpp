/*
 * Builds the openers for one import. The first reads the workbook with reader_. The second is made
 * only when FindSoffice finds a program: it converts the file to a temporary copy and reads that
 * copy with fallbackReader_ over the used range. Each returned sheet wraps data its reader holds,
 * so it lasts only until that reader's next read.
 */
#include "salesimport/WorkbookReaders.h"

#include "salesimport/WorksheetSheet.h"
#include "workbook/XLSReader.h"

namespace vantrel {

TWorkbookReaders::TWorkbookReaders()
    : reader_(std::make_unique<TXLSReader>()), fallbackReader_(std::make_unique<TXLSReader>()) {}

TWorkbookReaders::~TWorkbookReaders() = default;

TSalesListReaders TWorkbookReaders::Readers(TConversionWait wait) {
  TSalesListReaders readers;
  readers.component = [this](const std::string& path) -> std::unique_ptr<TSalesListSheet> {
    reader_->SetFilename(path);
    reader_->Read();
    return std::make_unique<TWorksheetSheet>(reader_->Sheets(0).Data());
  };
  // Without a program the fallback stays empty, and the import then treats the file as having no
  // fallback.
  if (const std::optional<std::string> soffice = FindSoffice()) {
    readers.fallback = [this, program = *soffice, wait = std::move(wait)](
                           const std::string& path) -> std::unique_ptr<TSalesListSheet> {
      // The converted copy lives in a private folder that goes away once it has been read.
      const TConvertedWorkbook converted(program, path, 120, wait);
      fallbackReader_->SetFilename(converted.Path());
      fallbackReader_->Read();
      return std::make_unique<TWorksheetSheet>(fallbackReader_->Sheets(0).Data(),
                                               TWorksheetSheet::TArea::UsedRange);
    };
  }
  return readers;
}

}  // namespace vantrel
