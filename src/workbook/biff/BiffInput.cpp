#include "workbook/biff/BiffInput.h"

#include "base/Format.h"
#include "workbook/XLSError.h"

namespace vantrel {

namespace {

// The budgets of a read, so many units per byte of the workbook stream with a floor for small
// files. Work: a column passed in a row rebuild, or a shared formula looked at. Copies: a token
// byte copied into a cell from a shared formula. Files written by spreadsheet programs spend a
// small part of them (the heaviest file we know, with shared formulas of 900 token bytes, spends
// 1.4 copy units per byte); a file made to be slow or to blow up runs out within seconds.
constexpr size_t kWorkPerByte = 16;
constexpr size_t kWorkFloor = size_t{1} << 20;
constexpr size_t kCopiesPerByte = 32;
constexpr size_t kCopiesFloor = size_t{16} << 20;

}  // namespace

void TBiffBudget::Start(size_t streamSize) {
  work_ = kWorkPerByte * streamSize + kWorkFloor;
  copies_ = kCopiesPerByte * streamSize + kCopiesFloor;
}

void TBiffBudget::Spend(size_t& budget, size_t units, const char* what) {
  if (units > budget)
    throw EXLSError(TXLSErrorKind::Limit,
                    Format("The file needs too much work to read for its size (%s)", what));
  budget -= units;
}

void TBiffInput::ReadNextRecord(std::vector<uint8_t>& body, uint16_t& id) {
  uint8_t header[4];
  if (stream.ReadHeader(header) < 4) {
    id = 0;
    body.clear();
    return;
  }
  id = static_cast<uint16_t>(header[0] | header[1] << 8);
  const uint16_t length = static_cast<uint16_t>(header[2] | header[3] << 8);
  body.resize(length);
  body.resize(stream.ReadBody(body.data(), length));  // cut short at the end of the stream
}

}  // namespace vantrel
