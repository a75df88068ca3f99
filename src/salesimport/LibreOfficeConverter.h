#pragma once
// Converting a workbook to .xlsx with LibreOffice, for the fallback reading of a sales list that
// the workbook reader cannot read. Runs soffice headless with a profile of its own in a private
// temporary folder, with a time limit; the folder goes away with the converted file. soffice
// never outlives the program, and the folders that a killed program could not remove are swept
// at the next conversion.

#include <functional>
#include <optional>
#include <string>

namespace vantrel {

// The soffice program on the PATH, if any.
std::optional<std::string> FindSoffice();

// What the caller does while soffice works: `waiting` runs between short polls (a window repaints
// there), `finished` once when the wait is over, however it ended.
struct TConversionWait {
  std::function<void()> waiting;
  std::function<void()> finished;
};

class TConvertedWorkbook {
 public:
  // Converts `path`; throws ESalesImportError when soffice fails, times out or writes nothing.
  TConvertedWorkbook(const std::string& soffice, const std::string& path, int timeoutSeconds = 120,
                     const TConversionWait& wait = {});
  ~TConvertedWorkbook();
  TConvertedWorkbook(const TConvertedWorkbook&) = delete;
  TConvertedWorkbook& operator=(const TConvertedWorkbook&) = delete;

  // The converted .xlsx file (inside the private folder).
  const std::string& Path() const { return converted_; }

 private:
  std::string folder_;
  std::string converted_;
};

}  // namespace vantrel
