// orvantis-bench bol FILE FOLDER NAME (--satir N | --sutun COLUMN): index FILE (first record as
// the header) and split it by row count or by the values of a 0-based column into FOLDER.
// orvantis-bench birlestir [--is] [--iptal-yuzde P] TARGET FILE...: index every FILE and merge them
// (header once) into TARGET. Both write in the format of the (first) source, so that records are
// copied byte for byte, and print one JSON line: the result's fields, "saniye" and "mb_s" of the
// job alone (indexing is given apart as "dizin_saniye"), or "hata" and "ayrinti"; the split's line
// also holds "cp_sync_saniye", FILE copied into FOLDER as cp copies it and then sync, measured
// first in the same run, and "cp_sync_orani", the split's "saniye" over it. With --is the
// merge runs as the merge window runs it, through its job function on a thread of its own (each
// input indexed by the job; "saniye" is the whole job, "dizin_saniye" its indexing half); with
// --iptal-yuzde the job is cancelled once its percentage reaches P. The line then also holds
// "iptal_ms" (from the cancel to the job's end) and "kalan_gecici" (temporary files left beside
// TARGET).
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include "orvantis/sistem/disari.h"
#if ORVANTIS_ARAYUZ_VAR
#include "orvantis/arayuz/birlestir_penceresi.h"
#endif

