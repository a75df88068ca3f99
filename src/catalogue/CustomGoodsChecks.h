#pragma once
// What loading a custom-goods file looks out for before the records are listed: records without
// a goods name (no lookup by name could ever find them, and every load would add them again) and
// classification codes that are not 19 digits or not in the classification table ssflbm (a file
// cut inside a record leaves a shortened code, which code assignment would copy into invoice
// lines as it stands). The messages name each record by its line in the file.

#include <string>
#include <vector>

#include "catalogue/CatalogueDb.h"

namespace vantrel {

// Messages list at most this many records, then "等" and the count.
constexpr size_t kListedRecords = 10;

// A record whose classification code looks wrong.
struct TDoubtfulCode {
  size_t line;       // in the file, from 1, blank lines counted
  std::string name;  // the goods name, trimmed
  std::string code;  // the code as the file has it
};

// Whether a record has a goods name: a second field that is not blank.
bool HasGoodsName(const std::vector<std::string>& record);

// The records whose classification code (field 12) is given, not empty, and either not exactly
// 19 digits or not in ssflbm; `lines` holds the line of each record. A failing lookup throws
// ECatalogueError.
std::vector<TDoubtfulCode> DoubtfulCodes(TCatalogueDb& db,
                                         const std::vector<std::vector<std::string>>& records,
                                         const std::vector<size_t>& lines);

// "自定义商品文件第5、6行共2条商品没有【商品名称】，已跳过，未导入。"
std::string NamelessRecordsMessage(const std::vector<size_t>& lines);

// The question whether to go on with the listed records, each as "第7行“名称”：编码".
std::string DoubtfulCodesQuestion(const std::vector<TDoubtfulCode>& doubtful);

}  // namespace vantrel
