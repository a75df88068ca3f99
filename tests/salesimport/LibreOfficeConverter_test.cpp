// The conversion's failures, with stand-ins for soffice: each says what went wrong by its kind.

#include "salesimport/LibreOfficeConverter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "salesimport/SalesImportError.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

TEST(LibreOfficeConverter, FailuresTellTheirKind) {
  test::TTempDir dir;
  const std::string input = dir.Write("list.xls", "not a workbook");
  auto program = [&](const std::string& name, const std::string& script) {
    const std::string path = dir.Write(name, "#!/bin/sh\n" + script + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  };
  struct TCase {
    const char* name;
    std::string soffice;
    int timeoutSeconds;
    TSalesImportErrorKind kind;
    std::string message;
  };
  const TCase cases[] = {
      {"converter fails", program("fails", "exit 1"), 60, TSalesImportErrorKind::Convert,
       "LibreOffice could not convert the workbook"},
      {"converter writes nothing", program("silent", "exit 0"), 60, TSalesImportErrorKind::Convert,
       "LibreOffice could not convert the workbook"},
      {"converter hangs", program("hangs", "exec sleep 30"), 1, TSalesImportErrorKind::TimedOut,
       "LibreOffice did not finish the conversion in time"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TConvertedWorkbook converted(c.soffice, input, c.timeoutSeconds);
      ADD_FAILURE() << "converted to " << converted.Path();
    } catch (const ESalesImportError& e) {
      EXPECT_EQ(e.Kind(), c.kind);
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantrel
