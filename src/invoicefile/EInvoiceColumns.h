#pragma once
// The names the e-invoice platform's batch import template gives its sheets and the row-3
// headers of the columns Vantrel fills. Columns are always found by these headers (blanks and
// line breaks removed), never by position: the platform has moved them between versions.

#include <array>
#include <string_view>

namespace vantrel::einvoice {

inline constexpr std::string_view kInvoiceSheet = "1-发票基本信息";
inline constexpr std::string_view kLineSheet = "2-发票明细信息";
inline constexpr std::string_view kVersionSheet = "excelVersion";
// The template's other sheets; their absence makes a template suspect but does not stop Vantrel.
inline constexpr std::array<std::string_view, 8> kOtherSheets = {
    "sfzjlx", "gjhdq",      "xzqhjdxz", "3-特定业务信息",
    "xzqhdm", "xzqhdmJzfw", "jtgjlx",   "4-附加要素信息"};

// The newest version stamp Vantrel knows (excelVersion!A4).
inline constexpr std::string_view kNewestVersion = "pt:20260401";

// Sheet 1-发票基本信息: one row per invoice.
inline constexpr std::string_view kSerial = "发票流水号";
inline constexpr std::string_view kInvoiceType = "发票类型";
inline constexpr std::string_view kTaxInclusive = "是否含税";
inline constexpr std::string_view kBuyerName = "购买方名称";
inline constexpr std::string_view kBuyerTaxId = "购买方纳税人识别号";
inline constexpr std::string_view kBuyerAddress = "购买方地址";
inline constexpr std::string_view kBuyerPhone = "购买方电话";
inline constexpr std::string_view kBuyerBank = "购买方开户银行";
inline constexpr std::string_view kBuyerAccount = "购买方银行账号";
inline constexpr std::string_view kRemark = "备注";
inline constexpr std::string_view kPayee = "收款人";
inline constexpr std::string_view kReviewer = "复核人";
inline constexpr std::array<std::string_view, 12> kInvoiceHeaders = {
    kSerial,     kInvoiceType, kTaxInclusive, kBuyerName, kBuyerTaxId, kBuyerAddress,
    kBuyerPhone, kBuyerBank,   kBuyerAccount, kRemark,    kPayee,      kReviewer};

// Sheet 2-发票明细信息: one row per goods line, joined to its invoice by 发票流水号.
inline constexpr std::string_view kItemName = "项目名称";
inline constexpr std::string_view kItemCode = "商品和服务税收编码";
inline constexpr std::string_view kModel = "规格型号";
inline constexpr std::string_view kUnit = "单位";
inline constexpr std::string_view kQuantity = "数量";
inline constexpr std::string_view kPrice = "单价";
inline constexpr std::string_view kAmount = "金额";
inline constexpr std::string_view kRate = "税率";
inline constexpr std::string_view kDiscount = "折扣金额";
inline constexpr std::string_view kPolicy = "是否使用优惠政策";
inline constexpr std::string_view kPolicyType = "优惠政策类型";
inline constexpr std::array<std::string_view, 12> kLineHeaders = {
    kSerial, kItemName, kItemCode, kModel,    kUnit,   kQuantity,
    kPrice,  kAmount,   kRate,     kDiscount, kPolicy, kPolicyType};

}  // namespace vantrel::einvoice
