#pragma once
// Export engine: writes the records of an indexed file, or rows already decoded, to CSV (and,
// in the blocks at the end, XLSX, split and merge). Every job runs on its caller's thread (the
// sorted view's source and the split by value read ahead on threads of their own, which never
// outlive the job): it tests its targets and the free space before it creates anything, writes
// each output under a temporary name beside its target, and moves the outputs over their targets
// only once the whole job has been written. Refusals and cancels are DisariHatasi; every other
// error (std::system_error for the operating system) leaves the job unchanged after its temporary
// files are deleted.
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
#include "orvantis/cekirdek/iptal.h"
#include "orvantis/cekirdek/xlsx.h"
#include "orvantis/platform/adli_hata.h"
#include "orvantis/sistem/hata_kodu.h"

namespace orvantis::sorgu {
class Sorgu;
}

namespace orvantis::disari {

// ---------------------------------------------------------------------------------------------
// Vocabulary

inline constexpr std::int64_t PARTI = 4096;              // most records or rows per batch
inline constexpr std::int64_t AZAMI_PARCA_DOSYA = 1000;  // most files of one split by value
inline constexpr std::int64_t ACIK_DOSYA = 64;           // most part files a split keeps open
// Source bytes one sort bucket covers: a few buckets are placed ahead of the writer at once, so
// this bounds the sorted export's memory.
inline constexpr std::int64_t KOVA_BAYT = 16777216;
// Data buffered before writing into the run's files: the view order's writing threads share it,
// the distributing threads share twice as much.
inline constexpr std::int64_t KOVA_TAMPON = 16777216;
inline constexpr std::int64_t AD_ONBELLEK = 100000;  // value-to-file cache of a split by value
inline constexpr std::int64_t YER_PAYI = 67108864;   // free-space reserve added to every need

// Target encodings, in the order the export dialog offers them.
inline constexpr std::array<std::string_view, 4> KODLAMALAR{"utf-8-sig", "utf-8", "cp1254", "cp1252"};
// Export error codes and the cancel ("iptal", no error), of the engines' one code enum. Their
// texts are the keys the interface shows them by ("disari.hata.<text>").
using HataKodu = hata::Kod;
inline constexpr std::array<HataKodu, 9> HATA_KODLARI{
    HataKodu::kaynak_hedef,    // a target is a source or another protected file
    HataKodu::yer,             // not enough free space
    HataKodu::baslik_farkli,   // merge inputs with different headers
    HataKodu::cok_parca,       // a split by value would make too many files
    HataKodu::utf16,           // a UTF-16/32 source
    HataKodu::yazilamadi,      // the operating system refused a write
    HataKodu::kaynak_degisti,  // the source shrank, grew or was replaced while the job read it
    HataKodu::diger,           // anything else
    HataKodu::iptal,
};
std::string_view metin(HataKodu kod);
// The code of a text; none for a text that names no export code.
std::optional<HataKodu> hata_kodu(std::string_view metin);

// How records reach a CSV target: "ham" (bytes copied), "kod" (whole records re-encoded) or
// "coz" (decoded into fields and written again).
enum class YazimKipi { ham, kod, coz };
std::string_view metin(YazimKipi kip);
std::optional<YazimKipi> yazim_kipi(std::string_view metin);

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

// The engine's refusals and cancel. what() is the code's text; `ayrinti` is shown to the user,
// never logged (a file name, "1000", "kova 3 eksik").
class DisariHatasi : public std::runtime_error, public platform::AdliHata {
 public:
  explicit DisariHatasi(HataKodu kod, std::string ayrinti = {});
  HataKodu kod() const noexcept { return kod_; }
  const std::string& ayrinti() const noexcept { return ayrinti_; }
  // Fixed type name for log lines.
  const char* ad() const noexcept override { return "DisariHatasi"; }

