// orvantis-bench bol FILE FOLDER NAME (--satir N | --sutun COLUMN): index FILE (first record as
// the header) and split it by row count or by the values of a 0-based column into FOLDER.
// orvantis-bench birlestir TARGET FILE...: index every FILE and merge them (header once) into
// TARGET. Both write in the format of the (first) source, so that records are copied byte for byte,
// and print one JSON line: the result's fields, "saniye" and "mb_s" of the job alone (indexing
// is given apart as "dizin_saniye"), or "hata" and "ayrinti".
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "alt_komut.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::bench {
namespace {

// The source's own format: same encoding (with its byte-order mark or without), same delimiter,
// line ends kept.
disari::CsvBicimi kaynak_bicimi(const dizin::Dizin& d) {
  std::string kodlama = d.kodlama();
  if (kodlama == "utf-8" && d.bom() != 0) kodlama = "utf-8-sig";
  return disari::CsvBicimi{kodlama, std::string(1, d.ayrac()), std::nullopt};
}

std::shared_ptr<dizin::Dizin> dizin_kur(const std::string& yol, double& saniye) {
  const auto t0 = Saat::now();
  auto d = std::make_shared<dizin::Dizin>(disari::yol_yap(yol));
  if (!d->olustur()) throw std::runtime_error("dizin iptal");
  saniye += std::chrono::duration<double>(Saat::now() - t0).count();
  return d;
}

// Runs the job and prints its line; 0 on success, 1 on a refusal or an error.
template <class Is>
int calistir(const char* komut, std::int64_t bayt, double dizin_saniye, Is is) {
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
  std::string dosyalar = "[";
  for (std::size_t i = 0; i < s.dosyalar.size(); ++i) dosyalar += (i ? ", " : "") + json_metin(s.dosyalar[i]);
  dosyalar += "]";
  const double mb = static_cast<double>(bayt) / (1024.0 * 1024.0);
  std::printf(
      "{\"komut\": \"%s\", \"dosyalar\": %s, \"kayit\": %lld, \"degistirilen_karakter\": %lld, "
      "\"kesilen_hucre\": %lld, \"ham\": %s, \"saniye\": %s, \"mb_s\": %s, \"dizin_saniye\": %s, "
      "\"tepe_mb\": %s}\n",
      komut, dosyalar.c_str(), static_cast<long long>(s.kayit), static_cast<long long>(s.degistirilen_karakter),
      static_cast<long long>(s.kesilen_hucre), s.ham ? "true" : "false", ondalik(saniye, 4).c_str(),
      ondalik(saniye > 0 ? mb / saniye : 0, 4).c_str(), ondalik(dizin_saniye, 4).c_str(),
      ondalik(tepe_bellek_mb(), 4).c_str());
  return 0;
}

int bol(const std::vector<std::string>& a) {
  const char* kullanim = "kullanim: bol FILE FOLDER NAME (--satir N | --sutun COLUMN)";
  if (a.size() != 5 || (a[3] != "--satir" && a[3] != "--sutun")) throw std::invalid_argument(kullanim);
  const std::int64_t n = tamsayi(a[4]);
  double dizin_saniye = 0;
  auto d = dizin_kur(a[0], dizin_saniye);
  const auto bicim = kaynak_bicimi(*d);
  if (a[3] == "--satir")
    return calistir("bol", d->boyut(), dizin_saniye, [&] { return disari::bol_satir(*d, a[1], a[2], bicim, n, 1); });
  return calistir("bol", d->boyut(), dizin_saniye,
                  [&] { return disari::bol_sutun(*d, a[1], a[2], bicim, n, 1, "bos"); });
}

int birlestir(const std::vector<std::string>& a) {
  if (a.size() < 2) throw std::invalid_argument("kullanim: birlestir TARGET FILE...");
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
ALT_KOMUT("birlestir", "TARGET FILE...", birlestir);

}  // namespace orvantis::bench
