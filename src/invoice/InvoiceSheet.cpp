/*
 * Builds the sheet's three tables with their column captions, and maps the selected entry of the
 * invoice limit list to its text and its amount.
 */
#include "invoice/InvoiceSheet.h"

namespace vantrel {
namespace {

std::vector<TGridTable::TColumn> LineColumns() {
  using K = TColumnKind;
  // Captions and kinds must stay in TLineColumn order; 序号 is an integer column and 金额 a currency
  // column, the rest are text. Columns 5 and 6 start with tax-inclusive captions, matching
  // TaxInclusive's default.
  return {{"序号", K::Integer},        {"商品名称", K::Text},     {"规格型号", K::Text},
          {"计量单位", K::Text},       {"数量", K::Text},         {"单价(含税)", K::Text},
          {"金额(含税)", K::Currency}, {"税率", K::Text},         {"税收分类编码", K::Text},
          {"税收分类名称", K::Text},   {"企业自编码", K::Text},   {"是否使用优惠政策", K::Text},
          {"零税率标识", K::Text},     {"优惠政策说明", K::Text}, {"差额税计算扣除额", K::Text}};
}

std::vector<TGridTable::TColumn> CatalogueColumns() {
  return {{"序号"}, {"自定义编码"}, {"商品名称"}, {"税收分类编码"}, {"税收分类名称"}, {"税率"}};
}

std::vector<TGridTable::TColumn> PlanColumns() {
  return {{"单据号"}, {"行数"}, {"不含税金额"}, {"税额"}, {"含税金额"}};
}

// Parallel to kLimits by index: entry 2 reads 十万 and means 100000 yuan.
const char* const kLimitEntries[TInvoiceSheet::kLimitEntryCount] = {" 一千 ", " 一万", " 十万",
                                                                    " 百万", " 千万"};
const double kLimits[TInvoiceSheet::kLimitEntryCount] = {1000, 10000, 100000, 1000000, 10000000};

}  // namespace

TInvoiceSheet::TInvoiceSheet()
    : LineTable(LineColumns()), CatalogueView(CatalogueColumns()), PlanView(PlanColumns()) {}

std::string TInvoiceSheet::LimitEntryText() const {
  // Any index outside 0 to 4, such as -1, counts as no selection; InvoiceLimit then gives 0, which
  // the plan treats as no limit.
  if (limitEntry < 0 || limitEntry >= kLimitEntryCount) return "";
  return kLimitEntries[limitEntry];
}

double TInvoiceSheet::InvoiceLimit() const {
  if (limitEntry < 0 || limitEntry >= kLimitEntryCount) return 0;
  return kLimits[limitEntry];
}

void TInvoiceSheet::SetPriceCaptions(bool taxInclusive) {
  LineTable.SetCaption(lcPrice, taxInclusive ? "单价(含税)" : "单价(不含税)");
  LineTable.SetCaption(lcAmount, taxInclusive ? "金额(含税)" : "金额(不含税)");
}

}  // namespace vantrel
