/*
 * Build lays out a compound file in a fixed order: header, allocation-table (FAT) sectors, DIFAT
 * sectors, directory, mini FAT, mini stream, then each large stream as one contiguous chain. It
 * records the chosen sector numbers in the public layout fields. Non-empty streams under 4096
 * bytes go into 64-byte mini sectors, and empty streams get no sectors at all. Callers Add
 * streams, set the options, call Build, and then use the offset helpers. Those helpers read the
 * layout fields, so they only give valid offsets after Build.
 */
#pragma once
// Builds compound files in memory for tests: streams of the root storage, 512- or 4096-byte
// sectors, optional padding of the allocation table (to force DIFAT sectors). The layout is kept
// so tests can damage a chosen chain or directory entry afterwards.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::test {

// Writes the value little-endian at a byte offset the vector must already cover.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

struct TCfbBuilder {
  // Reserved sector values: end of chain, free, FAT sector and DIFAT sector.
  static constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD,
                            kDifSect = 0xFFFFFFFC;

  // 9 gives 512-byte sectors and 12 gives 4096; Build writes version 3 only for 9.
  uint32_t sectorShift = 9;
  uint32_t extraFatSectors = 0;  // allocation-table sectors beyond the need
  bool nonZeroClsid = false;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;

  // Layout after Build().
  uint32_t sectorSize = 512;
  std::vector<uint32_t> fatSectors, difatSectors;
  uint32_t dirStart = 0, miniFatStart = kEnd, miniStreamStart = kEnd;
  std::map<std::string, uint32_t> streamStart;  // first sector (mini sector for small streams)

  TCfbBuilder& Add(std::string name, std::vector<uint8_t> data) {
    streams.emplace_back(std::move(name), std::move(data));
    return *this;
  }

  // The header takes the first sector-sized block, so sector n starts at (n + 1) × sectorSize;
  // with 512-byte sectors, sector 0 is at 512.
  size_t SectorOffset(uint32_t sector) const { return (size_t{sector} + 1) * sectorSize; }
  // Offset in the file of the allocation-table entry of a sector.
  size_t FatEntryOffset(uint32_t sector) const {
    const uint32_t perSector = sectorSize / 4;
    // With 512-byte sectors, each FAT sector holds 128 entries, so sector 200's entry is in
    // fatSectors[1] at byte 4 × 72.
    return SectorOffset(fatSectors[sector / perSector]) + 4 * (sector % perSector);
  }
  // Offset in the file of directory entry i (the directory is contiguous here).
  size_t DirEntryOffset(uint32_t i) const { return SectorOffset(dirStart) + 128 * size_t{i}; }

