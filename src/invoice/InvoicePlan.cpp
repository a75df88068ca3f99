/*
 * Turns the sheet's line table into a plan of invoices and fills the plan view from it.
 * BuildInvoicePlan checks the header fields first. TPlanBuilder then reads the rows in order into
 * units, each a goods line plus the negative discount lines after it. Every field problem goes
 * into the plan's report, and lines that cannot be used are dropped. Units whose tax-exclusive
 * amount exceeds the limit are split, all units are packed into invoices, and the invoices are
 * numbered with the prefix. ShowPlan only reads a finished plan.
 */
#include "invoice/InvoicePlan.h"

#include <cmath>
#include <ctime>

#include "base/NumberText.h"
#include "base/TextCodec.h"
#include "base/TrimText.h"
#include "invoice/InvoiceChecks.h"
#include "invoice/InvoiceSplit.h"

namespace vantrel {
namespace {

constexpr size_t kDocumentNumberBytes = 20;

std::string Quoted(std::string_view text) {
  return "“" + std::string(text) + "”";
}

// The workbook row of a line: its 序号 plus one, or its position under the header row.
int SheetRowOf(const TGridTable& lines, int row) {
  // A 序号 of 5 gives workbook row 6; a missing, blank or non-numeric 序号 falls back to the index,
  // table row 0 being workbook row 2 under the header.
  const std::optional<std::string> number = lines.Value(row, lcNumber);
  if (number && !number->empty() && IsStrictFloatText(*number))
    return static_cast<int>(StrToFloat(*number)) + 1;
  return row + 2;
}

// Reads the line table once, in row order, into units_. Each usable line either starts a unit or,
// when negative, joins the last unit as a discount, so the order of rows decides which goods line
// a discount belongs to. The report is shared with the caller and only appended to.
class TPlanBuilder {
 public:
  TPlanBuilder(const TInvoiceSheet& sheet, bool gbkTexts, TCheckReport& report)
      : sheet_(sheet), lines_(sheet.LineTable), report_(report), gbkTexts_(gbkTexts) {}

  // Rows after the first blank name are never read, even if later rows hold data. CheckUnit runs
  // only after all rows are read, because a unit's discounts come from rows after its goods line.
  std::vector<TPlanUnit> ReadUnits() {
    for (int row = 0; row < lines_.RowCount(); ++row) {
      if (TrimView(lines_.Text(row, lcName)).empty()) break;  // the list ends at a blank name
      ReadLine(row);
    }
    for (const TPlanUnit& unit : units_) CheckUnit(unit);
    return std::move(units_);
  }

 private:
  std::string Text(int row, int col) const { return lines_.Text(row, col); }

  // All field checks run before the usability test, so a row with a bad rate or amount still has
  // its flags and code reported. Only a line with a usable rate and a non-zero amount is added to
  // a unit.
  void ReadLine(int row) {
    const int sheetRow = SheetRowOf(lines_, row);
    TPlanLine line;
    line.sheetRow = sheetRow;
    line.name = Text(row, lcName);
    line.model = Text(row, lcModel);
    line.unit = Text(row, lcUnit);
    line.ownCode = Text(row, lcOwnCode);
    // Byte limits are those of the invoice file; the workbook target skips these checks.
    if (gbkTexts_) {
      CheckGbkText(line.name, 100, sheetRow, "A", "商品名称", report_);
      CheckGbkText(line.model, 40, sheetRow, "B", "规格型号", report_);
      CheckGbkText(line.unit, 32, sheetRow, "C", "计量单位", report_);
      CheckGbkText(line.ownCode, 20, sheetRow, "I", "企业自编码", report_);
    }

    bool usable = true;
    line.rateText = TrimText(Text(row, lcRate));
    const std::optional<TRate> rate = CheckRate(line.rateText, sheetRow, report_);
    if (rate) {
      // The typed rate text is replaced by RateText of the parsed rate, so the plan carries one
      // form whatever was typed.
      line.rate = *rate;
      line.rateText = RateText(*rate);
    } else {
      usable = false;
    }
    if (lines_.IsNull(row, lcAmount)) {
      report_.Error(sheetRow, "F", "金额不是数字");
      usable = false;
    } else {
      // The amount becomes integer cents here, and every later sum works on these integers.
      line.listAmount = CentsOfCurrencyUnits(lines_.CurrencyUnits(row, lcAmount));
      if (line.listAmount == 0) {
        report_.Error(sheetRow, "F", "金额不能为0");
        usable = false;
      }
    }
    line.flags = ReadLineFlags({Text(row, lcPolicy), Text(row, lcZeroRate), Text(row, lcPolicyNote),
                                Text(row, lcDeduction)},
                               line.rate, sheetRow, report_);
    // A policy mark or a zero-rate mark lets the rate differ from the code's own rate without a
    // warning.
    const bool policyRate = line.flags.policy || !line.flags.zeroRateMark.empty();
    line.code = CheckCode(Text(row, lcCode), line.rate, policyRate, sheetRow, report_);

    line.quantity = TrimText(Text(row, lcQuantity));
    line.typedPrice = TrimText(Text(row, lcPrice));
    if (!usable) return;

    // A negative amount never starts a unit; it either joins the last unit as a discount or is
    // reported as an error.
    if (line.listAmount < 0) {
      AddDiscount(std::move(line));
      return;
    }
    CheckQuantityAndPrice(line);
    // For an exclusive list SetAmounts is always exact; for an inclusive one the note shows the
    // cent left over.
    if (!SetAmounts(line, sheet_.TaxInclusive)) NoteInexact(line);
    if (line.flags.deduction != 0) CheckDeduction(line);
    TPlanUnit unit;
    // A line with a deduction is a margin unit: AddDiscount refuses to attach discounts to it, and
    // PackUnits gives it an invoice of its own.
    unit.margin = line.flags.deduction != 0;
    unit.lines.push_back(std::move(line));
    units_.push_back(std::move(unit));
  }

