#pragma once
// Export engine: writes the records of an indexed file, or rows already decoded, to CSV (and,
// in the blocks at the end, XLSX, split and merge). Every job runs wholly on its caller's thread:
// it tests its targets and the free space before it creates anything, writes each output under a
// temporary name beside its target, and moves the outputs over their targets only once the whole
// job has been written. Refusals and cancels are DisariHatasi; every other error (std::system_error
// for the operating system) leaves the job unchanged after its temporary files are deleted.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/xlsx.h"
#include "orvantis/platform/adli_hata.h"

namespace orvantis::disari {

// ---------------------------------------------------------------------------------------------
// Vocabulary

inline constexpr std::int64_t PARTI = 4096;              // most records or rows per batch
inline constexpr std::int64_t AZAMI_PARCA_DOSYA = 1000;  // most files of one split by value
inline constexpr std::int64_t ACIK_DOSYA = 64;           // most part files a split keeps open
inline constexpr std::int64_t KOVA_BAYT = 33554432;      // source bytes one sort bucket covers
inline constexpr std::int64_t KOVA_TAMPON = 16777216;    // bucket data buffered before writing
inline constexpr std::int64_t AD_ONBELLEK = 100000;      // value-to-file cache of a split by value
inline constexpr std::int64_t YER_PAYI = 67108864;       // free-space reserve added to every need

// Target encodings, in the order the export dialog offers them.
inline constexpr std::array<std::string_view, 4> KODLAMALAR{"utf-8-sig", "utf-8", "cp1254", "cp1252"};
// Export error codes; "iptal" (cancelled) comes besides them and is no error.
inline constexpr std::array<std::string_view, 7> HATA_KODLARI{
    "kaynak_hedef", "yer", "baslik_farkli", "cok_parca", "utf16", "yazilamadi", "diger"};

// The format of a CSV target. `satir_sonu` none keeps each record's own line end where records
// are copied or re-encoded whole and ends rows written field by field with CR LF; any explicit
// value ("\r\n" or "\n"), even the source's own, makes every row be written field by field.
struct CsvBicimi {
  std::string kodlama = "utf-8-sig";  // one of KODLAMALAR
  std::string ayrac = ";";            // one character (UTF-8)
  std::optional<std::string> satir_sonu;
  friend bool operator==(const CsvBicimi&, const CsvBicimi&) = default;
};

// The result of one job; a job fills only the fields that concern it.
struct Sonuc {
  std::vector<std::string> dosyalar;       // targets written, in the order the job created them
  std::int64_t kayit = 0;                  // data rows written, header not counted
  std::int64_t degistirilen_karakter = 0;  // characters the target encoding could not hold ("?")
  std::int64_t kesilen_hucre = 0;          // XLSX cells cut to the cell-length limit
  bool ham = false;                        // records went to the target byte for byte
};

// The engine's refusals and cancel. what() is the code; `ayrinti` is shown to the user, never
// logged (a file name, "1000", "kova 3 eksik").
class DisariHatasi : public std::runtime_error, public platform::AdliHata {
 public:
  explicit DisariHatasi(std::string kod, std::string ayrinti = {});
  const std::string& kod() const noexcept { return kod_; }
  const std::string& ayrinti() const noexcept { return ayrinti_; }
  // Fixed type name for log lines.
  const char* ad() const noexcept override { return "DisariHatasi"; }

