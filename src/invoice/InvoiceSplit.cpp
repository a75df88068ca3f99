/*
 * Splits a unit, a goods line and its discounts, whose tax-exclusive amount exceeds the invoice
 * limit into pieces that each fit, and packs units into invoices by first fit. Quantities are
 * exact decimals (an __int128 mantissa with a decimal scale), so the pieces' quantities add back
 * to the typed total. TUnitSplitter first cuts whole steps of quantity and falls back to equal
 * cents. Either way, MakePieces shares each discount by running-sum rounding, and SetAmounts
 * recomputes every line. SplitUnit reports how the pieces' sums differ from the whole line.
 */
#include "invoice/InvoiceSplit.h"

#include "base/NumberText.h"

namespace vantrel {
namespace {

using int128 = __int128;

// Parse rejects a quantity with more than 18 decimals.
constexpr int kMaxScale = 18;
constexpr int kPieceScale = 6;  // quantities in proportion carry at most six decimals
// No line is cut into more pieces than this; a line that would need more is an error.
constexpr int64_t kMaxPieces = 10'000;

int128 Pow10(int n) {
  int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// a / b rounded half away from zero, b > 0.
int128 DivideRounded(int128 a, int128 b) {
  // Adding b to twice the magnitude before dividing by 2b rounds halves up: (7, 2) gives 4, (5, 3)
  // gives 2 and (-7, 2) gives -4.
  const int128 magnitude = ((a < 0 ? -a : a) * 2 + b) / (2 * b);
  return a < 0 ? -magnitude : magnitude;
}

std::string Int128Text(int128 v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  std::string digits;
  // Digits are prepended from the lowest; the sign is added once at the end.
  for (int128 m = negative ? -v : v; m > 0; m /= 10) digits.insert(digits.begin(), '0' + (m % 10));
  return negative ? "-" + digits : digits;
}

// A quantity at a given scale.
TQuantity AtScale(const TQuantity& q, int scale) {
  // Raises the scale without changing the value: {25, 1} at scale 3 is {2500, 3}. The scale must
  // not be below q.scale.
  return {q.mantissa * Pow10(scale - q.scale), scale};
}

struct TPieceShape {
  int64_t listCents = 0;              // the piece's net amount in the list's own terms
  std::optional<TQuantity> quantity;  // the goods line's quantity in the piece
};

class TUnitSplitter {
 public:
  TUnitSplitter(const TPlanUnit& unit, int64_t limit, bool taxInclusive)
      : unit_(unit),
        limit_(limit),
        taxInclusive_(taxInclusive),
        net_(unit.ListAmount()),
        rate_(unit.lines.front().rate) {
    const TPlanLine& goods = unit.lines.front();
    if (const auto q = TQuantity::Parse(goods.quantity); q && q->IsPositive()) quantity_ = q;
  }

  std::vector<TPlanUnit> Split() {
    if (quantity_)
      if (auto pieces = ByWholeQuantity()) return *pieces;
    return InEqualCents();
  }

 private:
  int64_t ExclusiveOfList(int64_t listCents) const {
    // Lets list-term cents be tested against the tax-exclusive limit.
    return taxInclusive_ ? ExclusiveOf(listCents, rate_).cents : listCents;
  }

  // The net amount of `whole` units of quantity at the unit's net unit price.
  int64_t AmountOfWhole(int128 whole) const {
    // The net unit price times whole, kept in integers as whole·net·10^scale / mantissa: net
    // 1,000,000 cents over quantity 2.5 ({25, 1}) gives 400,000 for one unit.
    const int128 amount =
        DivideRounded(whole * net_ * Pow10(quantity_->scale), quantity_->mantissa);
    return static_cast<int64_t>(amount);
  }

  // With net 1,000,000 cents, quantity 10 and limit 300,000, the estimate is 3, and since 4 units
  // would be 400,000 it stays 3. The pieces are then 3, 3, 3 and 1 units at 300,000, 300,000,
  // 300,000 and 100,000 cents. With quantity 2.5 a single unit is already over the limit, so whole
  // stays 0 and nullopt sends the caller to equal cents.
  std::optional<std::vector<TPlanUnit>> ByWholeQuantity() {
    const TQuantity total = *quantity_;
    // The largest whole quantity whose amount fits: start from the estimate and step to it.
    const int64_t limitList = taxInclusive_ ? limit_ + TaxOf(limit_, rate_) : limit_;
    int128 whole = static_cast<int128>(limitList) * total.mantissa / Pow10(total.scale) / net_;
    while (whole >= 1 && ExclusiveOfList(AmountOfWhole(whole)) > limit_) --whole;
    while (ExclusiveOfList(AmountOfWhole(whole + 1)) <= limit_) ++whole;
    // The rounding of discount shares can leave a piece a cent over; a smaller step then fits.
    for (int tries = 0; whole >= 1 && tries < 3; --whole, ++tries) {
      std::vector<TPieceShape> shapes;
      int64_t restCents = net_;
      TQuantity rest = total;
      const TQuantity step = AtScale({whole, 0}, total.scale);
      const int64_t stepCents = AmountOfWhole(whole);
      bool possible = true;
      // Pieces are cut until the rest fits. The rest must keep more quantity than one step, and
      // the count stays within kMaxPieces.
      while (ExclusiveOfList(restCents) > limit_) {
        if (rest.mantissa <= step.mantissa || static_cast<int64_t>(shapes.size()) >= kMaxPieces) {
          possible = false;  // the rounding left the last piece over; cut in equal cents instead
          break;
        }
        // A full step carries the whole number at scale 0; the rest keeps the total's scale.
        shapes.push_back({stepCents, TQuantity{whole, 0}});
        restCents -= stepCents;
        rest.mantissa -= step.mantissa;
      }
      if (!possible) return std::nullopt;
      shapes.push_back({restCents, rest});
      std::vector<TPlanUnit> pieces = MakePieces(shapes);
      if (AllFit(pieces)) return pieces;
    }
    return std::nullopt;
  }

  std::vector<TPlanUnit> InEqualCents() {
    // Starts from the ceiling of the exclusive net over the limit, never fewer than two pieces,
    // and adds a piece until all fit after rounding. At 2·kMaxPieces it returns the last try even
    // if a piece is still over.
    int64_t count = (ExclusiveOfList(net_) + limit_ - 1) / limit_;
    if (count < 2) count = 2;
    for (;; ++count) {
      std::vector<TPieceShape> shapes(static_cast<size_t>(count));
      const int64_t base = net_ / count, odd = net_ % count;
      // Cents that do not divide evenly go one each to the first pieces: 1,000,001 in 4 gives
      // 250,001 and three of 250,000, summing to net_.
      for (int64_t i = 0; i < count; ++i) shapes[i].listCents = base + (i < odd ? 1 : 0);
      ShareQuantity(shapes);
      std::vector<TPlanUnit> pieces = MakePieces(shapes);
      if (AllFit(pieces) || count >= 2 * kMaxPieces) return pieces;
    }
  }

  // Quantities in proportion to the cents, six decimals, the last piece taking the rest so they
  // add up exactly; none when the line has no quantity or a piece would get nothing.
  void ShareQuantity(std::vector<TPieceShape>& shapes) const {
    if (!quantity_) return;
    // With quantity 1 and three pieces of 300 out of 900 cents, the scale is 6. Each of the first
    // two gets round(1,000,000·300/900) = 333,333 millionths and the last gets 333,334, so the sum
    // is exactly 1.
    const int scale = std::max(quantity_->scale, kPieceScale);
    const TQuantity total = AtScale(*quantity_, scale);
    int128 given = 0;
    for (size_t i = 0; i + 1 < shapes.size(); ++i) {
      const int128 micro = DivideRounded(total.mantissa * shapes[i].listCents,
                                         static_cast<int128>(net_) * Pow10(scale - kPieceScale));
      const TQuantity q = AtScale({micro, kPieceScale}, scale);
      if (q.mantissa <= 0) return;
      shapes[i].quantity = q;
      given += q.mantissa;
    }
    // When the earlier shares use up the total, no piece gets a quantity, rather than the last one
    // getting zero or less.
    if (total.mantissa - given <= 0) {
      for (auto& s : shapes) s.quantity.reset();
      return;
    }
    shapes.back().quantity = TQuantity{total.mantissa - given, scale};
  }

  // The pieces of the shapes: the goods line with the piece's quantity, followed by its share of
  // each discount line, shares rounded on the running sum so they add up to the discount.
  std::vector<TPlanUnit> MakePieces(const std::vector<TPieceShape>& shapes) const {
    std::vector<TPlanUnit> pieces;
    pieces.reserve(shapes.size());
    const size_t discounts = unit_.lines.size() - 1;
    std::vector<int64_t> sharedBefore(discounts, 0);
    int64_t netBefore = 0;
    for (const TPieceShape& shape : shapes) {
      const int64_t netAfter = netBefore + shape.listCents;
      TPlanUnit piece;
      piece.lines.reserve(unit_.lines.size());  // `goods` stays valid while the shares follow
      piece.lines.push_back(unit_.lines.front());
      TPlanLine& goods = piece.lines.front();
      goods.quantity = shape.quantity ? shape.quantity->Text() : "";
      int64_t discountSum = 0;
      for (size_t j = 0; j < discounts; ++j) {
        TPlanLine line = unit_.lines[j + 1];
        const int64_t whole = line.listAmount;
        // A discount of -100 over a net of 900 cut into three pieces of 300: the running shares
        // round(-100·300/900) = -33, round(-100·600/900) = -67 and -100 give pieces of -33, -34
        // and -33. The last netAfter equals net_, so each discount's shares add up to it exactly.
        const auto sharedAfter =
            static_cast<int64_t>(DivideRounded(static_cast<int128>(whole) * netAfter, net_));
        line.listAmount = sharedAfter - sharedBefore[j];
        sharedBefore[j] = sharedAfter;
        discountSum += line.listAmount;
        piece.lines.push_back(std::move(line));
      }
      // The goods line takes the piece's net minus its discount shares, so goods plus discounts
      // equals shape.listCents: 300 with a share of -33 gives goods 333.
      goods.listAmount = shape.listCents - discountSum;
      // Every line's Je and tax are recomputed from its new list amount.
      for (TPlanLine& line : piece.lines) SetAmounts(line, taxInclusive_);
      pieces.push_back(std::move(piece));
      netBefore = netAfter;
    }
    return pieces;
  }

  bool AllFit(const std::vector<TPlanUnit>& pieces) const {
    // Tested on the tax-exclusive sum after rounding, which can differ by cents from the shape's
    // list cents.
    for (const TPlanUnit& p : pieces)
      if (p.Amount() > limit_) return false;
    return true;
  }

  const TPlanUnit& unit_;
  int64_t limit_;
  bool taxInclusive_;
  int64_t net_;
  TRate rate_;
  std::optional<TQuantity> quantity_;
};

int64_t TaxOfUnit(const TPlanUnit& unit) {
  return SumOf(unit.lines, &TPlanLine::tax);
}

}  // namespace

std::optional<TQuantity> TQuantity::Parse(std::string_view text) {
  // "0.0500" skips its leading zero, counts four decimals for mantissa 500 and trims to {5, 2};
  // "1.50e2" gives 150 with two decimals less exponent 2, scale 0. More than 30 significant
  // digits, an exponent above 60 or more than 18 decimals give nullopt.
  if (!IsStrictFloatText(text)) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int128 mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    // Zeros before the first significant digit are not counted as digits, but after the point they
    // still add to the scale.
    if (mantissa == 0 && text[i] == '0') {
      if (point) ++decimals;
      continue;  // leading zeros add no digits
    }
    if (++digits > 30) return std::nullopt;
    mantissa = mantissa * 10 + (text[i] - '0');
    if (point) ++decimals;
  }
  int exponent = 0;
  if (i < text.size()) {
    const std::string_view e = text.substr(i + 1);
    size_t k = 0;
    bool negativeExponent = false;
    if (e[k] == '+' || e[k] == '-') negativeExponent = e[k++] == '-';
    for (; k < e.size(); ++k) {
      exponent = exponent * 10 + (e[k] - '0');
      if (exponent > 60) return std::nullopt;
    }
    if (negativeExponent) exponent = -exponent;
  }
  int scale = decimals - exponent;
  while (scale > 0 && mantissa % 10 == 0 && mantissa != 0) {
    mantissa /= 10;
    --scale;
  }
  if (mantissa == 0) scale = 0;
  if (scale > kMaxScale) return std::nullopt;
  // A negative scale is multiplied out so the scale is never below 0, again within 30 digits.
  if (scale < 0) {
    if (digits - scale > 30) return std::nullopt;
    mantissa *= Pow10(-scale);
    scale = 0;
  }
  return TQuantity{negative ? -mantissa : mantissa, scale};
}

std::string TQuantity::Text() const {
  // Trailing zeros are dropped, and zeros are padded in front when the scale is at least the digit
  // count: {5, 2} becomes "005" and then "0.05".
  int128 m = mantissa;
  int s = scale;
  while (s > 0 && m % 10 == 0) {
    m /= 10;
    --s;
  }
  const bool negative = m < 0;
  std::string digits = Int128Text(negative ? -m : m);
  if (s > 0) {
    if (static_cast<int>(digits.size()) <= s)
      digits.insert(0, static_cast<size_t>(s) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(s), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

int64_t TPlanUnit::Amount() const {
  return SumOf(lines, &TPlanLine::amount);
}

int64_t TPlanUnit::ListAmount() const {
  return SumOf(lines, &TPlanLine::listAmount);
}

bool SetAmounts(TPlanLine& line, bool taxInclusive) {
  // Returns ExclusiveOf's exactness for an inclusive list and true for an exclusive one; the tax
  // is always computed from Je.
  bool exact = true;
  if (taxInclusive) {
    const TExclusive x = ExclusiveOf(line.listAmount, line.rate);
    line.amount = x.cents;
    exact = x.exact;
  } else {
    line.amount = line.listAmount;
  }
  line.tax = TaxOf(line.amount, line.rate);
  return exact;
}

std::vector<TPlanUnit> SplitUnit(const TPlanUnit& unit, int64_t limit, bool taxInclusive,
                                 TCheckReport& report) {
  // The caller passes a limit above 0 here. A unit needing more than kMaxPieces pieces is reported
  // and returned whole.
  const int row = unit.lines.front().sheetRow;
  if ((unit.Amount() + limit - 1) / limit > kMaxPieces) {
    report.Error(
        row, "F",
        "金额是开票限额的" + std::to_string(kMaxPieces) + "倍以上，无法拆分，请选择更大的开票限额");
    return {unit};
  }
  std::vector<TPlanUnit> pieces = TUnitSplitter(unit, limit, taxInclusive).Split();
  const std::string count = std::to_string(pieces.size());
  report.Note(row, "F", "金额超过开票限额，拆分为" + count + "段，分别开在不同的发票上");

  int64_t amount = 0, tax = 0;
  int inexact = 0;
  for (const TPlanUnit& piece : pieces) {
    amount += piece.Amount();
    tax += TaxOfUnit(piece);
    for (const TPlanLine& line : piece.lines)
      if (line.amount + line.tax != line.listAmount) ++inexact;
  }
  // Only counted for inclusive lists, since in an exclusive list listAmount is Je alone, so any
  // line with tax would differ.
  if (taxInclusive && inexact > 0)
    report.Note(row, "F",
                "拆分后有" + std::to_string(inexact) +
                    "段的含税金额无法由不含税金额加税额恰好得到，开票软件算出的价税合计各差0.01元");
  // Pieces round their Je and tax separately, so their sums can drift from the whole line's by a
  // few cents; each drift is only a note.
  if (amount != unit.Amount())
    report.Note(row, "F",
                "拆分后不含税金额合计" + CentsText(amount) + "与整行的" + CentsText(unit.Amount()) +
                    "相差" + CentsText(amount - unit.Amount()) + "元（含税金额合计不变）");
  if (tax != TaxOfUnit(unit))
    report.Note(row, "F",
                "拆分后税额合计" + CentsText(tax) + "与整行计算的" + CentsText(TaxOfUnit(unit)) +
                    "相差" + CentsText(tax - TaxOfUnit(unit)) + "元（每段分别四舍五入）");
  return pieces;
}

// First fit in unit order: each non-margin unit joins the earliest candidate invoice with room in
// both amount and lines, or else opens a new one. A margin unit always opens an invoice that never
// becomes a candidate. A unit is never divided, so one already over the limit or the line cap
// still gets an invoice alone.
std::vector<TPlanInvoice> PackUnits(std::vector<TPlanUnit> units, int64_t limit, int maxLines) {
  struct TOpen {
    int64_t amount = 0;
    size_t lines = 0;
    bool margin = false;
  };
  std::vector<TPlanInvoice> invoices;
  std::vector<TOpen> open;
  // Invoices that still have room, searched in the order they were opened. An invoice leaves
  // the search once no line can join it, so long lists stay fast.
  std::vector<size_t> candidates;
  for (TPlanUnit& unit : units) {
    const int64_t amount = unit.Amount();
    const size_t lines = unit.lines.size();
    // invoices.size() marks that no open invoice fits.
    size_t target = invoices.size();
    if (!unit.margin) {
      for (size_t k = 0; k < candidates.size(); ++k) {
        const TOpen& o = open[candidates[k]];
        const bool amountFits = limit <= 0 || o.amount + amount <= limit;
        const bool linesFit = maxLines <= 0 || o.lines + lines <= static_cast<size_t>(maxLines);
        if (amountFits && linesFit) {
          target = candidates[k];
          break;
        }
      }
    }
    if (target == invoices.size()) {
      invoices.emplace_back();
      invoices.back().margin = unit.margin;
      open.push_back({0, 0, unit.margin});
      if (!unit.margin) candidates.push_back(target);
    }
    TOpen& o = open[target];
    o.amount += amount;
    o.lines += lines;
    auto& dest = invoices[target].lines;
    for (TPlanLine& line : unit.lines) dest.push_back(std::move(line));
    // An invoice that reached the limit or the cap leaves the candidates; one short of both stays,
    // even if nothing later fits into it.
    const bool full = (limit > 0 && o.amount >= limit) ||
                      (maxLines > 0 && o.lines >= static_cast<size_t>(maxLines));
    if (full) std::erase(candidates, target);
  }
  return invoices;
}

}  // namespace vantrel
