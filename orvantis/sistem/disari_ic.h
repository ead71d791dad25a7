#pragma once
// Inside the export engine: the batch a source hands to a writer, the threads a source reads ahead
// on, the CSV writer, the output file and the temporary files of a job. Used by the disari_*.cpp
// files (and their tests); the jobs and sources in disari.h are what other modules call.
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::disari {

// ---------------------------------------------------------------------------------------------
// Batches

// One batch as a source hands it out, already in the form its write mode needs, so that the
// writer writes it without knowing where it came from. Reused from batch to batch.
struct Parti {
  enum class Tur {
    bayt,         // `bayt`: the bytes of consecutive records, each followed by LF (byte copy)
    aralik,       // records ilk_kayit .. ilk_kayit+sayi-1 of `dizin` in file order (byte copy), copied
                  // from `kaynak_dosya` by the kernel; the writer may hold them back (CsvYazici::bitir)
    kayit,        // `dilim.kayitlar`: raw records, each written with an LF after it (byte copy)
    kodlu_kayit,  // `dilim.kayitlar` in `kaynak_kodlama`: whole records re-encoded
    cozulecek,    // `dilim.kayitlar` in `kaynak_kodlama` with `kaynak_ayrac`: decoded by the writer, so
                  // that the decoding runs wherever the writing does, then written field by field
    metin,        // `metin`: decoded field texts, written field by field
    deger,        // `deger`: values of decoded rows, written field by field
  };
  Tur tur = Tur::kayit;
  std::int64_t sayi = 0;  // data rows it carries (0 for a header)
  std::string bayt;
  std::int64_t ilk_kayit = 0;
  std::shared_ptr<platform::OkumaDosyasi> kaynak_dosya;  // the file of `dizin`, as kopya_dosyasi opens it
  const dizin::Dizin* dizin = nullptr;
  dizin::KayitDilimi dilim;
  // Records of `dizin` still to be read into `dilim` (okunacaklari_oku), so that they are read
  // wherever the batch is turned into another format; `sayi` counts them already.
  Numaralar okunacak;
  std::string kaynak_kodlama;
  char kaynak_ayrac = ',';
  std::vector<dizin::Satir> metin;
  SatirPartisi deger;

  // Empties every part (keeping the storage) and makes it a batch of raw records again, so that a
  // reused batch is made ready for its write mode afresh.
  void temizle();
};

// The source file of `d` opened for a byte copy and checked to be the file indexed.
std::shared_ptr<platform::OkumaDosyasi> kopya_dosyasi(const dizin::Dizin& d);

// Records bas .. bas+n-1 of `d` as a batch of a byte copy (Parti::Tur::aralik) in `p`, which is
// emptied first; `dosya` is opened by kopya_dosyasi the first time. Reads nothing.
void araliga_al(Parti& p, const dizin::Dizin& d, std::shared_ptr<platform::OkumaDosyasi>& dosya, std::int64_t bas,
                std::int64_t n);

// The records bas .. son-1 of `d` in file order as the batches of a byte copy: the header record
// first (a batch of no data rows, as raw records) when `baslik_kaydi` is set, then PARTI records
// per batch (Parti::Tur::aralik). `dosya` as for araliga_al (null: opened at the first batch), so
// that the sequences of one job can share one handle. `d` must outlive the sequence.
PartiDizisi kopya_partileri(const dizin::Dizin& d, std::int64_t bas, std::int64_t son,
                            std::optional<std::int64_t> baslik_kaydi,
                            std::shared_ptr<platform::OkumaDosyasi> dosya = nullptr);

// Raw records of `d` (views into `dilim`, or still to be read) made ready for `kip`: re-encoded
// records keep their bytes, records written field by field are left for the writer to decode
// (Parti::Tur::cozulecek).
void kipe_hazirla(Parti& p, const dizin::Dizin& d, YazimKipi kip);
// Reads the records a batch still names (Parti::okunacak) into its views. A batch the file no
// longer holds fails with DisariHatasi "kaynak_degisti".
void okunacaklari_oku(Parti& p);

// Throws DisariHatasi "kaynak_degisti" (the file name as detail) when `d` no longer reads the
// file it was made from (dizin::KaynakDegisti turned into the export's vocabulary).
void kaynak_degismedi(const dizin::Dizin& d);
// The same error for a batch that came shorter than the index promised.
[[noreturn]] void kaynak_degisti(const dizin::Dizin& d);

// How many parts a sorted view of `satir` rows is read in at once (SiraliKayitKaynagi::ek_parcalar
// and the first): one per thread that writes the view order (`kova.isci` when set), at least four
// batches each.
int sira_parcasi_sayisi(std::int64_t satir, const KovaAyari& kova);

// ---------------------------------------------------------------------------------------------
// Output files

// An output file written as bytes, closed by its destructor (which writes what is gathered
// and ignores any error; call kapat() to learn of one). Errors are std::system_error with
// the errno. Writes below `toplama` bytes are gathered up to that size (0: every write goes
// straight to the file); a write of a batch goes to the file in one call. Every GERI_YAZMA bytes
// the system is asked to start writing them to disk, so that the final sync waits for little.
class CikisDosyasi {
 public:
  using Kip = platform::YazmaDosyasi::Kip;  // create or empty / append (created when missing)
  explicit CikisDosyasi(const std::filesystem::path& yol, Kip kip = Kip::yeni, std::size_t toplama = 262144);
  ~CikisDosyasi();
  CikisDosyasi(const CikisDosyasi&) = delete;
  CikisDosyasi& operator=(const CikisDosyasi&) = delete;

  void yaz(std::string_view baytlar);
  // Writes each record followed by one LF, gathered like small writes (whatever the batch's
  // size), so that the records go from where they lie into the gathered bytes in one copy.
  template <class Kayitlar>
  void kayitlari_yaz(const Kayitlar& kayitlar) {
    if (!f_.acik()) throw std::system_error(EBADF, std::generic_category(), "write");
    for (const auto& k : kayitlar) {
      if (!tampon_.empty() && tampon_.size() + k.size() + 1 > toplama_) bosalt();
      tampon_.append(k);
      tampon_ += '\n';
    }
    if (tampon_.size() >= toplama_) bosalt();
  }
  // Appends `n` bytes of `kaynak` from `konum` after what was written (platform::kopyala);
  // returns the bytes copied, fewer only when the source ended first.
  std::int64_t kopyala(platform::OkumaDosyasi& kaynak, std::int64_t konum, std::int64_t n);
  // Writes what is gathered and closes; does nothing the second time.
  void kapat();
  bool acik() const noexcept { return f_.acik(); }

 private:
  static constexpr std::int64_t GERI_YAZMA = 32 << 20;
  void bosalt();
  void yazildi(std::int64_t n);
  platform::YazmaDosyasi f_;
  std::size_t toplama_;
  std::string tampon_;
  std::int64_t gonderilmemis_ = 0;  // bytes written since the last start of writeback
};

// The name of a new temporary file for `hedef` in its folder: ".<file name>.<8 hex>.yaziliyor".
std::string gecici_ad(const std::string& hedef);

// The temporary files of one job. yol() registers one per target; the job creates and writes
// them; tamamla() syncs each and moves it over its target in registration order. Every
// temporary still on disk is deleted by birak(), which the destructor calls when tamamla() has
// not finished: a job that throws (an error or "iptal") just lets the set go out of scope, and
// its own error leaves untouched. Declare the set before the files written into it, so they
// are closed first.
class GeciciDosyalar {
 public:
  GeciciDosyalar() = default;
  ~GeciciDosyalar();
  GeciciDosyalar(const GeciciDosyalar&) = delete;
  GeciciDosyalar& operator=(const GeciciDosyalar&) = delete;

  // Path of a new temporary for `hedef`; creates no file.
  std::string yol(const std::string& hedef);
  // Sync and move every temporary over its target, one after another; returns the targets in
  // registration order. A failure leaves the earlier targets moved and the rest untouched.
  std::vector<std::string> tamamla();
  // Deletes every registered temporary that still exists; never throws. A deletion that fails
  // for another reason than a missing file is logged and the others are still tried.
  // Returns false when some temporary could not be deleted.
  bool birak() noexcept;

  struct Es {
    std::string gecici;
    std::string hedef;
  };
  const std::vector<Es>& esler() const { return esler_; }

 private:
  std::vector<Es> esler_;
  bool tamam_ = false;
};

// ---------------------------------------------------------------------------------------------
// Threads of a source

// Threads joined by the destructor (or bekle()), so that none outlives what it uses.
class IsGrubu {
 public:
  IsGrubu() = default;
  ~IsGrubu() { bekle(); }
  IsGrubu(const IsGrubu&) = delete;
  IsGrubu& operator=(const IsGrubu&) = delete;
  template <class F>
  void baslat(F f) {
    isler_.emplace_back(std::move(f));
  }
  void bekle() noexcept {
    for (auto& t : isler_)
      if (t.joinable()) t.join();
    isler_.clear();
  }

 private:
  std::vector<std::thread> isler_;
};

// Items 0 .. sayi-1 prepared ahead of one consumer on threads of their own (item i by thread
// i mod the thread count, in its slot i mod YUVA) and handed out in order. A thread prepares
// item i once fewer than YUVA items from the one handed out last on are held, that one included;
// before that, `oncesi(i, thread)` may do the part of the work that needs no slot, at most one
// item ahead per thread. Both run on the preparing thread. With `sunulur` the consumer hands each
// item's input in: it fills the slot of item i (yuva(i)) once it is done with item i - YUVA,
// then calls sun(i + 1), and no item is prepared before that. An error reaches the consumer at
// the item it arose in: the items before it come first. The destructor stops and joins the threads.
template <class T, std::size_t YUVA>
class OnHazirlik {
 public:
  using Hazirla = std::function<void(std::int64_t sira, int is, T& yuva)>;
  using Oncesi = std::function<void(std::int64_t sira, int is)>;

  OnHazirlik(std::int64_t sayi, int is_sayisi, std::string ad, Hazirla hazirla, Oncesi oncesi = {},
             bool sunulur = false)
      : sayi_(sayi),
        is_sayisi_(std::max(1, is_sayisi)),
        ad_(std::move(ad)),
        hazirla_(std::move(hazirla)),
        oncesi_(std::move(oncesi)),
        sunulan_(sunulur ? 0 : sayi) {
    try {
      for (int i = 0; i < is_sayisi_; ++i) isler_.baslat([this, i] { calis(i); });
    } catch (...) {
      durdur();
      throw;
    }
  }
  ~OnHazirlik() { durdur(); }
  OnHazirlik(const OnHazirlik&) = delete;
  OnHazirlik& operator=(const OnHazirlik&) = delete;

  // Item `sira`, the next in order (the items before it are done with); valid until the next
  // call. Throws what its thread met.
  T& al(std::int64_t sira) {
    std::unique_lock<std::mutex> k(kilit_);
    birakilan_ = sira;
    degisti_.notify_all();
    Yuva& y = yuvalar_[static_cast<std::size_t>(sira) % YUVA];
    degisti_.wait(k, [&] { return y.sira == sira || (hata_ && hata_sirasi_ <= sira); });
    if (y.sira != sira) std::rethrow_exception(hata_);
    return y.deger;
  }

  // The slot item `sira` is prepared in, for the consumer to put its input in (with `sunulur`).
  T& yuva(std::int64_t sira) { return yuvalar_[static_cast<std::size_t>(sira) % YUVA].deger; }
  // Items before `sayi` have their input in their slots.
  void sun(std::int64_t sayi) {
    {
      std::lock_guard<std::mutex> k(kilit_);
      sunulan_ = sayi;
    }
    degisti_.notify_all();
  }

  void durdur() noexcept {
    {
      std::lock_guard<std::mutex> k(kilit_);
      dur_ = true;
    }
    degisti_.notify_all();
    isler_.bekle();
  }

 private:
  struct Yuva {
    T deger;
    std::int64_t sira = -1;  // the item it holds once prepared
  };

  bool bekle(std::int64_t sira, std::int64_t onde) {
    std::unique_lock<std::mutex> k(kilit_);
    degisti_.wait(k, [&] { return dur_ || (sira - birakilan_ < onde && sira < sunulan_); });
    return !dur_;
  }

  void calis(int no) noexcept {
    platform::is_parcacigi_adlandir(ad_);
    std::int64_t sira = no;
    try {
      for (; sira < sayi_; sira += is_sayisi_) {
        if (oncesi_) {
          if (!bekle(sira, static_cast<std::int64_t>(YUVA) + is_sayisi_ - 1)) return;
          oncesi_(sira, no);
        }
        if (!bekle(sira, static_cast<std::int64_t>(YUVA))) return;
        Yuva& y = yuvalar_[static_cast<std::size_t>(sira) % YUVA];
        hazirla_(sira, no, y.deger);
        {
          std::lock_guard<std::mutex> k(kilit_);
          y.sira = sira;
        }
        degisti_.notify_all();
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> k(kilit_);
        if (!hata_ || sira < hata_sirasi_) {
          hata_ = std::current_exception();
          hata_sirasi_ = sira;
        }
      }
      degisti_.notify_all();
    }
  }

  const std::int64_t sayi_;
  const int is_sayisi_;
  const std::string ad_;
  const Hazirla hazirla_;
  const Oncesi oncesi_;
  std::array<Yuva, YUVA> yuvalar_;
  std::mutex kilit_;
  std::condition_variable degisti_;
  std::int64_t birakilan_ = 0;  // the item handed out last: those before it are done with
  std::int64_t sunulan_;        // items before it have their input
  bool dur_ = false;
  std::exception_ptr hata_;
  std::int64_t hata_sirasi_ = 0;  // the item whose thread met hata_
  IsGrubu isler_;                 // last: joined before everything above goes
};

// ---------------------------------------------------------------------------------------------
// CSV writer

// Most source bytes the writer gathers into one copy of a byte copy: long runs for the kernel,
// while what is held back stays a few milliseconds of copying.
inline constexpr std::int64_t KOPYA_BAYT = 16 << 20;

// The writer of one output file: writes each batch it is handed with one write to `f`, which it
// never flushes or closes. `bom` true writes the UTF-8 mark at once for "utf-8-sig" (pass false
// to later writers of a file reopened for appending).
class CsvYazici {
 public:
  CsvYazici(CikisDosyasi& f, const CsvBicimi& bicim, bool bom = true);
  // A writer into memory: the bytes of each batch are appended to bellek(), without the mark.
  // A byte copy's records (Parti::Tur::aralik) cannot be written there.
  explicit CsvYazici(const CsvBicimi& bicim);

  // Writes a batch; a byte copy's records (Parti::Tur::aralik) may be held back and copied
  // with the batches that continue them, up to KOPYA_BAYT source bytes per copy, ending on the
  // index's block boundaries so that no block is read in between.
  void yaz(const Parti& parti);
  // Copies what is held back. A record range the file no longer holds fails with DisariHatasi
  // "kaynak_degisti".
  void bitir();
  // The same for batches held in other forms (raw records copied or re-encoded, rows).
  void ham(const KayitPartisi& kayitlar);
  void kod(const KayitPartisi& kayitlar, const std::string& kaynak_kodlama);
  void satirlar(const SatirPartisi& satirlar);
  void satirlar(const std::vector<std::vector<std::string>>& satirlar);

  const std::string& kodlama() const { return kodlama_; }
  const CsvBicimi& bicim() const { return bicim_; }
  std::string& bellek() { return bellek_; }

 private:
  template <class Satirlar>
  void satirlari_yaz(const Satirlar& satirlar);
  template <class Kayitlar>
  void ham_yaz(const Kayitlar& kayitlar);
  template <class Kayitlar>
  void kod_yaz(const Kayitlar& kayitlar, const std::string& kaynak_kodlama);
  void alan(std::string_view metin);
  void cik(std::string_view baytlar);
  void cik(std::string& baytlar);  // may take the bytes, leaving `baytlar` unspecified
  void yaz_kodlu(std::string& utf8);
  void aralik(const Parti& p);
  void bekleyeni_kopyala(std::int64_t son);

  // Records bas .. son-1 of `d` handed over and not yet copied.
  struct Bekleyen {
    const dizin::Dizin* d = nullptr;
    std::shared_ptr<platform::OkumaDosyasi> dosya;
    std::int64_t bas = 0, son = 0;
  };
  Bekleyen bekleyen_;
  std::vector<dizin::HamParca> parcalar_;  // pieces of one copy, reused
  std::string eklenen_;                    // bytes between them, reused

  CikisDosyasi* f_;     // null: into bellek_
  std::string bellek_;
  CsvBicimi bicim_;
  std::string kodlama_;
  std::string ayrac_;
  std::string satir_sonu_;
  std::string tampon_;  // field writer's text, reused for every batch
  std::string cikti_;   // encoded bytes of one batch, reused
  std::string ara_;     // decoded text of a batch on its way to another code page, reused
};

// Writes every batch of `partiler` (read to its end) with `yazici`: `iptal` asked before each
// batch, `ilerleme` told after it, `yazilan` adding the data rows written towards `toplam`; at the
// end what the writer held back is copied. A sequence whose first batch is turned into another
// format (re-encoded or written field by field) is turned on threads of their own, a bounded
// number of batches ahead of this thread, which reads the batches and writes them in order;
// `ayar` says how many.
void partileri_yaz(const PartiDizisi& partiler, CsvYazici& yazici, std::int64_t& yazilan, std::int64_t toplam,
                   const Iptal& iptal, const Ilerleme& ilerleme, const CsvAyari& ayar = {});

// The end of a CSV job: moves the job's temporary files over their targets together and gives
// the result with the records written, the thread's count of replaced characters and whether the
// records went byte for byte.
Sonuc csv_sonucu(GeciciDosyalar& gecici, std::int64_t kayit, bool ham);

}  // namespace orvantis::disari
