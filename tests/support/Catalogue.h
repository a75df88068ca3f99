#pragma once
// A small catalogue database in a temporary folder, with a handful of classification codes.

#include <string>
#include <vector>

#include "base/TextCodec.h"
#include "catalogue/CatalogueDb.h"
#include "catalogue/CatalogueSchema.h"
#include "support/TempDir.h"

namespace vantrel::test {

inline std::string MakeCatalogue(const TTempDir& dir, const std::string& name = "data.dll") {
  const std::string path = dir.File(name);
  CreateCatalogueFile(path, {{"1010101010000000000", "谷物"},
                             {"1080207050000000000", "钢筋"},
                             {"1090409000000000000", "电线电缆"},
                             {"3040304010000000000", "会议服务"}});
  return path;
}

// Adds one catalogue row of the given columns (others NULL).
inline void AddGoods(TCatalogueDb& db, const std::vector<std::pair<std::string, TDbValue>>& cols) {
  std::string names, marks;
  std::vector<TDbValue> values;
  for (const auto& [name, value] : cols) {
    names += (names.empty() ? "" : ",") + name;
    marks += marks.empty() ? "?" : ",?";
    values.push_back(value);
  }
  db.Execute("insert into qyspbm(" + names + ") values(" + marks + ")", values);
}

// A custom-goods file in GBK with CR LF line ends: the header with separator "~~", two more
// header lines, then the records from line 4 on.
inline std::string CustomGoodsText(const std::vector<std::string>& records) {
  std::string text = "{商品编码}\"~~\"\r\n// 文件说明\r\n// 编码~~名称\r\n";
  for (const auto& r : records) text += r + "\r\n";
  return Utf8ToGbk(text).bytes;
}

// The catalogue's goods in the order they were added, as "BM|MC|SL|SSFLBM" (NULL as "NULL").
inline std::vector<std::string> CatalogueRows(TCatalogueDb& db) {
  std::vector<std::string> rows;
  const auto result = db.Query("select BM, MC, SL, SSFLBM from qyspbm order by rowid");
  for (const auto& r : result.rows) {
    std::string line;
    for (const auto& v : r) {
      if (!line.empty()) line += '|';
      line += v.value_or("NULL");
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace vantrel::test
