#pragma once
// The SQL window: one statement at a time of the user's own SQL over the open file, run on a
// query thread in the document's locked SQL session, its result paged into a table and
// exported to CSV or XLSX on a background job.
//
// Ownership. The session and its spill folder are held by a shared pointer (Oturum) whose last
// owner closes the session and removes the folder: the window, the statement running now and
// the export job each hold one. Closing the window stops what runs and waits a limited time;
// whatever is still running then keeps the session until it ends, and nothing it reports
// reaches a closed window.
//
// States of the window (calisiyor_): idle, or running exactly one of a statement (isi_) and an
// export (disari_isi_). The table keeps the last SELECT result; while a statement runs the
// model reads no page it has not cached (the statement may be replacing the result table). After
// a statement that ran but gave no new SELECT result the result table is read again (it may have
// been dropped, replaced or changed by the statement): the model is rebuilt or removed when its
// columns or row count changed, else kept with its pages read again, so the table stays where
// it was. A refused, failed or cancelled statement leaves the result table and the table as they
// were.
#include <QAbstractTableModel>
#include <QDialog>
#include <QLocale>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/is.h"
#include "orvantis/arayuz/satir_basligi.h"
#include "orvantis/sistem/belge_oturumu.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_sql.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sql.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orvantis::ilerleme_yoklamasi {
class IlerlemeYoklamasi;
}
namespace orvantis::belge {
class Belge;
}
namespace orvantis::tablo_gorunumu {
class TabloGorunumu;
}

Q_DECLARE_METATYPE(orvantis::sql::SqlSonucu)

namespace orvantis::sql_penceresi {

// Rows per page that the model reads from the session.
inline constexpr std::int64_t SAYFA = 512;
// A miss that finds more than this many pages cached empties the cache first.
inline constexpr std::size_t AZAMI_SAYFA = 64;
// How long closing waits for the query thread and for the export job, each.
inline constexpr std::chrono::milliseconds BEKLEME{10000};

// The session with its spill folder. The last owner closes the session and then removes the
// folder ("sql gecici klasoru silinemedi errno=%s" when that fails for another reason than a
// missing folder).
using Oturum = std::shared_ptr<sql::SqlOturumu>;

// Opens the locked session (sql::SqlOturumu's arguments) as an Oturum. When opening fails, the
// spill folder that the session may have made is removed and the error passes on.
Oturum oturum_ac(const std::filesystem::path& kaynak_yol, std::string_view ayrac, bool baslik_var, bool cok_satirli,
                 const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi = std::nullopt,
                 const std::string& bellek = "256MB");
// The same over the open file's complete index (the session reads the records through it, in
// any encoding, so no query copy is needed).
Oturum oturum_ac(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var,
                 const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi = std::nullopt,
                 const std::string& bellek = "256MB");

// The session the open document's engine session opens over its complete index.
Oturum oturum_ac(const belge_oturumu::BelgeOturumu& belge, const std::filesystem::path& gecici_klasor);

// A new spill folder name in the data folder's temporary folder (which is created): "sql_" and
// 32 hexadecimal digits. The folder itself is not made.
std::filesystem::path yeni_gecici_klasor();

// The read-only model of one SELECT result: pages of SAYFA rows read on demand through the
// session's reader cursor (interface thread only), at most AZAMI_SAYFA + 1 pages cached.
class SqlModeli : public QAbstractTableModel, public satir_basligi::SatirNumarali {
  Q_OBJECT
 public:
  // `oturum` is not owned and must outlive the model's reads.
  SqlModeli(sql::SqlOturumu* oturum, sql::SqlSonucu sonuc, QObject* ebeveyn = nullptr);

  const sql::SqlSonucu& sonuc() const { return sonuc_; }
  // The largest row label, for the row header's width.
  qint64 en_buyuk_satir_no() const override { return sonuc_.satir; }

  // Qt counts rows in int: a larger result shows its first INT_MAX rows.
  int rowCount(const QModelIndex& ebeveyn = {}) const override;
  int columnCount(const QModelIndex& ebeveyn = {}) const override;
  QVariant data(const QModelIndex& idx, int rol = Qt::DisplayRole) const override;
  QVariant headerData(int bolum, Qt::Orientation yon, int rol = Qt::DisplayRole) const override;

  // The value at a result row and column, or null when the page holds no such cell (a short
  // page or row, a page that could not be read, a page not read while reading is held).
  const sql::Deger* deger(std::int64_t satir, std::int64_t sutun) const;
  // The display text of a value in the interface language.
  QString metin(const sql::Deger& d) const;

  // Reads every page again when next shown (the result table's rows may have changed in place).
  void yenile();

  // While held, a page not yet cached is not read (its cells are empty).
  void okumayi_tut(bool tut) { tutuluyor_ = tut; }
  bool okuma_tutuluyor() const { return tutuluyor_; }

  std::size_t onbellekteki_sayfa() const { return sayfalar_.size(); }

