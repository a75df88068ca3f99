/*
 * Builds shared-string text from rich-text elements and keeps a font index, so each formatted run
 * resolves to a style-sheet font position. TCT_Rst passes every r to one reused TCT_RElt. As each
 * run ends, ChildEnded appends its text and, when a TFontIndex is set, an entry of UTF-16 offset
 * and font position from FindOrAdd. AppendTo then hands plain or formatted text to the
 * shared-string table.
 */
#include "workbook/xlsx/RichText.h"

#include <functional>

#include "base/Format.h"
#include "workbook/StyleSheet.h"
#include "workbook/XLSError.h"

namespace vantrel {

namespace {

// The number of UTF-16 code units of UTF-8 text: positions of formatting runs count those.
uint32_t Utf16Length(const std::string& s) {
  uint32_t n = 0;
  for (const char ch : s) {
    const auto c = static_cast<uint8_t>(ch);
    // Continuation bytes add nothing, and a lead byte of 0xF0 or more starts a four-byte
    // character, which is two UTF-16 units. "a", U+20AC and U+1F600 take 1+3+4 bytes and count
    // 1+1+2 = 4.
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

size_t HashOf(const TXLSFont& f) {
  // Equal fonts hash alike: a size or tint of -0 compares equal to 0, so both hash as 0.
  const auto number = [](double x) { return std::hash<double>()(x == 0 ? 0.0 : x); };
  size_t h = std::hash<std::string>()(f.name);
  const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(number(f.size));
  mix(f.color.kind);
  mix(f.color.value);
  mix(number(f.color.tint));
  mix(static_cast<size_t>(f.bold) | f.italic << 1 | f.strikeOut << 2 | f.outline << 3 |
      f.shadow << 4 | f.condense << 5 | f.extend << 6);
  mix(f.underline);
  mix(f.script);
  mix(static_cast<size_t>(f.family));
  mix(static_cast<size_t>(f.charset));
  mix(f.scheme);
  return h;
}

}  // namespace

TFontIndex::TFontIndex(TStyleSheet& styles) : styles_(styles) {
  for (size_t i = 0; i < styles.fonts.size(); ++i)
    positions_.emplace(HashOf(styles.fonts[i]), static_cast<int>(i));
}

int TFontIndex::FindOrAdd(const TXLSFont& font) {
  const size_t hash = HashOf(font);
  int first = -1;
  const auto [from, to] = positions_.equal_range(hash);
  // equal_range yields matches in no set order, so the lowest position is kept: with fonts 0 and 3
  // both equal to `font`, 0 is returned. Unequal fonts that share a hash fail the == check.
  for (auto it = from; it != to; ++it) {
    if (styles_.fonts[static_cast<size_t>(it->second)] == font && (first < 0 || it->second < first))
      first = it->second;
  }
  if (first >= 0) return first;
  // With 5 fonts and no match, the copy goes to position 5 and is indexed for later runs.
  styles_.fonts.push_back(font);
  const int added = static_cast<int>(styles_.fonts.size() - 1);
  positions_.emplace(hash, added);
  return added;
}

TXmlBase* TCT_RElt::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix()) {
    const std::string_view n = reader.LocalName();
    if (n == "t") {
      text.assign(reader.Text());
      return this;
    }
    if (n == "rPr") {
      properties.Reset();
      hasProperties = true;
      return &properties;
    }
  }
  return UnknownElement(reader);
}

TXmlBase* TCT_Rst::TPhoneticRun::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix() && reader.LocalName() == "t") return this;
  return UnknownElement(reader);
}

void TCT_Rst::Reset() {
  text_.clear();
  hasText_ = false;
  joined_.clear();
  joinedUnits_ = 0;
  formatting_.clear();
  runCount_ = 0;
  run_.ClearAssigned();
}

TXmlBase* TCT_Rst::HandleElement(TXmlDriver& reader) {
  if (!reader.HasPrefix()) {
    const std::string_view n = reader.LocalName();
    switch (reader.SumHash()) {
      case 116:  // t
        if (n == "t") {
          text_.assign(reader.Text());
          hasText_ = true;
          return this;
        }
        break;
      case 114:  // r
        if (n == "r") {
          // The assigned flag tells ChildEnded that the child that ended is a run, not t, rPh or
          // phoneticPr.
          run_.Reset();
          run_.SetAssigned();
          return &run_;
        }
        break;
      case 298:  // rPh
        if (n == "rPh") return &phoneticRun_;
        break;
      case 1052:
        if (n == "phoneticPr") return &phoneticProperties_;
        break;
      default:
        break;
    }
  }
  return UnknownElement(reader);
}

// A run joins the text as it ends, and with it its formatting: every run but a leading one
// without properties starts a formatted run at the text's length so far.
void TCT_Rst::ChildEnded(TXmlDriver&) {
  if (!run_.Assigned()) return;
  run_.ClearAssigned();
  // The check comes before the run is added, so kMaxRuns runs are taken and the next one throws.
  if (runCount_ == kMaxRuns)
    throw EXLSError(TXLSErrorKind::Limit,
                    Format("Rich text with more than %d runs", int{kMaxRuns}));
  // Runs "ab" without rPr and then "xy" with rPr give one entry {2, font}. The first run adds
  // none, so the string starts unformatted; a later run without rPr gets font 0.
  if (fonts_ && (runCount_ > 0 || run_.hasProperties)) {
    const uint32_t font =
        run_.hasProperties ? static_cast<uint32_t>(fonts_->FindOrAdd(run_.properties.font)) : 0;
    formatting_.push_back({joinedUnits_, font});
  }
  joined_ += run_.text;
  joinedUnits_ += Utf16Length(run_.text);
  ++runCount_;
}

std::string TCT_Rst::Text() const {
  // With both t and runs present, t wins; with neither, text_ is empty.
  return hasText_ || runCount_ == 0 ? text_ : joined_;
}

int TCT_Rst::AppendTo(TSharedStringTable& strings) const {
  // This goes by the run count alone: with any run, the joined runs are stored even if a t was
  // read.
  if (runCount_ == 0) return strings.AppendString(text_);
  return strings.AppendFormattedString(joined_, formatting_);
}

}  // namespace vantrel