 private:
  std::string kod_;
  std::string ayrinti_;
};

// Callbacks of a job: progress (done, total) after each batch, cancel test before each batch.
using Ilerleme = std::function<void(std::int64_t yapilan, std::int64_t toplam)>;
using Iptal = std::function<bool()>;

// The step of every job, called twice per batch: before it with the cancel test alone (throws
// DisariHatasi "iptal" when it answers true), after it with the progress callback alone.
void adim(const Iptal& iptal, const Ilerleme& ilerleme, std::int64_t yapilan, std::int64_t toplam);

// Replaced-character counter of the calling thread (0 on a thread that never reset it). Every
// character a target encoding cannot hold is written as one "?" and counted here.
void sayaci_sifirla() noexcept;
std::int64_t sayac() noexcept;
// Adds to the calling thread's counter (for encoders that count on their own).
void sayaca_ekle(std::int64_t n) noexcept;

// Text encoding with the counting replacement (the program calls this policy "orvantis_say"):
// UTF-8 text into "utf-8" (unchanged) or a Windows code page ("cp1254", "cp1252", ...), each
// character without a byte becoming one "?" and adding one to the thread's counter. Appends to
// `cikti`.
void kodla_say(std::string_view utf8, const std::string& kodlama, std::string& cikti);

// ---------------------------------------------------------------------------------------------
// Output safety and temporary files

// Paths travel as UTF-8 text; these turn them into file-system paths and back on every system.
std::filesystem::path yol_yap(std::string_view utf8);
std::string yol_metni(const std::filesystem::path& yol);

// True when the two paths name the same file: same device and inode after following links when
// both exist; otherwise the absolute, lexically normal paths compared case-insensitively.
bool ayni_yol(const std::string& a, const std::string& b);

// The case-insensitive form of a path: "/" turned into "\" and every character lower-cased one
// for one without any language's rules (I becomes i). Also the key of split files by value.
std::string kucuk_yol(std::string_view yol);

// Throws DisariHatasi "kaynak_hedef" with the file name of the first target that is the same
// file as a protected path (empty protected entries are skipped).
void hedef_denetle(const std::vector<std::string>& hedefler, const std::vector<std::string>& korunanlar);

// Throws DisariHatasi "yer" when the volume of `klasor` has less than `gereken` + YER_PAYI bytes
// free. A failing free-space query (missing folder) leaves as std::system_error.
void yer_denetle(const std::filesystem::path& klasor, std::int64_t gereken);
// Tests may replace the free-space query; none restores the real one.
void bos_yer_sorgusunu_sabitle(std::function<std::int64_t(const std::filesystem::path&)> sorgu);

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

// An output file written as bytes, closed by its destructor (which writes what is gathered
// and ignores any error; call kapat() to learn of one). Errors are std::system_error with
// the errno. Writes below `toplama` bytes are gathered up to that size (0: every write goes
// straight to the file); a write of a batch goes to the file in one call.
class CikisDosyasi {
 public:
  enum class Kip { yeni, ekle };  // create or empty / append (created when missing)
  explicit CikisDosyasi(const std::filesystem::path& yol, Kip kip = Kip::yeni, std::size_t toplama = 262144);
  ~CikisDosyasi();
  CikisDosyasi(const CikisDosyasi&) = delete;
  CikisDosyasi& operator=(const CikisDosyasi&) = delete;

  void yaz(std::string_view baytlar);
  // Writes what is gathered and closes; does nothing the second time.
  void kapat();
  bool acik() const noexcept { return fd_ >= 0; }

 private:
  void bosalt();
  int fd_ = -1;
  std::size_t toplama_;
  std::string tampon_;
};

// The end of a CSV job: moves the job's temporary files over their targets together and gives
// the result with the records written, the thread's count of replaced characters and whether the
// records went byte for byte.
Sonuc csv_sonucu(GeciciDosyalar& gecici, std::int64_t kayit, bool ham);

// ---------------------------------------------------------------------------------------------
// Values, rows and sources

// A field value: text for the rows of a file, the database's values for an SQL result.
using Deger = xlsx::Deger;
using Satir = std::vector<Deger>;
using SatirPartisi = std::vector<Satir>;
using KayitPartisi = std::vector<std::string>;  // raw records, each without its line feed
using Numaralar = std::vector<std::int64_t>;    // record numbers of one batch

// A batch of raw records without one string per record: views of the records (each without its
// line feed) into buffers the batch holds, or, for a byte copy of consecutive records in file
// order, only their bytes as the copy writes them (each record followed by LF).
struct HamParti {
  std::int64_t sayi = 0;     // records in the batch
  dizin::KayitDilimi dilim;  // dilim.kayitlar: the records, unless bitisik_mi
  bool bitisik_mi = false;
  std::string bitisik;  // with bitisik_mi: the bytes of the `sayi` records
};
// Batches of raw records read once: each call gives the next batch, which belongs to the sequence
// and stays valid until the next call; null at the end. An empty function is an empty sequence.
using HamDizi = std::function<const HamParti*()>;

// A sequence produced on demand and read once: each call gives the next batch, none at the end.
// An empty function is an empty sequence. Dropping the function abandons the sequence (and
// releases what it holds).
template <class T>
using Dizi = std::function<std::optional<T>()>;

// The text form of a value in a CSV field: null empty, True/False, integers in decimal,
// floats as the shortest round trip (1.0, 1e+16, 1e-05, inf, nan), decimals as given, dates
// YYYY-MM-DD, date-times "YYYY-MM-DD HH:MM:SS[.ffffff][+HH:MM]".
std::string deger_metni(const Deger& deger);
void deger_metni(const Deger& deger, std::string& cikti);
// The shortest round-trip text of a double in the layout above.
std::string kesirli(double v);

class KayitKaynagi;

// What every export reads.
class Kaynak {
 public:
  explicit Kaynak(std::int64_t toplam) : toplam(toplam) {}
  virtual ~Kaynak() = default;
  std::int64_t toplam;  // data rows delivered (header not counted); the progress total
  // Estimated output bytes (>= 0) for the free-space test.
  virtual std::int64_t tahmini_boyut() const = 0;
  // The header row, or none.
  virtual std::optional<std::vector<std::string>> basliklar() const = 0;
  // Batches of decoded rows in output order; read once.
  virtual Dizi<SatirPartisi> partiler() = 0;
  // The record source behind this one, or null for decoded rows.
  virtual KayitKaynagi* kayit_kaynagi() { return nullptr; }
};

// The records of an index in the order of given record-number lists (file order or a filtered
// view: each list ascending, the lists one after another ascending).
class KayitKaynagi : public Kaynak {
 public:
  KayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
               std::optional<std::int64_t> baslik_kaydi = std::nullopt);