  // A negative line right after a goods line of the same name is its discount: it takes the goods
  // line's name and code and never leaves it.
  void AddDiscount(TPlanLine line) {
    const int sheetRow = line.sheetRow;
    // The goods line is the first line of the last unit built from a usable row; names are
    // compared trimmed.
    if (units_.empty() || units_.back().margin ||
        TrimView(units_.back().lines.front().name) != TrimView(line.name)) {
      report_.Error(sheetRow, "F",
                    "金额为负数的行应紧跟在同名的商品行之后（折扣行），发票中不能单独开具负数行");
      return;
    }
    const TPlanLine& goods = units_.back().lines.front();
    // A rate mismatch or a deduction is reported, but the line still joins the unit.
    if (line.rate != goods.rate)
      report_.Error(sheetRow, "G",
                    "折扣行的税率应与其商品行（第" + std::to_string(goods.sheetRow) + "行）相同");
    if (line.flags.deduction != 0) report_.Error(sheetRow, "M", "折扣行不能填写差额税计算扣除额");
    line.discount = true;
    line.name = goods.name;
    line.code = goods.code;
    line.quantity.clear();  // a discount line carries an amount only
    line.typedPrice.clear();
    // The goods line's flags replace the discount's own, so the discount's deduction is dropped
    // and the unit stays non-margin.
    line.flags = goods.flags;
    // Amounts are set after the flags are copied; the rate used stays the discount line's own.
    if (!SetAmounts(line, sheet_.TaxInclusive)) NoteInexact(line);
    units_.back().lines.push_back(std::move(line));
  }

  // Only warnings and errors come of this; the line keeps its typed texts either way. The quantity
  // must also fit TQuantity (at most 30 digits and 18 decimals), since splitting works on that
  // form.
  void CheckQuantityAndPrice(TPlanLine& line) {
    const int sheetRow = line.sheetRow;
    std::optional<long double> quantity, price;
    if (!line.quantity.empty()) {
      if (!IsStrictFloatText(line.quantity) || !TQuantity::Parse(line.quantity)) {
        report_.Error(sheetRow, "D", "数量" + Quoted(line.quantity) + "应该是数字");
      } else if (const long double q = StrToExtended(line.quantity); q <= 0) {
        report_.Error(sheetRow, "D", "数量应大于0");
      } else {
        quantity = q;
      }
    }
    if (!line.typedPrice.empty()) {
      if (!IsStrictFloatText(line.typedPrice))
        report_.Error(sheetRow, "E", "单价" + Quoted(line.typedPrice) + "应该是数字");
      else
        price = StrToExtended(line.typedPrice);
    }
    if (price && line.quantity.empty())
      report_.Warning(sheetRow, "E", "填写了单价但没有数量，发票上的单价和数量都将为空");
    if (price && quantity) {
      const long double typed = *price * *quantity;
      const long double amount = static_cast<long double>(line.listAmount) / 100;
      // Both sides are in the list's own terms. Price 3.33 times quantity 3 is 9.99; against an
      // amount of 10.00 the gap is exactly 0.01, which the 1e-9 allowance for float error keeps
      // from warning.
      if (std::fabs(typed - amount) > 0.01L + 1e-9L)
        report_.Warning(sheetRow, "E",
                        "单价×数量为" + RoundDecimalText(static_cast<double>(typed), 2) +
                            "，与金额" + CentsText(line.listAmount) + "相差超过0.01元");
    }
  }