  std::vector<uint8_t> Build() {
    sectorSize = 1u << sectorShift;
    const uint32_t S = sectorSize;
    auto sectorsFor = [S](size_t bytes) { return static_cast<uint32_t>((bytes + S - 1) / S); };

    // Small streams go into the mini stream.
    std::vector<uint8_t> mini;
    std::vector<uint32_t> miniFat;
    std::map<std::string, uint32_t> miniStart;
    for (auto& [name, data] : streams) {
      if (data.size() >= 4096 || data.empty()) continue;
      const uint32_t first = static_cast<uint32_t>(mini.size() / 64);
      const uint32_t n = static_cast<uint32_t>((data.size() + 63) / 64);
      // Each mini sector links to the next one, and the last gets kEnd.
      for (uint32_t i = 0; i < n; ++i) miniFat.push_back(i + 1 < n ? first + i + 1 : kEnd);
      mini.insert(mini.end(), data.begin(), data.end());
      // Pads to whole 64-byte mini sectors: 300 bytes take 5 mini sectors, 320 bytes in all.
      mini.resize(size_t{first + n} * 64);
      miniStart[name] = first;
    }
    // One 128-byte entry per stream plus the root: four streams need 640 bytes, which is two
    // 512-byte sectors.
    const uint32_t dirSectors = sectorsFor((streams.size() + 1) * 128);
    const uint32_t miniFatSectors = sectorsFor(miniFat.size() * 4);
    const uint32_t miniStreamSectors = sectorsFor(mini.size());
    uint32_t bigSectors = 0;
    for (auto& [name, data] : streams)
      if (data.size() >= 4096) bigSectors += sectorsFor(data.size());
    const uint32_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;

    // The FAT must also map the FAT and DIFAT sectors themselves, so the counts are recomputed
    // until they stop changing. The header lists 109 FAT sectors, and each DIFAT sector lists S/4
    // − 1 more because its last slot is the link.
    uint32_t fat = 1, difat = 0;
    for (;;) {
      const uint32_t total = fat + difat + dataSectors;
      const uint32_t needFat = sectorsFor(size_t{total} * 4);
      const uint32_t f = needFat + extraFatSectors;
      // Rounds (f − 109) / (S/4 − 1) up. With 512-byte sectors and f = 121, d = (12 + 126) / 127 =
      // 1.
      const uint32_t d = f > 109 ? (f - 109 + S / 4 - 2) / (S / 4 - 1) : 0;
      if (f == fat && d == difat) break;
      fat = f;
      difat = d;
    }
    const uint32_t total = fat + difat + dataSectors;
    std::vector<uint32_t> table(size_t{fat} * (S / 4), kFree);
    uint32_t next = 0;
    // Hands out count consecutive sectors from next, each linked to the following one and the last
    // to kEnd. A count of 0 returns kEnd and uses no sectors.
    auto chain = [&](uint32_t count) {
      const uint32_t first = next;
      for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEnd;
      next += count;
      return count ? first : kEnd;
    };
    fatSectors.clear();
    difatSectors.clear();
    // FAT sectors take the lowest sector numbers and are marked kFatSect in the table itself.
    for (uint32_t i = 0; i < fat; ++i) {
      fatSectors.push_back(next);
      table[next++] = kFatSect;
    }
    for (uint32_t i = 0; i < difat; ++i) {
      difatSectors.push_back(next);
      table[next++] = kDifSect;
    }
    dirStart = chain(dirSectors);
    miniFatStart = chain(miniFatSectors);
    miniStreamStart = chain(miniStreamSectors);
    streamStart.clear();
    std::map<std::string, uint32_t> bigStart;
    for (auto& [name, data] : streams)
      if (data.size() >= 4096) bigStart[name] = chain(sectorsFor(data.size()));

    // total + 1 sectors, because the header block comes first.
    std::vector<uint8_t> out((size_t{total} + 1) * S, 0);
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), sig, 8);
    if (nonZeroClsid) out[8] = 0x42;
    // The header fields follow the standard compound-file layout. The mini-sector shift 6 matches
    // the 64-byte mini sectors, and the 4096 cutoff at offset 56 matches the mini-stream threshold
    // above. The directory sector count is written only for 4096-byte sectors.
    Put16(out, 24, 0x3E);
    Put16(out, 26, sectorShift == 9 ? 3 : 4);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, static_cast<uint16_t>(sectorShift));
    Put16(out, 32, 6);
    Put32(out, 40, sectorShift == 9 ? 0 : dirSectors);
    Put32(out, 44, fat);
    Put32(out, 48, dirStart);
    Put32(out, 56, 4096);
    Put32(out, 60, miniFatStart);
    Put32(out, 64, miniFatSectors);
    Put32(out, 68, difat ? difatSectors[0] : kEnd);
    Put32(out, 72, difat);
    // The header holds the first 109 FAT sector numbers; unused slots are free.
    for (uint32_t i = 0; i < 109; ++i) Put32(out, 76 + 4 * i, i < fat ? fatSectors[i] : kFree);
    // DIFAT sectors: the remaining FAT sector numbers, last entry links to the next DIFAT sector.
    uint32_t listed = 109;
    for (uint32_t d = 0; d < difat; ++d) {
      const size_t base = SectorOffset(difatSectors[d]);
      // Each DIFAT sector continues the list from entry 109 on.
      for (uint32_t i = 0; i < S / 4 - 1; ++i, ++listed)
        Put32(out, base + 4 * i, listed < fat ? fatSectors[listed] : kFree);
      Put32(out, base + S - 4, d + 1 < difat ? difatSectors[d + 1] : kEnd);
    }
    // Writes every table entry, including the free ones that fill the extra FAT sectors.
    for (uint32_t i = 0; i < table.size(); ++i)
      Put32(out, SectorOffset(fatSectors[i / (S / 4)]) + 4 * (i % (S / 4)), table[i]);
    // Directory: root, then the streams as a chain of right siblings.
    auto entry = [&](uint32_t i, const std::string& name, uint8_t type, uint32_t right,
                     uint32_t child, uint32_t start, uint64_t size) {
      const size_t e = SectorOffset(dirStart) + 128 * size_t{i};
      // Names are widened byte by byte to UTF-16. The length field counts bytes including the
      // terminator: "Workbook" gives 18.
      for (size_t k = 0; k < name.size(); ++k) Put16(out, e + 2 * k, static_cast<uint8_t>(name[k]));
      Put16(out, e + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
      out[e + 66] = type;
      out[e + 67] = 1;
      Put32(out, e + 68, kFree);
      Put32(out, e + 72, right);
      Put32(out, e + 76, child);
      Put32(out, e + 116, start);
      Put32(out, e + 120, static_cast<uint32_t>(size));
      Put32(out, e + 124, static_cast<uint32_t>(size >> 32));
    };
    // Unused slots in the last directory sector get free sibling and child links, so they read as
    // empty.
    for (uint32_t i = 1 + static_cast<uint32_t>(streams.size()); i < dirSectors * S / 128; ++i) {
      const size_t e = SectorOffset(dirStart) + 128 * size_t{i};
      Put32(out, e + 68, kFree);
      Put32(out, e + 72, kFree);
      Put32(out, e + 76, kFree);
    }
    // The root's start and size are those of the mini stream, and its child is entry 1.
    entry(0, "Root Entry", 5, kFree, streams.empty() ? kFree : 1, miniStreamStart, mini.size());
    for (uint32_t i = 0; i < streams.size(); ++i) {
      const auto& [name, data] = streams[i];
      const bool isMini = miniStart.count(name) > 0;
      const uint32_t start = data.empty() ? kEnd : isMini ? miniStart[name] : bigStart[name];
      streamStart[name] = start;
      // Each stream's right sibling is the next entry, so the directory tree is a single chain
      // with no left branches.
      entry(i + 1, name, 2, i + 1 < streams.size() ? i + 2 : kFree, kFree, start, data.size());
    }
    for (uint32_t i = 0; i < miniFat.size(); ++i)
      Put32(out, SectorOffset(miniFatStart + i / (S / 4)) + 4 * (i % (S / 4)), miniFat[i]);
    if (!mini.empty())
      std::memcpy(out.data() + SectorOffset(miniStreamStart), mini.data(), mini.size());
    for (auto& [name, data] : streams)
      if (data.size() >= 4096) {
        // Contiguous chain: copy in one go.
        std::memcpy(out.data() + SectorOffset(bigStart[name]), data.data(), data.size());
      }
    return out;
  }
};

}  // namespace vantrel::test
