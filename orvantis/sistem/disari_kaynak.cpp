// Record and row sources: what the export jobs read, batch by batch, each batch ready for the
// job's write mode.
#include <algorithm>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::disari {

namespace {

std::int64_t kayit_sayisi(const dizin::Dizin& d) { return d.kayit().value_or(d.bilinen()); }

// Decoded rows of field texts as rows of values.
SatirPartisi degerlere(std::vector<dizin::Satir>&& satirlar) {
  SatirPartisi sonuc;
  sonuc.reserve(satirlar.size());
  for (auto& s : satirlar) {
    Satir satir;
    satir.reserve(s.size());
    for (auto& alan : s) satir.emplace_back(std::move(alan));
    sonuc.push_back(std::move(satir));
  }
  return sonuc;
}

// Share of the index's bytes that `satir` of its records (plus a header) take, for the
// free-space test.
std::int64_t pay_boyutu(const dizin::Dizin& d, std::int64_t satir) {
  std::int64_t kayit = std::max<std::int64_t>(1, d.kayit().value_or(0));
  double pay = static_cast<double>(satir + 1) / static_cast<double>(kayit);
  return static_cast<std::int64_t>(static_cast<double>(d.boyut()) * std::min(1.0, pay));
}

std::optional<std::vector<std::string>> baslik_kaydi_metni(const dizin::Dizin& d, std::optional<std::int64_t> no) {
  if (!no) return std::nullopt;
  auto satirlar = dizin::coz(d.kayitlar(*no, 1), d.kodlama(), d.ayrac());
  if (satirlar.empty()) return std::vector<std::string>{};
  return std::move(satirlar.front());
}

// A sequence that hands out the header batch (when there is one) before those of `govde`.
PartiDizisi basliktan_sonra(std::shared_ptr<Parti> baslik, PartiDizisi govde) {
  return [baslik = std::move(baslik), govde = std::move(govde), verildi = false]() mutable -> Parti* {
    if (baslik && !verildi) {
      verildi = true;
      return baslik.get();
    }
    baslik = nullptr;  // valid until this call
    return govde ? govde() : nullptr;
  };
}

// The header record of `d` as a batch for `kip`, or null without one (or a file without it).
std::shared_ptr<Parti> baslik_partisi(const dizin::Dizin& d, std::optional<std::int64_t> no, YazimKipi kip) {
  if (!no) return nullptr;
  auto p = std::make_shared<Parti>();
  if (d.kayitlar(*no, 1, p->dilim) == 0) return nullptr;
  kipe_hazirla(*p, d, kip);
  p->sayi = 0;
  return p;
}

}  // namespace

void Parti::temizle() {
  tur = Tur::kayit;
  sayi = 0;
  bayt.clear();
  ilk_kayit = 0;
  kaynak_dosya = nullptr;
  dizin = nullptr;
  dilim.temizle();
  okunacak.clear();
  kaynak_kodlama.clear();
  kaynak_ayrac = ',';
  metin.clear();
  deger.clear();
}

void kipe_hazirla(Parti& p, const dizin::Dizin& d, YazimKipi kip) {
  p.sayi = static_cast<std::int64_t>(p.okunacak.empty() ? p.dilim.kayitlar.size() : p.okunacak.size());
  switch (kip) {
    case YazimKipi::ham:
      p.tur = Parti::Tur::kayit;
      break;
    case YazimKipi::kod:
      p.tur = Parti::Tur::kodlu_kayit;
      p.kaynak_kodlama = d.kodlama();
      break;
    case YazimKipi::coz:
      p.tur = Parti::Tur::cozulecek;
      p.kaynak_kodlama = d.kodlama();
      p.kaynak_ayrac = d.ayrac();
      break;
  }
}

