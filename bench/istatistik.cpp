// istatistik: index a file, build the query object (its row-count check untimed), time the
// statistics of one column through the query object, and time the same statement run directly
// in a plain DuckDB database with the same limits over the same read_csv.
#include <duckdb.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "alt_komut.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::bench {
namespace {

// The query object's statistics statement for column `sutun` under `tur`, as plain SQL over
// DuckDB's CSV reader `kaynak`.
std::string ifade(const sorgu::Sorgu& s, std::int64_t sutun, turler::Tur tur, const std::string& kaynak) {
  const std::string secim = sorgu::istatistik_secimi(s.ham(sutun), s.turlu(sutun, tur), turler::sayi_turu_mu(tur));
  return "SELECT " + secim + " FROM " + kaynak;
}

double duckdb_ile(const std::string& sql, const std::filesystem::path& gecici) {
  duckdb_arac::Imlec con(duz_veritabani(gecici));
  const auto bas = Saat::now();
  const auto hata = duckdb_arac::yurut(con.baglanti(), sql);
  const double sure = hata ? -1.0 : gecen(bas);
  if (hata) std::fprintf(stderr, "duckdb: %s\n", hata->mesaj.c_str());
  return sure;
}

int istatistik(const std::vector<std::string>& a) {
  if (a.size() != 2) throw std::invalid_argument("FILE COLUMN gerekli");
  const std::int64_t sutun = tamsayi(a[1]);
  auto d = std::make_shared<dizin::Dizin>(a[0]);
  if (!d->olustur()) throw std::runtime_error("dizin kesildi");
  const auto ilk = d->ilk_kayitlar(1);
  const std::int64_t n = ilk.empty() ? 1 : static_cast<std::int64_t>(ilk[0].size());
  if (sutun < 0 || sutun >= n) throw std::invalid_argument("sutun disi");
  const turler::Tur tur = sutun_turleri(*d, n).at(static_cast<std::size_t>(sutun));

  const auto gecici = std::filesystem::temp_directory_path() / ("orvantis_bench_" + platform::uuid_hex());
  std::filesystem::create_directories(gecici);
  auto temizle = [&gecici] {
    std::error_code e;
    std::filesystem::remove_all(gecici, e);
  };
  try {
    std::optional<std::filesystem::path> kopya;
    if (sorgu::kopya_gerekli(*d)) {
      kopya = gecici / "sorgu.csv";
      donustur::sorgu_kopyasi(*d, *kopya);
    }
    // The query object reads through the index; the copy is for DuckDB's own reader alone.
    sorgu::Sorgu s(d, true, n, gecici / "duckdb");
    s.dogrula();
    const auto bas = Saat::now();
    const sorgu::Istatistik sonuc = s.istatistik(sutun, tur);
    const double saniye = gecen(bas);
    const std::string kaynak = sorgu::kaynak_metni(kopya ? *kopya : disari::yol_yap(d->yol()),
                                                   std::string(1, d->ayrac()), true, d->cok_satirli(), n);
    const double duckdb_saniye = duckdb_ile(ifade(s, sutun, tur, kaynak), gecici / "duckdb2");
    auto tam = [&sonuc](const char* k) {
      const sorgu::Deger* v = sorgu::bul(sonuc, k);
      return v && std::holds_alternative<std::int64_t>(*v) ? std::get<std::int64_t>(*v) : -1;
    };
    std::printf(
        "{\"komut\": \"istatistik\", \"dosya\": %s, \"sutun\": %lld, \"tur\": %s, \"satir\": %lld, "
        "\"benzersiz\": %lld, \"saniye\": %s, \"duckdb_saniye\": %s, \"tepe_bellek_mb\": %s}\n",
        json_metin(a[0]).c_str(), static_cast<long long>(sutun),
        json_metin(std::string(turler::tur_metni(tur))).c_str(), static_cast<long long>(tam("satir")),
        static_cast<long long>(tam("benzersiz")), ondalik(saniye).c_str(), ondalik(duckdb_saniye).c_str(),
        ondalik(tepe_bellek_mb()).c_str());
    s.kapat();
  } catch (...) {
    temizle();
    throw;
  }
  temizle();
  return 0;
}

}  // namespace

ALT_KOMUT("istatistik", "FILE COLUMN", istatistik);

}  // namespace orvantis::bench
