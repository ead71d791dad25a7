#pragma once
// One open file as the engine sees it, without threads of its own and without Qt: the record
// index and the column description of its first records, the query object (made by the first
// job that needs DuckDB), the UTF-8 query copy, the temporary copy and spill folders, the
// progress of the running job and the opening of SQL sessions. Each job kind runs from a typed
// request on the caller's thread and returns its typed result (or, through yap(), the job's kind
// with its result or one typed error). The interface's document queues these calls on its worker;
// the benchmark, the self-check and the tests call them directly.
//
// Threads: one job at a time (the running job's progress is one value), on any thread; the
// index pass, searches, page reads and progress may run beside it on other threads. Once
// kapat() has been called no further job runs; a job still running then closes the query
// object and removes the copies itself as it ends.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/iptal.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::sql {
class SqlOturumu;
}

namespace orvantis::belge_oturumu {

// Records read for the column sample.
inline constexpr std::int64_t ORNEK_KAYIT = 1000;
// Rows of the sample kept in `ornek`.
inline constexpr std::size_t ORNEK_SATIR = 50;

using iptal::Ilerleme;
using iptal::Iptal;

// How the index pass ended. A pass that did not complete keeps the records read until then.
enum class DizinSonu {
  SURUYOR,         // not started yet, or still running
  TAMAM,           // every record indexed
  IPTAL,           // cancelled
  OKUNAMADI,       // reading the file failed
  KAYNAK_DEGISTI,  // the file shrank, grew or was replaced while the pass read it
  HATA,            // an unexpected error ended the pass
};

// Result of a view job: the view's row count and the engine's number of that view, by which
// page and position reads name it.
struct GorunumSonucu {
  std::int64_t satir = 0;
  std::int64_t gorunum_no = 0;
};

// Result of a statistics job: the column and its statistics.
struct IstatistikSonucu {
  std::int64_t sutun = 0;
  sorgu::Istatistik istatistik;
};

// Result of a preparation job: the file DuckDB reads (the open file or its UTF-8 query copy).
struct HazirlikSonucu {
  std::optional<std::filesystem::path> kaynak;
};

// A search's match as a table cell: the row in file order (record - ilk_veri) or, in a view,
// the record's position in the view; the 0-based column.
struct Hucre {
  std::int64_t satir = 0;
  std::int64_t sutun = 0;
  bool operator==(const Hucre&) const = default;
};

// Which records an export writes: the whole file, the current filtered view (file order), or
// the current sorted view.
enum class Kapsam { DOSYA, GORUNUM, SIRALI };
// "dosya", "gorunum", "sirali".
const char* kapsam_metni(Kapsam k);

// The progress of a job's running stage: where it comes from (the program's own code, or the
// DuckDB statement running on the query object's connection) and the band of the whole job it
// fills.
struct Asama {
  enum class Kaynak { KENDI, DUCKDB };
  Kaynak kaynak = Kaynak::KENDI;
  double bas = 0, son = 100;
  double yuzde = -1.0;  // the own code's last figure mapped into the band; -1 in a DuckDB stage
  static Asama basla(Kaynak kaynak, double bas, double son);
  // The own code's `yapilan` of `toplam` (1.0 when toplam is 0), not limited to the band.
  void ilerle(std::int64_t yapilan, std::int64_t toplam);
  // The whole job's percentage, given DuckDB's figure for the running statement (-1: none).
  double oku(double duckdb) const;
};

// The job kinds, one per request.
enum class IsTuru { GORUNUM, ISTATISTIK, HAZIRLIK, CSV, EXCEL, DONUSTURME, BOLME };
// The job's name, which marks the running job and opens its log lines: "gorunum",
// "istatistik", "hazirlik", and "disari" for an export, a conversion or a split.
const char* is_adi(IsTuru tur);
// True for an export, a conversion or a split.
bool disari_mi(IsTuru tur);

// The requests. A view of `kosullar` joined by `baglac`, then sorted.
struct GorunumIstegi {
  std::vector<sorgu::Kosul> kosullar{};
  std::optional<sorgu::Siralama> siralama{};
  sorgu::Baglac baglac = sorgu::Baglac::ve;
};
// The statistics of one column; a column outside the file fails with std::out_of_range.
struct IstatistikIstegi {
  std::int64_t sutun = 0;
};
// The query copy when DuckDB's CSV reader cannot read the file (made once).
struct HazirlikIstegi {};
// The records of a scope written to a CSV file.
struct CsvIstegi {
  Kapsam kapsam = Kapsam::DOSYA;
  std::string hedef;
  disari::CsvBicimi bicim{};
};
// The records of a scope written to a workbook (more than one past a sheet's rows).
struct ExcelIstegi {
  Kapsam kapsam = Kapsam::DOSYA;
  std::string hedef;
  std::string sayfa_adi;
};
// The whole file written again in another encoding, delimiter or line end.
struct DonusturmeIstegi {
  std::string hedef;
  disari::CsvBicimi bicim{};
};
// The data records split into files of `parca_satir` records each (when given and not 0), else
// by the value of column `sutun` (none fails with std::invalid_argument).
struct BolmeIstegi {
  std::string klasor;
  std::string ad;
  disari::CsvBicimi bicim{};
  std::optional<std::int64_t> parca_satir{};
  std::optional<std::int64_t> sutun{};
  std::string bos_adi{};
};
using Istek =
    std::variant<GorunumIstegi, IstatistikIstegi, HazirlikIstegi, CsvIstegi, ExcelIstegi, DonusturmeIstegi, BolmeIstegi>;
IsTuru tur(const Istek& istek);

// A finished job's typed result; exports, conversions and splits give the export engine's.
using IsSonucu = std::variant<GorunumSonucu, IstatistikSonucu, HazirlikSonucu, disari::Sonuc>;
// The job that ran, with its result.
struct Biten {
  IsTuru tur = IsTuru::GORUNUM;
  IsSonucu sonuc;
};

// A search for `ifade` from cell (kayit, sutun) forwards or backwards: in file order, or with
// `gorunum_var` in the order of view `gorunum` (the query object's current view when none).
struct AramaIstegi {
  std::string ifade;
  bool duyarli = false;
  bool ileri = true;
  std::int64_t kayit = 0;
  std::int64_t sutun = 0;
  bool gorunum_var = false;
  std::optional<std::int64_t> gorunum{};
};

class BelgeOturumu {
 public:
  // Opens the index over `yol` and reads the column sample from the first records. Errors of
  // the index (DesteklenmeyenKodlama, std::system_error, std::invalid_argument for an unknown
  // forced encoding) reach the caller. `gecici_kopya` is a file the session deletes as it
  // closes; `asil_yol` the user's own file behind it.
  explicit BelgeOturumu(const std::filesystem::path& yol, std::optional<std::string> kodlama = std::nullopt,
                        std::optional<char> ayrac = std::nullopt, bool baslik = true,
                        std::optional<std::filesystem::path> gecici_kopya = std::nullopt,
                        std::optional<std::filesystem::path> asil_yol = std::nullopt);
  // Closes the session when kapat() was not called.
  ~BelgeOturumu();
  BelgeOturumu(const BelgeOturumu&) = delete;
  BelgeOturumu& operator=(const BelgeOturumu&) = delete;