std::shared_ptr<platform::OkumaDosyasi> kopya_dosyasi(const dizin::Dizin& d) {
  auto dosya = std::make_shared<platform::OkumaDosyasi>(d.yol_yolu());
  // The copy reads the file through a handle of its own: it must be the file indexed.
  kaynak_degismedi(d);
  return dosya;
}

void araliga_al(Parti& p, const dizin::Dizin& d, std::shared_ptr<platform::OkumaDosyasi>& dosya, std::int64_t bas,
                std::int64_t n) {
  if (!dosya) dosya = kopya_dosyasi(d);
  p.temizle();
  p.tur = Parti::Tur::aralik;
  p.ilk_kayit = bas;
  p.sayi = n;
  p.kaynak_dosya = dosya;
  p.dizin = &d;
}

void kaynak_degisti(const dizin::Dizin& d) {
  throw DisariHatasi(HataKodu::kaynak_degisti, yol_metni(yol_yap(d.yol()).filename()));
}

void kaynak_degismedi(const dizin::Dizin& d) {
  try {
    d.degismedi();
  } catch (const dizin::KaynakDegisti&) {
    kaynak_degisti(d);
  }
}

// ---------------------------------------------------------------------------------------------
// Every source

YazimKipi Kaynak::kip(const CsvBicimi&) const { return YazimKipi::coz; }

PartiDizisi Kaynak::yazim_partileri(YazimKipi) {
  std::shared_ptr<Parti> baslik;
  if (auto b = basliklar()) {
    baslik = std::make_shared<Parti>();
    baslik->tur = Parti::Tur::metin;
    baslik->metin.push_back(std::move(*b));
  }
  auto satirlar = partiler();
  PartiDizisi govde;
  if (satirlar) {
    auto parti = std::make_shared<Parti>();
    parti->tur = Parti::Tur::deger;
    govde = [satirlar = std::move(satirlar), parti]() mutable -> Parti* {
      auto s = satirlar();
      if (!s) return nullptr;
      parti->deger = std::move(*s);
      parti->sayi = static_cast<std::int64_t>(parti->deger.size());
      return parti.get();
    };
  }
  return basliktan_sonra(std::move(baslik), std::move(govde));
}

// ---------------------------------------------------------------------------------------------
// Records by number lists

KayitKaynagi::KayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                           std::optional<std::int64_t> baslik_kaydi)
    : Kaynak(toplam), d(std::move(d)), numaralar(std::move(numaralar)), baslik_kaydi(baslik_kaydi) {}

std::int64_t KayitKaynagi::tahmini_boyut() const { return pay_boyutu(*d, toplam); }

std::optional<std::vector<std::string>> KayitKaynagi::basliklar() const { return baslik_kaydi_metni(*d, baslik_kaydi); }

YazimKipi KayitKaynagi::kip(const CsvBicimi& bicim) const { return yazim_kipi(*d, bicim); }

void KayitKaynagi::degismedi() const { kaynak_degismedi(*d); }

