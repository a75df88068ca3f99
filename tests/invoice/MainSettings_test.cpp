// The settings of the rules mode, the invoice type and the e-invoice template: read with their
// defaults, written only when they matter, so older settings files stay as they were.

#include "invoice/MainSettings.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct TReadCase {
  const char* file;
  bool split;
  int maxLines;
  bool special;
  const char* templatePath;
};

TEST(MainSettingsTest, RulesModeTypeAndTemplateReadWithTheirDefaults) {
  const TReadCase cases[] = {
      {"", false, 0, false, ""},
      {"[FPSetup]\nKPGZ=1\nMAXHS=8\nFPLX=1\n[Files]\nTemplate=/t/批量开票.xlsx\n", true, 8, true,
       "/t/批量开票.xlsx"},
      {"[FPSetup]\nKPGZ=0\nMAXHS=0\nFPLX=0\n", false, 0, false, ""},
      // A cap below zero, beyond what the window offers or no number at all is no cap.
      {"[FPSetup]\nMAXHS=-3\n", false, 0, false, ""},
      {"[FPSetup]\nMAXHS=10000\n", false, 0, false, ""},
      {"[FPSetup]\nMAXHS=9999\n", false, 9999, false, ""},
      {"[FPSetup]\nMAXHS=99999999999\n", false, 0, false, ""},
      {"[FPSetup]\nMAXHS=八\nKPGZ=yes\nFPLX=x\n", false, 0, false, ""},
      // Any other number switches the mode on; only 1 is the special invoice.
      {"[FPSetup]\nKPGZ=2\nFPLX=2\n", true, 0, false, ""},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.file);
    TInvoiceSheet sheet;
    sheet.splitByRules = !c.split;
    sheet.maxLinesPerInvoice = 77;
    sheet.specialInvoice = !c.special;
    sheet.einvoiceTemplatePath = "stale";
    LoadMainSettings(TIniFile(c.file), sheet, "/desk");
    EXPECT_EQ(sheet.splitByRules, c.split);
    EXPECT_EQ(sheet.maxLinesPerInvoice, c.maxLines);
    EXPECT_EQ(sheet.specialInvoice, c.special);
    EXPECT_EQ(sheet.einvoiceTemplatePath, c.templatePath);
  }
}

TEST(MainSettingsTest, NewKeysAreWrittenAfterTheOthersOnlyWhenTheyMatter) {
  TInvoiceSheet sheet;
  sheet.reviewer = "张三";
  // Untouched: the file holds the keys it always held.
  TIniFile untouched;
  StoreMainSettings(untouched, sheet);
  EXPECT_EQ(untouched.Text(), "[FPSetup]\nKPXE=2\nFHR=张三\nSHR=\nSPBMBBH=29.0\n");

  // Set: after the others, the template in the file section.
  sheet.splitByRules = true;
  sheet.maxLinesPerInvoice = 8;
  sheet.specialInvoice = true;
  sheet.einvoiceTemplatePath = "/t/批量开票.xlsx";
  TIniFile set;
  StoreMainSettings(set, sheet);
  EXPECT_EQ(set.Text(),
            "[FPSetup]\nKPXE=2\nFHR=张三\nSHR=\nSPBMBBH=29.0\nKPGZ=1\nMAXHS=8\nFPLX=1\n\n"
            "[Files]\nTemplate=/t/批量开票.xlsx\n");
  TInvoiceSheet reread;
  LoadMainSettings(set, reread, "/desk");
  EXPECT_TRUE(reread.splitByRules);
  EXPECT_EQ(reread.maxLinesPerInvoice, 8);
  EXPECT_TRUE(reread.specialInvoice);
  EXPECT_EQ(reread.einvoiceTemplatePath, "/t/批量开票.xlsx");

  // Back to the defaults: keys that stand in the file are kept up to date, not dropped.
  TInvoiceSheet cleared;
  cleared.reviewer = "张三";
  StoreMainSettings(set, cleared);
  EXPECT_EQ(set.Text(),
            "[FPSetup]\nKPXE=2\nFHR=张三\nSHR=\nSPBMBBH=29.0\nKPGZ=0\nMAXHS=0\nFPLX=0\n\n"
            "[Files]\nTemplate=\n");
}

}  // namespace
}  // namespace vantrel::test
