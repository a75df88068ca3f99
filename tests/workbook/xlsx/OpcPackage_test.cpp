/*
 * Tests the OPC package layer of .xlsx reading. Each test builds a ZIP archive in memory with
 * TZipBuilder and TXlsxBuilder, opens it as a TOPC_XLSX over a TMemoryStream, and checks the tree
 * of TOPCItem parts that Open builds from the relationship parts. Open must come first; Workbook,
 * ChildById, OpenWorksheet, OpenStyles, OpenData and CloseItem then work on that tree, and a
 * second Open on the same package object throws. Failures are compared by the exact text of the
 * EXLSError they raise, caught through MessageOf.
 */
#include "workbook/xlsx/OpcPackage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "workbook/XLSError.h"
#include "workbook/xlsx/ZipBuilder.h"

namespace vantrel {
namespace {

using test::TXlsxBuilder;
using test::TZipBuilder;

// Runs f and returns the message of the EXLSError it throws, or "(no error)" when f returns
// normally. Exceptions of any other type pass through to the test unchanged.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXLSError& e) {
    return e.what();
  }
  return "(no error)";
}

// Minimal content-types part shared by every archive here. Its override names /xl/workbook.xml,
// yet the test with the workbook at the package root still opens, so the override need not match
// where the workbook lives.
const std::string kTypes =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="x"/></Types>)";

// Package-level relationships holding the one officeDocument relationship rId1 to target; this
// relationship is what tells Open which part is the workbook.
std::string RootRels(const std::string& target) {
  return TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "officeDocument", target));
}

TEST(OpcPackage, ResolvesPartNamesFromTheirSource) {
  const std::string archive =
      TZipBuilder()
          .Add("[Content_Types].xml", kTypes)
          .Add("_rels/.rels", RootRels("xl/workbook.xml"))
          .Add("xl/_rels/workbook.xml.rels",
               TXlsxBuilder::Rels(
                   TXlsxBuilder::Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                   TXlsxBuilder::Rel("rId2", "worksheet", "/xl/worksheets/sheet2.xml")))
          .Add("xl/worksheets/_rels/sheet1.xml.rels",
               TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "drawing", "../drawings/drawing1.xml") +
                                  TXlsxBuilder::Rel("rId2", "drawing", "../../../up.xml")))
          .Build();
  TMemoryStream stream(archive);
  TOPC_XLSX package;
  package.Open(stream);
  TOPCItem& wb = package.Workbook();
  // The root target has no leading slash and resolves against the package root.
  EXPECT_EQ(wb.PartName(), "xl/workbook.xml");
  ASSERT_EQ(wb.Children().size(), 2u);
  // The relative target worksheets/sheet1.xml resolves against the workbook's folder xl/. The
  // absolute /xl/worksheets/sheet2.xml loses its leading slash, so both names come out in the same
  // slash-less form.
  EXPECT_EQ(wb.Children()[0]->PartName(), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(wb.Children()[1]->PartName(), "xl/worksheets/sheet2.xml");
  const auto& drawings = wb.Children()[0]->Children();
  ASSERT_EQ(drawings.size(), 2u);
  // From xl/worksheets/, the target ../drawings/drawing1.xml climbs one folder to xl/ and becomes
  // xl/drawings/drawing1.xml.
  EXPECT_EQ(drawings[0]->PartName(), "xl/drawings/drawing1.xml");
  // From xl/worksheets/, ../../../up.xml climbs two folders to the root, and the third .. stays in
  // the name.
  EXPECT_EQ(drawings[1]->PartName(), "../up.xml");  // nothing left to climb out of
  // Relationship ids are compared without case.
  EXPECT_EQ(package.ChildById(wb, rel::kWorksheet, "RID1"), wb.Children()[0].get());
  // An id that is not listed yields null rather than an exception.
  EXPECT_EQ(package.ChildById(wb, rel::kWorksheet, "rId9"), nullptr);
  // A listed id whose relationship type differs from the type asked for throws instead of
  // returning null.
  EXPECT_EQ(MessageOf([&] { package.ChildById(wb, rel::kStyles, "rId1"); }),
            "OPC Item is not of excpected type \"" + std::string(rel::kStyles) + "\"");
  // rId1 resolves, but its part is absent from the ZIP, so the failure comes from the archive
  // lookup. rId7 is no relationship of the workbook at all.
  EXPECT_EQ(MessageOf([&] { package.OpenWorksheet("rId1"); }),
            "Can not find file xl/worksheets/sheet1.xml in ZIP");
  EXPECT_EQ(MessageOf([&] { package.OpenWorksheet("rId7"); }), "Can not find worksheet in OPC");
  // Open may be called only once per package object.
  EXPECT_EQ(MessageOf([&] { package.Open(stream); }), "OPC is allready open");
}

