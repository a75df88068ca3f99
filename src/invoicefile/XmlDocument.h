#pragma once
// A small XML document for the invoice file: elements with text or with child elements, written
// with the declaration, CR LF line breaks and two spaces of indentation per level. An element
// with text keeps start tag, text and end tag on one line; an empty text gives a start tag
// directly followed by its end tag. Text escapes "&", "<" and ">".

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TXmlElement {
 public:
  explicit TXmlElement(std::string name) : name_(std::move(name)) {}

  // Appends a child at the end and returns it.
  TXmlElement& Add(std::string name);
  // Appends a child holding text. `origin` names where the text came from, for messages about it.
  TXmlElement& Add(std::string name, std::string text, std::string_view origin = {});

  const std::string& Name() const { return name_; }
  const std::string& Text() const { return text_; }
  const std::string& Origin() const { return origin_; }
  const std::deque<TXmlElement>& Children() const { return children_; }

 private:
  std::string name_;
  std::string text_;
  std::string origin_;
  std::deque<TXmlElement> children_;  // a deque keeps references to earlier children valid
};

// Where an element's text stands in the written document (UTF-8 byte offsets).
struct TXmlTextSpan {
  size_t begin = 0;
  size_t end = 0;
  std::string origin;
};

class TXmlDocument {
 public:
  TXmlDocument(std::string version, std::string encoding, std::string rootName)
      : version_(std::move(version)), encoding_(std::move(encoding)), root_(std::move(rootName)) {}

  TXmlElement& Root() { return root_; }

  // The whole document as UTF-8 text; `spans` (when given) receives the place of every text that
  // was added with an origin.
  std::string Write(std::vector<TXmlTextSpan>* spans = nullptr) const;

 private:
  std::string version_, encoding_;
  TXmlElement root_;
};

// Text with "&", "<" and ">" escaped.
std::string XmlEscape(std::string_view text);

}  // namespace vantrel