  // The record index (path, size, encoding, delimiter, bilinen(), kayit(), records).
  const std::shared_ptr<dizin::Dizin>& dizin() const { return dizin_; }
  const std::optional<std::string>& zorla_kodlama() const { return zorla_kodlama_; }
  const std::optional<char>& zorla_ayrac() const { return zorla_ayrac_; }
  bool baslik_var() const { return baslik_var_; }
  // The temporary copy deleted on closing; its owner may hand it on by setting none first.
  const std::optional<std::filesystem::path>& gecici_kopya() const { return gecici_kopya_; }
  void gecici_kopya_ayarla(std::optional<std::filesystem::path> yol) { gecici_kopya_ = std::move(yol); }
  const std::optional<std::filesystem::path>& asil_yol() const { return asil_yol_; }
  // Column description from the first ORNEK_KAYIT records (within the first MiB).
  std::int64_t sutun_sayisi() const { return sutun_sayisi_; }
  const std::vector<std::string>& basliklar() const { return basliklar_; }  // not padded
  const std::vector<turler::Tur>& sutun_turleri() const { return sutun_turleri_; }
  const std::vector<dizin::Satir>& ornek() const { return ornek_; }
  // Record number of the first data record: 1 with a header row, else 0.
  std::int64_t ilk_veri() const { return baslik_var_ ? 1 : 0; }
  // The paths no export may replace: the open file and the user's file behind a copy.
  std::vector<std::string> korunanlar() const;
  // XLSX column widths from the sample: longest field (code points, at least 8) + 2, at most 60.
  std::vector<double> sutun_genislikleri() const;

