// sql: open the locked SQL session on a file, run one statement, read the last page of its
// result. --csv reads the file through DuckDB's CSV reader rather than the index. --duckdb also
// times the same statement run directly in DuckDB over the same read_csv, once with its serial
// and once with its parallel reader, in this process after the session's run: its figures
// ("duckdb_saniye", "duckdb_paralel_saniye") and its memory then count in "tepe_bellek_mb".
#include "orvantis/sistem/sql.h"

#include <charconv>
#include <chrono>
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
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::bench {
namespace {

// The statement over a plain DuckDB database with the same limits and the same views, without
// the lock-down; the result is stored as the session stores it. Seconds, or -1 on failure.
double duckdb_ile(const std::string& kaynak, const std::vector<std::string>& adlar,
                  const std::vector<turler::Tur>& turler_, const std::filesystem::path& gecici,
                  const std::string& ifade) {
  duckdb_arac::Imlec imlec(duz_veritabani(gecici));
  const duckdb_connection con = imlec.baglanti();
  std::string metin, turlu;
  for (std::size_t i = 0; i < adlar.size(); ++i) {
    const std::string ham = "c" + std::to_string(i);
    metin += (i ? ", " : "") + ham + " AS " + sql::kimlik(adlar[i]);
    turlu += (i ? ", " : "") +
             sorgu::turlu_ifade(ham, i < turler_.size() ? turler_[i] : turler::Tur::metin).value_or(ham) + " AS " +
             sql::kimlik(adlar[i]);
  }
  duckdb_arac::yurut(con, std::string(sorgu::TRK));
  duckdb_arac::yurut(con, "CREATE VIEW veri_metin AS SELECT " + metin + " FROM " + kaynak);
  duckdb_arac::yurut(con, "CREATE VIEW veri AS SELECT " + turlu + " FROM " + kaynak);
  const auto bas = Saat::now();
  const auto hata = duckdb_arac::yurut(con, "CREATE TABLE _sonuc AS " + ifade);
  const double sure = gecen(bas);
  if (hata) std::fprintf(stderr, "duckdb: %s\n", hata->mesaj.c_str());
  return hata ? -1.0 : sure;
}

// The CSV source text for DuckDB's parallel reader: without null padding, which it refuses
// together with quoted line ends.
std::string paralel_okuyucu(std::string kaynak) {
  const std::string a = "null_padding=true", b = "parallel=false";
  if (const auto k = kaynak.find(a); k != std::string::npos) kaynak.replace(k, a.size(), "null_padding=false");
  if (const auto k = kaynak.find(b); k != std::string::npos) kaynak.replace(k, b.size(), "parallel=true");
  return kaynak;
}

int sql_komutu(const std::vector<std::string>& a) {
  if (a.size() < 2) throw std::invalid_argument("FILE STATEMENT gerekli");
  bool csv = false, duckdb = false;
  for (std::size_t i = 2; i < a.size(); ++i) {
    if (a[i] == "--csv")
      csv = true;
    else if (a[i] == "--duckdb")
      duckdb = true;
    else
      throw std::invalid_argument("bilinmeyen secenek " + a[i]);
  }
  auto d = std::make_shared<dizin::Dizin>(a[0]);
  if (!d->olustur()) throw std::runtime_error("dizin kesildi");
  const auto ilk = d->ilk_kayitlar(1);
  const std::vector<std::string> basliklar = ilk.empty() ? std::vector<std::string>{} : ilk[0];
  const auto turler_ = sutun_turleri(*d, basliklar.size());

  const auto gecici = std::filesystem::temp_directory_path() / ("orvantis_bench_" + platform::uuid_hex());
  std::filesystem::create_directories(gecici);
  struct Temizle {
    std::filesystem::path k;
    ~Temizle() {
      std::error_code e;
      std::filesystem::remove_all(k, e);
    }
  } temizle{gecici};
  std::filesystem::path kaynak = a[0];
  if (sorgu::kopya_gerekli(*d)) {
    kaynak = gecici / "sorgu.csv";
    donustur::sorgu_kopyasi(*d, kaynak);
  }
  const std::string ayrac(1, d->ayrac());
  auto oturum = csv ? sql::SqlOturumu(kaynak, ayrac, true, d->cok_satirli(), basliklar, turler_, gecici / "sql")
                    : sql::SqlOturumu(d, true, basliklar, turler_, gecici / "sql");
  std::string satir =
      "{\"komut\": \"sql\", \"dosya\": " + json_metin(a[0]) + ", \"okuyucu\": \"" + (csv ? "csv" : "dizin") + "\"";
  try {
    const auto bas = Saat::now();
    const auto sonuc = oturum.calistir(a[1]);
    const double saniye = gecen(bas);
    satir += ", \"satir\": " + std::to_string(sonuc.satir) + ", \"sutunlar\": [";
    for (std::size_t i = 0; i < sonuc.sutunlar.size(); ++i) satir += (i ? ", " : "") + json_metin(sonuc.sutunlar[i]);
    satir += "], \"komut_mu\": " + std::string(sonuc.komut ? "true" : "false") + ", \"saniye\": " + ondalik(saniye);
    if (!sonuc.komut) {
      // The last page of 512 rows, as the SQL window reads it when scrolled to the end.
      const auto pb = Saat::now();
      const auto sayfa = oturum.sayfa(std::max<std::int64_t>(0, sonuc.satir - 512), 512);
      satir += ", \"son_sayfa_ms\": " + ondalik(gecen(pb) * 1000.0) +
               ", \"son_sayfa_satir\": " + std::to_string(sayfa.size());
    }
    if (!sonuc.komut && duckdb) {
      const std::string okuyucu =
          sorgu::kaynak_metni(kaynak, ayrac, true, d->cok_satirli(), std::max<std::int64_t>(1, basliklar.size()));
      const double duckdb_saniye = duckdb_ile(okuyucu, oturum.adlar(), turler_, gecici / "duz", a[1]);
      const double duckdb_paralel_saniye =
          duckdb_ile(paralel_okuyucu(okuyucu), oturum.adlar(), turler_, gecici / "duz2", a[1]);
      satir += ", \"duckdb_saniye\": " + ondalik(duckdb_saniye) +
               ", \"duckdb_paralel_saniye\": " + ondalik(duckdb_paralel_saniye);
    }
  } catch (const sql::SqlHatasi& h) {
    satir += ", \"hata\": " + json_metin(std::string(h.kod_metni())) + ", \"metin\": " + json_metin(h.metin) +
             ", \"tur\": " + json_metin(h.tur);
  }
  satir += ", \"tepe_bellek_mb\": " + ondalik(tepe_bellek_mb()) + "}";
  std::printf("%s\n", satir.c_str());
  oturum.kapat();
  return 0;
}

}  // namespace

ALT_KOMUT("sql", "FILE STATEMENT [--csv] [--duckdb]", sql_komutu);

}  // namespace orvantis::bench