namespace {

// A number the index does not hold would give a silently shorter batch.
void numaralari_denetle(const dizin::Dizin& d, const Numaralar& n) {
  const std::int64_t kayit = kayit_sayisi(d);
  for (std::int64_t k : n)
    if (k < 0 || k >= kayit) throw DisariHatasi(HataKodu::diger);
}

bool ardisik_mi(const Numaralar& n) {
  return std::adjacent_find(n.begin(), n.end(), [](std::int64_t a, std::int64_t b) { return b != a + 1; }) == n.end();
}

// The records of `n` appended to `dilim` as views, each run of consecutive numbers with one index
// call; a file that shrank fails the job.
void dilime_al(dizin::KayitDilimi& dilim, const dizin::Dizin& d, const Numaralar& n) {
  std::int64_t alinan = 0;
  for (std::size_t i = 0; i < n.size();) {
    std::size_t j = i + 1;
    while (j < n.size() && n[j] == n[j - 1] + 1) ++j;
    const auto istenen = static_cast<std::int64_t>(j - i);
    const std::int64_t gelen = d.kayitlar(n[i], istenen, dilim);
    alinan += gelen;
    if (gelen != istenen) break;
    i = j;
  }
  // The index holds these records, so only a file that shrank can give fewer.
  if (alinan != static_cast<std::int64_t>(n.size())) kaynak_degisti(d);
}

// The records of `n` as views in `p` (Parti::Tur::kayit).
void gorunumlere_al(Parti& p, const dizin::Dizin& d, const Numaralar& n) {
  p.temizle();
  p.tur = Parti::Tur::kayit;
  dilime_al(p.dilim, d, n);
  p.sayi = static_cast<std::int64_t>(n.size());
}

// What a batch of consecutive record numbers becomes: `n` records from `bas` put into the batch.
using ArdisikParti = std::function<void(Parti& parti, std::int64_t bas, std::int64_t n)>;

// Number lists as batches, one per non-empty list, reused from call to call: with `kip` every list
// left for the writer to read (Parti::okunacak) made ready for that mode, else a list of
// consecutive numbers through `ardisik` when given, any other list as views of its records.
PartiDizisi liste_partileri(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> liste, ArdisikParti ardisik,
                            std::optional<YazimKipi> kip = std::nullopt) {
  auto parti = std::make_shared<Parti>();
  return [d = std::move(d), liste = std::move(liste), parti, ardisik = std::move(ardisik), kip]() -> Parti* {
    while (true) {
      std::optional<Numaralar> n = liste();
      if (!n) return nullptr;
      if (n->empty()) continue;
      numaralari_denetle(*d, *n);
      if (kip) {
        parti->temizle();
        parti->dizin = d.get();
        parti->okunacak = std::move(*n);
        kipe_hazirla(*parti, *d, *kip);
      } else if (ardisik && ardisik_mi(*n))
        ardisik(*parti, n->front(), static_cast<std::int64_t>(n->size()));
      else
        gorunumlere_al(*parti, *d, *n);
      return parti.get();
    }
  };
}

// The byte copy of number lists: a list of consecutive numbers comes as a record range for the
// kernel to copy (the writer joins the ranges that continue one another), any other list as views
// of its records.
PartiDizisi liste_kopyasi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> liste) {
  std::shared_ptr<platform::OkumaDosyasi> dosya;
  const dizin::Dizin* dz = d.get();
  return liste_partileri(std::move(d), std::move(liste), [dz, dosya](Parti& p, std::int64_t bas, std::int64_t n) mutable {
    araliga_al(p, *dz, dosya, bas, n);
  });
}

}  // namespace

void okunacaklari_oku(Parti& p) {
  if (p.okunacak.empty()) return;
  dilime_al(p.dilim, *p.dizin, p.okunacak);
  p.okunacak.clear();
}

PartiDizisi kopya_partileri(const dizin::Dizin& d, std::int64_t bas, std::int64_t son,
                            std::optional<std::int64_t> baslik_kaydi, std::shared_ptr<platform::OkumaDosyasi> dosya) {
  auto parti = std::make_shared<Parti>();
  PartiDizisi govde = [d = &d, k = bas, son, parti, dosya = std::move(dosya)]() mutable -> Parti* {
    if (k >= son) return nullptr;
    const std::int64_t n = std::min<std::int64_t>(PARTI, son - k);
    araliga_al(*parti, *d, dosya, k, n);
    k += n;
    return parti.get();
  };
  return basliktan_sonra(baslik_partisi(d, baslik_kaydi, YazimKipi::ham), std::move(govde));
}

PartiDizisi KayitKaynagi::kayit_partileri(bool bitisik) {
  auto liste = std::move(numaralar);
  numaralar = nullptr;
  if (!liste) return {};
  ArdisikParti ardisik;
  if (bitisik) {
    ardisik = [d = this->d.get()](Parti& p, std::int64_t bas, std::int64_t n) {
      p.temizle();
      p.tur = Parti::Tur::bayt;
      // The index holds these records, so only a file that shrank can give fewer.
      if (d->ham_baytlar(bas, n, p.bayt) != n) kaynak_degisti(*d);
      p.sayi = n;
    };
  }
  return liste_partileri(d, std::move(liste), std::move(ardisik));
}