  std::shared_ptr<dizin::Dizin> d;
  Dizi<Numaralar> numaralar;
  std::optional<std::int64_t> baslik_kaydi;

  // Index size times the share of records written ((toplam + 1) / kayit, at most 1).
  std::int64_t tahmini_boyut() const override;
  std::optional<std::vector<std::string>> basliklar() const override;
  Dizi<SatirPartisi> partiler() override;
  // Raw batches, one per non-empty list; a run of consecutive numbers is read with one index
  // call. A number outside the index fails the job with DisariHatasi "diger". Copies of the
  // batches of dilim_partiler(false).
  Dizi<KayitPartisi> ham_partiler();
  // The same batches without one string per record (what the exports read). With `bitisik` a
  // list of consecutive numbers comes as the bytes a byte copy writes (HamParti::bitisik_mi).
  virtual HamDizi dilim_partiler(bool bitisik);
  KayitKaynagi* kayit_kaynagi() override { return this; }
};

// Rows already decoded, such as an SQL result.
class SatirKaynagi : public Kaynak {
 public:
  SatirKaynagi(Dizi<SatirPartisi> partiler, std::int64_t toplam,
               std::optional<std::vector<std::string>> basliklar = std::nullopt, std::int64_t boyut = 0);
  std::int64_t tahmini_boyut() const override { return boyut_; }
  std::optional<std::vector<std::string>> basliklar() const override { return basliklar_; }
  Dizi<SatirPartisi> partiler() override { return std::move(partiler_); }

 private:
  Dizi<SatirPartisi> partiler_;
  std::optional<std::vector<std::string>> basliklar_;
  std::int64_t boyut_;
};

// Record-number lists covering records ilk_veri .. kayit-1 in file order, PARTI per list.
Dizi<Numaralar> dosya_sirasi(std::shared_ptr<dizin::Dizin> d, std::int64_t ilk_veri);

// Pages of a view's record numbers: calls sayfa(bas, PARTI) for bas = 0, PARTI, ... until a
// page comes back empty or shorter than asked (e.g. over the query engine's page cursor).
Dizi<Numaralar> sayfa_sirasi(std::function<Numaralar(std::int64_t bas, std::int64_t n)> sayfa);

// The sorted view: the records of the view in view order, byte for byte, read in one
// sequential pass into on-disk buckets ("kova_<uuid>" in gecici_klasor, one file per bucket)
// and placed bucket by bucket. The batches (views into the bucket being handed out, never
// bytes only) do all the work at the first request; dropping the sequence at any point removes
// the bucket folder.
class SiraliKayitKaynagi : public KayitKaynagi {
 public:
  SiraliKayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                     std::optional<std::int64_t> baslik_kaydi, std::filesystem::path gecici_klasor,
                     std::int64_t ilk_veri, Iptal iptal = {}, Ilerleme ilerleme1 = {},
                     std::function<void()> ikinci_asama = {});
  HamDizi dilim_partiler(bool bitisik) override;

  std::filesystem::path gecici_klasor;
  std::int64_t ilk_veri;

 private:
  Iptal iptal_;
  Ilerleme ilerleme1_;
  std::function<void()> ikinci_;
  bool kullanildi_ = false;  // a source serves one run
};

