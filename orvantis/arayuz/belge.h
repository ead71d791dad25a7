#pragma once
// One open file in the interface: the Qt adapter of the engine's document session
// (belge_oturumu), which owns the index, the query object, the copies and every job kind. Here
// live only the threads that run the session's calls and the way their outcomes reach the
// windows: the index pass (thread "dizin"), the jobs of its worker (thread "isci": view,
// statistics, preparation for SQL, export, conversion, split, one at a time in queue order
// over the session's one DuckDB connection) and its searches (one thread "arama" each), all
// started through is.h. Results come back only as signals emitted on the interface thread.
//
// Stale signals: every signal carries the document's number no(), unique in the process;
// receivers compare it with their current document's, never the sender's address (a new
// document can take a closed one's freed address). Once kapat() has begun no signal is
// emitted.
//
// Lifetime: the threads co-own everything they use (the session, flags, heartbeat); a thread
// that outlives kapat()'s limits runs on without touching the document. All they send to the
// interface thread passes the document's one gate (is::Kapi), which kapat() closes.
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
#include "orvantis/sistem/belge_oturumu.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::belge {

// The engine's vocabulary of a document, under the names the windows use.
using belge_oturumu::Asama;
using belge_oturumu::disari_mi;
using belge_oturumu::DizinSonu;
using belge_oturumu::GorunumSonucu;
using belge_oturumu::HazirlikSonucu;
using belge_oturumu::Hucre;
using belge_oturumu::is_adi;
using belge_oturumu::IsSonucu;
using belge_oturumu::IstatistikSonucu;
using belge_oturumu::IsTuru;
using belge_oturumu::Kapsam;
using belge_oturumu::kapsam_metni;
using belge_oturumu::ORNEK_KAYIT;
using belge_oturumu::ORNEK_SATIR;

// Heartbeat interval of the interface thread in milliseconds.
inline constexpr int NABIZ_MS = 20;
// Age of the heartbeat from which the workers give way.
inline constexpr std::chrono::milliseconds GECIKME_SINIRI{50};

// The limits of kapat()'s waits: index and search 5 s each, worker 10 s.
struct Sinirlar {
  std::chrono::milliseconds dizin{5000};
  std::chrono::milliseconds arama{5000};
  std::chrono::milliseconds isci{10000};
};

class Belge : public QObject {
  Q_OBJECT

 public:
  // Opens the document's engine session (the index over `yol` and the column sample from the
  // first records). Errors of the index (DesteklenmeyenKodlama, std::system_error,
  // std::invalid_argument for an unknown forced encoding) reach the caller; then nothing stays
  // open. Starts no thread.
  explicit Belge(const std::filesystem::path& yol, std::optional<QString> gorunen_ad = std::nullopt,
                 std::optional<std::string> kodlama = std::nullopt, std::optional<char> ayrac = std::nullopt,
                 bool baslik = true, std::optional<std::filesystem::path> gecici_kopya = std::nullopt,
                 std::optional<std::filesystem::path> asil_yol = std::nullopt);
  // Closes the document when kapat() was not called.
  ~Belge() override;

  // The document's number, unique in the process; every signal carries it.
  std::uint64_t no() const { return no_; }
  // The engine's session of the file, which the document's threads run on.
  const std::shared_ptr<belge_oturumu::BelgeOturumu>& oturum() const { return oturum_; }

  // The record index (path, size, encoding, delimiter, bilinen(), kayit(), records).
  const std::shared_ptr<dizin::Dizin>& dizin() const { return oturum_->dizin(); }
  const std::optional<QString>& gorunen_ad() const { return gorunen_ad_; }
  // The temporary copy the document deletes when it closes; its owner may hand it on to a new
  // document by setting none before kapat().
  const std::optional<std::filesystem::path>& gecici_kopya() const { return oturum_->gecici_kopya(); }
  void gecici_kopya_ayarla(std::optional<std::filesystem::path> yol) { oturum_->gecici_kopya_ayarla(std::move(yol)); }
  const std::optional<std::filesystem::path>& asil_yol() const { return oturum_->asil_yol(); }
  const std::optional<std::string>& zorla_kodlama() const { return oturum_->zorla_kodlama(); }
  const std::optional<char>& zorla_ayrac() const { return oturum_->zorla_ayrac(); }
  bool baslik_var() const { return oturum_->baslik_var(); }
  // Column description from the first ORNEK_KAYIT records (within the first MiB).
  std::int64_t sutun_sayisi() const { return oturum_->sutun_sayisi(); }
  const std::vector<std::string>& basliklar() const { return oturum_->basliklar(); }  // not padded
  const std::vector<turler::Tur>& sutun_turleri() const { return oturum_->sutun_turleri(); }
  const std::vector<dizin::Satir>& ornek() const { return oturum_->ornek(); }
  // Record number of the first data record: 1 with a header row, else 0.
  std::int64_t ilk_veri() const { return oturum_->ilk_veri(); }
  // True once kapat() has begun.
  bool kapali() const;
  // The running job's name; none while no job runs.
  std::optional<std::string> calisan_is() const;