namespace orvantis::bench {
namespace {

std::shared_ptr<dizin::Dizin> dizin_kur(const std::string& yol, double& saniye) {
  const auto t0 = Saat::now();
  auto d = std::make_shared<dizin::Dizin>(disari::yol_yap(yol));
  if (!d->olustur()) throw std::runtime_error("dizin iptal");
  saniye += std::chrono::duration<double>(Saat::now() - t0).count();
  return d;
}

std::string dosya_listesi(const std::vector<std::string>& dosyalar) {
  std::string o = "[";
  for (std::size_t i = 0; i < dosyalar.size(); ++i) o += (i ? ", " : "") + json_metin(dosyalar[i]);
  return o + "]";
}

// Runs the job and prints its line; 0 on success, 1 on a refusal or an error.
template <class Islev>
int calistir(const char* komut, std::int64_t bayt, double dizin_saniye, Islev is, double capa = -1) {
  std::string hata, ayrinti;
  disari::Sonuc s;
  const auto t0 = Saat::now();
  try {
    s = is();
  } catch (const disari::DisariHatasi& e) {
    hata = disari::metin(e.kod()), ayrinti = e.ayrinti();
  } catch (const std::system_error& e) {
    hata = "yazilamadi", ayrinti = e.what();
  } catch (const std::exception& e) {
    hata = "diger", ayrinti = e.what();
  }
  const double saniye = std::chrono::duration<double>(Saat::now() - t0).count();
  if (!hata.empty()) {
    std::printf("{\"komut\": \"%s\", \"hata\": %s, \"ayrinti\": %s}\n", komut, json_metin(hata).c_str(),
                json_metin(ayrinti).c_str());
    return 1;
  }
  const std::string dosyalar = dosya_listesi(s.dosyalar);
  const double mb = static_cast<double>(bayt) / (1024.0 * 1024.0);
  std::printf(
      "{\"komut\": \"%s\", \"dosyalar\": %s, \"kayit\": %lld, \"degistirilen_karakter\": %lld, "
      "\"kesilen_hucre\": %lld, \"ham\": %s, \"saniye\": %s, \"mb_s\": %s, \"dizin_saniye\": %s, "
      "\"tepe_mb\": %s%s}\n",
      komut, dosyalar.c_str(), static_cast<long long>(s.kayit), static_cast<long long>(s.degistirilen_karakter),
      static_cast<long long>(s.kesilen_hucre), s.ham ? "true" : "false", ondalik(saniye, 4).c_str(),
      ondalik(saniye > 0 ? mb / saniye : 0, 4).c_str(), ondalik(dizin_saniye, 4).c_str(),
      ondalik(tepe_bellek_mb(), 4).c_str(),
      capa < 0 ? ""
               : (", \"cp_sync_saniye\": " + ondalik(capa, 4) +
                  ", \"cp_sync_orani\": " + ondalik(capa > 0 ? saniye / capa : 0, 2))
                     .c_str());
  return 0;
}

int bol(const std::vector<std::string>& a) {
  const char* kullanim = "kullanim: bol FILE FOLDER NAME (--satir N | --sutun COLUMN)";
  if (a.size() != 5 || (a[3] != "--satir" && a[3] != "--sutun")) throw std::invalid_argument(kullanim);
  const std::int64_t n = tamsayi(a[4]);
  double dizin_saniye = 0;
  auto d = dizin_kur(a[0], dizin_saniye);
  const auto bicim = kaynak_bicimi(*d);
  const double capa = cp_sync_saniye(disari::yol_yap(a[0]), disari::yol_yap(a[1]));
  if (a[3] == "--satir")
    return calistir(
        "bol", d->boyut(), dizin_saniye, [&] { return disari::bol_satir(*d, a[1], a[2], bicim, n, 1); }, capa);
  return calistir(
      "bol", d->boyut(), dizin_saniye, [&] { return disari::bol_sutun(*d, a[1], a[2], bicim, n, 1, "bos"); }, capa);
}

#if ORVANTIS_ARAYUZ_VAR
// Temporary files of a job writing `hedef` that are still beside it.
std::int64_t kalan_gecici(const std::string& hedef) {
  namespace fs = std::filesystem;
  const fs::path h = disari::yol_yap(hedef);
  const fs::path klasor = h.parent_path().empty() ? fs::path(".") : h.parent_path();
  const std::string bas = "." + disari::yol_metni(h.filename()) + ".";
  std::int64_t n = 0;
  std::error_code e;
  for (const auto& g : fs::directory_iterator(klasor, e)) {
    const std::string ad = disari::yol_metni(g.path().filename());
    if (ad.starts_with(bas) && ad.ends_with(".yaziliyor")) ++n;
  }
  return n;
}

// The merge as the merge window runs it: the job function on a thread of its own, progress
// polled, cancelled once the percentage reaches `iptal_yuzde`.
int birlestir_is(const std::string& hedef, const std::vector<std::string>& girdiler,
                 std::optional<double> iptal_yuzde) {
  disari::CsvBicimi bicim;
  {
    dizin::Dizin ilk(disari::yol_yap(girdiler.front()));
    bicim = kaynak_bicimi(ilk);
  }
  std::int64_t bayt = 0;
  for (const auto& g : girdiler) bayt += static_cast<std::int64_t>(std::filesystem::file_size(disari::yol_yap(g)));
  auto islev = disari::birlestirme_isi(girdiler, hedef, bicim, true);

  std::atomic<double> yuzde{0};
  std::atomic<bool> iptal{false}, bitti{false};
  std::atomic<std::int64_t> yazma_ns{-1};
  std::string hata, ayrinti;
  disari::Sonuc s;
  const auto t0 = Saat::now();
  std::thread is([&] {
    try {
      s = islev(
          [&](std::int64_t yapilan, std::int64_t toplam) {
            const double y = 100.0 * static_cast<double>(yapilan) / static_cast<double>(toplam);
            double e = yuzde.load();
            while (y > e && !yuzde.compare_exchange_weak(e, y)) {
            }
            if (y >= 50 && yazma_ns.load() < 0)
              yazma_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Saat::now() - t0).count();
          },
          [&] { return iptal.load(); });
    } catch (const disari::DisariHatasi& e) {
      hata = std::string(disari::metin(e.kod())), ayrinti = e.ayrinti();
    } catch (const std::system_error& e) {
      hata = "yazilamadi", ayrinti = e.what();
    } catch (const std::exception& e) {
      hata = "diger", ayrinti = e.what();
    }
    bitti = true;
  });
  std::optional<Saat::time_point> iptal_ani;
  while (!bitti) {
    if (iptal_yuzde && !iptal_ani && yuzde.load() >= *iptal_yuzde) {
      iptal_ani = Saat::now();
      iptal = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  is.join();
  const auto son = Saat::now();
  const double saniye = std::chrono::duration<double>(son - t0).count();
  const double dizin_saniye = yazma_ns.load() < 0 ? saniye : static_cast<double>(yazma_ns.load()) / 1e9;
  const std::string iptal_ms =
      iptal_ani ? ondalik(std::chrono::duration<double, std::milli>(son - *iptal_ani).count(), 1) : "null";
  const double mb = static_cast<double>(bayt) / (1024.0 * 1024.0);
  std::printf(
      "{\"komut\": \"birlestir\", \"is\": true, \"hata\": %s, \"ayrinti\": %s, \"dosyalar\": %s, \"kayit\": %lld, "
      "\"degistirilen_karakter\": %lld, \"kesilen_hucre\": %lld, \"ham\": %s, \"saniye\": %s, \"mb_s\": %s, "
      "\"dizin_saniye\": %s, \"iptal_yuzde\": %s, \"iptal_ms\": %s, \"kalan_gecici\": %lld, \"tepe_mb\": %s}\n",
      hata.empty() ? "null" : json_metin(hata).c_str(), json_metin(ayrinti).c_str(), dosya_listesi(s.dosyalar).c_str(),
      static_cast<long long>(s.kayit), static_cast<long long>(s.degistirilen_karakter),
      static_cast<long long>(s.kesilen_hucre), s.ham ? "true" : "false", ondalik(saniye, 4).c_str(),
      ondalik(saniye > 0 ? mb / saniye : 0, 4).c_str(), ondalik(dizin_saniye, 4).c_str(),
      iptal_yuzde ? ondalik(*iptal_yuzde, 1).c_str() : "null", iptal_ms.c_str(),
      static_cast<long long>(kalan_gecici(hedef)), ondalik(tepe_bellek_mb(), 4).c_str());
  return hata.empty() ? 0 : 1;
}
#endif

int birlestir(const std::vector<std::string>& argumanlar) {
  const char* kullanim = "kullanim: birlestir [--is] [--iptal-yuzde P] TARGET FILE...";
  bool is = false;
  std::optional<double> iptal_yuzde;
  std::vector<std::string> a;
  for (std::size_t i = 0; i < argumanlar.size(); ++i) {
    if (argumanlar[i] == "--is") {
      is = true;
    } else if (argumanlar[i] == "--iptal-yuzde") {
      if (++i == argumanlar.size()) throw std::invalid_argument(kullanim);
      iptal_yuzde = static_cast<double>(tamsayi(argumanlar[i]));
    } else {
      a.push_back(argumanlar[i]);
    }
  }
  if (a.size() < 2 || (iptal_yuzde && !is)) throw std::invalid_argument(kullanim);
  if (is) {
#if ORVANTIS_ARAYUZ_VAR
    return birlestir_is(a[0], std::vector<std::string>(a.begin() + 1, a.end()), iptal_yuzde);
#else
    throw std::invalid_argument("--is: bu yapi arayuzsuz");
#endif
  }
  double dizin_saniye = 0;
  std::vector<std::shared_ptr<dizin::Dizin>> dizinler;
  std::int64_t bayt = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    dizinler.push_back(dizin_kur(a[i], dizin_saniye));
    bayt += dizinler.back()->boyut();
  }
  const auto bicim = kaynak_bicimi(*dizinler.front());
  return calistir("birlestir", bayt, dizin_saniye, [&] {
    return disari::birlestir(dizinler, a[0], bicim, true, std::vector<std::string>(a.begin() + 1, a.end()));
  });
}

}  // namespace

ALT_KOMUT("bol", "FILE FOLDER NAME (--satir N | --sutun COLUMN)", bol);
ALT_KOMUT("birlestir", "[--is] [--iptal-yuzde P] TARGET FILE...", birlestir);

}  // namespace orvantis::bench
