#pragma once
// What the custom-goods window does, without the window: read one custom-goods file into the
// staging table and the window's list, then save the staged goods into the catalogue when the
// person confirms. The window (and the command-line tool) shows Records() and calls
// SaveToCatalogue.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueDb.h"
#include "catalogue/CustomGoodsFile.h"
#include "invoice/UserDialogs.h"

namespace vantrel {

class TCustomGoodsImport {
 public:
  // Captions of the list's seventeen columns.
  static const std::array<const char*, 17> kCaptions;

  // `catalogue` is the path of data.dll; the import opens a connection of its own.
  TCustomGoodsImport(std::string catalogue, TUserDialogs& dialogs);

  // Reads the file into this connection's own staging table: false when it is no custom-goods
  // file (the person has been told) or when the person chose not to go on after the question
  // about doubtful classification codes. Records without a name are skipped and the person is
  // told which. A file that cannot be read throws EInOutError. When a statement fails while
  // staging, the records staged before it stay staged, the list holds the records read so far
  // and StagingError() has the database's message; the load still counts as accepted.
  bool LoadCustomGoods(const std::string& path);

  const std::string& FileName() const { return path_; }
  // The window's title: "导入商品编码文件：" and the full path.
  std::string Caption() const;
  // One row per record, field k in column k (records may have fewer than 17 fields).
  const std::vector<std::vector<std::string>>& Records() const { return records_; }
  const std::optional<std::string>& StagingError() const { return stagingError_; }

  // 覆盖相同名称的商品: replace catalogue goods whose name comes again (checked at start).
  bool replaceSameName = true;

  // Saving: asks, then replaces (when replaceSameName) and adds in one transaction, tells the
  // person. True when the window should close. A failing statement throws ECatalogueError and
  // changes nothing in the catalogue.
  bool SaveToCatalogue();

  // The connection the records are staged on; its staging table is its own.
  TCatalogueDb& Connection() { return db_; }

 private:
  // Stages the records at the positions `named`, moving them into the list.
  void Stage(TCustomGoodsFile& file, const std::vector<size_t>& named);
  // Asks about doubtful classification codes; false when the person does not go on.
  bool CodesAccepted();

  TCatalogueDb db_;
  TUserDialogs& dialogs_;
  std::string path_;
  std::vector<std::vector<std::string>> records_;
  std::vector<size_t> lines_;  // the line in the file of each record
  std::optional<std::string> stagingError_;
};

// Points the connection's statements 1 to 4 at a staging table private to it (made when missing,
// with the columns of the file's ls_qyspbm).
void UsePrivateStaging(TCatalogueDb& db);

// Saves the goods staged on this connection into the catalogue (replacing goods of the same
// trimmed name when `replace`), in one transaction.
void SaveStagedGoods(TCatalogueDb& db, bool replace);

}  // namespace vantrel
