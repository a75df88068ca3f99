#pragma once
// TBiffStyleReader: the style records of the globals substream (FONT, FORMAT, XF, STYLE and
// PALETTE) into the workbook's style sheet. It keeps the number-format list of a plain BIFF4
// worksheet, which XF records number after the workbook's own formats.

#include <string>
#include <vector>

namespace vantrel {

class TBiffWorkbook;
class TStyleSheet;
struct TBiffInput;

class TBiffStyleReader {
 public:
  TBiffStyleReader(TBiffInput& in, TBiffWorkbook& workbook);

  void Font();    // BIFF5 to BIFF8
  void Font34();  // BIFF3 and BIFF4
  void Format();
  void Xf();
  void Xf34();
  void Style();
  void Palette();

  // The plain BIFF4 worksheet: its number formats start as `builtIn`, are numbered after every
  // id the style sheet holds, and are replaced in order by FormatBiff4 (FORMAT records).
  void BeginBiff4Formats(std::vector<std::string> builtIn);
  void FormatBiff4();

 private:
  TBiffInput& in_;
  TBiffWorkbook& wb_;
  TStyleSheet& styles_;
  std::vector<std::string> biff4Formats_;
  int biff4FormatOffset_ = 0;
  size_t nextBiff4Format_ = 0;
  bool biff4FormatsAdded_ = false;
};

}  // namespace vantrel