// Puts the workbook at the package root: its relationships come from _rels/workbook.xml.rels, and
// styles.xml resolves to the root as well.
TEST(OpcPackage, WorkbookAtThePackageRoot) {
  const std::string archive =
      TZipBuilder()
          .Add("[Content_Types].xml", kTypes)
          .Add("_rels/.rels", RootRels("workbook.xml"))
          .Add("_rels/workbook.xml.rels",
               TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId3", "styles", "styles.xml")))
          .Add("styles.xml", "<styleSheet/>")
          .Build();
  TMemoryStream stream(archive);
  TOPC_XLSX package;
  package.Open(stream);
  ASSERT_EQ(package.Workbook().Children().size(), 1u);
  auto styles = package.OpenStyles();
  ASSERT_TRUE(styles);
  EXPECT_EQ(styles->Size(), 13);
  // Opening the styles marks their item as consumed.
  EXPECT_TRUE(package.Workbook().Children()[0]->Consumed());
}

TEST(OpcPackage, FailuresOfThePackage) {
  // Part name of the workbook's relationships, used by the two-styles archive below.
  const std::string wbRels = "xl/_rels/workbook.xml.rels";
  // Each case is an archive that Open must reject, with the exact message expected. The cases
  // include a workbook relationship typed in the strict namespace, which Open does not take as the
  // workbook, and a prefixed root element, which is rejected as unknown.
  struct TCase {
    const char* what;
    std::string archive;
    std::string message;
  } cases[] = {
      {"no content types", TZipBuilder().Add("_rels/.rels", RootRels("xl/workbook.xml")).Build(),
       "Can not find file [Content_Types].xml in ZIP"},
      {"no workbook", TZipBuilder().Add("[Content_Types].xml", kTypes).Build(),
       "Can not find workbook in OPC"},
      {"strict workbook relationship",
       TZipBuilder()
           .Add("[Content_Types].xml", kTypes)
           .Add(
               "_rels/.rels",
               TXlsxBuilder::Rels(
                   R"(<Relationship Id="rId1" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument" Target="xl/workbook.xml"/>)"))
           .Build(),
       "Can not find workbook in OPC"},
      {"two workbooks",
       TZipBuilder()
           .Add("[Content_Types].xml", kTypes)
           .Add("_rels/.rels",
                TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "officeDocument", "a.xml") +
                                   TXlsxBuilder::Rel("rId2", "officeDocument", "b.xml")))
           .Build(),
       "More than one workbook in OPC"},
      {"unknown element in relationships",
       TZipBuilder()
           .Add("[Content_Types].xml", kTypes)
           .Add("_rels/.rels", "<Relationships><Link/></Relationships>")
           .Build(),
       "Row 0: Unknown Element \"Link\""},
      {"prefixed content types",
       TZipBuilder().Add("[Content_Types].xml", "<ns0:Types xmlns:ns0=\"x\"/>").Build(),
       "Row 0: Unknown Element \"ns0:Types\""},
  };
  // Each case opens a fresh stream and package inside MessageOf, so the message comes from Open
  // itself. c.what labels the case that fails.
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] {
                TMemoryStream stream(c.archive);
                TOPC_XLSX package;
                package.Open(stream);
              }),
              c.message)
        << c.what;
  }
  // Two styles relationships: found when the styles are looked up.
  const std::string twoStyles =
      TZipBuilder()
          .Add("[Content_Types].xml", kTypes)
          .Add("_rels/.rels", RootRels("xl/workbook.xml"))
          .Add(wbRels, TXlsxBuilder::Rels(TXlsxBuilder::Rel("rId1", "styles", "s1.xml") +
                                          TXlsxBuilder::Rel("rId2", "styles", "s2.xml")))
          .Build();
  TMemoryStream stream(twoStyles);
  TOPC_XLSX package;
  package.Open(stream);
  // OpenStyles rejects a workbook that has more than one styles relationship.
  EXPECT_EQ(MessageOf([&] { package.OpenStyles(); }),
            "OPC: only one item of type " + std::string(rel::kStyles) + " excpected");
}

