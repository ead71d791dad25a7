// The sorted view's record source: the view order is read (in parts at once) into range files by
// record number, pass 1 distributes the view's records into bucket files by view position (the
// file's ranges on several threads at once), then pass 2 reads each bucket back, places its
// records and hands them out, threads of its own preparing the next buckets while the consumer
// writes the current one.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

// Open files kept free for the rest of the process while the buckets are open.
constexpr std::uint64_t DOSYA_PAYI = 64;

// Most records of one range of pass 1 (their positions take 4 bytes each while it is read).
constexpr std::int64_t ARALIK_KAYIT = std::int64_t{1} << 20;

// Buckets placed ahead of the consumer, the one it hands out included.
constexpr std::int64_t YUVA = 3;

std::int64_t tavan_bolum(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// Threads of each step. Distributing reads and splits the file and scales with the processors
// while this thread only waits; writing the view order and placing the buckets keep pace with
// the thread that feeds or drains them (the view's cursor, the output file) with three at most.
// A fixed count in `kova` holds for every step.
int isci_sayisi(const KovaAyari& kova, int islemci_basina, int en_cok) {
  return kova.isci > 0 ? kova.isci : std::clamp(platform::mantiksal_islemci() + islemci_basina, 1, en_cok);
}
int dagitici_sayisi(const KovaAyari& kova) { return isci_sayisi(kova, 0, 8); }
int yerlestirici_sayisi(const KovaAyari& kova) { return isci_sayisi(kova, -1, 3); }

// Write buffers of all distributing threads together: each buffers its share across the buckets.
constexpr std::int64_t DAGITIM_TAMPONU = 2 * KOVA_TAMPON;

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

// The whole contents of a file, into `icerik` (its capacity is reused from file to file).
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

// Files of one kind in a run's folder ("<prefix><number>"): kept open when the open-file limit
// allows, else opened for each write. Any thread may write any file; the writes of one file never
// interleave. No write buffer and no early writeback: the files are read back and deleted soon,
// and are created short-lived so that the cache may keep them off the disk.
class DosyaKumesi {
 public:
  DosyaKumesi(fs::path klasor, std::string onek, std::int64_t sayi)
      : klasor_(std::move(klasor)),
        onek_(std::move(onek)),
        kilitler_(static_cast<std::size_t>(sayi)),
        dosyalar_(static_cast<std::size_t>(sayi)) {
    const auto sinir = platform::acik_dosya_sinirini_yukselt();
    const bool acik_tut = static_cast<std::uint64_t>(sayi) + DOSYA_PAYI <= sinir;
    for (std::int64_t i = 0; i < sayi; ++i) {
      auto f = std::make_unique<platform::YazmaDosyasi>(yol(i), platform::YazmaDosyasi::Kip::kisa_omurlu);
      if (acik_tut) {
        dosyalar_[static_cast<std::size_t>(i)] = std::move(f);
      } else {
        f->kapat();
      }
    }
  }

  std::int64_t sayi() const { return static_cast<std::int64_t>(dosyalar_.size()); }
  fs::path yol(std::int64_t i) const { return klasor_ / (onek_ + std::to_string(i)); }

  void yaz(std::int64_t i, std::string_view veri) {
    if (veri.empty()) return;
    std::lock_guard<std::mutex> k(kilitler_[static_cast<std::size_t>(i)]);
    if (auto& f = dosyalar_[static_cast<std::size_t>(i)]) {
      f->yaz(veri);
      return;
    }
    platform::YazmaDosyasi f(yol(i), platform::YazmaDosyasi::Kip::ekle);
    f.yaz(veri);
    f.kapat();
  }

  // Closes every file; once every writer is done.
  void kapat() {
    for (auto& f : dosyalar_) {
      if (f) f->kapat();
      f.reset();
    }
  }

 private:
  fs::path klasor_;
  std::string onek_;
  std::vector<std::mutex> kilitler_;
  std::vector<std::unique_ptr<platform::YazmaDosyasi>> dosyalar_;
};

// One writer's buffers into the files of a DosyaKumesi: a file's buffer is written once it holds
// `esik` bytes or more.
class Tamponlar {
 public:
  Tamponlar(DosyaKumesi& kume, std::int64_t esik)
      : kume_(kume), esik_(std::max<std::int64_t>(1, esik)), tampon_(static_cast<std::size_t>(kume.sayi())) {}

  // The buffer of file `i`; call yazilabilir(i) after adding to it.
  std::string& tampon(std::int64_t i) { return tampon_[static_cast<std::size_t>(i)]; }
  void yazilabilir(std::int64_t i) {
    auto& t = tampon_[static_cast<std::size_t>(i)];
    if (static_cast<std::int64_t>(t.size()) < esik_) return;
    kume_.yaz(i, t);
    t.clear();
  }
  // Writes every buffer and lets them go.
  void bosalt() {
    for (std::size_t i = 0; i < tampon_.size(); ++i) {
      kume_.yaz(static_cast<std::int64_t>(i), tampon_[i]);
      std::string().swap(tampon_[i]);
    }
  }

 private:
  DosyaKumesi& kume_;
  std::int64_t esik_;
  std::vector<std::string> tampon_;
};

// A placed bucket: where each slot's record lies in `icerik`, or (for a byte copy) the slots'
// records each followed by LF, PARTI per string. The batches that view `icerik` hold it, so that
// they may outlive the slot.
struct KovaYuvasi {
  static constexpr std::size_t BOS = static_cast<std::size_t>(-1);
  struct Yer {
    std::size_t ofset = BOS;
    std::size_t uzunluk = 0;
  };
  std::shared_ptr<const std::string> icerik;
  std::vector<Yer> yerler;
  std::vector<std::string> baytlar;
  std::int64_t adet = 0;  // slots of the bucket
};

// Pass 2's threads: each reads its next bucket's file (and deletes it) as soon as it may, then
// places the bucket once its slot is free.
class Yerlestirici {
 public:
  Yerlestirici(fs::path klasor, std::int64_t kova_sayisi, std::int64_t kova_satir, std::int64_t sira, bool bitisik,
               int is_sayisi)
      : klasor_(std::move(klasor)),
        kova_satir_(kova_satir),
        sira_(sira),
        bitisik_(bitisik),
        okunan_(static_cast<std::size_t>(is_sayisi)),
        hazirlik_(
            kova_sayisi, static_cast<int>(okunan_.size()), "kova yerlestir",
            [this](std::int64_t b, int is, KovaYuvasi& y) { yerlestir(b, okunan_[static_cast<std::size_t>(is)], y); },
            [this](std::int64_t b, int is) {
              const fs::path yol = klasor_ / std::to_string(b);
              dosyayi_oku(yol, okunan_[static_cast<std::size_t>(is)]);
              fs::remove(yol);
            }) {}

  // Bucket b placed (the buckets before it are done with); throws what its thread met.
  KovaYuvasi& al(std::int64_t b) { return hazirlik_.al(b); }

 private:
  // Finds each slot's record in the bucket's contents; for a byte copy, lays them out in order.
  void yerlestir(std::int64_t b, std::string& icerik, KovaYuvasi& y) {
    const std::int64_t taban = b * kova_satir_;
    const std::int64_t adet = std::max<std::int64_t>(0, std::min(kova_satir_, sira_ - taban));
    y.adet = adet;
    y.yerler.assign(static_cast<std::size_t>(adet), KovaYuvasi::Yer{});
    auto eksik = [b] { return DisariHatasi(HataKodu::diger, "kova " + std::to_string(b) + " eksik"); };
    std::size_t o = 0;
    while (o < icerik.size()) {
      if (icerik.size() - o < 8) throw eksik();
      const std::int64_t s = le32_oku(icerik.data() + o);
      const std::size_t n = le32_oku(icerik.data() + o + 4);
      if (icerik.size() - o - 8 < n || s < taban || s - taban >= adet) throw eksik();
      y.yerler[static_cast<std::size_t>(s - taban)] = KovaYuvasi::Yer{o + 8, n};
      o += 8 + n;
    }
    for (const auto& yer : y.yerler)
      if (yer.ofset == KovaYuvasi::BOS) throw eksik();
    if (!bitisik_) {
      // The consumer's views point into it; batches still held keep the slot's old contents.
      y.icerik = std::make_shared<const std::string>(std::move(icerik));
      icerik = std::string();
      return;
    }
    y.baytlar.resize(static_cast<std::size_t>(tavan_bolum(adet, PARTI)));
    for (std::size_t p = 0; p < y.baytlar.size(); ++p) {
      std::string& t = y.baytlar[p];
      t.clear();
      const std::size_t bas = p * static_cast<std::size_t>(PARTI);
      const std::size_t son = std::min(y.yerler.size(), bas + static_cast<std::size_t>(PARTI));
      std::size_t boy = 0;
      for (std::size_t i = bas; i < son; ++i) boy += y.yerler[i].uzunluk + 1;
      t.reserve(boy);  // appended, not resized: no zeroing of what is written over at once
      for (std::size_t i = bas; i < son; ++i) {
        const auto& yer = y.yerler[i];
        t.append(icerik.data() + yer.ofset, yer.uzunluk);
        t.push_back('\n');
      }
    }
  }

  const fs::path klasor_;
  const std::int64_t kova_satir_, sira_;
  const bool bitisik_;
  std::vector<std::string> okunan_;        // each thread's bucket file read ahead
  OnHazirlik<KovaYuvasi, YUVA> hazirlik_;  // last: its threads stop before the members above go
};

// What the threads of one step share with the thread that waits for them: a lock and its
// condition, the stop the waiting thread sets, the first error a thread met, and the threads
// still running.
struct IsOrtakligi {
  std::mutex kilit;
  std::condition_variable degisti;
  bool dur = false;
  std::exception_ptr hata;
  int kalan = 0;

  bool durmali() {
    std::lock_guard<std::mutex> k(kilit);
    return dur;
  }
  // One thread's whole work: its error is kept, and it counts itself out either way.
  template <class F>
  void is_parcacigi(F&& is) noexcept {
    try {
      is();
    } catch (...) {
      hata_koy();
    }
    {
      std::lock_guard<std::mutex> k(kilit);
      --kalan;
    }
    degisti.notify_all();
  }
  // Runs `bekle` on this thread, which starts the threads of `isler` and waits for them; stops
  // and joins them whatever happens, then throws the first error one of them met.
  template <class F>
  void birlikte(IsGrubu& isler, F&& bekle) {
    try {
      bekle();
    } catch (...) {
      durdur(isler);
      throw;
    }
    durdur(isler);
    if (hata) std::rethrow_exception(hata);
  }

  // Keeps the error being handled unless another came first, and wakes the waiting thread.
  void hata_koy() noexcept {
    {
      std::lock_guard<std::mutex> k(kilit);
      if (!hata) hata = std::current_exception();
    }
    degisti.notify_all();
  }
  // Stops the threads of `isler` and joins them.
  void durdur(IsGrubu& isler) noexcept {
    {
      std::lock_guard<std::mutex> k(kilit);
      dur = true;
    }
    degisti.notify_all();
    isler.bekle();
  }
};

// One run of the sorted view: everything it creates lives here and goes with it.
//
// States: built (nothing read, nothing on disk) -> first request: buckets sized, folder made,
// the view order read into range files, its parts on threads of their own (each range of records
// gets the view positions of its records), the view's cursors dropped, pass 1 distributes the
// file's ranges on several threads -> pass 2's threads place the buckets in turn while the
// consumer takes their slots -> ended (clean-up done). The clean-up runs exactly once: at the
// normal end, on an error or cancel, or when the consumer drops the sequence early; it joins
// every thread before the folder goes.
//
// Memory stays bounded by the buffers whatever the file's size: no array over all the file's
// records is held (the positions of one range per thread at a time), and the view's cursors are
// gone before pass 1 writes.
class Kosu {
 public:
  Kosu(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::vector<SiraParcasi> ek_parcalar,
       std::int64_t toplam, std::int64_t tahmin, fs::path gecici_klasor, std::int64_t ilk_veri, bool bitisik,
       KovaAyari kova, Iptal iptal, Ilerleme ilerleme1, std::function<void()> ikinci)
      : d_(std::move(d)),
        numaralar_(std::move(numaralar)),
        ek_parcalar_(std::move(ek_parcalar)),
        toplam_(toplam),
        tahmin_(tahmin),
        gecici_klasor_(std::move(gecici_klasor)),
        ilk_veri_(ilk_veri),
        bitisik_(bitisik),
        ayar_(kova),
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
        yerlestirici_ = std::make_unique<Yerlestirici>(klasor_, kova_sayisi_, kova_satir_, sira_, bitisik_,
                                                       yerlestirici_sayisi(ayar_));
      }
      while (true) {
        if (yuva_ && konum_ < yuva_->adet) {
          parti_.temizle();
          const std::int64_t son = std::min(yuva_->adet, konum_ + PARTI);
          if (bitisik_) {
            parti_.tur = Parti::Tur::bayt;
            parti_.bayt.swap(yuva_->baytlar[static_cast<std::size_t>(konum_ / PARTI)]);
          } else {
            const char* icerik = yuva_->icerik->data();
            for (std::int64_t i = konum_; i < son; ++i) {
              const auto& y = yuva_->yerler[static_cast<std::size_t>(i)];
              parti_.dilim.kayitlar.emplace_back(icerik + y.ofset, y.uzunluk);
            }
            parti_.dilim.tutulan.push_back(yuva_->icerik);
          }
          parti_.sayi = son - konum_;
          konum_ = son;
          return &parti_;
        }
        if (kova_ >= kova_sayisi_) {
          temizle();
          return nullptr;
        }
        yuva_ = &yerlestirici_->al(kova_++);
        konum_ = 0;
      }
    } catch (...) {
      temizle();
      throw;
    }
  }

 private:
  void birinci_gecis() {
    const std::int64_t kayit = d_->kayit().value_or(d_->bilinen());
    kova_sayisi_ = std::max<std::int64_t>(1, tavan_bolum(tahmin_, std::max<std::int64_t>(1, ayar_.bayt)));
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

    // The view's cursors, and the query engine's memory with them, are gone once it returns.
    const std::int64_t sira = sirayi_yaz(kayit);
    sira_ = sira;
    kova_satir_ = std::max<std::int64_t>(1, tavan_bolum(sira, kova_sayisi_));

    dagit(kayit);
    if (ikinci_) ikinci_();
  }

  // The view order into the range files: for each record of the view, its offset in its range
  // and its view position. Each part of the order is read and written by a thread of its own,
  // the first by this one, which tests for a cancel before each of its pages and, once its part
  // is done, after the pages of the others. Returns the number of view positions.
  std::int64_t sirayi_yaz(std::int64_t kayit) {
    DosyaKumesi araliklar(klasor_, "a", aralik_sayisi_);
    std::vector<SiraParcasi> parcalar;
    if (numaralar_) parcalar.push_back({0, std::move(numaralar_)});
    for (auto& p : ek_parcalar_) parcalar.push_back(std::move(p));
    ek_parcalar_.clear();
    const auto sayi = static_cast<std::int64_t>(parcalar.size());
    std::vector<std::int64_t> okunan(parcalar.size(), 0);
    SiraOkuma g;
    g.kalan = static_cast<int>(sayi) - 1;
    IsGrubu isler;
    g.birlikte(isler, [&] {
      for (std::int64_t i = 1; i < sayi; ++i)
        isler.baslat([this, &g, &araliklar, &parcalar, &okunan, kayit, sayi, i] {
          platform::is_parcacigi_adlandir("kova sira");
          g.is_parcacigi([&] {
            parca_yaz(
                parcalar, i, araliklar, kayit, KOVA_TAMPON / sayi, okunan[static_cast<std::size_t>(i)],
                [&g] { return g.durmali(); },
                [&g] {
                  {
                    std::lock_guard<std::mutex> k(g.kilit);
                    ++g.sayfa;
                  }
                  g.degisti.notify_all();
                });
          });
        });
      if (sayi > 0)
        parca_yaz(
            parcalar, 0, araliklar, kayit, KOVA_TAMPON / sayi, okunan[0],
            [&] {
              {
                std::lock_guard<std::mutex> k(g.kilit);
                if (g.hata) return true;
              }
              adim(iptal_, {}, 0, 0);
              return false;
            },
            [] {});
      std::unique_lock<std::mutex> k(g.kilit);
      std::int64_t gorulen = 0;
      while (!g.hata && (g.kalan > 0 || g.sayfa != gorulen)) {
        g.degisti.wait(k, [&] { return g.hata || g.kalan == 0 || g.sayfa != gorulen; });
        if (g.hata || g.sayfa == gorulen) continue;
        gorulen = g.sayfa;
        k.unlock();
        adim(iptal_, {}, 0, 0);
        k.lock();
      }
    });
    araliklar.kapat();
    // The parts follow one another: each but the last must reach the next one's start.
    for (std::int64_t i = 0; i + 1 < sayi; ++i) {
      const auto& p = parcalar[static_cast<std::size_t>(i)];
      if (p.bas + okunan[static_cast<std::size_t>(i)] != parcalar[static_cast<std::size_t>(i + 1)].bas)
        throw DisariHatasi(HataKodu::diger, "sira eksik");
    }
    return sayi > 0 ? parcalar.back().bas + okunan.back() : 0;
  }

  struct SiraOkuma : IsOrtakligi {
    std::int64_t sayfa = 0;  // pages the other threads wrote
  };

  // Reads part i of the view order (up to the next part's start: a page running past it is cut
  // there) and writes its entries into the range files; `okunan` counts its positions. `dur` is
  // asked before each page, `yazildi` told after it.
  void parca_yaz(std::vector<SiraParcasi>& parcalar, std::int64_t i, DosyaKumesi& araliklar, std::int64_t kayit,
                 std::int64_t tampon, std::int64_t& okunan, const Iptal& dur,
                 const std::function<void()>& yazildi) {
    auto& parca = parcalar[static_cast<std::size_t>(i)];
    const std::int64_t sinir = static_cast<std::size_t>(i + 1) < parcalar.size()
                                   ? parcalar[static_cast<std::size_t>(i + 1)].bas
                                   : std::numeric_limits<std::int64_t>::max();
    Tamponlar tamponlar(araliklar, tampon / aralik_sayisi_);
    std::int64_t sira = parca.bas;
    while (sira < sinir) {
      if (dur()) return;
      auto liste = parca.numaralar();
      if (!liste) break;
      const auto n = std::min(static_cast<std::int64_t>(liste->size()), sinir - sira);
      if (n > 0 && sira + n - 1 > std::numeric_limits<std::int32_t>::max()) throw DisariHatasi(HataKodu::diger);
      for (std::int64_t j = 0; j < n; ++j, ++sira) {
        const std::int64_t k = (*liste)[static_cast<std::size_t>(j)];
        if (k < 0 || k >= kayit) throw DisariHatasi(HataKodu::diger);
        // A record before the first data record is never distributed: its slot stays empty.
        if (k < ilk_veri_) continue;
        const std::int64_t r = (k - ilk_veri_) / aralik_kayit_;
        auto& t = tamponlar.tampon(r);
        le32_cift(static_cast<std::uint32_t>(k - ilk_veri_ - r * aralik_kayit_), static_cast<std::uint32_t>(sira), t);
        tamponlar.yazilabilir(r);
      }
      yazildi();
    }
    parca.numaralar = nullptr;  // its cursor goes now
    tamponlar.bosalt();
    okunan = sira - parca.bas;
  }

  // Pass 1: the ranges go to the threads in turn; this thread tests for a cancel and reports the
  // progress after each batch any of them distributed, in the order they finish them.
  void dagit(std::int64_t kayit) {
    DosyaKumesi kovalar(klasor_, "", kova_sayisi_);
    const int sayi = static_cast<int>(std::min<std::int64_t>(dagitici_sayisi(ayar_), aralik_sayisi_));
    const std::int64_t tampon = DAGITIM_TAMPONU / sayi;
    Dagitim g;
    g.kalan = sayi;
    IsGrubu isler;
    g.birlikte(isler, [&] {
      for (int i = 0; i < sayi; ++i)
        isler.baslat([this, &g, &kovalar, kayit, tampon] {
          platform::is_parcacigi_adlandir("kova dagit");
          g.is_parcacigi([&] { dagitici(g, kovalar, kayit, tampon); });
        });
      while (true) {
        std::unique_lock<std::mutex> k(g.kilit);
        g.degisti.wait(k, [&] { return !g.bitenler.empty() || g.kalan == 0 || g.hata; });
        if (g.hata) break;
        if (g.bitenler.empty()) break;  // every thread is done and every batch reported
        const std::int64_t bas = g.bitenler.front();
        g.bitenler.pop_front();
        k.unlock();
        adim(iptal_, {}, 0, 0);
        if (ilerleme1_) ilerleme1_(bas, kayit);
      }
    });
    kovalar.kapat();
  }

  struct Dagitim : IsOrtakligi {
    std::atomic<std::int64_t> sonraki_aralik{0};
    std::int64_t yapilan = 0;           // records distributed
    std::deque<std::int64_t> bitenler;  // batches distributed and not yet reported (ilk_veri + records before)
  };

  // One distributing thread: takes the next range until none is left; stops at the next batch
  // once told to.
  void dagitici(Dagitim& g, DosyaKumesi& kovalar, std::int64_t kayit, std::int64_t tampon) {
    Tamponlar tamponlar(kovalar, tampon / kova_sayisi_);
    std::vector<std::int32_t> yer;  // the view positions of the range, -1 for the others
    std::string icerik;
    dizin::KayitDilimi dilim;
    while (true) {
      const std::int64_t r = g.sonraki_aralik.fetch_add(1);
      if (r >= aralik_sayisi_) break;
      aralik_oku(r, yer, icerik);
      const std::int64_t ilk = ilk_veri_ + r * aralik_kayit_;
      const std::int64_t son = std::min(kayit, ilk + aralik_kayit_);
      for (std::int64_t bas = ilk; bas < son; bas += PARTI) {
        if (g.durmali()) return;
        const std::int64_t n = std::min(PARTI, son - bas);
        dilim.temizle();
        if (d_->kayitlar(bas, n, dilim) != n) kaynak_degisti(*d_);
        const auto& parti = dilim.kayitlar;
        for (std::size_t j = 0; j < parti.size(); ++j) {
          const std::int32_t s = yer[static_cast<std::size_t>(bas - ilk) + j];
          if (s < 0) continue;
          const std::string_view kayit_baytlari = parti[j];
          if (kayit_baytlari.size() > std::numeric_limits<std::uint32_t>::max()) throw DisariHatasi(HataKodu::diger);
          const std::int64_t b = s / kova_satir_;
          auto& t = tamponlar.tampon(b);
          le32_cift(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(kayit_baytlari.size()), t);
          t += kayit_baytlari;
          tamponlar.yazilabilir(b);
        }
        {
          std::lock_guard<std::mutex> k(g.kilit);
          g.bitenler.push_back(ilk_veri_ + g.yapilan);
          g.yapilan += n;
        }
        g.degisti.notify_all();
      }
    }
    tamponlar.bosalt();
  }

  // Reads range `r`'s file into `yer` (one entry per record of the range) and deletes it.
  void aralik_oku(std::int64_t r, std::vector<std::int32_t>& yer, std::string& icerik) {
    const fs::path yol = klasor_ / ("a" + std::to_string(r));
    dosyayi_oku(yol, icerik);
    fs::remove(yol);
    yer.assign(static_cast<std::size_t>(aralik_kayit_), -1);
    if (icerik.size() % 8 != 0) throw DisariHatasi(HataKodu::diger);
    for (std::size_t o = 0; o < icerik.size(); o += 8) {
      const std::uint32_t k = le32_oku(icerik.data() + o);
      if (k >= yer.size()) throw DisariHatasi(HataKodu::diger);
      yer[k] = static_cast<std::int32_t>(le32_oku(icerik.data() + o + 4));
    }
  }

  void temizle() noexcept {
    if (bitti_) return;
    bitti_ = true;
    numaralar_ = nullptr;
    ek_parcalar_.clear();
    yuva_ = nullptr;
    yerlestirici_.reset();  // joins its threads
    parti_ = Parti{};
    if (!klasor_.empty()) klasoru_sil(klasor_);
  }

  std::shared_ptr<dizin::Dizin> d_;
  Dizi<Numaralar> numaralar_;
  std::vector<SiraParcasi> ek_parcalar_;
  std::int64_t toplam_;
  std::int64_t tahmin_;
  fs::path gecici_klasor_;
  std::int64_t ilk_veri_;
  bool bitisik_;
  KovaAyari ayar_;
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
  std::unique_ptr<Yerlestirici> yerlestirici_;
  std::int64_t kova_ = 0;       // the next bucket to take
  KovaYuvasi* yuva_ = nullptr;  // the bucket being handed out
  std::int64_t konum_ = 0;      // its next slot
  Parti parti_;                 // the batch handed out last: views into the bucket, or its bytes
};

}  // namespace

int sira_parcasi_sayisi(std::int64_t satir, const KovaAyari& kova) {
  return static_cast<int>(std::clamp<std::int64_t>(satir / (4 * PARTI), 1, yerlestirici_sayisi(kova)));
}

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

PartiDizisi SiraliKayitKaynagi::kayit_partileri(bool bitisik) {
  if (kullanildi_) return {};
  kullanildi_ = true;
  auto liste = std::move(numaralar);
  numaralar = nullptr;
  auto kosu = std::make_shared<Kosu>(d, std::move(liste), std::move(ek_parcalar), toplam, tahmini_boyut(),
                                     gecici_klasor, ilk_veri, bitisik, kova, iptal_, ilerleme1_, ikinci_);
  return [kosu]() { return kosu->sonraki(); };
}

}  // namespace orvantis::disari
