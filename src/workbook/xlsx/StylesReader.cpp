/*
 * Reads the styles part into a TStyleSheet through a tree of element handlers rooted at
 * styleSheet. TCT_Stylesheet routes each known list to a list handler. Each list handler reuses
 * one item handler: it resets the item as a child element starts and marks it assigned, and when
 * that child ends it stores the item at the next position through TStyleSheet::Put. Leaf children
 * such as colors, alignment and protection return the same handler from HandleElement, with a flag
 * or pointer recording which child the following AssignAttributes call belongs to; ChildEnded
 * clears it again.
 */
#include "workbook/xlsx/StylesReader.h"

#include <string>

#include "workbook/StyleSheet.h"
#include "workbook/XLSReader.h"
#include "workbook/xlsx/XlsxPart.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {

namespace {

// Only unprefixed elements match; a prefixed element with the same local name goes to
// UnknownElement.
bool Named(TXmlDriver& r, std::string_view name) {
  return !r.HasPrefix() && r.LocalName() == name;
}

class TCT_NumFmts final : public TXmlBase {
 public:
  explicit TCT_NumFmts(TStyleSheet& s) : styles_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    // One numFmt handler serves every numFmt element, and each writes straight into the map as its
    // attributes are read.
    if (!Named(r, "numFmt")) return UnknownElement(r);
    return &item_;
  }

 private:
  class TCT_NumFmt final : public TXmlBase {
   public:
    explicit TCT_NumFmt(TStyleSheet& s) : styles_(s) {}
    void AssignAttributes(TXmlDriver& r) override {
      auto& a = r.Attributes();
      int id = 0;
      std::string code;
      for (int i = 0; i < a.Count(); ++i) {
        if (a.Name(i) == "numFmtId")
          id = XmlToInt(a.Value(i));
        else if (a.Name(i) == "formatCode")
          code = a.Value(i);
        else
          UnknownAttribute(r, i);
      }
      // Entries are keyed by id, so a repeated numFmtId replaces the earlier code. A missing
      // numFmtId gives id 0, and a missing formatCode gives an empty code.
      styles_.numberFormats[id] = std::move(code);
    }

   private:
    TStyleSheet& styles_;
  };
  TStyleSheet& styles_;
  // item_ is declared after styles_, so styles_ is already bound when item_ is built from it;
  // swapping the two declarations would pass an unbound reference.
  TCT_NumFmt item_{styles_};
};

class TCT_Fonts final : public TXmlBase {
 public:
  explicit TCT_Fonts(TStyleSheet& s) : styles_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!Named(r, "font")) return UnknownElement(r);
    // The font is reset before each font element so nothing carries over from the previous one.
    // Marking it assigned lets ChildEnded tell a font from an unknown child that ended.
    font_.Reset();
    font_.SetAssigned();
    return &font_;
  }
  void ChildEnded(TXmlDriver&) override {
    // next_ counts font elements in document order, so the third font is stored at position 2.
    if (font_.Assigned()) TStyleSheet::Put(styles_.fonts, next_++, font_.font);
    font_.ClearAssigned();
  }

 private:
  TStyleSheet& styles_;
  TCT_Font font_{false};
  size_t next_ = 0;
};

// A fill: patternFill with its fgColor and bgColor; a gradient fill is read over.
class TCT_Fill final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (Named(r, "patternFill")) return &pattern_;
    // A gradient fill is skipped whole, which leaves the fill as TCT_Fills reset it, the default
    // TXLSFill.
    if (Named(r, "gradientFill")) return &skip_;
    return UnknownElement(r);
  }
  TXLSFill fill;

 private:
  class TPattern final : public TXmlBase {
   public:
    explicit TPattern(TXLSFill& f) : fill_(f) {}
    TXmlBase* HandleElement(TXmlDriver& r) override {
      // A color child returns this handler, with target_ naming which color the child's attributes
      // go to.
      if (Named(r, "fgColor")) {
        target_ = &fill_.foreground;
        return this;
      }
      if (Named(r, "bgColor")) {
        target_ = &fill_.background;
        return this;
      }
      return UnknownElement(r);
    }
    void AssignAttributes(TXmlDriver& r) override {
      // With a target set, the attributes belong to fgColor or bgColor. Clearing the target makes
      // a later call without one read patternFill's own attributes.
      if (target_) {
        *target_ = ReadColor(r);
        target_ = nullptr;
        return;
      }
      std::string_view v;
      if (r.Attributes().Find("patternType", v)) {
        // The pattern follows the order of this list, so solid gives 1 and gray125 gives 17.
        // Without patternType the reset value stays.
        fill_.pattern = static_cast<uint8_t>(
            XmlToEnum(v, {"none", "solid", "mediumGray", "darkGray", "lightGray", "darkHorizontal",
                          "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
                          "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid",
                          "lightTrellis", "gray125", "gray0625"}));
      }
    }
    // A target left by a color child is dropped when that child ends.
    void ChildEnded(TXmlDriver&) override { target_ = nullptr; }

   private:
    TXLSFill& fill_;
    TXLSColor* target_ = nullptr;
  };
  TPattern pattern_{fill};
  TXmlSkip skip_;
};

