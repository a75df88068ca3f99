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
  void Reset();
  TXmlBase* HandleElement(TXmlDriver& reader) override;

  bool HasRuns() const { return runCount_ > 0; }
  // The text of the t child.
  const std::string& PlainText() const { return text_; }
  // The text as a string of one piece: the t child, or the runs joined when there is no t.
  std::string Text() const;
  // Adds the item to the table: plain text, or the runs as a formatted string whose run fonts are
  // found in (or added to) the style sheet. The first run, when it has no properties, is the
  // unformatted start of the string.
  int AppendTo(TSharedStringTable& strings, TFontIndex& fonts) const;

 private:
  class TPhoneticRun final : public TXmlBase {
   public:
    TXmlBase* HandleElement(TXmlDriver& reader) override;
  };

  std::string text_;
  bool hasText_ = false;
  std::vector<TCT_RElt> runs_;
  size_t runCount_ = 0;
  TPhoneticRun phoneticRun_;
  TXmlSkip phoneticProperties_;
};

}  // namespace vantrel
