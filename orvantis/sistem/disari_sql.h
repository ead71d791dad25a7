#pragma once
// The export of an SQL session's stored result: its rows read back on a cursor of the export's
// own, in result order, and written by the CSV or workbook writer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/sql.h"

namespace orvantis::disari {

// What an export of a result is given when it starts.
struct SqlAktarimi {
  std::string tur;  // "csv" or "excel"
  std::string hedef;
  sql::SqlSonucu sonuc;
  std::string ayrac;  // the open file's delimiter
  std::vector<std::string> korunanlar;
};

// Rows an export reads from the session at once: each read of the result table costs a
// statement of its own (about 2.5 ms), so four batches are read together and handed out one by
// one.
inline constexpr std::int64_t SQL_OKUMA = 4 * PARTI;

// The rows of `sonuc` (the stored result) read on `imlec`, handed out in batches of PARTI in
// result order; the header a copy of its column names, no size estimate. The cursor is the
// source's: it is closed when the batches end or the source is dropped.
std::unique_ptr<SatirKaynagi> sql_kaynagi(std::shared_ptr<sql::SqlOturumu> oturum, sql::Imlec imlec,
                                          const sql::SqlSonucu& sonuc);

// Writes the result to the target: CSV as UTF-8 with a byte-order mark, the open file's
// delimiter and CRLF, or a workbook with one sheet "SQL". Progress in rows written.
Sonuc sql_aktar(std::shared_ptr<sql::SqlOturumu> oturum, sql::Imlec imlec, const SqlAktarimi& is,
                const Ilerleme& ilerleme, const Iptal& iptal);

}  // namespace orvantis::disari