 private:
  sql::SqlOturumu* oturum_;
  sql::SqlSonucu sonuc_;
  QLocale yerel_;
  bool tutuluyor_ = false;
  mutable std::map<std::int64_t, std::vector<sql::Satir>> sayfalar_;
  // Pages whose read failed: logged once, then shown empty until the model is replaced.
  mutable std::set<std::int64_t> okunamayan_;
};

// The outcome of one statement: its result or error, and after anything but a new SELECT
// result the result table as it was read again (none inside when it is gone; none when it was
// not read, or the statement's owner had gone).
struct SqlCikti {
  is_sonucu::Sonuc<sql::SqlSonucu> sonuc;
  std::optional<std::optional<sql::SqlSonucu>> yenilenen;
};

// One statement on a thread of its own named "sql", started by baslat(); its outcome reaches
// `bitti` once on the receiver's thread (an unexpected failure is logged as a thread error and
// reported as "diger"). Destroying the object while the thread runs lets the thread finish
// alone with the session, and its outcome goes nowhere.
class SqlIsi {
 public:
  SqlIsi(Oturum oturum, std::string metin, QObject* alici, std::function<void(SqlCikti)> bitti);
  ~SqlIsi();
  SqlIsi(const SqlIsi&) = delete;
  SqlIsi& operator=(const SqlIsi&) = delete;

  void baslat() { is_.baslat(); }
  // Waits at most `sure` for the thread to end; true when it has ended (or never started).
  bool bekle(std::chrono::milliseconds sure) { return is_.bekle(sure); }
  bool bitti_mi() const { return is_.bitti_mi(); }
  // Cancels this statement: stops it while it runs, keeps it from starting before; reaches no
  // other statement.
  void iptal_et();

 private:
  sql::KesiciJetonu jeton_;
  std::shared_ptr<std::atomic<bool>> sahip_var_;
  is::Is<SqlCikti> is_;
};

// What the window needs of the open document, taken on the interface thread when it opens.
struct BelgeBilgisi {
  QString gorunen_ad;
  std::filesystem::path kaynak;               // the file DuckDB reads when there is no index
  std::shared_ptr<const dizin::Dizin> dizin;  // the open file's complete index, which the session reads
  // The open document's engine session, which opens the SQL session when given.
  std::shared_ptr<const belge_oturumu::BelgeOturumu> belge;
  std::string yol;                            // the open file (UTF-8)
  std::optional<std::string> asil_yol;        // the user's own file behind a converted copy
  std::string ayrac;
  bool baslik_var = true;
  bool cok_satirli = false;
  std::vector<std::string> basliklar;  // cut or padded to the column count
  std::vector<turler::Tur> sutun_turleri;
  std::vector<std::string> korunanlar;
};
BelgeBilgisi belge_bilgisi(const belge::Belge& belge);

// The proposed target beside the user's file: its stem and "_sql.csv" or "_sql.xlsx".
std::string onerilen_hedef(const std::string& kullanici_dosyasi, const std::string& tur);

class SqlPenceresi : public QDialog {
  Q_OBJECT
 public:
  SqlPenceresi(const belge::Belge& belge, QWidget* ebeveyn = nullptr);
  SqlPenceresi(BelgeBilgisi bilgi, QWidget* ebeveyn = nullptr);
  ~SqlPenceresi() override;

  // Runs the editor's statement.
  void calistir();
  // Exports the result shown as CSV or as a workbook.
  void disari_aktar(disari_penceresi::Tur tur);
  void done(int r) override;

  // For tests: the wait limit of closing (BEKLEME unless set).
  void bekleme_ayarla(std::chrono::milliseconds sure) { bekleme_ = sure; }

  SqlModeli* model() const { return model_; }
  bool calisiyor() const;
  const std::filesystem::path& gecici() const { return gecici_; }

 private:
  void kur();
  void calisiyor_(bool evet);
  void ilerleme_(double deger);
  void bitti_(std::int64_t no, SqlCikti cikti);
  void sonucu_yeniden_kur_(const std::optional<std::optional<sql::SqlSonucu>>& yenilenen);
  void model_kur_(std::optional<sql::SqlSonucu> sonuc);
  void genislikleri_kur_();
  void kapat_();
  void iptal_();
  void disari_bitti_(std::int64_t no, is_sonucu::Sonuc<disari::Sonuc> sonuc);

  BelgeBilgisi bilgi_;
  std::filesystem::path gecici_;
  Oturum oturum_;
  std::unique_ptr<SqlIsi> isi_;
  std::unique_ptr<is::Is<disari::Sonuc>> disari_isi_;
  SqlModeli* model_ = nullptr;
  // Numbers the statements and exports; a signal of any but the running one is dropped.
  std::int64_t no_ = 0;
  bool kapandi_ = false;
  std::chrono::milliseconds bekleme_ = BEKLEME;

  QPlainTextEdit* editor_ = nullptr;
  QPushButton* calistir_dugmesi_ = nullptr;
  QPushButton* iptal_dugmesi_ = nullptr;
  QProgressBar* cubuk_ = nullptr;
  QLabel* durum_ = nullptr;
  QPushButton* disari_dugmesi_ = nullptr;
  tablo_gorunumu::TabloGorunumu* tablo_ = nullptr;
  ilerleme_yoklamasi::IlerlemeYoklamasi* yoklama_ = nullptr;
};

// The main window's SQL command: opens the window over `belge` and runs it modally. When the
// session cannot be opened, logs "sql oturumu acilamadi tur=%s", removes the spill folder and
// tells the user ("sql.acilamadi"); returns false then.
bool ac(const belge::Belge& belge, QWidget* ebeveyn);

}  // namespace orvantis::sql_penceresi
