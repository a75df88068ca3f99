/*
 * Each member is written by Begin, any number of Write calls and End, or by Add in one call, and
 * Close then writes the central directory from the collected members and closes the file. Put is
 * the only path to the file, so offset_ always equals the bytes written; Begin records it as the
 * member's header position and Close as the directory's position. Begin must precede Write,
 * Compressed and End, and End must come before the next Begin. The destructor only closes the
 * file, so an archive gets a central directory only through Close.
 */
#pragma once
// Writes a ZIP archive to a file member by member, deflating as the data comes, so that a test
// can make a workbook far larger than it could hold in memory. Sizes and CRC follow each member
// in a data descriptor (general-purpose bit 3) and are repeated in the central directory.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::test {

class TZipFileWriter {
 public:
  TZipFileWriter(const std::string& path, int level) : level_(level) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot create " + path);
  }
  ~TZipFileWriter() {
    if (file_) std::fclose(file_);
  }
  TZipFileWriter(const TZipFileWriter&) = delete;
  TZipFileWriter& operator=(const TZipFileWriter&) = delete;

  void Begin(const std::string& name) {
    // The offset is where this member's local header starts, which the central directory must
    // point to; CRC and sizes start at zero and grow with each Write.
    current_ = {name, offset_, 0, 0, 0};
    std::string h;
    // Local header: version 20 needed, flag bit 3, method 8 (deflate), zero time and date, then
    // CRC and both sizes left zero because the data descriptor carries them.
    U32(h, 0x04034B50);
    U16(h, 20);
    U16(h, 0x0008);
    U16(h, 8);
    U32(h, 0);
    U32(h, 0);
    U32(h, 0);
    U32(h, 0);
    U16(h, static_cast<uint32_t>(name.size()));
    U16(h, 0);
    Put(h + name);
    z_ = z_stream{};
    // Negative window bits give raw deflate data without a zlib header or trailer, as ZIP members
    // need; memory level 8 is zlib's default.
    if (deflateInit2(&z_, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
  }
  void Write(std::string_view data) {
    // The CRC is over the uncompressed bytes, carried on from earlier calls, so a member written
    // in pieces gets the same CRC as one written at once.
    current_.crc = crc32(current_.crc, reinterpret_cast<const Bytef*>(data.data()),
                         static_cast<uInt>(data.size()));
    current_.size += data.size();
    Deflate(data, Z_NO_FLUSH);
  }
  // Compressed bytes of the current member so far.
  uint64_t Compressed() const { return z_.total_out; }
  void End() {
    // Z_FINISH flushes what deflate still holds, so total_out afterwards is the member's full
    // compressed size.
    Deflate({}, Z_FINISH);
    deflateEnd(&z_);
    current_.compressed = z_.total_out;
    std::string d;
    // Data descriptor with signature, then CRC, compressed size and uncompressed size, the fields
    // the local header left at zero.
    U32(d, 0x08074B50);
    U32(d, current_.crc);
    U32(d, static_cast<uint32_t>(current_.compressed));
    U32(d, static_cast<uint32_t>(current_.size));
    Put(d);
    members_.push_back(current_);
  }
  void Add(const std::string& name, std::string_view data) {
    Begin(name);
    Write(data);
    End();
  }
  void Close() {
    std::string dir;
    for (const auto& m : members_) {
      // Central directory entry: made by and needed version 20, the same flag and method as the
      // local header, zero time and date, then CRC and sizes.
      U32(dir, 0x02014B50);
      U16(dir, 20);
      U16(dir, 20);
      U16(dir, 0x0008);
      U16(dir, 8);
      U32(dir, 0);
      U32(dir, m.crc);
      U32(dir, static_cast<uint32_t>(m.compressed));
      U32(dir, static_cast<uint32_t>(m.size));
      U16(dir, static_cast<uint32_t>(m.name.size()));
      // Extra field length, comment length, starting disk and internal attributes, all zero; then
      // zero external attributes and the local header's offset.
      for (int k = 0; k < 4; ++k) U16(dir, 0);
      U32(dir, 0);
      U32(dir, static_cast<uint32_t>(m.offset));
      dir += m.name;
    }
    // Everything written so far is members, so the directory starts at the current offset.
    const uint64_t at = offset_;
    std::string end;
    // End of central directory: disk numbers zero, the member count for this disk and in total,
    // the directory's size and offset, and an empty comment.
    U32(end, 0x06054B50);
    U16(end, 0);
    U16(end, 0);
    U16(end, static_cast<uint32_t>(members_.size()));
    U16(end, static_cast<uint32_t>(members_.size()));
    U32(end, static_cast<uint32_t>(dir.size()));
    U32(end, static_cast<uint32_t>(at));
    U16(end, 0);
    Put(dir + end);
    // Clearing file_ keeps the destructor from closing the file a second time.
    std::fclose(file_);
    file_ = nullptr;
  }

 private:
  struct TMember {
    std::string name;
    uint64_t offset, compressed, size;
    uint32_t crc;
  };
  // ZIP fields are little-endian: low byte first.
  static void U16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
  }
  static void U32(std::string& s, uint32_t v) {
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
  }
  void Put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      throw std::runtime_error("write failed");
    offset_ += bytes.size();
  }
  void Deflate(std::string_view data, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = static_cast<uInt>(data.size());
    // Each pass fills at most this 64 KiB buffer and writes what deflate put into it.
    char out[65536];
    // A full buffer means deflate may have more output waiting, so the loop goes on; when
    // finishing it also goes on while input remains.
    do {
      z_.next_out = reinterpret_cast<Bytef*>(out);
      z_.avail_out = sizeof out;
      deflate(&z_, flush);
      Put(std::string_view(out, sizeof out - z_.avail_out));
    } while (z_.avail_out == 0 || (flush == Z_FINISH && z_.avail_in > 0));
  }

  FILE* file_ = nullptr;
  int level_;
  uint64_t offset_ = 0;
  z_stream z_{};
  TMember current_;
  std::vector<TMember> members_;
};

}  // namespace vantrel::test