class TCT_Fills final : public TXmlBase {
 public:
  explicit TCT_Fills(TStyleSheet& s) : styles_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!Named(r, "fill")) return UnknownElement(r);
    // Each fill starts from a default TXLSFill, so fields the element omits do not keep the
    // previous fill's values.
    fill_.fill = TXLSFill();
    fill_.SetAssigned();
    return &fill_;
  }
  void ChildEnded(TXmlDriver&) override {
    if (fill_.Assigned()) TStyleSheet::Put(styles_.fills, next_++, fill_.fill);
    fill_.ClearAssigned();
  }

 private:
  TStyleSheet& styles_;
  TCT_Fill fill_;
  size_t next_ = 0;
};

// A border: its lines (left, right, top, bottom, diagonal; start, end, vertical and horizontal are
// read over), each with a style attribute and a color child.
class TCT_Border final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      const std::string_view n = r.LocalName();
      // Only the five kept line kinds map to a line; any other name leaves null and falls through.
      TXLSBorderLine* line = n == "left"       ? &border.left
                             : n == "right"    ? &border.right
                             : n == "top"      ? &border.top
                             : n == "bottom"   ? &border.bottom
                             : n == "diagonal" ? &border.diagonal
                                               : nullptr;
      if (line) {
        // The one TLine handler is pointed at the line being read, and the same handler serves all
        // five lines in turn.
        line_.target = line;
        return &line_;
      }
      if (n == "start" || n == "end" || n == "vertical" || n == "horizontal") return &skip_;
    }
    return UnknownElement(r);
  }
  void AssignAttributes(TXmlDriver& r) override {
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      if (a.Name(i) == "diagonalUp")
        border.diagonalUp = XmlToBool(a.Value(i));
      else if (a.Name(i) == "diagonalDown")
        border.diagonalDown = XmlToBool(a.Value(i));
      else if (a.Name(i) != "outline")
        UnknownAttribute(r, i);
    }
  }
  TXLSBorder border;

 private:
  class TLine final : public TXmlBase {
   public:
    TXmlBase* HandleElement(TXmlDriver& r) override {
      if (!Named(r, "color")) return UnknownElement(r);
      // The color child returns this handler, and inColor_ routes its attributes to the line's
      // color instead of reading style.
      inColor_ = true;
      return this;
    }
    void AssignAttributes(TXmlDriver& r) override {
      if (inColor_) {
        target->color = ReadColor(r);
        return;
      }
      std::string_view v;
      if (r.Attributes().Find("style", v)) {
        // The style follows the order of this list: thin is 1, double is 6 and slantDashDot is 13.
        target->style = static_cast<uint8_t>(
            XmlToEnum(v, {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                          "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                          "mediumDashDotDot", "slantDashDot"}));
      }
    }
    // Clearing the flag when color ends lets the next line element read its style attribute again.
    void ChildEnded(TXmlDriver&) override { inColor_ = false; }
    TXLSBorderLine* target = nullptr;

   private:
    bool inColor_ = false;
  };
  TLine line_;
  TXmlSkip skip_;
};

class TCT_Borders final : public TXmlBase {
 public:
  explicit TCT_Borders(TStyleSheet& s) : styles_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!Named(r, "border")) return UnknownElement(r);
    border_.border = TXLSBorder();
    border_.SetAssigned();
    return &border_;
  }
  void ChildEnded(TXmlDriver&) override {
    if (border_.Assigned()) TStyleSheet::Put(styles_.borders, next_++, border_.border);
    border_.ClearAssigned();
  }

 private:
  TStyleSheet& styles_;
  TCT_Border border_;
  size_t next_ = 0;
};

