// The sorted view's record source: the view order is read into range files by record number,
// one sequential pass distributes the view's records into bucket files by view position, then
// each bucket is read back, placed and handed out.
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

// Most records of one range of pass 1 (their positions take 4 bytes each while it is read).
constexpr std::int64_t ARALIK_KAYIT = std::int64_t{1} << 20;

std::int64_t tavan_bolum(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// An entry head: two numbers of four bytes each, little-endian, appended with one call.
void le32_cift(std::uint32_t a, std::uint32_t b, std::string& o) {
  char h[8];
  for (int i = 0; i < 4; ++i) {
    h[i] = static_cast<char>((a >> (8 * i)) & 0xFF);
    h[4 + i] = static_cast<char>((b >> (8 * i)) & 0xFF);
  }
  o.append(h, 8);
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
  // One byte more than the file, so that the read which finds its end needs no larger buffer.
  icerik.resize(e ? 0 : static_cast<std::size_t>(boyut) + 1);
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

// Files of one kind in a run's folder ("<prefix><number>"), each written through a buffer of
// its own share of KOVA_TAMPON: kept open when the open-file limit allows, else opened for each
// write. The destructor closes what is open without writing the buffers.
class DosyaKumesi {
 public:
  DosyaKumesi(fs::path klasor, std::string onek, std::int64_t sayi)
      : klasor_(std::move(klasor)),
        onek_(std::move(onek)),
        esik_(std::max<std::int64_t>(1, KOVA_TAMPON / sayi)),
        tampon_(static_cast<std::size_t>(sayi)),
        dosyalar_(static_cast<std::size_t>(sayi)) {
    const auto sinir = platform::acik_dosya_sinirini_yukselt();
    const bool acik_tut = static_cast<std::uint64_t>(sayi) + DOSYA_PAYI <= sinir;
    for (std::int64_t i = 0; i < sayi; ++i) {
      auto f = std::make_unique<CikisDosyasi>(yol(i), CikisDosyasi::Kip::yeni, 0);
      if (acik_tut) {
        dosyalar_[static_cast<std::size_t>(i)] = std::move(f);
      } else {
        f->kapat();
      }
    }
  }

  fs::path yol(std::int64_t i) const { return klasor_ / (onek_ + std::to_string(i)); }

  // The buffer of file `i`; call yazilabilir(i) after adding to it.
  std::string& tampon(std::int64_t i) { return tampon_[static_cast<std::size_t>(i)]; }
  void yazilabilir(std::int64_t i) {
    auto& t = tampon_[static_cast<std::size_t>(i)];
    if (static_cast<std::int64_t>(t.size()) < esik_) return;
    yaz(i, t);
    t.clear();
  }

  // Writes every buffer, closes every file and lets the buffers go.
  void kapat() {
    for (std::size_t i = 0; i < tampon_.size(); ++i) {
      yaz(static_cast<std::int64_t>(i), tampon_[i]);
      std::string().swap(tampon_[i]);
      if (auto& f = dosyalar_[i]) {
        f->kapat();
        f.reset();
      }
    }
  }

 private:
  void yaz(std::int64_t i, const std::string& veri) {
    if (veri.empty()) return;
    if (auto& f = dosyalar_[static_cast<std::size_t>(i)]) {
      f->yaz(veri);
      return;
    }
    CikisDosyasi f(yol(i), CikisDosyasi::Kip::ekle, 0);
    f.yaz(veri);
    f.kapat();
  }

  fs::path klasor_;
  std::string onek_;
  std::int64_t esik_;
  std::vector<std::string> tampon_;
  std::vector<std::unique_ptr<CikisDosyasi>> dosyalar_;
};

// One run of the sorted view: everything it creates lives here and goes with it.
//
// States: built (nothing read, nothing on disk) -> first request: buckets sized, folder made,
// the view order read into range files (each range of records gets the view positions of its
// records), the view's cursor dropped, pass 1 distributes the file one range at a time -> pass 2
// places one bucket at a time and hands out its slots -> ended (clean-up done). The clean-up runs
// exactly once: at the normal end, on an error or cancel, or when the consumer drops the sequence
// early.
//
// Memory stays bounded by the buffers whatever the file's size: no array over all the file's
// records is held (the positions of one range at a time), and the view's cursor is gone before
// pass 1 writes.
class Kosu {
 public:
  Kosu(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam, std::int64_t tahmin,
       fs::path gecici_klasor, std::int64_t ilk_veri, Iptal iptal, Ilerleme ilerleme1, std::function<void()> ikinci)
      : d_(std::move(d)),
        numaralar_(std::move(numaralar)),
        toplam_(toplam),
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
    const std::int64_t kayit = d_->kayit().value_or(d_->bilinen());
    const std::int64_t kova_bayt = kova_bayt_ayari.load() > 0 ? kova_bayt_ayari.load() : KOVA_BAYT;
    kova_sayisi_ = std::max<std::int64_t>(1, tavan_bolum(tahmin_, kova_bayt));
    // As many ranges as buckets, more for a view much smaller than its file.
    const std::int64_t kapsam = std::max<std::int64_t>(0, kayit - ilk_veri_);
    aralik_sayisi_ = std::max({std::int64_t{1}, kova_sayisi_, tavan_bolum(kapsam, ARALIK_KAYIT)});
    aralik_kayit_ = std::max<std::int64_t>(1, tavan_bolum(kapsam, aralik_sayisi_));

    fs::create_directories(gecici_klasor_);
    // The range files hold 8 bytes per record, the buckets the view's bytes and 8 bytes per
    // record; each range file goes once pass 1 has read it, so together they never need more.
    yer_denetle(gecici_klasor_, tahmin_ + 8 * toplam_);
    fs::path klasor = gecici_klasor_ / ("kova_" + platform::uuid_hex());
    if (!fs::create_directory(klasor)) throw std::system_error(EEXIST, std::generic_category(), "mkdir");
    klasor_ = klasor;

    // View order: for each record of the view, its offset in its range and its view position.
    std::int64_t sira = 0;
    {
      DosyaKumesi araliklar(klasor_, "a", aralik_sayisi_);
      if (numaralar_) {
        while (auto liste = numaralar_()) {
          adim(iptal_, {}, 0, 0);
          for (std::int64_t k : *liste) {
            if (k < 0 || k >= kayit || sira > std::numeric_limits<std::int32_t>::max())
              throw DisariHatasi(HataKodu::diger);
            // A record before the first data record is never distributed: its slot stays empty.
            if (k >= ilk_veri_) {
              const std::int64_t r = (k - ilk_veri_) / aralik_kayit_;
              auto& t = araliklar.tampon(r);
              le32_cift(static_cast<std::uint32_t>(k - ilk_veri_ - r * aralik_kayit_), static_cast<std::uint32_t>(sira),
                        t);
              araliklar.yazilabilir(r);
            }
            ++sira;
          }
        }
      }
      araliklar.kapat();
    }
    numaralar_ = nullptr;  // the view's cursor, and the query engine's memory with it
    sira_ = sira;
    kova_satir_ = std::max<std::int64_t>(1, tavan_bolum(sira, kova_sayisi_));

    // Pass 1.
    DosyaKumesi kovalar(klasor_, "", kova_sayisi_);
    std::vector<std::int32_t> yer;  // the view positions of the current range, -1 for the others
    std::int64_t aralik = -1;
    std::int64_t aralik_son = 0;  // first record after the current range
    dizin::KayitDilimi dilim;
    for (std::int64_t bas = ilk_veri_; bas < kayit; bas += PARTI) {
      adim(iptal_, {}, bas, kayit);
      const std::int64_t n = std::min(PARTI, kayit - bas);
      dilim.temizle();
      if (d_->kayitlar(bas, n, dilim) != n) kaynak_degisti(*d_);
      const auto& parti = dilim.kayitlar;
      for (std::size_t j = 0; j < parti.size(); ++j) {
        const std::int64_t k = bas + static_cast<std::int64_t>(j);
        while (k >= aralik_son) {
          aralik_oku(++aralik, yer);
          aralik_son = ilk_veri_ + (aralik + 1) * aralik_kayit_;
        }
        const std::int32_t s = yer[static_cast<std::size_t>(k - ilk_veri_ - aralik * aralik_kayit_)];
        if (s < 0) continue;
        const std::string_view r = parti[j];
        if (r.size() > std::numeric_limits<std::uint32_t>::max()) throw DisariHatasi(HataKodu::diger);
        const std::int64_t b = s / kova_satir_;
        auto& t = kovalar.tampon(b);
        le32_cift(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(r.size()), t);
        t += r;
        kovalar.yazilabilir(b);
      }
      if (ilerleme1_) ilerleme1_(bas, kayit);
    }
    kovalar.kapat();
    std::vector<std::int32_t>().swap(yer);
    std::string().swap(icerik_);
    if (ikinci_) ikinci_();
  }

  // Reads range `r`'s file into `yer` (one entry per record of the range) and deletes it.
  void aralik_oku(std::int64_t r, std::vector<std::int32_t>& yer) {
    const fs::path yol = klasor_ / ("a" + std::to_string(r));
    dosyayi_oku(yol, icerik_);
    fs::remove(yol);
    yer.assign(static_cast<std::size_t>(aralik_kayit_), -1);
    if (icerik_.size() % 8 != 0) throw DisariHatasi(HataKodu::diger);
    for (std::size_t o = 0; o < icerik_.size(); o += 8) {
      const std::uint32_t k = le32_oku(icerik_.data() + o);
      if (k >= yer.size()) throw DisariHatasi(HataKodu::diger);
      yer[k] = static_cast<std::int32_t>(le32_oku(icerik_.data() + o + 4));
    }
  }

  fs::path kova_yolu(std::int64_t b) const { return klasor_ / std::to_string(b); }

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
    numaralar_ = nullptr;
    parti_ = Parti{};
    std::vector<Yer>().swap(yerler_);
    std::string().swap(icerik_);
    if (!klasor_.empty()) klasoru_sil(klasor_);
  }

  std::shared_ptr<dizin::Dizin> d_;
  Dizi<Numaralar> numaralar_;
  std::int64_t toplam_;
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
  std::int64_t aralik_sayisi_ = 1;
  std::int64_t aralik_kayit_ = 1;
  fs::path klasor_;
  std::int64_t kova_ = 0;
  // Where each slot's record lies in the bucket's contents; BOS until its entry is met.
  static constexpr std::size_t BOS = static_cast<std::size_t>(-1);
  struct Yer {
    std::size_t ofset = BOS;
    std::size_t uzunluk = 0;
  };
  std::string icerik_;  // the file being read: a range's in pass 1, the bucket being handed out in pass 2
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
  auto kosu = std::make_shared<Kosu>(d, std::move(liste), toplam, tahmini_boyut(), gecici_klasor, ilk_veri, iptal_,
                                     ilerleme1_, ikinci_);
  return [kosu]() { return kosu->sonraki(); };
}

}  // namespace orvantis::disari
