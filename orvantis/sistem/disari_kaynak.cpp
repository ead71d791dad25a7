// Record and row sources: what the export jobs read, batch by batch.
#include <algorithm>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::disari {

namespace {
std::int64_t kayit_sayisi(const dizin::Dizin& d) { return d.kayit().value_or(d.bilinen()); }
}  // namespace

KayitKaynagi::KayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                           std::optional<std::int64_t> baslik_kaydi)
    : Kaynak(toplam), d(std::move(d)), numaralar(std::move(numaralar)), baslik_kaydi(baslik_kaydi) {}

std::int64_t KayitKaynagi::tahmini_boyut() const {
  std::int64_t kayit = std::max<std::int64_t>(1, d->kayit().value_or(0));
  double pay = static_cast<double>(toplam + 1) / static_cast<double>(kayit);
  return static_cast<std::int64_t>(static_cast<double>(d->boyut()) * std::min(1.0, pay));
}

std::optional<std::vector<std::string>> KayitKaynagi::basliklar() const {
  if (!baslik_kaydi) return std::nullopt;
  auto satirlar = dizin::coz(d->kayitlar(*baslik_kaydi, 1), d->kodlama(), d->ayrac());
  if (satirlar.empty()) return std::vector<std::string>{};
  return std::move(satirlar.front());
}

HamDizi KayitKaynagi::dilim_partiler(bool bitisik) {
  auto liste = std::move(numaralar);
  numaralar = nullptr;
  if (!liste) return {};
  // The batch is reused from call to call, so its buffers are allocated once.
  auto parti = std::make_shared<HamParti>();
  return [d = this->d, liste = std::move(liste), parti, bitisik]() mutable -> const HamParti* {
    while (true) {
      std::optional<Numaralar> n = liste();
      if (!n) return nullptr;
      if (n->empty()) continue;
      // A number the index does not hold would give a silently shorter batch.
      const std::int64_t kayit = kayit_sayisi(*d);
      for (std::int64_t k : *n)
        if (k < 0 || k >= kayit) throw DisariHatasi("diger");
      const std::int64_t uzunluk = static_cast<std::int64_t>(n->size());
      parti->dilim.temizle();
      parti->bitisik.clear();
      parti->bitisik_mi = false;
      std::int64_t alinan = 0;
      bool ardisik = true;
      for (std::int64_t i = 1; i < uzunluk && ardisik; ++i)
        ardisik = (*n)[static_cast<std::size_t>(i)] == n->front() + i;
      if (bitisik && ardisik) {
        parti->bitisik_mi = true;
        alinan = d->ham_baytlar(n->front(), uzunluk, parti->bitisik);
      } else {
        // Each run of consecutive numbers with one index call.
        for (std::size_t i = 0; i < n->size();) {
          std::size_t j = i + 1;
          while (j < n->size() && (*n)[j] == (*n)[j - 1] + 1) ++j;
          const auto istenen = static_cast<std::int64_t>(j - i);
          const std::int64_t gelen = d->kayitlar((*n)[i], istenen, parti->dilim);
          alinan += gelen;
          if (gelen != istenen) break;
          i = j;
        }
      }
      if (alinan != uzunluk) throw DisariHatasi("diger");
      parti->sayi = uzunluk;
      return parti.get();
    }
  };
}

Dizi<KayitPartisi> KayitKaynagi::ham_partiler() {
  HamDizi dilimler = dilim_partiler(false);
  if (!dilimler) return {};
  return [dilimler = std::move(dilimler)]() mutable -> std::optional<KayitPartisi> {
    const HamParti* parti = dilimler();
    if (!parti) return std::nullopt;
    return KayitPartisi(parti->dilim.kayitlar.begin(), parti->dilim.kayitlar.end());
  };
}

Dizi<SatirPartisi> KayitKaynagi::partiler() {
  HamDizi dilimler = dilim_partiler(false);
  if (!dilimler) return {};
  return [d = this->d, dilimler = std::move(dilimler)]() mutable -> std::optional<SatirPartisi> {
    const HamParti* parti = dilimler();
    if (!parti) return std::nullopt;
    auto satirlar = dizin::coz(parti->dilim.kayitlar, d->kodlama(), d->ayrac());
    SatirPartisi sonuc;
    sonuc.reserve(satirlar.size());
    for (auto& s : satirlar) {
      Satir satir;
      satir.reserve(s.size());
      for (auto& alan : s) satir.emplace_back(std::move(alan));
      sonuc.push_back(std::move(satir));
    }
    return sonuc;
  };
}

SatirKaynagi::SatirKaynagi(Dizi<SatirPartisi> partiler, std::int64_t toplam,
                           std::optional<std::vector<std::string>> basliklar, std::int64_t boyut)
    : Kaynak(toplam), partiler_(std::move(partiler)), basliklar_(std::move(basliklar)), boyut_(boyut) {}

Dizi<Numaralar> dosya_sirasi(std::shared_ptr<dizin::Dizin> d, std::int64_t ilk_veri) {
  return [d = std::move(d), bas = ilk_veri]() mutable -> std::optional<Numaralar> {
    const std::int64_t kayit = kayit_sayisi(*d);
    if (bas >= kayit) return std::nullopt;
    const std::int64_t son = std::min(bas + PARTI, kayit);
    Numaralar n(static_cast<std::size_t>(son - bas));
    for (std::int64_t k = bas; k < son; ++k) n[static_cast<std::size_t>(k - bas)] = k;
    bas = son;
    return n;
  };
}

Dizi<Numaralar> sayfa_sirasi(std::function<Numaralar(std::int64_t bas, std::int64_t n)> sayfa) {
  return [sayfa = std::move(sayfa), bas = std::int64_t{0}, bitti = false]() mutable -> std::optional<Numaralar> {
    if (bitti) return std::nullopt;
    Numaralar n = sayfa(bas, PARTI);
    bas += PARTI;
    if (static_cast<std::int64_t>(n.size()) < PARTI) {
      bitti = true;
      sayfa = nullptr;  // let the page reader (and its cursor) go as soon as the pages end
      if (n.empty()) return std::nullopt;
    }
    return n;
  };
}

std::vector<std::string> kaynak_korunanlari(Kaynak& kaynak, const std::vector<std::string>& korunanlar) {
  std::vector<std::string> sonuc = korunanlar;
  if (KayitKaynagi* kk = kaynak.kayit_kaynagi()) sonuc.push_back(kk->d->yol());
  return sonuc;
}

}  // namespace orvantis::disari
