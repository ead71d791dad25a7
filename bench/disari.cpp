// orvantis-bench disari FILE TARGET [--kodlama K] [--ayrac A] [--satir-sonu crlf|lf]
//     [--sirala COLUMN [--azalan]] [--filtre COLUMN OPERATION VALUE]... [--ters] [--bekle MS]
//     [--donusturucu N]
// Indexes FILE (first record as the header) and exports the whole file, the filtered view or the
// sorted view to TARGET as CSV. Without options the target keeps the source's format, so the
// records are copied byte for byte. Prints one JSON line: the result's fields, "saniye" and
// "mb_s" of the export alone (indexing and building the view are given apart), "tepe_bellek_mb",
// "disari_oncesi_mb" (resident size once the index and view are built) and "disari_tepe_mb" (peak
// resident size during the export alone, on Linux), or "hata" and "ayrinti". A view's export, and
// an export in another format, also gives its anchor, the byte copy of the whole file (in the
// source's own format) timed in the same run before the view is built: "bayt_kopya_saniye",
// "bayt_kopya_orani" (view and export seconds over it) and "bayt_kopya_disari_orani" (export
// seconds alone over it); a sorted
// view's export gives "birinci_gecis_saniye" and "birinci_gecis_tepe_mb", the export's seconds
// and peak resident size when its first pass ends. "aktar" is the same
// command. --ters exports the data records in reverse file order through the sorted-view source
// without building a view, so that its time and memory show without the query engine's. --bekle
// pauses MS milliseconds between building the view and the export, as a user does, so that memory
// the view's statements freed can go back to the system first. "cp_sync_saniye" is the anchor
// measured first in the same run (FILE copied beside TARGET as cp copies it, then sync), and
// "cp_sync_orani" the export's "saniye" over it. --donusturucu N fixes the threads that turn
// records into another format (1: none besides the writing thread).
#include "orvantis/sistem/disari.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "alt_komut.h"
#include "disari_capa.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::bench {
namespace {

// Linux: starts the process's peak resident size afresh, so that the export's own peak shows
// apart from the view's.
void tepeyi_sifirla() {
#ifdef __linux__
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
#endif
}

int aktar(const std::vector<std::string>& a) {
  if (a.size() < 2) throw std::invalid_argument("kullanim: disari FILE TARGET [secenekler]");
  GorunumSecenekleri secenek;
  bool ters = false;
  std::int64_t bekle_ms = 0;
  disari::CsvAyari csv_ayari;
  for (std::size_t i = 2; i < a.size(); ++i) {
    if (gorunum_secenegi(a, i, secenek)) continue;
    if (a[i] == "--ters") {
      ters = true;
    } else if (a[i] == "--bekle" && i + 1 < a.size()) {
      bekle_ms = tamsayi(a[++i]);
    } else if (a[i] == "--donusturucu" && i + 1 < a.size()) {
      csv_ayari.donusturucu = static_cast<int>(tamsayi(a[++i]));
    } else {
      throw std::invalid_argument("bilinmeyen secenek " + a[i]);
    }
  }
  const auto& [kodlama, ayrac, satir_sonu, sirala, azalan, kosullar_] = secenek;
  auto kosullar = kosullar_;

  auto t0 = Saat::now();
  auto d = std::make_shared<dizin::Dizin>(disari::yol_yap(a[0]));
  if (!d->olustur()) throw std::runtime_error("dizin iptal");
  const double dizin_saniye = gecen(t0);
  const std::int64_t kayit = *d->kayit();
  const std::int64_t ilk_veri = kayit > 0 ? 1 : 0;
  const std::optional<std::int64_t> baslik_kaydi = kayit > 0 ? std::optional<std::int64_t>(0) : std::nullopt;

  const disari::CsvBicimi kendi = kaynak_bicimi(*d);
  disari::CsvBicimi bicim = kendi;
  if (kodlama) bicim.kodlama = *kodlama;
  if (ayrac) bicim.ayrac = *ayrac;
  bicim.satir_sonu = satir_sonu;

  const auto gecici = std::filesystem::temp_directory_path() / ("orvantis_bench_" + platform::uuid_hex());
  std::filesystem::create_directories(gecici);
  // The anchor of a view's export or a change of format: the byte copy of the same file, in the
  // same run.
  double bayt_kopya_saniye = -1;
  if (sirala.has_value() || !kosullar.empty() || bicim != kendi) {
    auto kopya = disari::dosya_kaynagi(d, ilk_veri);
    t0 = Saat::now();
    disari::csv_aktar(*kopya, a[1], kendi, {a[0]});
    bayt_kopya_saniye = gecen(t0);
    std::filesystem::remove(disari::yol_yap(a[1]));
  }
  std::unique_ptr<sorgu::Sorgu> s;
  double gorunum_saniye = 0;
  std::unique_ptr<disari::Kaynak> kaynak;
  double birinci_saniye = -1, birinci_tepe_mb = -1;  // when the sorted view's second pass starts
  const bool sirali = sirala.has_value();
  if (sirali || !kosullar.empty()) {
    t0 = Saat::now();
    const auto ilk = d->ilk_kayitlar(1);
    const std::int64_t n = ilk.empty() ? 1 : static_cast<std::int64_t>(ilk[0].size());
    const auto turler_ = sutun_turleri(*d, n);
    for (auto& k : kosullar) k.tur = turler_.at(static_cast<std::size_t>(k.sutun));
    std::optional<std::filesystem::path> kopya;
    if (sorgu::kopya_gerekli(*d)) {
      kopya = gecici / "sorgu.csv";
      donustur::sorgu_kopyasi(*d, *kopya);
    }
    s = std::make_unique<sorgu::Sorgu>(d, true, n, gecici / "duckdb", sorgu::Sorgu::Secenekler{.kaynak_yol = kopya});
    std::optional<sorgu::Siralama> siralama;
    if (sirala) siralama = sorgu::Siralama{*sirala, !azalan, turler_.at(static_cast<std::size_t>(*sirala))};
    s->gorunum(kosullar, siralama);
    gorunum_saniye = gecen(t0);
    kaynak = disari::gorunum_kaynagi(d, s.get(), ilk_veri, sirali, gecici / "kova", {}, {}, [&] {
      birinci_saniye = gecen(t0);
      birinci_tepe_mb = tepe_bellek_mb();
    });
  } else if (ters) {
    disari::Dizi<disari::Numaralar> numaralar = [k = kayit, ilk_veri]() mutable -> std::optional<disari::Numaralar> {
      if (k <= ilk_veri) return std::nullopt;
      disari::Numaralar n;
      for (; k > ilk_veri && static_cast<std::int64_t>(n.size()) < disari::PARTI; --k) n.push_back(k - 1);
      return n;
    };
    kaynak = std::make_unique<disari::SiraliKayitKaynagi>(d, numaralar, kayit - ilk_veri, baslik_kaydi, gecici / "kova",
                                                          ilk_veri);
  } else {
    kaynak = disari::dosya_kaynagi(d, ilk_veri);
  }

  const double capa = cp_sync_saniye(disari::yol_yap(a[0]), disari::yol_yap(a[1]).parent_path());
  std::string hata, ayrinti;
  disari::Sonuc r;
  if (bekle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(bekle_ms));
  const double once_mb = yerlesik_bellek_mb();
  const double onceki_tepe_mb = tepe_bellek_mb();  // the reset below starts the process's peak afresh too
  tepeyi_sifirla();
  t0 = Saat::now();
  try {
    r = disari::csv_aktar(*kaynak, a[1], bicim, {a[0]}, {}, {}, csv_ayari);
  } catch (const disari::DisariHatasi& e) {
    hata = disari::metin(e.kod()), ayrinti = e.ayrinti();
  } catch (const std::system_error& e) {
    hata = "yazilamadi", ayrinti = e.what();
  } catch (const std::exception& e) {
    hata = "diger", ayrinti = e.what();
  }
  const double saniye = gecen(t0);
  const double disari_tepe_mb = tepe_bellek_mb();
  kaynak.reset();  // its page cursor goes before the query engine closes
  if (s) s->kapat();
  s.reset();
  std::error_code e;
  std::filesystem::remove_all(gecici, e);

  if (!hata.empty()) {
    std::printf("{\"komut\": \"disari\", \"hata\": %s, \"ayrinti\": %s}\n", json_metin(hata).c_str(),
                json_metin(ayrinti).c_str());
    return 1;
  }
  std::string dosyalar = "[";
  for (std::size_t i = 0; i < r.dosyalar.size(); ++i) dosyalar += (i ? ", " : "") + json_metin(r.dosyalar[i]);
  dosyalar += "]";
  const double mb = static_cast<double>(d->boyut()) / (1024.0 * 1024.0);
  std::string ek;
  if (bayt_kopya_saniye >= 0)
    ek += ", \"bayt_kopya_saniye\": " + ondalik(bayt_kopya_saniye) + ", \"bayt_kopya_orani\": " +
          ondalik(bayt_kopya_saniye > 0 ? (gorunum_saniye + saniye) / bayt_kopya_saniye : 0) +
          ", \"bayt_kopya_disari_orani\": " + ondalik(bayt_kopya_saniye > 0 ? saniye / bayt_kopya_saniye : 0);
  if (birinci_saniye >= 0)
    ek += ", \"birinci_gecis_saniye\": " + ondalik(birinci_saniye) +
          ", \"birinci_gecis_tepe_mb\": " + ondalik(birinci_tepe_mb);
  std::printf(
      "{\"komut\": \"disari\", \"dosyalar\": %s, \"kayit\": %lld, \"degistirilen_karakter\": %lld, "
      "\"kesilen_hucre\": %lld, \"ham\": %s, \"saniye\": %s, \"mb_s\": %s, \"dizin_saniye\": %s, "
      "\"gorunum_saniye\": %s, \"tepe_bellek_mb\": %s, \"disari_oncesi_mb\": %s, \"disari_tepe_mb\": %s, "
      "\"cp_sync_saniye\": %s, \"cp_sync_orani\": %s%s}\n",
      dosyalar.c_str(), static_cast<long long>(r.kayit), static_cast<long long>(r.degistirilen_karakter),
      static_cast<long long>(r.kesilen_hucre), r.ham ? "true" : "false", ondalik(saniye).c_str(),
      ondalik(saniye > 0 ? mb / saniye : 0).c_str(), ondalik(dizin_saniye).c_str(), ondalik(gorunum_saniye).c_str(),
      ondalik(std::max(onceki_tepe_mb, tepe_bellek_mb())).c_str(), ondalik(once_mb).c_str(),
      ondalik(disari_tepe_mb).c_str(), ondalik(capa).c_str(), ondalik(capa > 0 ? saniye / capa : 0, 2).c_str(),
      ek.c_str());
  return 0;
}

}  // namespace

ALT_KOMUT("disari",
          "FILE TARGET [--kodlama K] [--ayrac A|tab] [--satir-sonu crlf|lf] [--sirala COLUMN [--azalan]] "
          "[--filtre COLUMN OPERATION VALUE]... [--ters] [--bekle MS] [--donusturucu N]",
          aktar);
ALT_KOMUT("aktar", "FILE TARGET (same as disari)", aktar);

}  // namespace orvantis::bench
