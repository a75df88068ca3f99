/*
 * Builds the XML text in a byte buffer and hands it to the sink in chunks. Open and Close keep a
 * stack of element names that sets the indentation and the end tags, so every Open needs a
 * matching Close. Element escapes ASCII and sends other characters through the GBK encoder,
 * throwing EEncodingError that names the origin. The caller must call Flush at the end.
 */
#include "invoicefile/InvoiceXmlWriter.h"

#include "base/Errors.h"
#include "base/XmlText.h"

namespace vantrel {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
// The buffer goes to the sink when a Close leaves it at this size or more. The reserve adds 4096
// bytes of headroom for the closing part.
constexpr size_t kFlushSize = 1 << 16;

const char* Escape(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

}  // namespace

// A field name takes precedence over a line number; with neither, the file as a whole is named.
std::string TTextOrigin::Describe() const {
  if (!field.empty()) return std::string(field);
  if (line > 0) return "开票清单的第 " + std::to_string(line) + " 行";
  return "开票文件";
}

TInvoiceXmlWriter::TInvoiceXmlWriter(TFileSink& sink) : sink_(sink) {
  buffer_.reserve(kFlushSize + 4096);
  buffer_ += "<?xml version=\"1.0\" encoding=\"GBK\"?>";
  buffer_ += kLineBreak;
}

void TInvoiceXmlWriter::Indent() {
  // Two spaces for each element still open.
  buffer_.append(open_.size() * 2, ' ');
}

void TInvoiceXmlWriter::Open(std::string_view name) {
  Indent();
  buffer_ += '<';
  buffer_ += name;
  buffer_ += '>';
  buffer_ += kLineBreak;
  open_.emplace_back(name);
}

void TInvoiceXmlWriter::Close() {
  // At least one element must be open.
  const std::string name = std::move(open_.back());
  open_.pop_back();
  Indent();
  buffer_ += "</";
  buffer_ += name;
  buffer_ += '>';
  buffer_ += kLineBreak;
  if (buffer_.size() >= kFlushSize) Flush();
}

void TInvoiceXmlWriter::Element(std::string_view name, std::string_view text,
                                const TTextOrigin& origin) {
  const size_t start = buffer_.size();
  Indent();
  buffer_ += '<';
  buffer_ += name;
  buffer_ += '>';
  try {
    AppendText(text, origin);
  } catch (...) {
    // Element never flushes, so the buffer still begins at `start`. Cutting it back removes the
    // start tag too, leaving no partial element.
    buffer_.resize(start);
    throw;
  }
  buffer_ += "</";
  buffer_ += name;
  buffer_ += '>';
  buffer_ += kLineBreak;
}

// ASCII is escaped and checked byte by byte; runs of other characters go through the encoder.
// Walking the text in order reports whichever problem comes first in it.
void TInvoiceXmlWriter::AppendText(std::string_view text, const TTextOrigin& origin) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes below 0x80 are complete ASCII characters.
    if (c < 0x80) {
      if (IsXmlControl(c))
        throw EEncodingError(origin.Describe() + "含有开票文件（XML格式）不能表示的控制字符“" +
                             ControlCodeText(c) + "”，请修改后再生成开票文件！");
      if (const char* escaped = Escape(static_cast<char>(c)))
        buffer_ += escaped;
      else
        buffer_ += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    if (const auto bad = encoder_.EncodeAppend(text.substr(i, end - i), buffer_))
      throw EEncodingError(origin.Describe() + "含有开票文件（GBK编码）不能表示的字符“" +
                           bad->utf8 + "”，请修改后再生成开票文件！");
    i = end;
  }
}

void TInvoiceXmlWriter::Flush() {
  // Clearing the buffer after writing keeps its reserved capacity for the next chunk.
  sink_.Write(buffer_);
  buffer_.clear();
}

}  // namespace vantrel
