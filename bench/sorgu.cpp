// gorunum: index a file, build a filtered/sorted view through the query object, and time the
// same ORDER BY run directly in DuckDB over the same read_csv for comparison.
#include "orvantis/sistem/sorgu.h"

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

namespace orvantis::bench {
namespace {

// The CSV source text for DuckDB's parallel reader: without null padding, which it refuses
// together with quoted line ends.
std::string paralel_okuyucu(std::string kaynak) {
  const std::string a = "null_padding=true", b = "parallel=false";
  if (const auto k = kaynak.find(a); k != std::string::npos) kaynak.replace(k, a.size(), "null_padding=false");
  if (const auto k = kaynak.find(b); k != std::string::npos) kaynak.replace(k, b.size(), "parallel=true");
  return kaynak;
}

// The same sort as plain DuckDB SQL on a database with the same settings, over DuckDB's CSV
// reader of `kaynak`: with the rows numbered as the query object once numbered them, or
// (`paralel`) a plain ORDER BY of the key by the parallel reader. Seconds, -1 on failure.
double duckdb_ile(const std::filesystem::path& kaynak, const dizin::Dizin& d, std::int64_t n,
                  const std::filesystem::path& gecici, const std::string& anahtar, bool artan, bool paralel) {
  duckdb_arac::Imlec con(duz_veritabani(gecici));
  const std::string yon = artan ? " ASC" : " DESC";
  std::string okuyucu = sorgu::kaynak_metni(kaynak, std::string(1, d.ayrac()), true, d.cok_satirli(), n);
  // DuckDB's parallel reader refuses null padding together with quoted line ends.
  if (paralel) okuyucu = paralel_okuyucu(okuyucu);
  const std::string sql =
      paralel ? "CREATE TABLE duz AS SELECT " + anahtar + " AS v FROM " + okuyucu + " ORDER BY v" + yon + " NULLS LAST"
              : "CREATE TABLE duz AS SELECT dn FROM (SELECT row_number() OVER () AS dn, " + anahtar + " AS v FROM " +
                    okuyucu + ") ORDER BY v" + yon + " NULLS LAST, dn";
  const auto bas = Saat::now();
  const auto hata = duckdb_arac::yurut(con.baglanti(), sql);
  const double sure = hata ? -1.0 : gecen(bas);
  if (hata) std::fprintf(stderr, "duckdb: %s\n", hata->mesaj.c_str());
  return sure;
}

int gorunum(const std::vector<std::string>& a) {
  if (a.empty()) throw std::invalid_argument("FILE gerekli");
  std::optional<std::int64_t> sirala;
  bool azalan = false;
  bool yalniz = false;  // the view alone, without the reference runs
  std::optional<std::int64_t> sayfa;
  sorgu::Okuyucu okuyucu = sorgu::Okuyucu::dizin;
  std::vector<sorgu::Kosul> kosullar;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--sirala" && i + 1 < a.size()) {
      sirala = std::stoll(a[++i]);
    } else if (a[i] == "--azalan") {
      azalan = true;
    } else if (a[i] == "--yalniz") {
      yalniz = true;
    } else if (a[i] == "--csv") {
      okuyucu = sorgu::Okuyucu::csv;
    } else if (a[i] == "--sayfa" && i + 1 < a.size()) {
      sayfa = std::stoll(a[++i]);
    } else if (a[i] == "--filtre" && i + 3 < a.size()) {
      kosullar.push_back({std::stoll(a[i + 1]), islem(a[i + 2]), a[i + 3], turler::Tur::metin});
      i += 3;
    } else {
      throw std::invalid_argument("bilinmeyen secenek " + a[i]);
    }
  }
  auto d = std::make_shared<dizin::Dizin>(a[0]);
  if (!d->olustur()) throw std::runtime_error("dizin kesildi");
  const auto ilk = d->ilk_kayitlar(1);
  // A file without records, or whose first record is blank, still has one (empty) column.
  const std::int64_t n = ilk.empty() ? 1 : std::max<std::int64_t>(1, static_cast<std::int64_t>(ilk[0].size()));
  const auto turler_ = sutun_turleri(*d, n);
  for (auto& k : kosullar) k.tur = turler_.at(static_cast<std::size_t>(k.sutun));

