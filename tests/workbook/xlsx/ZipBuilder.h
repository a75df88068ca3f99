#pragma once
// Builds ZIP archives in memory for tests: stored or deflated members, archive comments, members
// whose sizes follow in a data descriptor, and archives without a central directory.

#include <zlib.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::test {

inline void PutU16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

// Raw deflate of `data` (no zlib header) with the given level, memory level, strategy
// (Z_FIXED forces fixed Huffman blocks, level 0 stored blocks) and flush (Z_FULL_FLUSH leaves the
// stream open, so pieces put one after the other and closed by an empty final block make one
// deflate stream).
inline std::string DeflateWith(const std::string& data, int level,
                               int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8,
                               int flush = Z_FINISH) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, memLevel, strategy) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, flush);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Raw deflate of `data` at the default level.
inline std::string Deflate(const std::string& data) {
  return DeflateWith(data, 6);
}

struct TZipMember {
  std::string name;
  std::string data;  // uncompressed
  uint16_t method = 8;
  bool deferredSizes = false;  // general-purpose bit 3 with a data descriptor
  std::string rawData;         // when set, written as the member's data instead of `data`
  bool listed = true;          // whether the central directory lists it
};

class TZipBuilder {
 public:
  TZipBuilder& Add(const std::string& name, const std::string& data, uint16_t method = 8) {
    members_.push_back({name, data, method, false, {}, true});
    return *this;
  }
  TZipBuilder& Add(TZipMember member) {
    members_.push_back(std::move(member));
    return *this;
  }
  TZipBuilder& Comment(std::string comment) {
    comment_ = std::move(comment);
    return *this;
  }
  // An extra central-directory entry, written after those of the members, that points at
  // `offset` with the given name and sizes: a directory that lies about the members.
  TZipBuilder& ListAt(const std::string& name, uint32_t offset, uint32_t compressedSize,
                      uint32_t uncompressedSize, uint16_t method = 0) {
    extra_.push_back({name, offset, compressedSize, uncompressedSize, method});
    return *this;
  }
  TZipBuilder& WithoutCentralDirectory() {
    central_ = false;
    return *this;
  }