PartiDizisi KayitKaynagi::yazim_partileri(YazimKipi kip) {
  // A byte copy goes to the kernel in long runs.
  if (kip == YazimKipi::ham) {
    auto liste = std::move(numaralar);
    numaralar = nullptr;
    return basliktan_sonra(baslik_partisi(*d, baslik_kaydi, kip), liste ? liste_kopyasi(d, std::move(liste)) : nullptr);
  }
  // Records turned into another format are read where they are turned.
  auto liste = std::move(numaralar);
  numaralar = nullptr;
  return basliktan_sonra(baslik_partisi(*d, baslik_kaydi, kip),
                         liste ? liste_partileri(d, std::move(liste), nullptr, kip) : nullptr);
}

PartiDizisi KayitKaynagi::kayitlardan(YazimKipi kip) {
  PartiDizisi kayitlar = kayit_partileri(kip == YazimKipi::ham);
  PartiDizisi govde;
  if (kayitlar) {
    govde = [d = this->d, kayitlar = std::move(kayitlar), kip]() -> Parti* {
      Parti* p = kayitlar();
      if (p && p->tur == Parti::Tur::kayit) kipe_hazirla(*p, *d, kip);
      return p;
    };
  }
  return basliktan_sonra(baslik_partisi(*d, baslik_kaydi, kip), std::move(govde));
}

Dizi<SatirPartisi> KayitKaynagi::partiler() {
  PartiDizisi dilimler = kayit_partileri(false);
  if (!dilimler) return {};
  return [d = this->d, dilimler = std::move(dilimler)]() mutable -> std::optional<SatirPartisi> {
    Parti* parti = dilimler();
    if (!parti) return std::nullopt;
    return degerlere(dizin::coz(parti->dilim.kayitlar, d->kodlama(), d->ayrac()));
  };
}

// ---------------------------------------------------------------------------------------------
// Records of a range in file order

AralikKaynagi::AralikKaynagi(const dizin::Dizin& d, std::int64_t bas, std::int64_t son,
                             std::optional<std::int64_t> baslik_kaydi)
    : Kaynak(std::max<std::int64_t>(0, son - bas)), d_(d), bas_(bas), son_(son), baslik_kaydi_(baslik_kaydi) {}

std::int64_t AralikKaynagi::tahmini_boyut() const { return pay_boyutu(d_, toplam); }

std::optional<std::vector<std::string>> AralikKaynagi::basliklar() const {
  return baslik_kaydi_metni(d_, baslik_kaydi_);
}

YazimKipi AralikKaynagi::kip(const CsvBicimi& bicim) const { return yazim_kipi(d_, bicim); }

void AralikKaynagi::degismedi() const { kaynak_degismedi(d_); }

PartiDizisi AralikKaynagi::yazim_partileri(YazimKipi kip) {
  auto parti = std::make_shared<Parti>();
  PartiDizisi govde = [d = &d_, k = bas_, son = son_, parti, kip]() mutable -> Parti* {
    if (k >= son) return nullptr;
    const std::int64_t n = std::min<std::int64_t>(PARTI, son - k);
    parti->temizle();
    std::int64_t alinan;
    if (kip == YazimKipi::ham) {
      parti->tur = Parti::Tur::bayt;
      alinan = d->ham_baytlar(k, n, parti->bayt);
      parti->sayi = alinan;
    } else {
      alinan = d->kayitlar(k, n, parti->dilim);
      kipe_hazirla(*parti, *d, kip);
    }
    if (alinan != n) kaynak_degisti(*d);
    k += n;
    return parti.get();
  };
  return basliktan_sonra(baslik_partisi(d_, baslik_kaydi_, kip), std::move(govde));
}