 private:
  HataKodu kod_;
  std::string ayrinti_;
};

// Callbacks of a job: progress (rows done, total) after each batch, cancel test before each batch.
using iptal::Ilerleme;
using iptal::Iptal;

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
// Output safety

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

// ---------------------------------------------------------------------------------------------
// Values, rows and sources

// A field value: text for the rows of a file, the database's values for an SQL result.
using Deger = xlsx::Deger;
using Satir = std::vector<Deger>;
using SatirPartisi = std::vector<Satir>;
using KayitPartisi = std::vector<std::string>;  // raw records, each without its line feed
using Numaralar = std::vector<std::int64_t>;    // record numbers of one batch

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

// A batch as a source hands it to a writer (defined inside the engine, disari_ic.h), and the
// batches of one run: each call gives the next, which stays valid until the next call; null at
// the end. An empty function is an empty sequence.
struct Parti;
using PartiDizisi = std::function<Parti*()>;

// What every export reads: a source hands out its header, its write mode and its batches; the
// jobs only write what they are handed.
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
  // The CSV write mode of this source's records in `bicim` ("coz" for decoded rows).
  virtual YazimKipi kip(const CsvBicimi& bicim) const;
  // The header (a batch of no data rows), then the batches in output order, each ready for
  // `kip`; read once.
  virtual PartiDizisi yazim_partileri(YazimKipi kip);
  // Files a job must not write over: the file the source reads.
  virtual std::vector<std::string> korunanlar() const { return {}; }
  // Called by a job once every batch is read: throws DisariHatasi "kaynak_degisti" when the
  // file the source read changed meanwhile.
  virtual void degismedi() const {}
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
  YazimKipi kip(const CsvBicimi& bicim) const override;
  PartiDizisi yazim_partileri(YazimKipi kip) override;
  std::vector<std::string> korunanlar() const override { return {d->yol()}; }
  void degismedi() const override;
  // Raw batches, one per non-empty list, as views of the records (Parti::Tur::kayit); with
  // `bitisik` a list of consecutive numbers comes as the bytes a byte copy writes
  // (Parti::Tur::bayt). A run of consecutive numbers is read with one index call. A number
  // outside the index fails the job with DisariHatasi "diger", a batch the file no longer holds
  // with "kaynak_degisti".
  virtual PartiDizisi kayit_partileri(bool bitisik);

 protected:
  // The header, then kayit_partileri's batches made ready for `kip`.
  PartiDizisi kayitlardan(YazimKipi kip);
};

// Records bas .. son-1 of an index in file order, the header record before them when
// `baslik_kaydi` is set: what a split by rows and a merge write. `d` must outlive the source.
// The batches of a byte copy are the records' bytes read straight from the file.
class AralikKaynagi : public Kaynak {
 public:
  AralikKaynagi(const dizin::Dizin& d, std::int64_t bas, std::int64_t son,
                std::optional<std::int64_t> baslik_kaydi = std::nullopt);
  std::int64_t tahmini_boyut() const override;
  std::optional<std::vector<std::string>> basliklar() const override;
  Dizi<SatirPartisi> partiler() override;
  YazimKipi kip(const CsvBicimi& bicim) const override;
  PartiDizisi yazim_partileri(YazimKipi kip) override;
  std::vector<std::string> korunanlar() const override { return {d_.yol()}; }
  void degismedi() const override;

 private:
  const dizin::Dizin& d_;
  std::int64_t bas_, son_;
  std::optional<std::int64_t> baslik_kaydi_;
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

// How a sorted view uses the machine: source bytes per bucket and the threads of each pass (0:
// chosen from the processor count). Tests and the benchmark make buckets small or fix the
// threads to reach every path.
struct KovaAyari {
  std::int64_t bayt = KOVA_BAYT;
  int isci = 0;
};

// A part of a view order read by a thread of its own: its pages continue from view position `bas`.
struct SiraParcasi {
  std::int64_t bas = 0;
  Dizi<Numaralar> numaralar;
};

// The sorted view: the records of the view in view order, byte for byte, distributed by one pass
// over the file (its ranges on several threads) into on-disk buckets ("kova_<uuid>" in
// gecici_klasor, one file per bucket) and placed bucket by bucket on threads of their own while
// the consumer writes. The batches (views into the bucket being handed out; with `bitisik` the
// bytes a byte copy writes) do all the distributing at the first request; dropping the sequence
// at any point stops the threads and removes the bucket folder.
class SiraliKayitKaynagi : public KayitKaynagi {
 public:
  SiraliKayitKaynagi(std::shared_ptr<dizin::Dizin> d, Dizi<Numaralar> numaralar, std::int64_t toplam,
                     std::optional<std::int64_t> baslik_kaydi, std::filesystem::path gecici_klasor,
                     std::int64_t ilk_veri, Iptal iptal = {}, Ilerleme ilerleme1 = {},
                     std::function<void()> ikinci_asama = {});
  PartiDizisi kayit_partileri(bool bitisik) override;
  // The bucket batches, a byte copy's too.
  PartiDizisi yazim_partileri(YazimKipi kip) override { return kayitlardan(kip); }