  // The index pass, on the caller's thread, its progress in bytes read of the file's size; logs
  // how it ended.
  DizinSonu dizini_olustur(const Ilerleme& ilerleme = {}, const Iptal& iptal = {});
  bool dizin_tamam() const { return dizin_->kayit().has_value(); }

  // Runs one job (the index must be complete) and returns its result; the engine's errors
  // pass out unchanged (SorguHatasi, DisariHatasi, std::system_error, ...), a cancel as the
  // engine's "iptal". After kapat() every job ends as SorguHatasi "iptal".
  IsSonucu calistir(const Istek& istek, const Iptal& iptal = {});
  // The same job, its errors mapped and logged once as a document job's ("is yapilamadi
  // is=<name> ...").
  is_sonucu::Sonuc<Biten> yap(const Istek& istek, const Iptal& iptal = {});
  // The running job's kind; none while none runs.
  std::optional<IsTuru> calisan() const;
  // The running job's percentage, or -1.0 when none runs or it cannot be told now.
  double ilerleme() const;

  // The file DuckDB reads: the open file, or the UTF-8 query copy once made; none before.
  std::optional<std::filesystem::path> sorgu_kaynagi() const;
  // Reads of view `gorunum` (empty / none before the query object exists and on its errors).
  std::vector<std::int64_t> sayfa(std::int64_t bas, std::int64_t n, std::optional<std::int64_t> gorunum);
  std::optional<std::int64_t> gorunum_konumu(std::int64_t kayit, std::optional<std::int64_t> gorunum);
  // A search; none when nothing was found or it failed (logged), also when cancelled.
  std::optional<Hucre> ara(const AramaIstegi& istek, const Iptal& iptal = {});

  // An SQL session over the complete index (no query copy), its columns named by the header
  // padded to the column count; `gecici_klasor` is its spill folder.
  std::unique_ptr<sql::SqlOturumu> sql_oturumu_ac(const std::filesystem::path& gecici_klasor,
                                                  std::optional<int> is_sayisi = std::nullopt,
                                                  const std::string& bellek = "256MB") const;

  // Closes: no further job, the query object (at once, or by the running job as it ends) with
  // its spill folder, the index, the copies. Called again, does nothing.
  void kapat();
  bool kapandi() const { return kapandi_.load(std::memory_order_acquire); }

 private:
  IsSonucu is_(const GorunumIstegi& r, const Iptal& iptal);
  IsSonucu is_(const IstatistikIstegi& r, const Iptal& iptal);
  IsSonucu is_(const HazirlikIstegi& r, const Iptal& iptal);
  IsSonucu is_(const CsvIstegi& r, const Iptal& iptal);
  IsSonucu is_(const ExcelIstegi& r, const Iptal& iptal);
  IsSonucu is_(const DonusturmeIstegi& r, const Iptal& iptal);
  IsSonucu is_(const BolmeIstegi& r, const Iptal& iptal);
  std::unique_ptr<disari::Kaynak> kaynak_kur(Kapsam kapsam, const Iptal& iptal);
  void is_bitti_();

  std::shared_ptr<sorgu::Sorgu> sorgu_al() const;
  std::optional<std::filesystem::path> kopya_al() const;
  void sorgu_kur();
  void kopya_kur(const Iptal& iptal);
  void sorgu_kapat_kilitli();
  void asama(Asama::Kaynak k, double bas, double son);
  Ilerleme kendi();

  std::shared_ptr<dizin::Dizin> dizin_;
  std::optional<std::string> zorla_kodlama_;
  std::optional<char> zorla_ayrac_;
  bool baslik_var_;
  std::optional<std::filesystem::path> gecici_kopya_;
  std::optional<std::filesystem::path> asil_yol_;
  std::int64_t sutun_sayisi_ = 1;
  std::vector<std::string> basliklar_;
  std::vector<turler::Tur> sutun_turleri_;
  std::vector<dizin::Satir> ornek_;

  // The query object, its copy and spill folder, and who closes them: kapat() when no job
  // runs, else the last job as it ends.
  mutable std::mutex sorgu_kilidi_;
  std::shared_ptr<sorgu::Sorgu> sorgu_;
  std::optional<std::filesystem::path> sorgu_kopyasi_;
  std::optional<std::filesystem::path> tasma_klasoru_;
  int calisan_is_ = 0;
  bool kapatma_istendi_ = false;
  std::atomic<bool> kapandi_{false};

  // The running job and its stage's progress, published as one value.
  mutable std::mutex ilerleme_kilidi_;
  std::optional<IsTuru> calisan_;
  Asama asama_;
};

}  // namespace orvantis::belge_oturumu
