/*
 * Checks custom-goods records before they are listed and words the messages about them.
 * DoubtfulCodes flags any given classification code that fails IsNineteenDigits or is missing from
 * ssflbm, and it remembers the lookup result for each code. Both message builders list at most
 * kListedRecords line numbers, then give the total.
 */
#include "catalogue/CustomGoodsChecks.h"

#include <unordered_map>

#include "base/TrimText.h"
#include "catalogue/CatalogueStatements.h"

namespace vantrel {
namespace {

// Zero-based field positions: the second and the twelfth field of a record.
constexpr size_t kNameField = 1;   // MC
constexpr size_t kCodeField = 11;  // SSFLBM

bool IsNineteenDigits(const std::string& code) {
  // The length is counted in bytes, so any non-ASCII character fails either the length test or the
  // digit test.
  if (code.size() != 19) return false;
  for (char ch : code)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

bool HasGoodsName(const std::vector<std::string>& record) {
  return record.size() > kNameField && !TrimView(record[kNameField]).empty();
}

std::vector<TDoubtfulCode> DoubtfulCodes(TCatalogueDb& db,
                                         const std::vector<std::vector<std::string>>& records,
                                         const std::vector<size_t>& lines) {
  std::vector<TDoubtfulCode> doubtful;
  std::unordered_map<std::string, bool> known;  // a file repeats a few codes many times
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    if (record.size() <= kCodeField || record[kCodeField].empty()) continue;
    const std::string& code = record[kCodeField];
    bool good = IsNineteenDigits(code);
    if (good) {
      // A code is queried only the first time it is seen; repeats reuse the stored answer.
      auto [it, added] = known.try_emplace(code, false);
      if (added) it->second = !db.Query(sql::kFindCodeName, {code}).rows.empty();
      good = it->second;
    }
    // lines must run parallel to records: at() throws std::out_of_range when lines is shorter.
    if (!good)
      doubtful.push_back(
          {lines.at(i), HasGoodsName(record) ? TrimText(record[kNameField]) : "", code});
  }
  return doubtful;
}

std::string NamelessRecordsMessage(const std::vector<size_t>& lines) {
  std::string text = "自定义商品文件第";
  for (size_t i = 0; i < lines.size() && i < kListedRecords; ++i) {
    if (i > 0) text += "、";
    text += std::to_string(lines[i]);
  }
  text += lines.size() > kListedRecords ? "行等" : "行共";
  return text + std::to_string(lines.size()) + "条商品没有【商品名称】，已跳过，未导入。";
}

std::string DoubtfulCodesQuestion(const std::vector<TDoubtfulCode>& doubtful) {
  std::string text = "以下商品的【税收分类编码】不是19位数字，或不在税收分类编码表中：";
  for (size_t i = 0; i < doubtful.size() && i < kListedRecords; ++i) {
    const TDoubtfulCode& d = doubtful[i];
    text += "\r\n第" + std::to_string(d.line) + "行“" + d.name + "”：" + d.code;
  }
  if (doubtful.size() > kListedRecords) text += "\r\n等" + std::to_string(doubtful.size()) + "条";
  return text + "\r\n\r\n是否继续导入？";
}

}  // namespace vantrel