  const auto gecici = std::filesystem::temp_directory_path() / ("orvantis_bench_" + platform::uuid_hex());
  std::filesystem::create_directories(gecici);
  std::optional<std::filesystem::path> kopya;
  if (sorgu::kopya_gerekli(*d)) {  // the reference runs and the CSV reader read the copy
    kopya = gecici / "sorgu.csv";
    donustur::sorgu_kopyasi(*d, *kopya);
  }
  int sonuc = 0;
  try {
    sorgu::Sorgu s(d, true, n, gecici / "duckdb", {.kaynak_yol = kopya, .okuyucu = okuyucu});
    const auto db = Saat::now();
    s.dogrula();
    const double dogrula_saniye = gecen(db);
    std::optional<sorgu::Siralama> siralama;
    if (sirala) siralama = sorgu::Siralama{*sirala, !azalan, turler_.at(static_cast<std::size_t>(*sirala))};
    const auto bas = Saat::now();
    const std::int64_t satir = s.gorunum(kosullar, siralama);
    const double saniye = gecen(bas);
    double duckdb_saniye = -1.0, duckdb_paralel_saniye = -1.0;
    if (siralama && kosullar.empty() && !yalniz) {
      const std::string anahtar = sorgu::turlu_ifade("c" + std::to_string(*sirala), siralama->tur)
                                      .value_or("unhex(icu_sort_key(c" + std::to_string(*sirala) + ", 'tr'))");
      const std::filesystem::path kaynak = kopya ? *kopya : d->yol_yolu();
      duckdb_saniye = duckdb_ile(kaynak, *d, n, gecici / "duckdb2", anahtar, !azalan, false);
      duckdb_paralel_saniye = duckdb_ile(kaynak, *d, n, gecici / "duckdb3", anahtar, !azalan, true);
    }
    std::string satir1 = "{\"komut\": \"gorunum\", \"dosya\": " + json_metin(a[0]) + ", \"okuyucu\": \"" +
                         (okuyucu == sorgu::Okuyucu::csv ? "csv" : "dizin") +
                         "\", \"kayit\": " + std::to_string(*d->kayit()) + ", \"satir\": " + std::to_string(satir) +
                         ", \"dogrula_saniye\": " + ondalik(dogrula_saniye) + ", \"saniye\": " + ondalik(saniye) +
                         ", \"duckdb_saniye\": " + ondalik(duckdb_saniye) +
                         ", \"duckdb_paralel_saniye\": " + ondalik(duckdb_paralel_saniye);
    std::string satir2;
    if (sayfa) {
      const auto pb = Saat::now();
      const auto kayitlar = s.sayfa(*sayfa, 1024);
      satir1 += ", \"sayfa_ms\": " + ondalik(gecen(pb) * 1000.0);
      satir2 = "[";
      for (std::size_t i = 0; i < kayitlar.size(); ++i) satir2 += (i ? ", " : "") + std::to_string(kayitlar[i]);
      satir2 += "]";
    }
    satir1 += ", \"tepe_bellek_mb\": " + ondalik(tepe_bellek_mb()) + "}";
    std::printf("%s\n", satir1.c_str());
    if (sayfa) std::printf("%s\n", satir2.c_str());
    s.kapat();
  } catch (...) {
    sonuc = 1;
    std::error_code e;
    std::filesystem::remove_all(gecici, e);
    throw;
  }
  std::error_code e;
  std::filesystem::remove_all(gecici, e);
  return sonuc;
}

}  // namespace

ALT_KOMUT("gorunum", "FILE [--sirala COLUMN] [--azalan] [--filtre COLUMN OPERATION VALUE]... [--sayfa N] [--csv] [--yalniz]",
          gorunum);

}  // namespace orvantis::bench