  // Closes: no further signal, cancels the pass, the search and the running job (queued jobs
  // never run), waits for the threads within their limits, closes the session (its query
  // object, index and copies). Called once; never refused. `sinirlar` bounds the waits (tests
  // shorten them).
  void kapat(const Sinirlar& sinirlar = {});

  // Index pass.
  void dizini_baslat();
  bool dizin_tamam() const;
  // Why the pass ended; set on the interface thread just before dizin_bitti.
  DizinSonu dizin_sonu() const;
  void dizini_iptal_et();

  // Jobs; each throws std::runtime_error "dizin bitmeden is yok" before the index is complete.
  void is_iste(belge_oturumu::Istek istek);
  void gorunum_iste(std::vector<sorgu::Kosul> kosullar = {}, std::optional<sorgu::Siralama> siralama = std::nullopt,
                    sorgu::Baglac baglac = sorgu::Baglac::ve);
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
  std::vector<std::string> korunanlar() const { return oturum_->korunanlar(); }
  void csv_aktar_iste(Kapsam kapsam, std::string hedef, disari::CsvBicimi bicim);
  void excel_aktar_iste(Kapsam kapsam, std::string hedef, std::string sayfa_adi);
  // The whole file written again in the format `bicim`.
  void donustur_iste(std::string hedef, disari::CsvBicimi bicim);
  void bol_iste(std::string klasor, std::string ad, disari::CsvBicimi bicim,
                std::optional<std::int64_t> parca_satir = std::nullopt,
                std::optional<std::int64_t> sutun = std::nullopt, std::string bos_adi = {});
  // XLSX column widths from the sample: longest field (code points, at least 8) + 2, at most 60.
  std::vector<double> sutun_genislikleri() const { return oturum_->sutun_genislikleri(); }

  // Search from cell (kayit, sutun) forwards or backwards; a new search cancels the previous.
  void ara(const QString& ifade, bool duyarli, bool ileri, std::int64_t kayit, std::int64_t sutun, bool gorunum_var);
  void aramayi_iptal_et();

 signals:
  // Progress of the index pass (bytes read, file size), throttled to 10 a second and the end.
  void dizin_ilerledi(quint64 no, qint64 okunan, qint64 boyut);
  // The pass ended: true complete; false cancelled or failed.
  void dizin_bitti(quint64 no, bool tamam);
  // A job ended with its typed result and its kind. A "gorunum" result's view is the one the
  // document's page and position reads use from then on.
  void is_bitti(quint64 no, const orvantis::belge::IsSonucu& sonuc, orvantis::belge::IsTuru tur);
  // A job failed or was cancelled (the error's iptal()).
  void is_hatasi(quint64 no, orvantis::belge::IsTuru tur, const orvantis::is_sonucu::Hata& hata);
  // A search ended uncancelled: the cell, or none (not found or failed).
  void arama_bitti(quint64 no, const std::optional<orvantis::belge::Hucre>& sonuc);
  // A search ended because the file is no longer the one indexed (instead of arama_bitti).
  void arama_hatasi(quint64 no, const orvantis::is_sonucu::Hata& hata);

 private:
  struct Ortak;
  // Interface thread: a job's outcome (the gate has dropped those of a closed document).
  void teslim_et(is_sonucu::Sonuc<IsSonucu> sonuc, IsTuru tur);

  std::uint64_t no_;
  std::optional<QString> gorunen_ad_;
  std::shared_ptr<belge_oturumu::BelgeOturumu> oturum_;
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