Dizi<SatirPartisi> AralikKaynagi::partiler() {
  // The decoded batches without the header (the only batch of no data rows).
  PartiDizisi kayitlar = yazim_partileri(YazimKipi::coz);
  return [kayitlar = std::move(kayitlar)]() -> std::optional<SatirPartisi> {
    Parti* p = kayitlar();
    while (p && p->sayi == 0) p = kayitlar();
    if (!p) return std::nullopt;
    return degerlere(dizin::coz(p->dilim.kayitlar, p->kaynak_kodlama, p->kaynak_ayrac));
  };
}

// ---------------------------------------------------------------------------------------------
// Rows already decoded

SatirKaynagi::SatirKaynagi(Dizi<SatirPartisi> partiler, std::int64_t toplam,
                           std::optional<std::vector<std::string>> basliklar, std::int64_t boyut)
    : Kaynak(toplam), partiler_(std::move(partiler)), basliklar_(std::move(basliklar)), boyut_(boyut) {}

// ---------------------------------------------------------------------------------------------
// Number lists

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

namespace {

std::optional<std::int64_t> baslik_kaydi_no(const dizin::Dizin& d, std::int64_t ilk_veri) {
  return ilk_veri > 0 && kayit_sayisi(d) > 0 ? std::optional<std::int64_t>(0) : std::nullopt;
}

}  // namespace

std::unique_ptr<Kaynak> dosya_kaynagi(std::shared_ptr<dizin::Dizin> d, std::int64_t ilk_veri) {
  const std::int64_t toplam = std::max<std::int64_t>(0, kayit_sayisi(*d) - ilk_veri);
  const auto baslik_kaydi = baslik_kaydi_no(*d, ilk_veri);
  auto numaralar = dosya_sirasi(d, ilk_veri);
  return std::make_unique<KayitKaynagi>(std::move(d), std::move(numaralar), toplam, baslik_kaydi);
}

std::unique_ptr<Kaynak> gorunum_kaynagi(std::shared_ptr<dizin::Dizin> d, const sorgu::Sorgu* s, std::int64_t ilk_veri,
                                        bool sirali, std::filesystem::path gecici_klasor, Iptal iptal,
                                        Ilerleme ilerleme1, std::function<void()> ikinci_asama, KovaAyari kova) {
  const auto baslik_kaydi = baslik_kaydi_no(*d, ilk_veri);
  std::int64_t satir = 0;
  Dizi<Numaralar> numaralar = [] { return std::optional<Numaralar>(); };
  if (s && s->gorunum_no() != 0) {
    auto sayfalar = std::make_shared<sorgu::SayfaImleci>(*s, PARTI);
    satir = sayfalar->toplam();
    numaralar = [sayfalar]() { return sayfalar->sonraki(); };
  }
  if (!sirali) return std::make_unique<KayitKaynagi>(std::move(d), std::move(numaralar), satir, baslik_kaydi);
  auto k = std::make_unique<SiraliKayitKaynagi>(std::move(d), std::move(numaralar), satir, baslik_kaydi,
                                                std::move(gecici_klasor), ilk_veri, std::move(iptal),
                                                std::move(ilerleme1), std::move(ikinci_asama));
  k->kova = kova;
  // The rest of the order in parts of their own, each read through a cursor of its own while the
  // first reads.
  const int parca = satir > 0 ? sira_parcasi_sayisi(satir, kova) : 1;
  for (int i = 1; i < parca; ++i) {
    const std::int64_t bas = satir * i / parca, son = satir * (i + 1) / parca;
    auto p = std::make_shared<sorgu::SayfaImleci>(*s, PARTI, bas, son);
    k->ek_parcalar.push_back({bas, [p]() { return p->sonraki(); }});
  }
  return k;
}

}  // namespace orvantis::disari
