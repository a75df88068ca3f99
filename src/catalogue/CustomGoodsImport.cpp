#include "catalogue/CustomGoodsImport.h"

#include "base/FileIO.h"
#include "base/TextCodec.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/CustomGoodsChecks.h"

namespace vantrel {
namespace {

constexpr const char* kBadFile = "文件格式不正确，请检查是否是开票软件中导出的自定义商品文件！";

}  // namespace

const std::array<const char*, 17> TCustomGoodsImport::kCaptions = {"自定义编码",
                                                                   "商品名称",
                                                                   "简码",
                                                                   "商品税目",
                                                                   "税率",
                                                                   "规格型号",
                                                                   "计量单位",
                                                                   "单价",
                                                                   "含税价标志",
                                                                   "隐藏标志",
                                                                   "中外合作油气田",
                                                                   "税收分类编码",
                                                                   "是否享受优惠政策",
                                                                   "税收分类编码名称",
                                                                   "优惠政策类型",
                                                                   "零税率标识",
                                                                   "编码版本号"};

TCustomGoodsImport::TCustomGoodsImport(std::string catalogue, TUserDialogs& dialogs)
    : db_(std::move(catalogue)), dialogs_(dialogs) {}

std::string TCustomGoodsImport::Caption() const {
  return "导入商品编码文件：" + path_;
}

bool TCustomGoodsImport::LoadCustomGoods(const std::string& path) {
  path_ = path;
  records_.clear();
  lines_.clear();
  stagingError_.reset();
  // The file is GBK; it is decoded first and then walked by characters, so a one-byte separator
  // never matches half of a Chinese character.
  std::optional<TCustomGoodsFile> file = ParseCustomGoods(GbkToUtf8(ReadFileContents(path)));
  if (!file) {
    dialogs_.Plain(kBadFile);
    return false;
  }
  // Records without a name are left out: nothing could find them by name, and each load would
  // add them to the catalogue again.
  std::vector<size_t> nameless;
  std::vector<size_t> named;
  for (size_t i = 0; i < file->records.size(); ++i)
    (HasGoodsName(file->records[i]) ? named : nameless).push_back(i);
  Stage(*file, named);
  if (!nameless.empty()) {
    for (size_t& i : nameless) i = file->lines[i];
    dialogs_.Warning(NamelessRecordsMessage(nameless));
  }
  return CodesAccepted();
}

void TCustomGoodsImport::Stage(TCustomGoodsFile& file, const std::vector<size_t>& named) {
  // Staging runs in one transaction for speed; when a statement fails, what was staged before it
  // is committed all the same.
  std::optional<TCatalogueTransaction> transaction;
  try {
    transaction.emplace(db_);
    UsePrivateStaging(db_);
    db_.Execute(sql::kDeleteStaged);
    records_.reserve(named.size());
    for (size_t i : named) {
      records_.push_back(std::move(file.records[i]));
      lines_.push_back(file.lines[i]);
      const auto& fields = records_.back();
      std::vector<TDbValue> values(fields.begin(), fields.end());
      db_.Execute(sql::InsertStaged(static_cast<int>(fields.size())), values);
    }
    transaction->Commit();
  } catch (const ECatalogueError& e) {
    stagingError_ = e.what();
    if (transaction) {
      try {
        transaction->Commit();
      } catch (const ECatalogueError&) {
        // Nothing could be kept; the transaction rolls back as it goes.
      }
    }
  }
}

bool TCustomGoodsImport::CodesAccepted() {
  std::vector<TDoubtfulCode> doubtful;
  try {
    doubtful = DoubtfulCodes(db_, records_, lines_);
  } catch (const ECatalogueError& e) {
    // The catalogue cannot be read: reported like a failure while staging.
    if (!stagingError_) stagingError_ = e.what();
    return true;
  }
  return doubtful.empty() ||
         dialogs_.Confirm(TQuestion::SaveGoodsWithCodeProblems, DoubtfulCodesQuestion(doubtful));
}

void UsePrivateStaging(TCatalogueDb& db) {
  db.Execute(sql::kCreatePrivateStaging);
  db.Execute(sql::kIndexPrivateStaging);
}

void SaveStagedGoods(TCatalogueDb& db, bool replace) {
  TCatalogueTransaction transaction(db);
  // A connection that staged nothing saves nothing, never the file's shared staging table.
  UsePrivateStaging(db);
  if (replace) db.Execute(sql::kDeleteReplaced);
  db.Execute(sql::kInsertNew);
  transaction.Commit();
}

bool TCustomGoodsImport::SaveToCatalogue() {
  if (!dialogs_.Confirm(TQuestion::SaveCustomGoods, "将表中的这些商品名单保存到自定义商品库？"))
    return false;
  SaveStagedGoods(db_, replaceSameName);
  dialogs_.Plain("保存成功!");
  return true;
}

}  // namespace vantrel
