#pragma once
// The rich-text elements shared by the shared-string items (si) and the inline strings of cells
// (is): plain text (t), runs (r) with optional font properties (rPr), phonetic runs (rPh) and the
// phonetic properties. A phonetic run keeps its t to itself: its text never joins the string.

#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/SharedStrings.h"
#include "workbook/xlsx/XlsxPart.h"

namespace vantrel {

class TStyleSheet;
struct TXLSFont;

// Finds a font in the style sheet, or adds it at the end, in constant time: the fonts of
// formatted strings are looked up once per run, and a shared-strings part can hold millions of
// runs. The index covers the fonts present when it is made and those it adds; nothing else may
// change the font list meanwhile.
class TFontIndex {
 public:
  explicit TFontIndex(TStyleSheet& styles);
  // The position of the first font equal to `font`, or of a copy added at the end.
  int FindOrAdd(const TXLSFont& font);

 private:
  TStyleSheet& styles_;
  std::unordered_multimap<size_t, int> positions_;  // by the hash of the font
};

class TCT_RElt final : public TXmlBase {
 public:
  TCT_RElt() : properties(true) {}
  void Reset() {
    text.clear();
    hasProperties = false;
  }
  TXmlBase* HandleElement(TXmlDriver& reader) override;

  TCT_Font properties;
  bool hasProperties = false;
  std::string text;
};

class TCT_Rst final : public TXmlBase {
 public:
  // A string of more runs than any cell text has characters is refused.
  static constexpr int kMaxRuns = 32767;

  // Where the fonts of formatted runs are found or added; without one (inline strings, whose
  // formatting is not kept) runs give only their text.
  void SetFontIndex(TFontIndex* fonts) { fonts_ = fonts; }
  void Reset();
  TXmlBase* HandleElement(TXmlDriver& reader) override;
  void ChildEnded(TXmlDriver& reader) override;

  // The text as a string of one piece: the t child, or the runs joined when there is no t.
  std::string Text() const;
  // Adds the item to the table: plain text, or the runs as a formatted string. The first run,
  // when it has no properties, is the unformatted start of the string.
  int AppendTo(TSharedStringTable& strings) const;

 private:
  class TPhoneticRun final : public TXmlBase {
   public:
    TXmlBase* HandleElement(TXmlDriver& reader) override;
  };

  TFontIndex* fonts_ = nullptr;
  std::string text_;
  bool hasText_ = false;
  // The runs so far, taken in as each ends: one reusable run object, whatever their number.
  TCT_RElt run_;
  std::string joined_;
  uint32_t joinedUnits_ = 0;  // UTF-16 units of joined_: where formatted runs start
  std::vector<TFontRun> formatting_;
  int runCount_ = 0;
  TPhoneticRun phoneticRun_;
  TXmlSkip phoneticProperties_;
};

}  // namespace vantrel
