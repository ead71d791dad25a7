#pragma once
// One open file: its record index, the column description of its first records, and the work
// that runs on it in the background: the index pass (thread "dizin"), the jobs of its worker
// (thread "isci": view, statistics, preparation for SQL, export, conversion, split, one at a
// time in queue order over the document's one DuckDB connection) and its searches (one thread
// "arama" each), all started through is.h. Results come back only as signals emitted on the
// interface thread.
//
// Stale signals: every signal carries the document's number no(), unique in the process;
// receivers compare it with their current document's, never the sender's address (a new
// document can take a closed one's freed address). Once kapat() has begun no signal is
// emitted.
//
// Lifetime: the threads co-own everything they use (index, query object, flags, heartbeat);
// a thread that outlives kapat()'s limits runs on without touching the document. All they send
// to the interface thread passes the document's one gate (is::Kapi), which kapat() closes.
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvantis/arayuz/is.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::belge {

// Records read for the column sample.
inline constexpr std::int64_t ORNEK_KAYIT = 1000;
// Heartbeat interval of the interface thread in milliseconds.
inline constexpr int NABIZ_MS = 20;
// Age of the heartbeat from which the workers give way.
inline constexpr std::chrono::milliseconds GECIKME_SINIRI{50};
// Rows of the sample kept in `ornek`.
inline constexpr std::size_t ORNEK_SATIR = 50;

// Result of a "gorunum" job: the view's row count and the engine's number of that view. The
// document pins its page and position reads to the view it last delivered.
struct GorunumSonucu {
  std::int64_t satir = 0;
  std::int64_t gorunum_no = 0;
};

// Result of an "istatistik" job: the column and its statistics.
struct IstatistikSonucu {
  std::int64_t sutun = 0;
  sorgu::Istatistik istatistik;
};

// A search's match as a table cell: the row in file order (record - ilk_veri) or, while the
// table shows a view, the record's position in the view; the 0-based column.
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

// The limits of kapat()'s waits: index and search 5 s each, worker 10 s.
struct Sinirlar {
  std::chrono::milliseconds dizin{5000};
  std::chrono::milliseconds arama{5000};
  std::chrono::milliseconds isci{10000};
};
// Tests may shorten the limits; none restores the defaults.
void sinirlari_sabitle(std::optional<Sinirlar> sinirlar);

// The progress of a job's running stage: where it comes from (the program's own code, or the
// DuckDB statement running on the document's connection) and the band of the whole job it fills.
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

// Result of a "hazirlik" job: the file DuckDB reads (the open file or its UTF-8 query copy).
struct HazirlikSonucu {
  std::optional<std::filesystem::path> kaynak;
};

// The document's jobs; their names ("gorunum", "istatistik", "hazirlik", "disari") name the
// running job and open its log lines.
enum class IsTuru { GORUNUM, ISTATISTIK, HAZIRLIK, DISARI };
const char* is_adi(IsTuru tur);

// How the index pass ended. A pass that did not complete keeps the records read until then.
enum class DizinSonu {
  SURUYOR,         // not started yet, or still running
  TAMAM,           // every record indexed
  IPTAL,           // cancelled by dizini_iptal_et or kapat
  OKUNAMADI,       // reading the file failed
  KAYNAK_DEGISTI,  // the file shrank, grew or was replaced while the pass read it
  HATA,            // an unexpected error ended the pass
};

// A finished job's typed result; the alternative tells the job.
using IsSonucu = std::variant<GorunumSonucu, IstatistikSonucu, HazirlikSonucu, disari::Sonuc>;

class Belge : public QObject {
  Q_OBJECT

 public:
  // Opens the index over `yol` and reads the column sample from the first records. Errors of
  // the index (DesteklenmeyenKodlama, std::system_error, std::invalid_argument for an unknown
  // forced encoding) reach the caller; then nothing stays open. Starts no thread.
  explicit Belge(const std::filesystem::path& yol, std::optional<QString> gorunen_ad = std::nullopt,
                 std::optional<std::string> kodlama = std::nullopt, std::optional<char> ayrac = std::nullopt,
                 bool baslik = true, std::optional<std::filesystem::path> gecici_kopya = std::nullopt,
                 std::optional<std::filesystem::path> asil_yol = std::nullopt);
  // Closes the document when kapat() was not called.
  ~Belge() override;

  // The document's number, unique in the process; every signal carries it.
  std::uint64_t no() const { return no_; }

  // The record index (path, size, encoding, delimiter, bilinen(), kayit(), records).
  const std::shared_ptr<dizin::Dizin>& dizin() const { return dizin_; }
  const std::optional<QString>& gorunen_ad() const { return gorunen_ad_; }
  // The temporary copy the document deletes when it closes; its owner may hand it on to a new
  // document by setting none before kapat().
  const std::optional<std::filesystem::path>& gecici_kopya() const { return gecici_kopya_; }
  void gecici_kopya_ayarla(std::optional<std::filesystem::path> yol) { gecici_kopya_ = std::move(yol); }
  const std::optional<std::filesystem::path>& asil_yol() const { return asil_yol_; }
  const std::optional<std::string>& zorla_kodlama() const { return zorla_kodlama_; }
  const std::optional<char>& zorla_ayrac() const { return zorla_ayrac_; }
  bool baslik_var() const { return baslik_var_; }
  // Column description from the first ORNEK_KAYIT records (within the first MiB).
  std::int64_t sutun_sayisi() const { return sutun_sayisi_; }
  const std::vector<std::string>& basliklar() const { return basliklar_; }  // not padded
  const std::vector<turler::Tur>& sutun_turleri() const { return sutun_turleri_; }
  const std::vector<dizin::Satir>& ornek() const { return ornek_; }
  // Record number of the first data record: 1 with a header row, else 0.
  std::int64_t ilk_veri() const { return baslik_var_ ? 1 : 0; }
  // True once kapat() has begun.
  bool kapali() const;
  // The running job's name; none while no job runs.
  std::optional<std::string> calisan_is() const;

  // Closes: no further signal, cancels the pass, the search and the running job (queued jobs
  // never run), waits for the threads within their limits, closes the query object and the
  // index, deletes the copies. Called once; never refused.
  void kapat();

  // Index pass.
  void dizini_baslat();
  bool dizin_tamam() const;
  // Why the pass ended; set on the interface thread just before dizin_bitti.
  DizinSonu dizin_sonu() const;
  void dizini_iptal_et();

  // Jobs; each throws std::runtime_error "dizin bitmeden is yok" before the index is complete.
  void gorunum_iste(std::vector<sorgu::Kosul> kosullar = {}, std::optional<sorgu::Siralama> siralama = std::nullopt,
                    std::string baglac = "VE");
  void istatistik_iste(std::int64_t sutun);
  void hazirlik_iste();
  // Cancels the running job only; a cancel while idle is dropped.
  void isi_iptal_et();
  // The file DuckDB reads: the open file, or the UTF-8 query copy once made; none before.
  std::optional<std::filesystem::path> sorgu_kaynagi() const;
  // The running job's percentage, or -1.0 when none runs or it cannot be told now.
  double is_ilerlemesi() const;

  // Reads of the view this document last delivered in a "gorunum" result (interface thread).
  // Empty / none before any view, on a query-engine error.
  std::vector<std::int64_t> sayfa(std::int64_t bas, std::int64_t n);
  std::optional<std::int64_t> gorunum_konumu(std::int64_t kayit);

  // Exports, conversions and splits ("disari" jobs).
  std::vector<std::string> korunanlar() const;
  void csv_aktar_iste(Kapsam kapsam, std::string hedef, disari::CsvBicimi bicim);
  void excel_aktar_iste(Kapsam kapsam, std::string hedef, std::string sayfa_adi);
  void bol_iste(std::string klasor, std::string ad, disari::CsvBicimi bicim,
                std::optional<std::int64_t> parca_satir = std::nullopt,
                std::optional<std::int64_t> sutun = std::nullopt, std::string bos_adi = {});
  // XLSX column widths from the sample: longest field (code points, at least 8) + 2, at most 60.
  std::vector<double> sutun_genislikleri() const;

  // Search from cell (kayit, sutun) forwards or backwards; a new search cancels the previous.
  void ara(const QString& ifade, bool duyarli, bool ileri, std::int64_t kayit, std::int64_t sutun, bool gorunum_var);
  void aramayi_iptal_et();

 signals:
  // Progress of the index pass (bytes read, file size), throttled to 10 a second and the end.
  void dizin_ilerledi(quint64 no, qint64 okunan, qint64 boyut);
  // The pass ended: true complete; false cancelled or failed.
  void dizin_bitti(quint64 no, bool tamam);
  // A job ended with its typed result. A "gorunum" result's view is the one the document's
  // page and position reads use from then on.
  void is_bitti(quint64 no, const orvantis::belge::IsSonucu& sonuc);
  // A job failed or was cancelled (the error's iptal()).
  void is_hatasi(quint64 no, orvantis::belge::IsTuru tur, const orvantis::is_sonucu::Hata& hata);
  // A search ended uncancelled: the cell, or none (not found or failed).
  void arama_bitti(quint64 no, const std::optional<orvantis::belge::Hucre>& sonuc);

 private:
  struct Ortak;
  void is_ekle(IsTuru tur, std::function<IsSonucu(const is::Iptal&)> islev, bool duckdb_gerekli);
  // Interface thread: a job's outcome (the gate has dropped those of a closed document).
  void teslim_et(is_sonucu::Sonuc<IsSonucu> sonuc, IsTuru tur);

  std::uint64_t no_;
  std::shared_ptr<dizin::Dizin> dizin_;
  std::optional<QString> gorunen_ad_;
  std::optional<std::filesystem::path> gecici_kopya_;
  std::optional<std::filesystem::path> asil_yol_;
  std::optional<std::string> zorla_kodlama_;
  std::optional<char> zorla_ayrac_;
  bool baslik_var_;
  std::int64_t sutun_sayisi_ = 1;
  std::vector<std::string> basliklar_;
  std::vector<turler::Tur> sutun_turleri_;
  std::vector<dizin::Satir> ornek_;
  std::shared_ptr<Ortak> o_;
  // The threads and the gate all they send passes; interface thread only.
  std::shared_ptr<is::Kapi> kapi_;
  std::unique_ptr<is::Sira<IsSonucu>> isci_;
  std::unique_ptr<is::Is<DizinSonu>> dizin_is_;
  std::unique_ptr<is::Is<std::optional<Hucre>>> arama_is_;
  bool dizin_iptal_ = false;
  DizinSonu dizin_sonu_ = DizinSonu::SURUYOR;
  QTimer* nabiz_zamanlayici_ = nullptr;
  std::optional<std::int64_t> alinan_gorunum_;  // the view number last delivered here
  bool kapatildi_ = false;
};

}  // namespace orvantis::belge

Q_DECLARE_METATYPE(orvantis::belge::GorunumSonucu)
Q_DECLARE_METATYPE(orvantis::belge::IstatistikSonucu)
Q_DECLARE_METATYPE(orvantis::belge::Hucre)
Q_DECLARE_METATYPE(std::optional<orvantis::belge::Hucre>)
Q_DECLARE_METATYPE(orvantis::disari::Sonuc)
Q_DECLARE_METATYPE(orvantis::belge::IsSonucu)
Q_DECLARE_METATYPE(orvantis::belge::IsTuru)
Q_DECLARE_METATYPE(orvantis::is_sonucu::Hata)
