#include "workbook/biff/BiffRecord.h"

#include <algorithm>
#include <cstring>

#include "base/TextCodec.h"
#include "workbook/biff/BiffStream.h"

namespace vantrel {

void TBiffRecord::Reset(size_t maxBody) {
  body_.assign(maxBody + kBodySlack, 0);
  bodyDirty_ = 0;
}

void TBiffRecord::ReadBody(TXLSStream& stream, bool plain) {
  if (length_ + kBodySlack > body_.size()) body_.resize(length_ + kBodySlack);
  ClearAfter(plain ? stream.ReadBodyPlain(body_.data(), length_)
                   : stream.ReadBody(body_.data(), length_));
}

// Everything in the body buffer after the `got` bytes just read becomes zero. Only what earlier
// records left there is cleared, so the cost follows the bytes read.
void TBiffRecord::ClearAfter(size_t got) {
  if (bodyDirty_ > got) std::memset(body_.data() + got, 0, bodyDirty_ - got);
  bodyDirty_ = got;
  length_ = static_cast<uint16_t>(got);
}

double TBiffRecord::F64(size_t at) const {
  double v;
  std::memcpy(&v, body_.data() + at, 8);
  return v;
}

std::string TBiffRecord::StringAt(size_t at, size_t count, bool utf16) const {
  std::string out;
  if (at >= length_) return out;
  const size_t avail = length_ - at;
  if (utf16) {
    count = std::min(count, avail / 2);
    std::u16string units(count, u'\0');
    std::memcpy(units.data(), body_.data() + at, 2 * count);
    AppendUtf16AsUtf8(units.data(), count, out);
  } else {
    AppendLatin1AsUtf8(body_.data() + at, std::min(count, avail), out);
  }
  return out;
}

}  // namespace vantrel