// Removes a folder with its contents; never throws. A missing folder is no error; any other
// failure logs "kova klasoru silinemedi errno=%s".
void klasoru_sil(const std::filesystem::path& klasor) noexcept;

// Tests may shrink the bucket size (bytes of source per bucket); none restores KOVA_BAYT.
void kova_baytini_sabitle(std::optional<std::int64_t> bayt);

// Protected paths for a job reading `kaynak`: the caller's, then the index file of a record
// source.
std::vector<std::string> kaynak_korunanlari(Kaynak& kaynak, const std::vector<std::string>& korunanlar);

// ---------------------------------------------------------------------------------------------
// CSV writer

// Write mode for the records of `d` in `bicim`: "ham" (bytes copied), "kod" (whole records
// re-encoded) or "coz" (decoded into fields and written again).
std::string yazim_kipi(const dizin::Dizin& d, const CsvBicimi& bicim);
// "coz" for a source of decoded rows, else yazim_kipi of its index.
std::string kip(Kaynak& kaynak, const CsvBicimi& bicim);

// The writer of one output file. Writes each batch with one write to `f`, which it never
// flushes or closes. `bom` true writes the UTF-8 mark at once for "utf-8-sig" (pass false to
// later writers of a file reopened for appending).
class CsvYazici {
 public:
  CsvYazici(CikisDosyasi& f, const CsvBicimi& bicim, bool bom = true);

  void ham(const KayitPartisi& kayitlar);
  void kod(const KayitPartisi& kayitlar, const std::string& kaynak_kodlama);
  void satirlar(const SatirPartisi& satirlar);
  void satirlar(const std::vector<std::vector<std::string>>& satirlar);
  void kayitlar(const dizin::Dizin& d, const KayitPartisi& kayitlar, const std::string& kip);
  void kayitlar(const dizin::Dizin& d, const std::vector<std::string_view>& kayitlar, const std::string& kip);
  // A batch's bytes (bitisik_mi, only in "ham") go to the file as they are.
  void kayitlar(const dizin::Dizin& d, const HamParti& parti, const std::string& kip);
  // Records bas .. son-1 of `d` in file order, in batches of PARTI read into `parti` (bytes as
  // they stand for a byte copy): `iptal` is asked before each batch, `ilerleme` told after it,
  // and `yazilan` counts the records written towards `toplam`.
  void aralik(const dizin::Dizin& d, std::int64_t bas, std::int64_t son, const std::string& kip, HamParti& parti,
              std::int64_t& yazilan, std::int64_t toplam, const Iptal& iptal, const Ilerleme& ilerleme);

  const std::string& kodlama() const { return kodlama_; }

 private:
  template <class Satirlar>
  void satirlari_yaz(const Satirlar& satirlar);
  template <class Kayitlar>
  void ham_yaz(const Kayitlar& kayitlar);
  template <class Kayitlar>
  void kod_yaz(const Kayitlar& kayitlar, const std::string& kaynak_kodlama);
  template <class Kayitlar>
  void kayitlari_yaz(const dizin::Dizin& d, const Kayitlar& kayitlar, const std::string& kip);
  void alan(std::string_view metin);
  void yaz_kodlu(std::string_view utf8);

  CikisDosyasi& f_;
  std::string kodlama_;
  std::string ayrac_;
  std::string satir_sonu_;
  std::string tampon_;  // field writer's text, reused for every batch
  std::string cikti_;   // encoded bytes of one batch, reused
  std::string ara_;     // decoded text of a batch on its way to another code page, reused
};

// ---------------------------------------------------------------------------------------------
// CSV export

// Writes `kaynak` to `hedef` in `bicim`. Throws DisariHatasi "kaynak_hedef", "yer", "iptal" (or
// the source's own); any other error passes through after the temporary file is deleted.
Sonuc csv_aktar(Kaynak& kaynak, const std::string& hedef, const CsvBicimi& bicim = {},
                const std::vector<std::string>& korunanlar = {}, const Ilerleme& ilerleme = {},
                const Iptal& iptal = {});

// ---------------------------------------------------------------------------------------------
// XLSX export

// Targets of the workbooks of an export of `toplam` data rows: the target itself when one sheet
// holds them all (also for 0 rows), else "<stem>_<k><ext>" in the target's folder for k = 1 ..
// (only the last extension goes behind the number). A header takes one row of every sheet.
std::vector<std::string> excel_parca_adlari(const std::string& hedef, std::int64_t toplam, bool baslik_var = true);

