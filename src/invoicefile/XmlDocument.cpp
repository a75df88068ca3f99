/*
 * Holds an XML tree in memory, which Write turns into one string with the declaration and the
 * root. WriteElement recurses depth-first with two spaces per level. For texts that carry an
 * origin, it can record where each one's escaped form lands in the output.
 */
#include "invoicefile/XmlDocument.h"

namespace vantrel {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

void WriteElement(const TXmlElement& e, int depth, std::string& out,
                  std::vector<TXmlTextSpan>* spans) {
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += '<';
  out += e.Name();
  out += '>';
  // An element with children writes only its children and ignores its own text. An element without
  // children writes its text inline, even when the text is empty.
  if (e.Children().empty()) {
    const size_t begin = out.size();
    out += XmlEscape(e.Text());
    // The offsets cover the escaped text. For example, "a&b" takes 7 bytes. Empty texts and texts
    // without an origin get no span.
    if (spans && out.size() > begin && !e.Origin().empty())
      spans->push_back({begin, out.size(), e.Origin()});
  } else {
    out += kLineBreak;
    for (const auto& child : e.Children()) WriteElement(child, depth + 1, out, spans);
    // Only an element with children puts its end tag on a new, indented line.
    out.append(static_cast<size_t>(depth) * 2, ' ');
  }
  out += "</";
  out += e.Name();
  out += '>';
  out += kLineBreak;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

TXmlElement& TXmlElement::Add(std::string name) {
  // The reference stays valid when more children are added, because emplace_back on a deque does
  // not move existing elements.
  return children_.emplace_back(std::move(name));
}

TXmlElement& TXmlElement::Add(std::string name, std::string text, std::string_view origin) {
  TXmlElement& child = children_.emplace_back(std::move(name));
  child.text_ = std::move(text);
  child.origin_ = origin;
  return child;
}

std::string TXmlDocument::Write(std::vector<TXmlTextSpan>* spans) const {
  std::string out = "<?xml version=\"" + version_ + "\" encoding=\"" + encoding_ + "\"?>";
  out += kLineBreak;
  WriteElement(root_, 0, out, spans);
  return out;
}

}  // namespace vantrel
