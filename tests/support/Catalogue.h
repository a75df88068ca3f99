#pragma once
// A small catalogue database in a temporary folder, with a handful of classification codes.

#include <string>
#include <vector>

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

}  // namespace vantrel::test