TEST(OpcPackage, CyclesAndExternalTargets) {
  // The workbook's relationships lead back to the workbook: the tree stops there.
  const std::string archive =
      TZipBuilder()
          .Add("[Content_Types].xml", kTypes)
          .Add("_rels/.rels", RootRels("xl/workbook.xml"))
          .Add(
              "xl/_rels/workbook.xml.rels",
              TXlsxBuilder::Rels(
                  TXlsxBuilder::Rel("rId1", "worksheet", "workbook.xml") +
                  R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://example.com/a/b" TargetMode="External"/>)"))
          .Build();
  TMemoryStream stream(archive);
  TOPC_XLSX package;
  package.Open(stream);
  const auto& children = package.Workbook().Children();
  ASSERT_EQ(children.size(), 2u);
  // children[0] targets workbook.xml from xl/, which is the workbook itself again. That item gets
  // no children, so building the tree does not loop.
  EXPECT_TRUE(children[0]->Children().empty());
  // An external target is kept as an item, and its target text is left unresolved as Name.
  EXPECT_TRUE(children[1]->External());
  EXPECT_EQ(children[1]->Name(), "http://example.com/a/b");
  // OpenData on an external item returns null instead of throwing.
  EXPECT_EQ(package.OpenData(*children[1]), nullptr);
  // The external item was never opened, so CloseItem on it throws.
  EXPECT_EQ(MessageOf([&] { package.CloseItem(*children[1]); }), "Close on not open OPC Item.");
}

TEST(OpcPackage, RelationshipChainsEndAt32Parts) {
  // part0 names part1, part1 names part2, ...: each part with a relationship part of its own.
  const auto chain = [](int length) {
    TZipBuilder zip;
    zip.Add("[Content_Types].xml", kTypes).Add("_rels/.rels", RootRels("part0.xml"));
    for (int i = 0; i < length; ++i) {
      zip.Add("_rels/part" + std::to_string(i) + ".xml.rels",
              TXlsxBuilder::Rels(
                  TXlsxBuilder::Rel("rId1", "worksheet", "part" + std::to_string(i + 1) + ".xml")));
    }
    return zip.Build();
  };
  const auto open = [](const std::string& archive) {
    return MessageOf([&] {
      TMemoryStream stream(archive);
      TOPC_XLSX package;
      package.Open(stream);
    });
  };
  // A chain of 30 links stays under the 32-part limit; a chain of 40 exceeds it and Open throws.
  EXPECT_EQ(open(chain(30)), "(no error)");
  EXPECT_EQ(open(chain(40)), "OPC: relationships nested deeper than 32 parts");
}

TEST(OpcPackage, ThousandsOfRelationshipsAreFoundById) {
  // Ids differ from their lookups in case only.
  std::string rels;
  // 20000 relationships, all pointing at the same target part.
  for (int i = 0; i < 20000; ++i)
    rels += TXlsxBuilder::Rel("rId" + std::to_string(i), "worksheet", "worksheets/sheet1.xml");
  const std::string archive = TZipBuilder()
                                  .Add("[Content_Types].xml", kTypes)
                                  .Add("_rels/.rels", RootRels("xl/workbook.xml"))
                                  .Add("xl/_rels/workbook.xml.rels", TXlsxBuilder::Rels(rels))
                                  .Build();
  TMemoryStream stream(archive);
  TOPC_XLSX package;
  package.Open(stream);
  TOPCItem& wb = package.Workbook();
  // Duplicate targets still give one child per relationship, in listing order.
  ASSERT_EQ(wb.Children().size(), 20000u);
  // Every lookup uses "RID" in upper case, so each of the 20000 lookups goes through the
  // case-insensitive match.
  for (int i = 0; i < 20000; ++i)
    ASSERT_EQ(wb.ChildById("RID" + std::to_string(i)), wb.Children()[static_cast<size_t>(i)].get());
  // One past the last id is not found.
  EXPECT_EQ(wb.ChildById("rId20000"), nullptr);
}

}  // namespace
}  // namespace vantrel