// A cell format (xf) with its alignment and protection.
class TCT_Xf final : public TXmlBase {
 public:
  TXmlBase* HandleElement(TXmlDriver& r) override {
    // child_ 0 means the attributes are the xf's own. It is reset first, so an extLst child, which
    // is skipped, leaves it 0.
    child_ = 0;
    if (Named(r, "alignment"))
      child_ = 1;
    else if (Named(r, "protection"))
      child_ = 2;
    else if (Named(r, "extLst"))
      return &skip_;
    else
      return UnknownElement(r);
    return this;
  }
  void ChildEnded(TXmlDriver&) override { child_ = 0; }
  void AssignAttributes(TXmlDriver& r) override {
    auto& a = r.Attributes();
    for (int i = 0; i < a.Count(); ++i) {
      const std::string_view n = a.Name(i);
      const std::string_view v = a.Value(i);
      // Alignment attributes; relativeIndent, justifyLastLine and readingOrder are accepted and
      // ignored.
      if (child_ == 1) {
        if (n == "horizontal")
          xf.horizontal =
              static_cast<uint8_t>(XmlToEnum(v, {"general", "left", "center", "right", "fill",
                                                 "justify", "centerContinuous", "distributed"}));
        else if (n == "vertical")
          xf.vertical = static_cast<uint8_t>(
              XmlToEnum(v, {"top", "center", "bottom", "justify", "distributed"}));
        else if (n == "wrapText")
          xf.wrapText = XmlToBool(v);
        else if (n == "shrinkToFit")
          xf.shrinkToFit = XmlToBool(v);
        else if (n == "indent")
          xf.indent = XmlToInt(v);
        else if (n == "textRotation")
          xf.rotation = XmlToInt(v);
        else if (n != "relativeIndent" && n != "justifyLastLine" && n != "readingOrder")
          UnknownAttribute(r, i);
      } else if (child_ == 2) {
        if (n == "locked")
          xf.locked = XmlToBool(v, true);
        else if (n == "hidden")
          xf.hidden = XmlToBool(v);
        else
          UnknownAttribute(r, i);
      } else {
        // These are the xf's own attributes: the component ids, the parent style format (xfId) and
        // the apply flags. pivotButton is accepted and ignored.
        if (n == "numFmtId")
          xf.numFmtId = XmlToInt(v);
        else if (n == "fontId")
          xf.fontId = XmlToInt(v);
        else if (n == "fillId")
          xf.fillId = XmlToInt(v);
        else if (n == "borderId")
          xf.borderId = XmlToInt(v);
        else if (n == "xfId")
          xf.parent = XmlToInt(v, -1);
        else if (n == "quotePrefix")
          xf.quotePrefix = XmlToBool(v);
        else if (n == "applyNumberFormat")
          Apply(TXLSCellFormat::apNumberFormat, v);
        else if (n == "applyFont")
          Apply(TXLSCellFormat::apFont, v);
        else if (n == "applyFill")
          Apply(TXLSCellFormat::apFill, v);
        else if (n == "applyBorder")
          Apply(TXLSCellFormat::apBorder, v);
        else if (n == "applyAlignment")
          Apply(TXLSCellFormat::apAlignment, v);
        else if (n == "applyProtection")
          Apply(TXLSCellFormat::apProtection, v);
        else if (n != "pivotButton")
          UnknownAttribute(r, i);
      }
    }
  }
  TXLSCellFormat xf;

 private:
  // Each apply attribute sets or clears only its own bit in applied, so applyFont="0" clears
  // apFont and leaves the other bits as they were.
  void Apply(uint8_t bit, std::string_view v) {
    if (XmlToBool(v))
      xf.applied |= bit;
    else
      xf.applied &= static_cast<uint8_t>(~bit);
  }
  int child_ = 0;
  TXmlSkip skip_;
};

