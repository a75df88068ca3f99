#include "invoice/MainSettings.h"

#include "base/FileIO.h"
#include "base/TrimText.h"
#include "base/Utf8.h"

namespace vantrel {
namespace {

// The first `limit` characters of a UTF-8 text.
std::string CutToLength(const std::string& text, int limit) {
  return std::string(Utf8Prefix(text, static_cast<size_t>(limit)));
}

std::string StartFolder(const std::string& storedPath, const std::string& desktop) {
  const std::string folder = ExtractFilePath(storedPath);
  return DirectoryExists(folder) ? folder : desktop;
}

}  // namespace

TStartFolders LoadMainSettings(const TIniFile& ini, TInvoiceSheet& sheet,
                               const std::string& desktop) {
  TStartFolders folders;
  folders.ReadFolder = StartFolder(ini.ReadString("Files", "Read", ""), desktop);
  folders.WriteFolder = StartFolder(ini.ReadString("Files", "Write", ""), desktop);

  const int entry = ini.ReadInteger("FPSetup", "KPXE", 2);
  sheet.limitEntry = entry >= 0 && entry < TInvoiceSheet::kLimitEntryCount ? entry : -1;
  sheet.reviewer = CutToLength(ini.ReadString("FPSetup", "FHR", ""), fieldlen::kReviewer);
  sheet.payee = CutToLength(ini.ReadString("FPSetup", "SHR", ""), fieldlen::kPayee);
  sheet.codeVersion =
      CutToLength(ini.ReadString("FPSetup", "SPBMBBH", "29.0"), fieldlen::kCodeVersion);
  return folders;
}

void StoreMainSettings(TIniFile& ini, const TInvoiceSheet& sheet) {
  if (!TrimView(sheet.workbookPath).empty()) ini.WriteString("Files", "Read", sheet.workbookPath);
  if (!TrimView(sheet.invoiceFilePath).empty())
    ini.WriteString("Files", "Write", sheet.invoiceFilePath);
  ini.WriteInteger("FPSetup", "KPXE", sheet.limitEntry);
  ini.WriteString("FPSetup", "FHR", sheet.reviewer);
  ini.WriteString("FPSetup", "SHR", sheet.payee);
  ini.WriteString("FPSetup", "SPBMBBH", sheet.codeVersion);
}

}  // namespace vantrel