  std::filesystem::path gecici_klasor;
  std::int64_t ilk_veri;
  // The view order beyond `numaralar`, in parts read at once: `numaralar` gives the positions
  // from 0 up to the first part's start, each part those up to the next one's start (a page
  // running past it is cut there), the last part the rest. A part that ends early fails the
  // run with DisariHatasi "diger".
  std::vector<SiraParcasi> ek_parcalar;
  KovaAyari kova;

 private:
  Iptal iptal_;
  Ilerleme ilerleme1_;
  std::function<void()> ikinci_;
  bool kullanildi_ = false;  // a source serves one run
};

// Removes a folder with its contents; never throws. A missing folder is no error; any other
// failure logs "kova klasoru silinemedi errno=%s".
void klasoru_sil(const std::filesystem::path& klasor) noexcept;

// The data records of the whole file `d` in file order as an export source, the header record
// first when `ilk_veri` is 1 and the file has one.
std::unique_ptr<Kaynak> dosya_kaynagi(std::shared_ptr<dizin::Dizin> d, std::int64_t ilk_veri);

// The records of the query engine's current view of `d` (`s` built over it) as an export source,
// in view order, the header record first when `ilk_veri` is 1 and the file has one: pages of
// PARTI record numbers come through a page cursor of `s`, which the source owns, so drop the
// source before `s` is closed. No query engine (null) or no view yet gives an empty view. With
// `sirali` (a sorted view) they are placed through the sorted view's buckets in `gecici_klasor`,
// the rest of the order read in parts at once (sira_parcasi_sayisi), `iptal`, `ilerleme1`,
// `ikinci_asama` and `kova` serving it as there. Every export of a view (the document's, the
// benchmark's) builds its source here.
std::unique_ptr<Kaynak> gorunum_kaynagi(std::shared_ptr<dizin::Dizin> d, const sorgu::Sorgu* s, std::int64_t ilk_veri,
                                        bool sirali, std::filesystem::path gecici_klasor = {}, Iptal iptal = {},
                                        Ilerleme ilerleme1 = {}, std::function<void()> ikinci_asama = {},
                                        KovaAyari kova = {});

// ---------------------------------------------------------------------------------------------
// Write modes

// The write mode for the records of `d` in `bicim`.
YazimKipi yazim_kipi(const dizin::Dizin& d, const CsvBicimi& bicim);

// ---------------------------------------------------------------------------------------------
// CSV export

// How a CSV export uses the machine: the threads that turn records into another format for the
// target (1: the writing thread itself; 0: chosen from the processor count). Tests and the
// benchmark fix it to reach every path.
struct CsvAyari {
  int donusturucu = 0;
};

// Writes `kaynak` to `hedef` in `bicim`. Throws DisariHatasi "kaynak_hedef", "yer", "iptal" (or
// the source's own); any other error passes through after the temporary file is deleted.
Sonuc csv_aktar(Kaynak& kaynak, const std::string& hedef, const CsvBicimi& bicim = {},
                const std::vector<std::string>& korunanlar = {}, const Ilerleme& ilerleme = {},
                const Iptal& iptal = {}, const CsvAyari& ayar = {});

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
                  const std::vector<turler::Tur>& sutun_turleri, const std::vector<std::string>& korunanlar = {},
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

// True when `klasor` holds an entry a split into parts named after `govde` (already made safe by
// guvenli_ad) could replace: "<govde>_*.csv" with the base name cut as either split cuts it,
// letter case ignored. A folder that cannot be read holds none.
bool bol_parcasi_var(const std::filesystem::path& klasor, const std::string& govde);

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

// The merge of files by path, as the interface runs it: progress and cancel in, the merge's
// result out.
using BirlestirmeIslevi = std::function<Sonuc(const Ilerleme& ilerleme, const Iptal& iptal)>;

// The job function of a merge of `yollar` (in this order, repeats allowed) into `hedef`. It
// touches nothing until called. Its progress is the first half while indexing (by bytes), the
// second while writing (by data records). Fails with DisariHatasi "utf16" (the input's file name), "iptal", or the
// engine's codes; an operating-system error passes out unchanged. The inputs and `korunanlar`
// (paths that must never be replaced, such as the open document's) are refused as the target.
// Every index it opened is closed on every way out.
BirlestirmeIslevi birlestirme_isi(std::vector<std::string> yollar, std::string hedef, CsvBicimi bicim, bool baslik,
                                  std::vector<std::string> korunanlar = {});

}  // namespace orvantis::disari
