#pragma once
// Splitting and packing for the invoice plan. A unit is what never goes apart: a goods line with
// the discount lines that follow it, or a line of margin taxation. A unit over the invoice limit
// becomes pieces that each fit; units and pieces are then packed, in list order, into the first
// invoice where they fit both the limit and the line cap.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "invoice/CheckReport.h"
#include "invoice/InvoicePlan.h"

namespace vantrel {

// An exact decimal quantity: mantissa / 10^scale.
struct TQuantity {
  __int128 mantissa = 0;
  int scale = 0;

  // A number text ("10", "2.5", "1E3"); nullopt when it is not one or needs more than 18
  // decimals.
  static std::optional<TQuantity> Parse(std::string_view text);
  // The exact digits, trailing zeros dropped ("2.5", "10").
  std::string Text() const;
  bool IsPositive() const { return mantissa > 0; }
};

struct TPlanUnit {
  std::vector<TPlanLine> lines;  // the goods line first
  bool margin = false;

  int64_t Amount() const;      // Σ Je
  int64_t ListAmount() const;  // Σ of the amounts in the list's own terms
};

// Sets the line's Je and tax from its amount in the list's own terms: the same amount for a
// tax-exclusive list; for a tax-inclusive one the cent value whose amount plus tax gives it (false
// when none does, and then the nearest below).
bool SetAmounts(TPlanLine& line, bool taxInclusive);

// Splits a unit whose Je is over `limit` (> 0) into pieces that each fit: by whole quantities at
// the unit price where one unit of quantity fits, otherwise into the fewest pieces of equal cents.
// A discounted unit is split on its net amount, each piece followed by its share of every discount
// line. Amounts in the list's own terms add up to the unit's exactly. Notes about cents go to the
// report.
std::vector<TPlanUnit> SplitUnit(const TPlanUnit& unit, int64_t limit, bool taxInclusive,
                                 TCheckReport& report);

// Packs the units in order, each into the first open invoice where it fits under `limit` (0: no
// limit) and `maxLines` (0: no cap), a margin unit always into an invoice of its own. Document
// numbers are left empty.
std::vector<TPlanInvoice> PackUnits(std::vector<TPlanUnit> units, int64_t limit, int maxLines);

}  // namespace vantrel
