#pragma once
// Every statement Vantrel runs on the catalogue. Where a value belongs in a statement it is bound
// as a parameter ("?"), so a quote in a goods name can neither break nor change the statement.

#include <array>
#include <string>

namespace vantrel::sql {

// The seventeen columns of qyspbm and ls_qyspbm, in the order of a custom-goods record's fields.
inline constexpr std::array<const char*, 17> kGoodsColumns = {
    "BM",   "MC",      "JM",     "SPSM",     "SL",       "GGXH",   "JLDW",  "DJ",   "HSJBZ",
    "YCBZ", "ZWHZYQT", "SSFLBM", "SFXSYHZC", "SSFLBMMC", "SYZCLX", "LSLBS", "BMBBH"};

// Each connection stages into a table of its own: a temporary ls_qyspbm with the columns of the
// file's. Unqualified names find the temporary table first, so statements 1 to 4 run on this
// connection's records, another process staging its file meanwhile cannot change what this one
// saves, and the file's ls_qyspbm stays as other versions of the program left it.
inline constexpr const char* kCreatePrivateStaging =
    "create temp table if not exists ls_qyspbm as select * from main.ls_qyspbm where 0";
inline constexpr const char* kIndexPrivateStaging =
    "create index if not exists temp.ls_qyspbm_trim_mc on ls_qyspbm(trim(MC))";

// 1: empty the staging table.
inline constexpr const char* kDeleteStaged = "delete from ls_qyspbm";

// 2: stage one record of `fieldCount` fields (1 to 17): the first fieldCount column names.
std::string InsertStaged(int fieldCount);

// 3: drop catalogue goods whose trimmed name is staged.
inline constexpr const char* kDeleteReplaced =
    "delete from qyspbm where exists(select 1 from ls_qyspbm b where trim(qyspbm.MC)=trim(b.MC)) ";

// 4: add the staged goods whose trimmed name is not yet in the catalogue.
inline constexpr const char* kInsertNew =
    "insert into qyspbm (BM,MC,JM,SPSM,SL,GGXH,JLDW,DJ,HSJBZ,YCBZ,ZWHZYQT,SSFLBM,SFXSYHZC,SSFLBMMC,"
    "SYZCLX,LSLBS,BMBBH) select BM,MC,JM,SPSM,SL,GGXH,JLDW,DJ,HSJBZ,YCBZ,ZWHZYQT,SSFLBM,SFXSYHZC,"
    "SSFLBMMC,SYZCLX,LSLBS,BMBBH from ls_qyspbm a where not exists (select 1 from qyspbm b where "
    "trim(a.MC)=trim(b.MC))";

// 5: the catalogue by custom code.
inline constexpr const char* kListCatalogue = "select * from qyspbm order by BM ";

// 6: the catalogue goods of one trimmed goods name that have a tax rate.
inline constexpr const char* kFindGoods =
    "select * from qyspbm where SL is not null and trim(MC)=?";

// 7: the name of one trimmed classification code.
inline constexpr const char* kFindCodeName = "select SPMC from ssflbm where SPBM = ?";

}  // namespace vantrel::sql
