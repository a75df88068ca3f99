#pragma once
// Converting a workbook to .xlsx with LibreOffice, for the fallback reading of a sales list that
// the workbook reader cannot read. Runs soffice headless with a profile of its own in a private
// temporary folder, with a time limit; the folder goes away with the converted file.

#include <optional>
#include <string>

namespace vantrel {

// The soffice program on the PATH, if any.
std::optional<std::string> FindSoffice();

class TConvertedWorkbook {
 public:
  // Converts `path`; throws ESalesImportError when soffice fails, times out or writes nothing.
  TConvertedWorkbook(const std::string& soffice, const std::string& path, int timeoutSeconds = 120);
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