  std::string Build() const {
    std::string out, directory;
    uint32_t listed = 0;
    for (const auto& m : members_) {
      std::string data = m.rawData;
      if (data.empty()) data = m.method == 8 ? Deflate(m.data) : m.data;
      const uint32_t crc = static_cast<uint32_t>(crc32(
          0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
      const uint32_t offset = static_cast<uint32_t>(out.size());
      const uint16_t flags = m.deferredSizes ? 0x0008 : 0;
      PutU32(out, 0x04034B50);
      PutU16(out, 20);
      PutU16(out, flags);
      PutU16(out, m.method);
      PutU32(out, 0);
      PutU32(out, m.deferredSizes ? 0 : crc);
      PutU32(out, m.deferredSizes ? 0 : static_cast<uint32_t>(data.size()));
      PutU32(out, m.deferredSizes ? 0 : static_cast<uint32_t>(m.data.size()));
      PutU16(out, static_cast<uint32_t>(m.name.size()));
      PutU16(out, 0);
      out += m.name;
      out += data;
      if (m.deferredSizes) {
        PutU32(out, 0x08074B50);
        PutU32(out, crc);
        PutU32(out, static_cast<uint32_t>(data.size()));
        PutU32(out, static_cast<uint32_t>(m.data.size()));
      }
      if (!m.listed) continue;
      ++listed;
      PutU32(directory, 0x02014B50);
      PutU16(directory, 20);
      PutU16(directory, 20);
      PutU16(directory, flags);
      PutU16(directory, m.method);
      PutU32(directory, 0);
      PutU32(directory, crc);
      PutU32(directory, static_cast<uint32_t>(data.size()));
      PutU32(directory, static_cast<uint32_t>(m.data.size()));
      PutU16(directory, static_cast<uint32_t>(m.name.size()));
      PutU16(directory, 0);
      PutU16(directory, 0);
      PutU16(directory, 0);
      PutU16(directory, 0);
      PutU32(directory, 0);
      PutU32(directory, offset);
      directory += m.name;
    }
    if (!central_) return out;
    for (const auto& e : extra_) {
      ++listed;
      PutU32(directory, 0x02014B50);
      PutU16(directory, 20);
      PutU16(directory, 20);
      PutU16(directory, 0);
      PutU16(directory, e.method);
      PutU32(directory, 0);
      PutU32(directory, 0);
      PutU32(directory, e.compressedSize);
      PutU32(directory, e.uncompressedSize);
      PutU16(directory, static_cast<uint32_t>(e.name.size()));
      for (int k = 0; k < 4; ++k) PutU16(directory, 0);
      PutU32(directory, 0);
      PutU32(directory, e.offset);
      directory += e.name;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, listed);
    PutU16(out, listed);
    PutU32(out, static_cast<uint32_t>(directory.size()));
    PutU32(out, directoryOffset);
    PutU16(out, static_cast<uint32_t>(comment_.size()));
    out += comment_;
    return out;
  }

 private:
  struct TExtraEntry {
    std::string name;
    uint32_t offset, compressedSize, uncompressedSize;
    uint16_t method;
  };
  std::vector<TZipMember> members_;
  std::vector<TExtraEntry> extra_;
  std::string comment_;
  bool central_ = true;
};

// A minimal .xlsx package: content types, package relationships, a workbook with its
// relationships, and whatever parts the test adds. Sheets are listed in `sheets` as XML.
class TXlsxBuilder {
 public:
  TXlsxBuilder() {
    parts_["[Content_Types].xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
    parts_["_rels/.rels"] = Rels(
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)");
  }

  static std::string Rels(const std::string& relationships) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           relationships + "</Relationships>";
  }
  static std::string Rel(const std::string& id, const std::string& type,
                         const std::string& target) {
    return R"(<Relationship Id=")" + id +
           R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
           type + R"(" Target=")" + target + R"("/>)";
  }
  static std::string Worksheet(const std::string& content) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           content + "</worksheet>";
  }

  // Adds a worksheet named `name` with the given content inside <worksheet>.
  TXlsxBuilder& Sheet(const std::string& name, const std::string& content) {
    const int n = static_cast<int>(sheets_.size()) + 1;
    const std::string id = "rId" + std::to_string(n + 10);
    sheets_.push_back(R"(<sheet name=")" + name + R"(" sheetId=")" + std::to_string(n) +
                      R"(" r:id=")" + id + R"("/>)");
    workbookRels_ += Rel(id, "worksheet", "worksheets/sheet" + std::to_string(n) + ".xml");
    parts_["xl/worksheets/sheet" + std::to_string(n) + ".xml"] = Worksheet(content);
    return *this;
  }
  TXlsxBuilder& SharedStrings(const std::string& items) {
    workbookRels_ += Rel("rId2", "sharedStrings", "sharedStrings.xml");
    parts_["xl/sharedStrings.xml"] =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
        items + "</sst>";
    return *this;
  }
  TXlsxBuilder& Part(const std::string& name, const std::string& content) {
    parts_[name] = content;
    return *this;
  }
  TXlsxBuilder& WorkbookRel(const std::string& rel) {
    workbookRels_ += rel;
    return *this;
  }
  // Replaces the sheets element's content (the default lists the added sheets).
  TXlsxBuilder& SheetsElement(const std::string& sheets) {
    sheetsOverride_ = sheets;
    return *this;
  }
  // A member written as it is given (raw data, sizes of its own) in place of the part of its name.
  TXlsxBuilder& Member(const TZipMember& member) {
    members_[member.name] = member;
    return *this;
  }
  TXlsxBuilder& Without(const std::string& part) {
    removed_.push_back(part);
    return *this;
  }

  std::string Build() const {
    auto parts = parts_;
    std::string sheets;
    for (const auto& s : sheets_) sheets += s;
    if (!sheetsOverride_.empty()) sheets = sheetsOverride_;
    parts.emplace(
        "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
            sheets + "</sheets></workbook>");
    parts.emplace("xl/_rels/workbook.xml.rels", Rels(workbookRels_));
    for (const auto& r : removed_) parts.erase(r);
    TZipBuilder zip;
    for (const auto& [name, data] : parts) {
      const auto given = members_.find(name);
      if (given != members_.end())
        zip.Add(given->second);
      else
        zip.Add(name, data);
    }
    return zip.Build();
  }

 private:
  std::map<std::string, std::string> parts_;
  std::vector<std::string> sheets_;
  std::string workbookRels_;
  std::string sheetsOverride_;
  std::vector<std::string> removed_;
  std::map<std::string, TZipMember> members_;
};

// Raw deflate of `data` as one full-flushed piece: pieces put one after the other (and closed by
// an empty final block) make one deflate stream.
inline std::string DeflatePiece(const std::string& data) {
  return DeflateWith(data, 9, Z_DEFAULT_STRATEGY, 9, Z_FULL_FLUSH);
}

// A workbook whose one sheet, xl/worksheets/sheet1.xml, is 2 MB of deflate data that would
// inflate to some 2 GB of empty cells.
inline std::string InflationBombWorkbook() {
  std::string cells;
  for (int i = 0; i < (1 << 18); ++i) cells += "<c/>";
  const std::string worksheet = TXlsxBuilder::Worksheet("");
  std::string bomb = DeflatePiece(worksheet.substr(0, worksheet.size() - 12) + "<sheetData><row>");
  const std::string piece = DeflatePiece(cells);
  while (bomb.size() < (2u << 20)) bomb += piece;
  bomb += std::string("\x03\x00", 2);  // an empty final block
  const TZipMember sheet{"xl/worksheets/sheet1.xml", "", 8, false, bomb, true};
  return TXlsxBuilder().Sheet("S", "").Member(sheet).Build();
}

}  // namespace vantrel::test