  void CheckDeduction(const TPlanLine& line) {
    // The deduction is compared in cents against the inclusive amount the client computes (Je plus
    // tax), not against the typed amount.
    const int64_t inclusive = line.amount + line.tax;
    if (line.flags.deduction > inclusive)
      report_.Error(line.sheetRow, "M",
                    "差额税计算扣除额" + CentsText(line.flags.deduction) + "不能大于含税金额" +
                        CentsText(inclusive));
  }

  void NoteInexact(const TPlanLine& line) {
    // The difference shown is listAmount minus Je minus tax.
    report_.Note(line.sheetRow, "F",
                 "含税金额" + CentsText(line.listAmount) +
                     "无法由不含税金额加税额恰好得到：不含税金额取" + CentsText(line.amount) +
                     "，税额" + CentsText(line.tax) + "，价税合计" +
                     CentsText(line.amount + line.tax) + "，相差" +
                     CentsText(line.listAmount - line.amount - line.tax) + "元");
  }

  void CheckUnit(const TPlanUnit& unit) {
    // A unit whose discounts reach or pass its goods amount is an error. PackUnits never divides a
    // unit, so a unit longer than the sheet's cap cannot be placed within it.
    const TPlanLine& goods = unit.lines.front();
    if (unit.lines.size() > 1 && unit.ListAmount() <= 0)
      report_.Error(goods.sheetRow, "F", "折扣金额合计不能大于商品金额");
    const int cap = sheet_.maxLinesPerInvoice;
    if (cap > 0 && unit.lines.size() > static_cast<size_t>(cap))
      report_.Error(goods.sheetRow, "A",
                    "商品行与其折扣行共" + std::to_string(unit.lines.size()) +
                        "行，超过了每张最多行数" + std::to_string(cap) + "，不能分开开具");
  }

