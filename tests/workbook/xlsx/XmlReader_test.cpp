#include "workbook/xlsx/XmlReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "workbook/XLSError.h"
#include "workbook/xlsx/XmlValues.h"

namespace vantrel {
namespace {

// Records the scanner's events as text: "<name a=v>text" for a start, "</name>" for an end,
// "?name" for a processing instruction, "!comment" for a comment.
class TRecorder final : public TXmlScanner {
 public:
  std::vector<std::string> events;

 protected:
  void ProcessingInstruction() override {
    TXmlScanner::ProcessingInstruction();
    events.push_back("?" + QualifiedName());
  }
  void ElementStart() override {
    std::string e = "<" + QualifiedName();
    for (int i = 0; i < Attributes().Count(); ++i)
      e += " " + std::string(Attributes().Name(i)) + "=" + std::string(Attributes().Value(i));
    e += ">";
    if (HasText()) e += std::string(Text());
    events.push_back(e);
  }
  void ElementEnd() override { events.push_back("</" + QualifiedName() + ">"); }
  void Comment(std::string_view text) override { events.push_back("!" + std::string(text)); }
};

std::vector<std::string> Scan(const std::string& xml, const std::string& mainNamespace = "") {
  TMemoryStream stream(xml);
  TRecorder r;
  if (!mainNamespace.empty()) r.SetMainNamespace(mainNamespace);
  r.Parse(stream);
  return r.events;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXLSError& e) {
    return e.what();
  }
  return "(no error)";
}

using V = std::vector<std::string>;

TEST(XmlScanner, DeliversMarkupAsEvents) {
  EXPECT_EQ(
      Scan(R"(<?xml version="1.0" encoding="UTF-8"?><a x="1" y='two'><b/><c>t</c><!--note--></a>)"),
      (V{"?xml", "<a x=1 y=two>", "<b>", "</b>", "<c>t", "</c>", "!note", "</a>"}));
  // One-byte names take the short road; a prefix is split at the last colon; blanks after the
  // last end tag are ignored.
  EXPECT_EQ(Scan("<x:c r=\"A1\"><v>12</v></x:c>\n\n\n"),
            (V{"<x:c r=A1>", "<v>12", "</v>", "</x:c>"}));
  // The element's text is every byte up to the next "<", white space included.
  EXPECT_EQ(Scan("<t> a b </t>"), (V{"<t> a b ", "</t>"}));
}

TEST(XmlScanner, DecodesReferencesOnce) {
  struct {
    const char* raw;
    const char* text;
  } cases[] = {
      {"a&amp;b", "a&b"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&amp;lt;", "&lt;"},                    // decoded once
      {"x&#65;&#x4E2D;y", "xA\xE4\xB8\xADy"},  // numeric references become their character
      {"&#x1F61C;", "\xF0\x9F\x98\x9C"},
      {"a & b", "a & b"},   // no ";" follows: stays
      {"a&bogus;b", "ab"},  // an unknown reference is dropped
      {"R&amp;D &amp; Co", "R&D & Co"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlDecode(c.raw), c.text) << c.raw;
    EXPECT_EQ(Scan(std::string("<t v=\"") + c.raw + "\">" + c.raw + "</t>")[0],
              std::string("<t v=") + c.text + ">" + c.text)
        << c.raw;
  }
}

TEST(XmlScanner, CDataBelongsToTheText) {
  EXPECT_EQ(Scan("<t><![CDATA[a<b>&amp;]]></t><u>x</u>"),
            (V{"<t>a<b>&amp;", "</t>", "<u>x", "</u>"}));
  EXPECT_EQ(Scan("<t>1<![CDATA[2]]>3&amp;</t>"), (V{"<t>123&", "</t>"}));
}

TEST(XmlScanner, EncodingDeclaration) {
  EXPECT_NO_THROW(Scan(R"(<?xml version="1.0" encoding="UTF-8"?><a/>)"));
  EXPECT_NO_THROW(Scan(R"(<?xml version="1.0"?><a/>)"));
  EXPECT_EQ(MessageOf([] { Scan(R"(<?xml version="1.0" encoding="utf8"?><a/>)"); }),
            "Unsupported encoding of xml: \"utf8\". Must be utf-8");
  EXPECT_EQ(MessageOf([] { Scan(R"(<?xml version="1.0" encoding="windows-1252"?><a/>)"); }),
            "Unsupported encoding of xml: \"windows-1252\". Must be utf-8");
  // A part in UTF-16 is refused rather than read as nothing.
  std::string utf16;
  for (const char c : std::string(R"(<?xml version="1.0" encoding="UTF-16"?><a/>)")) {
    utf16.push_back('\0');
    utf16.push_back(c);
  }
  EXPECT_EQ(MessageOf([&] { Scan(utf16); }),
            "Unsupported encoding of xml: \"UTF-16\". Must be utf-8");
}

// A text longer than a chunk's first room (65,535 bytes) is delivered whole.
TEST(XmlScanner, LongTextGrowsTheChunk) {
  const std::string text(300000, 'x');
  // Compared with == so that a failure does not print the 300,000 bytes.
  EXPECT_TRUE(Scan("<a><t>" + text + "</t><u/></a>") ==
              (V{"<a>", "<t>" + text, "</t>", "<u>", "</u>", "</a>"}));
}

TEST(XmlScanner, MalformedPartsFail) {
  EXPECT_EQ(MessageOf([] { Scan("<a>text</a>trailing junk"); }),
            "Syntax error in XML: can not find \"<\"");
  EXPECT_EQ(MessageOf([] { Scan("<a><b x=\"1></a>"); }), "Unexcpected end of file in XML");
  EXPECT_EQ(MessageOf([] { Scan("<a><b"); }), "Unexcpected end of file in XML");
}

TEST(XmlScanner, HostileShapesAreRefused) {
  const auto nested = [](int depth, const std::string& name) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<" + name + ">";
    for (int i = 0; i < depth; ++i) xml += "</" + name + ">";
    return xml;
  };
  const auto declare = [](int count, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += " " + prefix + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
    return text;
  };
  const auto attributes = [&](int count, const std::string& prefix) {
    return "<e" + declare(count, prefix) + "/>";
  };
  const std::string main = std::string(kSpreadsheetMLNamespace);
  const std::string doctype = "Document type declarations (<!DOCTYPE) are not allowed in XML";
  const std::string deep = "XML elements nested deeper than 256 levels";
  const std::string manyAttributes = "XML element with more than 1024 attributes";
  const std::string manyNamespaces = "XML with more than 128 namespace declarations in scope";
  struct TCase {
    std::string xml, message;
  };
  const TCase cases[] = {
      // No entity of a document type is ever expanded: the declaration itself is refused.
      {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaa\">]><x>&a;</x>", doctype},
      {"<!doctype x><x/>", doctype},
      {nested(256, "ab"), "(no error)"},
      {nested(257, "ab"), deep},
      {nested(257, "a"), deep},  // one-byte names take the short road
      {attributes(1024, "a"), "(no error)"},
      {attributes(1025, "a"), manyAttributes},
      {"<r>" + attributes(128, "xmlns:p") + "</r>", "(no error)"},
      {"<r>" + attributes(129, "xmlns:p") + "</r>", manyNamespaces},
      // Declarations leave the scope with their element.
      {"<r>" + attributes(100, "xmlns:p") + attributes(100, "xmlns:p") + "</r>", "(no error)"},
      {"<r" + declare(100, "xmlns:q") + ">" + attributes(100, "xmlns:p") + "</r>", manyNamespaces},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf([&] { Scan(c.xml, main); }), c.message) << c.xml.substr(0, 60);
}

TEST(XmlScanner, ChunksEndOnlyAfterTags) {
  // Many elements across several chunks: nothing is lost or split at a chunk boundary.
  std::string xml = "<root>";
  for (int i = 0; i < 20000; ++i)
    xml += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
  xml += "</root>";
  const V events = Scan(xml);
  ASSERT_EQ(events.size(), 2u + 20000u * 4u);
  for (int i = 0; i < 20000; i += 997) {
    EXPECT_EQ(events[1 + i * 4], "<c r=A" + std::to_string(i) + ">");
    EXPECT_EQ(events[2 + i * 4], "<v>" + std::to_string(i * 7));
  }
}

TEST(XmlScanner, PrefixesBoundToTheMainNamespaceReadAsNone) {
  const std::string main = std::string(kSpreadsheetMLNamespace);
  const std::string xml =
      "<x:worksheet xmlns:x=\"" + main + "\" xmlns:rel=\"" + std::string(kRelationshipsNamespace) +
      "\"><x:sheet rel:id=\"rId1\"/><o:other xmlns:o=\"urn:other\" o:id=\"2\"/></x:worksheet>";
  EXPECT_EQ(Scan(xml, main)[1], "<sheet r:id=rId1>");
  EXPECT_EQ(Scan(xml, main)[3], "<o:other xmlns:o=urn:other o:id=2>");
  // Without the namespace rule the prefixes stay.
  EXPECT_EQ(Scan(xml)[1], "<x:sheet rel:id=rId1>");
  // A prefix bound anew inside an element means the other namespace there, and the main one
  // again after it.
  const V rebound = Scan(
      "<x:a xmlns:x=\"" + main + "\"><x:b/><x:c xmlns:x=\"urn:other\"><x:d/></x:c><x:e/></x:a>",
      main);
  ASSERT_EQ(rebound.size(), 10u);
  EXPECT_EQ(rebound[1], "<b>");
  EXPECT_EQ(rebound[4], "<x:d>");
  EXPECT_EQ(rebound[5], "</x:d>");
  EXPECT_EQ(rebound[7], "<e>");
}

TEST(XmlScanner, Hashes) {
  EXPECT_EQ(XmlSumHash("sst"), 346u);
  EXPECT_EQ(XmlSumHash("worksheet"), 988u);
  EXPECT_EQ(XmlSumHash("r:id"), 377u);
  EXPECT_EQ(XmlSecondHash(""), 0u);
  EXPECT_EQ(XmlSecondHash("a"), 97u);
  EXPECT_EQ(XmlSecondHash("ab"), 97u * (63689u * 378551u) + 98u);
  // "si" and "is" collide under the sum but not under the second hash.
  EXPECT_EQ(XmlSumHash("si"), XmlSumHash("is"));
  EXPECT_NE(XmlSecondHash("si"), XmlSecondHash("is"));
}

TEST(XmlValues, Conversions) {
  EXPECT_EQ(XmlToInt("42"), 42);
  EXPECT_EQ(XmlToInt("-7"), -7);
  EXPECT_EQ(XmlToInt("+7"), 7);
  EXPECT_EQ(XmlToInt("x", 5), 5);
  EXPECT_EQ(XmlToInt("1.0", 5), 5);
  EXPECT_EQ(XmlToInt("99999999999", 5), 5);
  EXPECT_TRUE(XmlToBool("TRUE"));
  EXPECT_TRUE(XmlToBool("1"));
  EXPECT_FALSE(XmlToBool("False", true));
  EXPECT_TRUE(XmlToBool("yes", true));
  EXPECT_EQ(XmlToEnum("INLINESTR", {"b", "n", "d", "e", "s", "str", "inlineStr"}), 6);
  EXPECT_EQ(XmlToEnum("zzz", {"b", "n"}), 0);
  struct {
    const char* text;
    double value;
  } numbers[] = {{"1.5E+2", 150},
                 {"0.1", 0.1},
                 {"-0.05", -0.05},
                 {"12345.6789", 12345.6789},
                 {"1E-300", 1e-300},
                 {"3.14159265358979", 3.14159265358979},
                 {"123456789012345678901", 123456789012345678901.0},
                 {" 7 ", 7},
                 {".5", 0.5},
                 {"0.1000000000000000055511151231257827", 0.1},
                 {"2.675", 2.675}};
  for (const auto& n : numbers) EXPECT_EQ(XmlToFloat(n.text), n.value) << n.text;
  for (const char* bad : {"", "abc", "1,5", "1e", "--1", "1E999", "0x10"})
    EXPECT_EQ(XmlToFloat(bad, -1), -1) << bad;
}

// The driver: element objects on a stack, unknown elements reported.
class TList final : public TXmlBase {
 public:
  std::vector<std::string> items;
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (r.LocalName() == "item") {
      items.emplace_back(r.Text());
      return &item_;
    }
    return UnknownElement(r);
  }