// Writes `kaynak` into XLSX workbooks at the targets of excel_parca_adlari, each with the header
// row (bold, frozen), the sheet name, the column type tags and widths. Every part is written to
// a temporary file and all are moved over their targets at the end. Throws DisariHatasi
// "kaynak_hedef" (with the first protected part's file name), "yer", "iptal" (or the source's
// own); any other error passes through after every temporary workbook is deleted.
Sonuc excel_aktar(Kaynak& kaynak, const std::string& hedef, const std::string& sayfa_adi,
                  const std::vector<std::string>& sutun_turleri, const std::vector<std::string>& korunanlar = {},
                  const Ilerleme& ilerleme = {}, const Iptal& iptal = {},
                  const std::optional<std::vector<double>>& genislikler = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Split and merge

// Most characters (code points) of a file-name piece made by guvenli_ad, before a reserved
// device name gets its leading "_".
inline constexpr std::size_t GUVENLI_AD_KARAKTER = 60;

// The Windows-safe file-name piece for a column value, and equally for a base name or the name
// of empty values, which come from the user and from translations: white space trimmed at both
// ends, each of < > : " / \ | ? * and U+0000-001F made "_", trailing dots and spaces removed,
// cut to 60 characters, a reserved device name (CON, com1.txt, LPT9, ...) given a leading "_".
// When nothing is left, `bos_adi` under the same rules, and "_" when that is empty too; so the
// piece never holds a separator and is never empty, "." or "..". Pure.
std::string guvenli_ad(std::string_view deger, std::string_view bos_adi);

// Splits the whole file of the complete index `d` into consecutive parts of at most
// `parca_satir` data records, "<ad>_<n>.csv" in `klasor` with n zero-padded to at least three
// digits, each beginning with the header record when `ilk_veri` is 1. The base name goes through
// guvenli_ad ("parca" when nothing is left) and every part name is cut, by bytes on a character
// boundary, so that its temporary name fits the file system. Throws std::invalid_argument for
// `parca_satir` < 1 before anything is tested or written; DisariHatasi "kaynak_hedef", "yer",
// "iptal"; other errors pass through after every temporary part is deleted.
Sonuc bol_satir(const dizin::Dizin& d, const std::string& klasor, std::string_view ad, const CsvBicimi& bicim,
                std::int64_t parca_satir, std::int64_t ilk_veri, const std::vector<std::string>& korunanlar = {},
                const Ilerleme& ilerleme = {}, const Iptal& iptal = {});

// Distributes the data records of `d` over one file per value of column `sutun` (0-based),
// "<ad>_<guvenli_ad(value, bos_adi)>.csv" in `klasor`; values whose paths differ only in letter
// case share the file named after the first of them. At most AZAMI_PARCA_DOSYA files (the next
// one fails with DisariHatasi "cok_parca", detail "1000"), ACIK_DOSYA of them open at once.
// Sonuc::dosyalar is sorted by code point. Throws std::invalid_argument for `sutun` < 0;
// DisariHatasi "yer", "kaynak_hedef" (tested as each file is first met), "cok_parca", "iptal";
// other errors pass through after every temporary file is deleted.
Sonuc bol_sutun(const dizin::Dizin& d, const std::string& klasor, std::string_view ad, const CsvBicimi& bicim,
                std::int64_t sutun, std::int64_t ilk_veri, std::string_view bos_adi,
                const std::vector<std::string>& korunanlar = {}, const Ilerleme& ilerleme = {},
                const Iptal& iptal = {});

// Writes the records of the complete indexes `dizinler`, in order, into `hedef`: with
// `baslik_var` the header once (taken from the first input that has records) and the data
// records of every input, whose headers must equal that one field by field after decoding and
// trimming (inputs without records are exempt), else every record of every input. Each input is
// written in its own write mode. The inputs are protected as targets. Throws
// std::invalid_argument for an empty list; DisariHatasi "kaynak_hedef", "baslik_farkli" (detail:
// the file name of the first differing input), "yer", "iptal"; other errors pass through after
// the temporary file is deleted.
Sonuc birlestir(const std::vector<std::shared_ptr<dizin::Dizin>>& dizinler, const std::string& hedef,
                const CsvBicimi& bicim, bool baslik_var, const std::vector<std::string>& korunanlar = {},
                const Ilerleme& ilerleme = {}, const Iptal& iptal = {});

}  // namespace orvantis::disari