  const TInvoiceSheet& sheet_;
  const TGridTable& lines_;
  TCheckReport& report_;
  bool gbkTexts_;
  std::vector<TPlanUnit> units_;
};

void NumberInvoices(std::vector<TPlanInvoice>& invoices, const std::string& prefix) {
  // Numbers run from 1 in plan order: prefix P gives P-1, P-2 and so on.
  for (size_t i = 0; i < invoices.size(); ++i)
    invoices[i].documentNumber = prefix + "-" + std::to_string(i + 1);
}

// The invoice file's Djh holds at most 20 GBK bytes; the last number is the longest.
void CheckDocumentNumbers(const std::vector<TPlanInvoice>& invoices, TCheckReport& report) {
  if (invoices.empty()) return;
  const std::string& longest = invoices.back().documentNumber;
  // All numbers share the prefix and their digit counts never shrink, so checking the last covers
  // all. The prefix is everything before the last '-', which is the one NumberInvoices added.
  const std::string prefix = longest.substr(0, longest.rfind('-'));
  const TGbkResult gbk = Utf8ToGbk(longest);
  if (gbk.failure)
    report.Error(0, "单据号", "单据号前缀含有GBK编码不能表示的字符" + Quoted(gbk.failure->utf8));
  else if (gbk.bytes.size() > kDocumentNumberBytes)
    report.Error(0, "单据号", "单据号" + Quoted(longest) + "超过20个字节，请缩短单据号前缀");
  // Only bytes below 0x20 are tested; bytes of multibyte UTF-8 characters are 0x80 or above and
  // never match. One error is reported at most.
  for (char c : prefix)
    if (static_cast<unsigned char>(c) < 0x20) {
      report.Error(0, "单据号", "单据号前缀不能含有控制字符");
      break;
    }
}

}  // namespace

std::string TPlanLine::UnitPriceText() const {
  // Returns empty unless the quantity parses as a positive TQuantity. Je is divided by the
  // quantity, so the price is tax-exclusive even for an inclusive list: 1000.00 over quantity 3
  // gives 333.333… before FloatToText formats it.
  const std::optional<TQuantity> q = TQuantity::Parse(quantity);
  if (quantity.empty() || !q || !q->IsPositive()) return "";
  const long double price = static_cast<long double>(amount) / 100 / StrToExtended(quantity);
  return FloatToText(static_cast<double>(price));
}

int64_t SumOf(const std::vector<TPlanLine>& lines, int64_t TPlanLine::*field) {
  // Sums any int64 field of the lines through a pointer to member; an empty list gives 0.
  int64_t sum = 0;
  for (const TPlanLine& line : lines) sum += line.*field;
  return sum;
}

int64_t TPlanInvoice::Amount() const {
  return SumOf(lines, &TPlanLine::amount);
}

int64_t TPlanInvoice::Tax() const {
  return SumOf(lines, &TPlanLine::tax);
}

int64_t TInvoicePlan::TotalAmount() const {
  int64_t sum = 0;
  for (const TPlanInvoice& invoice : invoices) sum += invoice.Amount();
  return sum;
}

int64_t TInvoicePlan::TotalTax() const {
  int64_t sum = 0;
  for (const TPlanInvoice& invoice : invoices) sum += invoice.Tax();
  return sum;
}

int64_t TInvoicePlan::TotalInclusive() const {
  return TotalAmount() + TotalTax();
}

TInvoicePlan BuildInvoicePlan(const TInvoiceSheet& sheet, const TPlanOptions& options) {
  TInvoicePlan plan;
  plan.taxInclusive = sheet.TaxInclusive;
  const bool gbkTexts = options.target == TPlanTarget::InvoiceFile;
  // Header checks run first, so their entries come before line entries in the report.
  CheckHeaderFields(sheet, gbkTexts, plan.report);
  std::vector<TPlanUnit> units = TPlanBuilder(sheet, gbkTexts, plan.report).ReadUnits();

  // The limit in yuan becomes cents: the 十万 entry (100000) gives 10,000,000. With no entry
  // selected it is 0, and then neither splitting nor packing applies an amount cap.
  const auto limit = static_cast<int64_t>(std::llround(sheet.InvoiceLimit() * 100));
  std::vector<TPlanUnit> pieces;
  pieces.reserve(units.size());
  for (TPlanUnit& unit : units) {
    // The limit is compared with the tax-exclusive amount (Je), also for tax-inclusive lists.
    if (limit <= 0 || unit.Amount() <= limit) {
      pieces.push_back(std::move(unit));
    } else if (unit.margin) {
      plan.report.Error(unit.lines.front().sheetRow, "F",
                        "差额征税的行不能拆分，其不含税金额超过了开票限额");
      pieces.push_back(std::move(unit));
    } else {
      for (TPlanUnit& piece : SplitUnit(unit, limit, sheet.TaxInclusive, plan.report))
        pieces.push_back(std::move(piece));
    }
  }
  // Pieces keep row order, with a split line's pieces together, and first fit sees them in that
  // order.
  plan.invoices = PackUnits(std::move(pieces), limit, options.maxLines);
  NumberInvoices(plan.invoices,
                 options.documentPrefix.empty() ? DefaultDocumentPrefix() : options.documentPrefix);
  // Numbers are checked after numbering because their length depends on the invoice count.
  if (gbkTexts) CheckDocumentNumbers(plan.invoices, plan.report);
  return plan;
}

std::string DefaultDocumentPrefix() {
  // Fourteen digits from the local clock; localtime_r is the POSIX call.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

void ShowPlan(const TInvoicePlan& plan, TInvoiceSheet& sheet) {
  TGridTable& view = sheet.PlanView;
  TBatchUpdate batch(view);
  const int count = static_cast<int>(plan.invoices.size());
  // Setting the row count to 0 first drops any earlier plan's rows; the extra row at index count
  // holds the totals, labelled with the invoice count.
  view.SetRowCount(0);
  view.SetRowCount(count + 1);
  // Counts goods and discount lines alike.
  size_t lines = 0;
  for (int i = 0; i < count; ++i) {
    const TPlanInvoice& invoice = plan.invoices[static_cast<size_t>(i)];
    view.SetText(i, pcDocument, invoice.documentNumber);
    view.SetText(i, pcLines, std::to_string(invoice.lines.size()));
    view.SetText(i, pcAmount, CentsText(invoice.Amount()));
    view.SetText(i, pcTax, CentsText(invoice.Tax()));
    view.SetText(i, pcInclusive, CentsText(invoice.Amount() + invoice.Tax()));
    lines += invoice.lines.size();
  }
  view.SetText(count, pcDocument, "合计（" + std::to_string(count) + "张）");
  view.SetText(count, pcLines, std::to_string(lines));
  view.SetText(count, pcAmount, CentsText(plan.TotalAmount()));
  view.SetText(count, pcTax, CentsText(plan.TotalTax()));
  view.SetText(count, pcInclusive, CentsText(plan.TotalInclusive()));
  batch.End();
  view.FitColumns();

  sheet.totalExclusive = CentsText(plan.TotalAmount());
  sheet.totalTax = CentsText(plan.TotalTax());
  sheet.totalInclusive = CentsText(plan.TotalInclusive());
}

}  // namespace vantrel
