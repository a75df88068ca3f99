#pragma once
// Writes the invoice file's XML as it goes, element by element, straight into a file sink: the
// declaration, CR LF line breaks and two spaces of indentation per level; an element with text
// keeps start tag, text and end tag on one line, and an empty text gives a start tag directly
// followed by its end tag. Text escapes "&", "<" and ">" and is encoded in GBK on the way, so the
// file never exists as a whole in memory, whatever the number of lines.

#include <string>
#include <string_view>
#include <vector>

#include "base/FileIO.h"
#include "base/TextCodec.h"

namespace vantrel {

// Where a text of the file comes from, for the message when it cannot be written: a header
// field by its name, or a line of the sheet by its position (from 1).
struct TTextOrigin {
  std::string_view field;
  int line = 0;

  // "购货单位名称", "开票清单的第 3 行", or "开票文件" when neither is known.
  std::string Describe() const;
};

class TInvoiceXmlWriter {
 public:
  // Starts the document with the declaration (version 1.0, encoding GBK).
  explicit TInvoiceXmlWriter(TFileSink& sink);

  // An element that holds child elements: its start tag now, its end tag at Close.
  void Open(std::string_view name);
  void Close();
  // An element holding text. A character that GBK cannot hold, or a control character that XML
  // cannot carry (U+0000 to U+001F other than tab, line feed and carriage return), throws
  // EEncodingError naming `origin` and the character; nothing of the text is written then.
  void Element(std::string_view name, std::string_view text, const TTextOrigin& origin = {});
  // Hands what is still buffered to the sink.
  void Flush();

 private:
  void Indent();
  void AppendText(std::string_view text, const TTextOrigin& origin);

  TFileSink& sink_;
  TGbkEncoder encoder_;
  std::vector<std::string> open_;  // names of the open elements, outermost first
  std::string buffer_;             // GBK bytes not yet handed to the sink
};

}  // namespace vantrel
