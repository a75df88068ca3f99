/*
 * Moves the invoice settings and the dialog start folders between the INI file and TInvoiceSheet.
 * Loading reads the "Files" and "FPSetup" keys with defaults, maps out-of-range numbers to "none"
 * and cuts texts to their field length. Storing writes the first group of keys unconditionally.
 * The four later keys go through WriteUnlessDefault.
 */
#include "invoice/MainSettings.h"

#include "base/FileIO.h"
#include "base/TrimText.h"
#include "base/Utf8.h"

namespace vantrel {
namespace {

// The first `limit` characters of a UTF-8 text.
std::string CutToLength(const std::string& text, int limit) {
  // The limit is a count of characters, not of bytes.
  return std::string(Utf8Prefix(text, static_cast<size_t>(limit)));
}

std::string StartFolder(const std::string& storedPath, const std::string& desktop) {
  // Only the folder part of the stored file path matters; a folder that no longer exists falls
  // back to `desktop`.
  const std::string folder = ExtractFilePath(storedPath);
  return DirectoryExists(folder) ? folder : desktop;
}

// Writes a value that has a default only when it differs from it or the key is there already.
void WriteUnlessDefault(TIniFile& ini, std::string_view section, std::string_view key,
                        const std::string& value, const std::string& defaultValue) {
  // A key already in the file is rewritten even when it holds the default, so switching an option
  // back off is saved.
  if (value != defaultValue || ini.Value(section, key)) ini.WriteString(section, key, value);
}

}  // namespace

TStartFolders LoadMainSettings(const TIniFile& ini, TInvoiceSheet& sheet,
                               const std::string& desktop) {
  TStartFolders folders;
  folders.ReadFolder = StartFolder(ini.ReadString("Files", "Read", ""), desktop);
  folders.WriteFolder = StartFolder(ini.ReadString("Files", "Write", ""), desktop);

  const int entry = ini.ReadInteger("FPSetup", "KPXE", 2);
  // Any value outside 0 to kLimitEntryCount - 1, negatives included, becomes -1. A stored -1
  // therefore loads back as -1.
  sheet.limitEntry = entry >= 0 && entry < TInvoiceSheet::kLimitEntryCount ? entry : -1;
  sheet.reviewer = CutToLength(ini.ReadString("FPSetup", "FHR", ""), fieldlen::kReviewer);
  sheet.payee = CutToLength(ini.ReadString("FPSetup", "SHR", ""), fieldlen::kPayee);
  sheet.codeVersion =
      CutToLength(ini.ReadString("FPSetup", "SPBMBBH", "29.0"), fieldlen::kCodeVersion);

  sheet.splitByRules = ini.ReadInteger("FPSetup", "KPGZ", 0) != 0;
  const int maxLines = ini.ReadInteger("FPSetup", "MAXHS", 0);
  // A stored 12000 or -3 loads as 0, meaning no cap.
  sheet.maxLinesPerInvoice = maxLines >= 0 && maxLines <= kMaxLinesPerInvoiceLimit ? maxLines : 0;
  // Only 1 selects special invoices; any other number reads as ordinary.
  sheet.specialInvoice = ini.ReadInteger("FPSetup", "FPLX", 0) == 1;
  sheet.einvoiceTemplatePath = ini.ReadString("Files", "Template", "");
  return folders;
}

void StoreMainSettings(TIniFile& ini, const TInvoiceSheet& sheet) {
  // A blank path leaves the earlier stored path in place, so the next start folder does not fall
  // back to the desktop.
  if (!TrimView(sheet.workbookPath).empty()) ini.WriteString("Files", "Read", sheet.workbookPath);
  if (!TrimView(sheet.invoiceFilePath).empty())
    ini.WriteString("Files", "Write", sheet.invoiceFilePath);
  // Written even when it is -1; loading maps -1 back to no selection.
  ini.WriteInteger("FPSetup", "KPXE", sheet.limitEntry);
  ini.WriteString("FPSetup", "FHR", sheet.reviewer);
  ini.WriteString("FPSetup", "SHR", sheet.payee);
  ini.WriteString("FPSetup", "SPBMBBH", sheet.codeVersion);
  WriteUnlessDefault(ini, "FPSetup", "KPGZ", sheet.splitByRules ? "1" : "0", "0");
  WriteUnlessDefault(ini, "FPSetup", "MAXHS", std::to_string(sheet.maxLinesPerInvoice), "0");
  WriteUnlessDefault(ini, "FPSetup", "FPLX", sheet.specialInvoice ? "1" : "0", "0");
  WriteUnlessDefault(ini, "Files", "Template", sheet.einvoiceTemplatePath, "");
}

}  // namespace vantrel
