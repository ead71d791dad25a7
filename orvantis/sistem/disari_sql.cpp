/*
 * Wraps a stored SQL result as a row source and sends it to the CSV or workbook writer. The
 * generator reads the session SQL_OKUMA rows at a time into a shared read-ahead buffer and hands
 * them out in batches of PARTI. The shared Durum closes the cursor in its destructor, so the
 * cursor stays open until the sequence ends or the last holder of the state is dropped.
 */
#include "orvantis/sistem/disari_sql.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace orvantis::disari {

std::unique_ptr<SatirKaynagi> sql_kaynagi(std::shared_ptr<sql::SqlOturumu> oturum, sql::Imlec imlec,
                                          const sql::SqlSonucu& sonuc) {
  struct Durum {
    std::shared_ptr<sql::SqlOturumu> oturum;
    sql::Imlec imlec;
    std::int64_t toplam = 0;
    std::int64_t bas = 0;            // the next row read from the session
    std::vector<sql::Satir> okunan;  // rows read ahead, handed out PARTI at a time
    std::size_t verilen = 0;
    ~Durum() { imlec.kapat(); }
  };
  auto durum = std::make_shared<Durum>();
  durum->oturum = std::move(oturum);
  durum->imlec = std::move(imlec);
  durum->toplam = sonuc.satir;
  Dizi<SatirPartisi> partiler = [durum]() -> std::optional<SatirPartisi> {
    Durum& d = *durum;
    // Refill only once every read-ahead row has been handed out. For example, one read fetches
    // rows 0 to 4·PARTI−1, the next four calls hand them out, and the fifth call reads from
    // 4·PARTI.
    if (d.verilen >= d.okunan.size()) {
      d.okunan.clear();
      d.verilen = 0;
      // Reading stops once `bas` reaches the row count stored with the result, or once the cursor
      // is closed.
      if (d.imlec.acik() && d.bas < d.toplam) {
        d.okunan = d.oturum->sayfa(d.bas, SQL_OKUMA, &d.imlec);
        d.bas += SQL_OKUMA;
      }
      // An empty page, or no read at all, ends the sequence. A short page is still handed out.
      if (d.okunan.empty()) {
        d.imlec.kapat();
        return std::nullopt;
      }
    }
    // The last batch of a short page can hold fewer than PARTI rows.
    const std::size_t n = std::min<std::size_t>(PARTI, d.okunan.size() - d.verilen);
    const auto ilk = d.okunan.begin() + static_cast<std::ptrdiff_t>(d.verilen);
    // Rows are moved out of the buffer. Their slots are never read again because `verilen` moves
    // past them and the buffer is cleared before the next read.
    SatirPartisi parti(std::make_move_iterator(ilk), std::make_move_iterator(ilk + static_cast<std::ptrdiff_t>(n)));
    d.verilen += n;
    return parti;
  };
  return std::make_unique<SatirKaynagi>(std::move(partiler), sonuc.satir, sonuc.sutunlar, 0);
}

Sonuc sql_aktar(std::shared_ptr<sql::SqlOturumu> oturum, sql::Imlec imlec, const SqlAktarimi& is,
                const Ilerleme& ilerleme, const Iptal& iptal) {
  auto kaynak = sql_kaynagi(std::move(oturum), std::move(imlec), is.sonuc);
  // Only the exact string "excel" picks the workbook; every other `tur` is written as CSV.
  if (is.tur == "excel") return excel_aktar(*kaynak, is.hedef, "SQL", {}, is.korunanlar, ilerleme, iptal);
  CsvBicimi bicim;
  bicim.kodlama = "utf-8-sig";
  bicim.ayrac = is.ayrac;
  bicim.satir_sonu = "\r\n";
  return csv_aktar(*kaynak, is.hedef, bicim, is.korunanlar, ilerleme, iptal);
}

}  // namespace orvantis::disari