 private:
  TXmlSkip item_;
};

class TRoot final : public TXmlBase {
 public:
  TList list;
  TXmlBase* HandleElement(TXmlDriver& r) override {
    if (r.LocalName() == "list") return &list;
    return UnknownElement(r);
  }
};

TEST(XmlDriver, UnknownElementsFailWithoutAHandler) {
  TXmlErrors errors;
  TRoot root;
  TXmlDriver driver(errors, root);
  TMemoryStream ok("<list><item>a</item><item>b<sub>deep</sub></item></list>");
  driver.Load(ok);
  EXPECT_EQ(root.list.items, (V{"a", "b"}));
  TMemoryStream bad("<list><x:thing/></list>");
  EXPECT_EQ(MessageOf([&] { driver.Load(bad); }), "Row 0: Unknown Element \"x:thing\"");
}

TEST(XmlDriver, AHandlerGetsReportsAndTheParseGoesOn) {
  std::vector<std::string> reports;
  TXmlErrors errors;
  errors.SetHandler(
      [](void* user, TXmlErrors::TKind kind, std::string_view name, int row) {
        static_cast<std::vector<std::string>*>(user)->push_back(
            TXmlErrors::Message(kind, name, row));
      },
      &reports);
  TRoot root;
  TXmlDriver driver(errors, root);
  // The unknown element's children are offered to the enclosing object.
  TMemoryStream s("<list><wrap><item>a</item></wrap></list>");
  driver.Load(s);
  EXPECT_EQ(root.list.items, (V{"a"}));
  EXPECT_EQ(reports, (V{"Row 0: Unknown Element \"wrap\""}));
}

}  // namespace
}  // namespace vantrel
