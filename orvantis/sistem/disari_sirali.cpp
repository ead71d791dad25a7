// The sorted view's record source: one sequential pass distributes the view's records into
// bucket files by view position, then each bucket is read back, placed and handed out.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

std::atomic<std::int64_t> kova_bayt_ayari{0};  // 0: KOVA_BAYT

// Open files kept free for the rest of the process while the buckets are open.
constexpr std::uint64_t DOSYA_PAYI = 64;

std::int64_t tavan_bolum(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

void le32(std::uint32_t v, std::string& o) {
  char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
               static_cast<char>((v >> 24) & 0xFF)};
  o.append(b, 4);
}

std::uint32_t le32_oku(const char* p) {
  auto b = [&](int k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[k])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// The whole contents of a file, into `icerik` (its capacity is reused from bucket to bucket).
void dosyayi_oku(const fs::path& yol, std::string& icerik) {
  platform::OkumaDosyasi f(yol);
  std::error_code e;
  const auto boyut = fs::file_size(yol, e);
  icerik.resize(e ? 0 : static_cast<std::size_t>(boyut));
  std::size_t okunan = 0;
  while (true) {
    if (okunan == icerik.size()) icerik.resize(icerik.size() + 65536);
    const std::int64_t n = f.oku(icerik.data() + okunan, static_cast<std::int64_t>(icerik.size() - okunan),
                                 static_cast<std::int64_t>(okunan));
    if (n == 0) break;
    okunan += static_cast<std::size_t>(n);
  }
  icerik.resize(okunan);
}

// One run of the sorted view: everything it creates lives here and goes with it.
//
// States: built (nothing read, nothing on disk) -> first request: view order read, buckets
// sized, folder and bucket files made, pass 1 distributes the file -> pass 2 places one bucket
// at a time and hands out its slots -> ended (clean-up done). The clean-up runs exactly once: at
// the normal end, on an error or cancel, or when the consumer drops the sequence early.
class Kosu {
 public:
  Kosu(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t tahmin, fs::path gecici_klasor,
       std::int64_t ilk_veri, Iptal iptal, Ilerleme ilerleme1, std::function<void()> ikinci)
      : d_(std::move(d)),
        numaralar_(std::move(numaralar)),
        tahmin_(tahmin),
        gecici_klasor_(std::move(gecici_klasor)),
        ilk_veri_(ilk_veri),
        iptal_(std::move(iptal)),
        ilerleme1_(std::move(ilerleme1)),
        ikinci_(std::move(ikinci)) {}
  ~Kosu() { temizle(); }
  Kosu(const Kosu&) = delete;
  Kosu& operator=(const Kosu&) = delete;

  Parti* sonraki() {
    if (bitti_) return nullptr;
    try {
      if (!basladi_) {
        basladi_ = true;
        birinci_gecis();
      }
      while (true) {
        if (konum_ < yerler_.size()) {
          const std::size_t son = std::min(yerler_.size(), konum_ + static_cast<std::size_t>(PARTI));
          parti_.temizle();
          for (std::size_t i = konum_; i < son; ++i)
            parti_.dilim.kayitlar.emplace_back(icerik_.data() + yerler_[i].ofset, yerler_[i].uzunluk);
          parti_.sayi = static_cast<std::int64_t>(son - konum_);
          konum_ = son;
          return &parti_;
        }
        if (kova_ >= kova_sayisi_) {
          temizle();
          return nullptr;
        }
        yerlestir(kova_++);
      }
    } catch (...) {
      temizle();
      throw;
    }
  }

 private:
  void birinci_gecis() {
    // View order: the position of every record of the view, -1 for the others.
    const std::int64_t kayit = d_->kayit().value_or(d_->bilinen());
    std::vector<std::int32_t> yer(static_cast<std::size_t>(kayit), -1);
    std::int64_t sira = 0;
    if (numaralar_) {
      while (auto liste = numaralar_()) {
        for (std::int64_t k : *liste) {
          if (k < 0 || k >= kayit || sira > std::numeric_limits<std::int32_t>::max())
            throw DisariHatasi(HataKodu::diger);
          yer[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(sira++);
        }
      }
    }
    numaralar_ = nullptr;
    sira_ = sira;

    const std::int64_t kova_bayt = kova_bayt_ayari.load() > 0 ? kova_bayt_ayari.load() : KOVA_BAYT;
    kova_sayisi_ = std::max<std::int64_t>(1, tavan_bolum(tahmin_, kova_bayt));
    kova_satir_ = std::max<std::int64_t>(1, tavan_bolum(sira, kova_sayisi_));

    yollar_hazirla();
    // The buckets hold the view's bytes and 8 bytes of entry head per record.
    yer_denetle(gecici_klasor_, tahmin_ + 8 * sira);
    fs::path klasor = gecici_klasor_ / ("kova_" + platform::uuid_hex());
    if (!fs::create_directory(klasor)) throw std::system_error(EEXIST, std::generic_category(), "mkdir");
    klasor_ = klasor;

    // Beyond the open-file limit the buckets are opened for each write instead of kept open.
    const auto sinir = platform::acik_dosya_sinirini_yukselt();
    acik_tut_ = static_cast<std::uint64_t>(kova_sayisi_) + DOSYA_PAYI <= sinir;
    dosyalar_.resize(static_cast<std::size_t>(kova_sayisi_));
    for (std::int64_t b = 0; b < kova_sayisi_; ++b) {
      auto f = std::make_unique<CikisDosyasi>(kova_yolu(b), CikisDosyasi::Kip::yeni, 0);
      if (acik_tut_) {
        dosyalar_[static_cast<std::size_t>(b)] = std::move(f);
      } else {
        f->kapat();
      }
    }

    // Pass 1.
    const std::int64_t esik = std::max<std::int64_t>(1, KOVA_TAMPON / kova_sayisi_);
    std::vector<std::string> tampon(static_cast<std::size_t>(kova_sayisi_));
    dizin::KayitDilimi dilim;
    for (std::int64_t bas = ilk_veri_; bas < kayit; bas += PARTI) {
      adim(iptal_, {}, bas, kayit);
      const std::int64_t n = std::min(PARTI, kayit - bas);
      dilim.temizle();
      if (d_->kayitlar(bas, n, dilim) != n) kaynak_degisti(*d_);
      const auto& parti = dilim.kayitlar;
      for (std::size_t j = 0; j < parti.size(); ++j) {
        const std::int32_t s = yer[static_cast<std::size_t>(bas) + j];
        if (s < 0) continue;
        const std::string_view r = parti[j];
        if (r.size() > std::numeric_limits<std::uint32_t>::max()) throw DisariHatasi(HataKodu::diger);
        auto& t = tampon[static_cast<std::size_t>(s / kova_satir_)];
        le32(static_cast<std::uint32_t>(s), t);
        le32(static_cast<std::uint32_t>(r.size()), t);
        t += r;
        if (static_cast<std::int64_t>(t.size()) >= esik) {
          kovaya_yaz(s / kova_satir_, t);
          t.clear();
        }
      }
      if (ilerleme1_) ilerleme1_(bas, kayit);
    }
    for (std::int64_t b = 0; b < kova_sayisi_; ++b) {
      kovaya_yaz(b, tampon[static_cast<std::size_t>(b)]);
      std::string().swap(tampon[static_cast<std::size_t>(b)]);
      if (auto& f = dosyalar_[static_cast<std::size_t>(b)]) {
        f->kapat();
        f.reset();
      }
    }
    std::vector<std::int32_t>().swap(yer);
    if (ikinci_) ikinci_();
  }

  void yollar_hazirla() { fs::create_directories(gecici_klasor_); }

  fs::path kova_yolu(std::int64_t b) const { return klasor_ / std::to_string(b); }

  void kovaya_yaz(std::int64_t b, const std::string& veri) {
    if (veri.empty()) return;
    if (auto& f = dosyalar_[static_cast<std::size_t>(b)]) {
      f->yaz(veri);
      return;
    }
    CikisDosyasi f(kova_yolu(b), CikisDosyasi::Kip::ekle, 0);
    f.yaz(veri);
    f.kapat();
  }

  // Pass 2 for one bucket: read it whole, delete it, find each slot's record in the contents.
  void yerlestir(std::int64_t b) {
    const fs::path yol = kova_yolu(b);
    dosyayi_oku(yol, icerik_);
    fs::remove(yol);
    const std::int64_t taban = b * kova_satir_;
    const std::int64_t adet = std::max<std::int64_t>(0, std::min(kova_satir_, sira_ - taban));
    yerler_.assign(static_cast<std::size_t>(adet), Yer{});
    auto eksik = [b] { return DisariHatasi(HataKodu::diger, "kova " + std::to_string(b) + " eksik"); };
    std::size_t o = 0;
    while (o < icerik_.size()) {
      if (icerik_.size() - o < 8) throw eksik();
      const std::int64_t s = le32_oku(icerik_.data() + o);
      const std::size_t n = le32_oku(icerik_.data() + o + 4);
      if (icerik_.size() - o - 8 < n || s < taban || s - taban >= adet) throw eksik();
      yerler_[static_cast<std::size_t>(s - taban)] = Yer{o + 8, n};
      o += 8 + n;
    }
    for (const Yer& y : yerler_)
      if (y.ofset == BOS) throw eksik();
    konum_ = 0;
  }

  void temizle() noexcept {
    if (bitti_) return;
    bitti_ = true;
    dosyalar_.clear();  // closes what is still open
    parti_ = Parti{};
    std::vector<Yer>().swap(yerler_);
    std::string().swap(icerik_);
    if (!klasor_.empty()) klasoru_sil(klasor_);
  }

  std::shared_ptr<dizin::Dizin> d_;
  Dizi<Numaralar> numaralar_;
  std::int64_t tahmin_;
  fs::path gecici_klasor_;
  std::int64_t ilk_veri_;
  Iptal iptal_;
  Ilerleme ilerleme1_;
  std::function<void()> ikinci_;

  bool basladi_ = false;
  bool bitti_ = false;
  std::int64_t sira_ = 0;
  std::int64_t kova_sayisi_ = 1;
  std::int64_t kova_satir_ = 1;
  bool acik_tut_ = true;
  fs::path klasor_;
  std::vector<std::unique_ptr<CikisDosyasi>> dosyalar_;
  std::int64_t kova_ = 0;
  // Where each slot's record lies in the bucket's contents; BOS until its entry is met.
  static constexpr std::size_t BOS = static_cast<std::size_t>(-1);
  struct Yer {
    std::size_t ofset = BOS;
    std::size_t uzunluk = 0;
  };
  std::string icerik_;  // the bucket being handed out
  std::vector<Yer> yerler_;
  std::size_t konum_ = 0;
  Parti parti_;  // the batch handed out last: views into icerik_
};

}  // namespace

void kova_baytini_sabitle(std::optional<std::int64_t> bayt) { kova_bayt_ayari.store(bayt.value_or(0)); }

void klasoru_sil(const fs::path& klasor) noexcept {
  std::error_code e;
  fs::remove_all(klasor, e);
  if (e && e != std::errc::no_such_file_or_directory)
    gunluk::get().warning("kova klasoru silinemedi errno=%s", e.value());
}

SiraliKayitKaynagi::SiraliKayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                                       std::optional<std::int64_t> baslik_kaydi, std::filesystem::path gecici_klasor,
                                       std::int64_t ilk_veri, Iptal iptal, Ilerleme ilerleme1,
                                       std::function<void()> ikinci_asama)
    : KayitKaynagi(std::move(d), std::move(numaralar), toplam, baslik_kaydi),
      gecici_klasor(std::move(gecici_klasor)),
      ilk_veri(ilk_veri),
      iptal_(std::move(iptal)),
      ilerleme1_(std::move(ilerleme1)),
      ikinci_(std::move(ikinci_asama)) {}

PartiDizisi SiraliKayitKaynagi::kayit_partileri(bool) {
  if (kullanildi_) return {};
  kullanildi_ = true;
  auto liste = std::move(numaralar);
  numaralar = nullptr;
  auto kosu = std::make_shared<Kosu>(d, std::move(liste), tahmini_boyut(), gecici_klasor, ilk_veri, iptal_, ilerleme1_,
                                     ikinci_);
  return [kosu]() { return kosu->sonraki(); };
}

}  // namespace orvantis::disari
