#pragma once
// What every part of an .xls read shares: the record stream, the record at hand, the text of
// 8-bit strings, the records a handler reads ahead and the work budgets of the read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workbook/biff/BiffRecord.h"
#include "workbook/biff/BiffStream.h"
#include "workbook/biff/BiffText.h"

namespace vantrel {

// Work that grows faster than the file (row rebuilds, shared-formula lookups, and the tokens
// those copy) is drawn from budgets that follow the size of the workbook stream; a file that
// needs more fails with a clear message instead of running for hours or filling the memory.
class TBiffBudget {
 public:
  void Start(size_t streamSize);
  // Row rebuilds and shared-formula lookups.
  void SpendWork(size_t units, const char* what) { Spend(work_, units, what); }
  // Token bytes copied from shared formulas.
  void SpendCopies(size_t units, const char* what) { Spend(copies_, units, what); }

 private:
  static void Spend(size_t& budget, size_t units, const char* what);

  size_t work_ = 0;
  size_t copies_ = 0;
};

struct TBiffInput {
  TXLSStream stream;
  TBiffRecord record;
  TBiffText text;
  TBiffBudget budget;
  std::vector<uint8_t> extra;  // records a handler reads ahead or passes over

  TExcelVersion Version() const { return text.Version(); }
  // The next record whole, for a handler that reads ahead; id 0 and no body at the end of the
  // stream. A record cut short by the end of the stream holds what is there.
  void ReadNextRecord(std::vector<uint8_t>& body, uint16_t& id);
};

}  // namespace vantrel