class TCT_CellXfs final : public TXmlBase {
 public:
  // The same list handler serves cellStyleXfs and cellXfs, and TCT_Stylesheet gives each one its
  // own list.
  explicit TCT_CellXfs(std::vector<TXLSCellFormat>& list) : list_(list) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!Named(r, "xf")) return UnknownElement(r);
    xf_.xf = TXLSCellFormat();
    xf_.SetAssigned();
    return &xf_;
  }
  void ChildEnded(TXmlDriver&) override {
    // Positions follow document order, as they do for fonts, fills and borders.
    if (xf_.Assigned()) TStyleSheet::Put(list_, next_++, xf_.xf);
    xf_.ClearAssigned();
  }

 private:
  std::vector<TXLSCellFormat>& list_;
  TCT_Xf xf_;
  size_t next_ = 0;
};

// colors: the indexed colours (rgbColor rgb) replace the default palette; mruColors are read over.
class TCT_Colors final : public TXmlBase {
 public:
  explicit TCT_Colors(TStyleSheet& s) : styles_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (Named(r, "indexedColors")) {
      // indexedColors replaces the palette: the palette is emptied and each rgbColor appends one
      // value, so the nth rgbColor becomes palette entry n-1.
      styles_.palette.clear();
      inIndexed_ = true;
      return this;
    }
    if (Named(r, "mruColors")) return &skip_;
    if (inIndexed_ && Named(r, "rgbColor")) return this;
    return UnknownElement(r);
  }
  void AssignAttributes(TXmlDriver& r) override {
    // indexedColors also returns this handler, so its own attributes arrive here too; only an
    // rgbColor inside indexedColors adds an entry.
    if (!inIndexed_ || r.LocalName() != "rgbColor") return;
    const TXLSColor c = ReadColor(r);
    styles_.palette.push_back(c.value);
  }
  void ChildEnded(TXmlDriver& r) override {
    // Once indexedColors ends, rgbColor is no longer accepted.
    if (r.LocalName() == "indexedColors") inIndexed_ = false;
  }

 private:
  TStyleSheet& styles_;
  bool inIndexed_ = false;
  TXmlSkip skip_;
};

class TCT_Stylesheet final : public TXmlBase {
 public:
  explicit TCT_Stylesheet(TStyleSheet& s)
      : numFmts_(s),
        fonts_(s),
        fills_(s),
        borders_(s),
        styleXfs_(s.styleFormats),
        cellXfs_(s.cellFormats),
        colors_(s) {}
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (!r.HasPrefix()) {
      // SumHash narrows the choice and the name comparison confirms it, so a different name with
      // the same hash still reaches UnknownElement. extLst is matched in the default branch.
      switch (r.SumHash()) {
        case 746:
          if (r.LocalName() == "numFmts") return &numFmts_;
          break;
        case 554:
          if (r.LocalName() == "fonts") return &fonts_;
          break;
        case 538:
          if (r.LocalName() == "fills") return &fills_;
          break;
        case 753:
          if (r.LocalName() == "borders") return &borders_;
          break;
        case 1250:
          if (r.LocalName() == "cellStyleXfs") return &styleXfs_;
          break;
        case 721:
          if (r.LocalName() == "cellXfs") return &cellXfs_;
          break;
        case 658:
          if (r.LocalName() == "colors") return &colors_;
          break;
        case 1060:
          // cellStyles, dxfs and tableStyles are read over and not kept.
          if (r.LocalName() == "cellStyles") return &skip_;
          break;
        case 437:
          if (r.LocalName() == "dxfs") return &skip_;
          break;
        case 1164:
          if (r.LocalName() == "tableStyles") return &skip_;
          break;
        default:
          if (r.LocalName() == "extLst") return &skip_;
          break;
      }
    }
    return UnknownElement(r);
  }

 private:
  TCT_NumFmts numFmts_;
  TCT_Fonts fonts_;
  TCT_Fills fills_;
  TCT_Borders borders_;
  TCT_CellXfs styleXfs_;
  TCT_CellXfs cellXfs_;
  TCT_Colors colors_;
  TXmlSkip skip_;
};

}  // namespace

// TCT_Stylesheet handles the children of the styleSheet root element and writes into `styles`
// while LoadXlsxPart parses the stream.
void ReadStyles(TReadStream& stream, TStyleSheet& styles) {
  TCT_Stylesheet sheet(styles);
  TXlsxDocumentRoot root("styleSheet", sheet);
  LoadXlsxPart(stream, root);
}

}  // namespace vantrel
