/*
 * Builds statement 2: InsertStaged(3) gives "insert into ls_qyspbm(BM,MC,JM)values(?,?,?)", and
 * counts above seventeen stop at seventeen columns.
 */
#include "catalogue/CatalogueStatements.h"

namespace vantrel::sql {

std::string InsertStaged(int fieldCount) {
  std::string names, values;
  for (int i = 0; i < fieldCount && i < static_cast<int>(kGoodsColumns.size()); ++i) {
    if (i > 0) {
      names += ',';
      values += ',';
    }
    names += kGoodsColumns[static_cast<size_t>(i)];
    values += '?';
  }
  return "insert into ls_qyspbm(" + names + ")values(" + values + ")";
}

}  // namespace vantrel::sql
