// Merge of files that share a header into one CSV file, each input in its own write mode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

// Header fields of record 0, decoded with the input's own encoding and delimiter and trimmed,
// so that quoting, delimiter, encoding and spaces around a name do not count.
std::vector<std::string> baslik_alanlari(const dizin::Dizin& d) {
  auto kayit = d.kayitlar(0, 1);
  std::vector<std::string> alanlar;
  if (kayit.empty()) return alanlar;
  auto satirlar = dizin::coz(kayit, d.kodlama(), d.ayrac());
  for (const auto& alan : satirlar.front()) alanlar.emplace_back(turler::kirp(alan));
  return alanlar;
}

std::int64_t kayit_sayisi(const dizin::Dizin& d) {
  auto k = d.kayit();
  if (!k) throw std::logic_error("dizin tamamlanmamis");
  return *k;
}

}  // namespace

Sonuc birlestir(const std::vector<std::shared_ptr<dizin::Dizin>>& dizinler, const std::string& hedef,
                const CsvBicimi& bicim, bool baslik_var, const std::vector<std::string>& korunanlar,
                const Ilerleme& ilerleme, const Iptal& iptal) {
  if (dizinler.empty()) throw std::invalid_argument("birlestirilecek dosya yok");
  std::vector<std::int64_t> kayitlar;
  for (const auto& d : dizinler) {
    if (!d) throw std::invalid_argument("bos dizin");
    kayitlar.push_back(kayit_sayisi(*d));
  }

  std::vector<std::string> korunan;
  for (const auto& d : dizinler) korunan.push_back(d->yol());
  korunan.insert(korunan.end(), korunanlar.begin(), korunanlar.end());
  hedef_denetle({hedef}, korunan);

  const std::int64_t ilk_veri = baslik_var ? 1 : 0;
  // The header comes from the first input that has records; inputs without records are exempt
  // from the comparison, also when the first of them is empty.
  std::size_t kaynak_baslik = dizinler.size();
  if (baslik_var) {
    std::vector<std::string> referans;
    for (std::size_t i = 0; i < dizinler.size(); ++i) {
      if (kayitlar[i] == 0) continue;
      if (kaynak_baslik == dizinler.size()) {
        kaynak_baslik = i;
        referans = baslik_alanlari(*dizinler[i]);
      } else if (baslik_alanlari(*dizinler[i]) != referans) {
        throw DisariHatasi(HataKodu::baslik_farkli, yol_metni(yol_yap(dizinler[i]->yol()).filename()));
      }
    }
  }

  std::int64_t boyut = 0, toplam = 0;
  for (std::size_t i = 0; i < dizinler.size(); ++i) {
    boyut += dizinler[i]->boyut();
    toplam += std::max<std::int64_t>(0, kayitlar[i] - ilk_veri);
  }
  fs::path klasor = yol_yap(hedef).parent_path();
  yer_denetle(klasor.empty() ? fs::path(".") : klasor, static_cast<std::int64_t>(static_cast<double>(boyut) * 1.2));

  sayaci_sifirla();
  GeciciDosyalar gecici;  // declared before the output, so it is closed before deletion
  std::int64_t yazilan = 0;
  bool ham_hepsi = true;
  CikisDosyasi f(yol_yap(gecici.yol(hedef)));
  for (std::size_t i = 0; i < dizinler.size(); ++i) {
    const dizin::Dizin& d = *dizinler[i];
    const std::optional<std::int64_t> baslik = i == kaynak_baslik ? std::optional<std::int64_t>(0) : std::nullopt;
    AralikKaynagi kaynak(d, ilk_veri, kayitlar[i], baslik);
    const YazimKipi kip = kaynak.kip(bicim);
    ham_hepsi = ham_hepsi && kip == YazimKipi::ham;
    // Only the first writer may put the byte-order mark, so the output has one, at its start.
    CsvYazici yazici(f, bicim, i == 0);
    partileri_yaz(
        kip == YazimKipi::ham ? kopya_partileri(d, ilk_veri, kayitlar[i], baslik) : kaynak.yazim_partileri(kip), yazici,
        yazilan, toplam, iptal, ilerleme);
  }
  f.kapat();
  for (const auto& d : dizinler) kaynak_degismedi(*d);

  return csv_sonucu(gecici, yazilan, ham_hepsi);
}

// ---------------------------------------------------------------------------------------------
// The merge job of the interface

namespace {

// Closes every index the job opened, on every way out of it.
struct Kapatici {
  std::vector<std::shared_ptr<dizin::Dizin>>& dizinler;
  ~Kapatici() {
    for (auto& d : dizinler) {
      try {
        d->kapat();
      } catch (...) {
      }
    }
  }
};

std::string dosya_adi(const std::string& yol) { return yol_metni(yol_yap(yol).filename()); }

}  // namespace

BirlestirmeIslevi birlestirme_isi(std::vector<std::string> yollar, std::string hedef, CsvBicimi bicim, bool baslik,
                                  std::vector<std::string> korunanlar) {
  return [yollar = std::move(yollar), hedef = std::move(hedef), bicim = std::move(bicim), baslik,
          korunanlar = std::move(korunanlar)](const Ilerleme& ilerleme, const Iptal& iptal) {
    // Progress in billionths of the whole merge: the first half indexing, the second writing.
    constexpr std::int64_t BUTUN = 1'000'000'000;
    auto bildir = [&](double pay) { iptal::bildir(ilerleme, std::llround(pay * static_cast<double>(BUTUN)), BUTUN); };
    std::vector<std::shared_ptr<dizin::Dizin>> dizinler;
    Kapatici kapatici{dizinler};

    // Every size first, so a missing input fails before any work is done.
    std::int64_t toplam = 0;
    for (const auto& y : yollar) toplam += static_cast<std::int64_t>(fs::file_size(yol_yap(y)));
    if (toplam == 0) toplam = 1;

    std::int64_t biten = 0;
    for (const auto& y : yollar) {
      std::shared_ptr<dizin::Dizin> d;
      try {
        d = std::make_shared<dizin::Dizin>(yol_yap(y));
      } catch (const dizin::DesteklenmeyenKodlama&) {
        throw DisariHatasi(HataKodu::utf16, dosya_adi(y));
      }
      dizinler.push_back(d);
      const std::int64_t once = biten;
      bool tamam = false;
      try {
        tamam = d->olustur(
            [&](std::int64_t okunan, std::int64_t) {
              bildir(0.5 * static_cast<double>(once + okunan) / static_cast<double>(toplam));
            },
            iptal);
      } catch (const dizin::KaynakDegisti&) {
        throw DisariHatasi(HataKodu::kaynak_degisti, dosya_adi(y));
      }
      if (!tamam) throw DisariHatasi(HataKodu::iptal);
      biten += d->boyut();
    }

    std::vector<std::string> korunan = yollar;
    korunan.insert(korunan.end(), korunanlar.begin(), korunanlar.end());
    return birlestir(
        dizinler, hedef, bicim, baslik, korunan,
        [&](std::int64_t yazilan, std::int64_t hepsi) {
          bildir(hepsi == 0 ? 1.0 : 0.5 + 0.5 * static_cast<double>(yazilan) / static_cast<double>(hepsi));
        },
        iptal);
  };
}

}  // namespace orvantis::disari
