#pragma once
// The program's one main window: the empty-state page or the table of the one open document,
// the menus, the status bar, opening and closing files (with the UTF-16/32 conversion), the
// document's signals and the job state, messages of a second instance and closing.
//
// It routes: each command checks readiness and hands its work to the piece that owns it: the
// filter and sort with their rollback (gorunum_durumu), the search (the bar and tablo_aramasi),
// the conversions (donusum_isleri), the column widths (genislik_olcumu), an export's target
// (disari_hedefi) and the document's jobs (belge). Its commands are grouped by file:
// ana_pencere.cpp the frame, menus, status bar, job state and closing; _dosya opening and
// closing files; _veri sort, filter and statistics; _arama search, go-to-row and copy; _disari
// export, split, merge and SQL.
//
// Job state `_is`, the one long piece of work the window tracks:
//   YOK      nothing runs
//   DIZIN    the open document's index pass (from a successful open to dizin_bitti)
//   SORGU    one document job (view, statistics, preparation, export, split); the progress
//            poll runs exactly then; entered only from YOK through _sorgu_basladi
//   DONUSUM  the copy of a UTF-16/32 file to UTF-8; no document is open meanwhile
// The job indicator is visible exactly while `_is` is not YOK.
//
// Stale signals: every document signal carries the document's number; a handler drops it
// unless that is the open document's no() (never compared by address).
//
// Nested loops: "ac", "kapat", the first file and a finished conversion wait while a modal
// dialog runs and then run in order; "kapat" and the end of the session first reject the
// dialogs. A command that ran a dialog asks _belge_hazir(no) before it goes on.
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/donusum_isleri.h"
#include "orvantis/arayuz/gorunum_durumu.h"
#include "orvantis/arayuz/is.h"
#include "orvantis/diller.h"
#include "orvantis/sistem/sorgu.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QHeaderView;

namespace orvantis::tek_ornek {
struct Mesaj;
}
namespace orvantis::tablo_modeli {
class TabloModeli;
}
namespace orvantis::tablo_gorunumu {
class TabloGorunumu;
}
namespace orvantis::is_gostergesi {
class IsGostergesi;
}
namespace orvantis::arama_cubugu {
class AramaCubugu;
}
namespace orvantis::bos_durum {
class BosDurum;
}
namespace orvantis::tablo_aramasi {
class TabloAramasi;
}
namespace orvantis::genislik_olcumu {
class GenislikOlcumu;
}
namespace orvantis::ilerleme_yoklamasi {
class IlerlemeYoklamasi;
}

namespace orvantis::ana_pencere {

// Entries of the Encoding and Delimiter submenus; none = automatic detection.
inline const std::array<std::optional<std::string>, 4> KODLAMALAR = {std::nullopt, "utf-8", "cp1254", "cp1252"};
inline constexpr std::array<std::optional<char>, 5> AYRACLAR = {std::nullopt, ';', ',', '\t', '|'};
// A delimiter's name inside interface-text keys ("ayrac.secim.", "ayrac.ad."); none when it
// has no name.
std::optional<std::string> ayrac_adi(char ayrac);
inline constexpr int AZAMI_KOPYA_HUCRE = 100000;
inline constexpr int SATIR_YUKSEKLIGI = 22;
inline constexpr int IS_YOKLAMA_MS = 250;

// The product's name, the title of a window with no file open.
QString urun_adi();
// A path from its text and back, UTF-8 on every system.
std::filesystem::path yol_of(const QString& s);
QString metin_of(const std::filesystem::path& p);

// Display name of an encoding: "utf-8" -> "UTF-8", "cp1254" -> "Windows-1254", else unchanged.
QString kodlama_adi(const QString& kod);
// Size class for the log: "<1MB", "<100MB", "<1GB", "<10GB", ">=10GB".
std::string boyut_sinifi(std::uint64_t bayt);

// The job state `_is`; its states are described at the top of this file.
enum class IsDurumu { YOK, DIZIN, SORGU, DONUSUM };

// How a file is opened: the reading choices a reopen keeps, the name shown, and for the UTF-8
// copy of a converted file the copy (deleted with the document) and the user's own file.
struct AcmaSecenekleri {
  std::optional<std::string> kodlama = std::nullopt;  // forced encoding; none: detected
  std::optional<char> ayrac = std::nullopt;           // forced delimiter; none: detected
  bool baslik = true;                                 // the first record names the columns
  std::optional<QString> gorunen_ad = std::nullopt;   // none or empty: the file's own name
  std::optional<std::filesystem::path> gecici_kopya = std::nullopt;
  std::optional<std::filesystem::path> asil_yol = std::nullopt;
};

using Filtre = gorunum_durumu::Filtre;
using donusum_isleri::DonusumSonucu;

class AnaPencere : public QMainWindow {
  Q_OBJECT

 public:
  AnaPencere();
  ~AnaPencere() override;

  // --- state, read by every command -------------------------------------------------------
  belge::Belge* belge() const { return belge_; }
  tablo_modeli::TabloModeli* model() const { return model_; }
  IsDurumu is_durumu() const { return _is; }
  // Conversions started whose outcome has not come back yet, replaced ones included.
  std::size_t donusum_sayisi() const { return donusumler_->sayi(); }
  const std::optional<Filtre>& filtre() const { return gorunum_.filtre(); }
  const std::optional<sorgu::Siralama>& siralama() const { return gorunum_.siralama(); }

  // --- opening and closing ----------------------------------------------------------------
  bool dosya_ac(const QString& yol, const AcmaSecenekleri& secenekler = {});
  void dosyayi_kapat();
  // The first file of the command line; waits while a modal dialog runs.
  void ilk_dosyayi_ac(const QString& yol);
  // A column's name and a row's file row number as the table shows them.
  QString sutun_adi(int s) const;
  std::int64_t dosya_satiri(int satir) const;

  // --- edges ------------------------------------------------------------------------------
  void dis_mesaj(const tek_ornek::Mesaj& m);
  void ayarlar_ac();
  void hakkinda_ac();
  void yardim_ac(const QString& konu);
  void log_klasoru_ac();
  // Closes with an exit reason; rejects any open dialog first.
  void kapat(const QString& sebep);

  // --- commands of the data, export and search windows (filled by their own code) ---------
  void sirala(bool artan);
  void sirala(bool artan, int sutun);
  void siralamayi_kaldir();
  void filtre_ac();
  void coklu_filtre_ac();
  void filtreyi_kaldir();
  void istatistik_ac();
  void ara(bool ileri);
  void satira_git();
  void kopyala();

 signals:
  void dosya_acildi(const QString& yol);

 protected:
  void closeEvent(QCloseEvent* olay) override;
  // Menus send status tips as they are hovered; an empty one would wipe the message area,
  // whose message stays until the next one replaces it.
  bool event(QEvent* olay) override;
  void dragEnterEvent(QDragEnterEvent* olay) override;
  void dropEvent(QDropEvent* olay) override;

 private:
  // --- numbers and messages ---------------------------------------------------------------
  QString _sayi(double n) const;
  void _sorun(const QString& metin);

  // --- readiness and jobs, for the commands ----------------------------------------------
  // A data command may start a document job now (shows "durum.taraniyor_bekle" while the
  // index is incomplete).
  bool _hazir();
  // After a dialog: the document numbered `no` is still the open one and ready (silent).
  bool _belge_hazir(std::uint64_t no) const;
  // A document job starts: the job state, and the status bar no longer speaks of the last one.
  void _sorgu_basladi(const QString& metin);
  // Asks the document for the view of the (filter, sort) pair in force.
  void _gorunum_iste(const QString& metin);
  // Neither filter nor sort remains: file order at once, no job.
  void _dosya_sirasi();
  QString _yardim_konusu() const;

  // --- commands reached only through the window's own menus, keys and signals ------------
  void ac_iletisim();
  void _sorun_baslikli(const QString& baslik, const QString& metin);
  // The one readiness rule: a document with data, its index complete and its pass's end
  // arrived, and no job running.
  bool _hazir_mi() const;
  bool _veri_var() const;
  int _sutun() const;
  void _sorgu_bitti();
  void one_getir();
  void _baslik_tiklandi(int sutun);
  void _istatistik_goster(const belge::IstatistikSonucu& sonuc);
  void disari_ac(disari_penceresi::Tur tur);
  void bol_ac();
  void _disari_bitti(const disari::Sonuc& sonuc);
  // Refuses a protected export target with the title of the job that would have written it.
  void _hedef_reddedildi(disari_penceresi::Tur tur, const QString& metin);
  // Where an export or split is suggested: the folder of the user's file (never a temporary
  // copy's) and its name without the last extension. Need an open document.
  QString _varsayilan_klasor() const;
  QString _kok_ad() const;
  void birlestir_ac();
  void sql_ac();
  void bul();
  void _durumu_guncelle();
  void _eylemleri_guncelle();

  QAction* _eylem(QMenu* menu, const char* anahtar, std::function<void()> islev,
                  const QList<QKeySequence>& kisayol = {}, const diller::Alanlar& alanlar = {});
  void _menu_kur();
  void _son_menuyu_doldur();
  // The open document's options, to be changed and handed to _yeniden_ac.
  AcmaSecenekleri _secenekler() const;
  // Opens the open document's file again with `secenekler`; on failure the document stays.
  void _yeniden_ac(const AcmaSecenekleri& secenekler);
  void _baslik_degisti(bool isaretli);
  void _utf16_sor(const QString& p);
  void _donusum_sonucu(int no, const DonusumSonucu& sonuc);
  void _dizin_ilerledi(quint64 no, qint64 okunan, qint64 boyut);
  void _dizin_bitti(quint64 no, bool tamam);
  // Why the open document's pass stopped short of the end, as the status bar says it.
  QString _dizin_durdu_metni() const;
  void _is_bitti(quint64 no, const belge::IsSonucu& sonuc);
  void _gorunum_geldi(const belge::GorunumSonucu& g);
  void _is_hatasi(quint64 no, belge::IsTuru tur, const is_sonucu::Hata& hata);
  bool _eski_sinyal(quint64 no) const;
  // The one writer of the job state: the indicator, the progress poll and the enabling follow it.
  void _is_ayarla(IsDurumu yeni, const QString& metin = {});
  // The header's sort indicator shows the sort in force.
  void _siralama_gostergesi();
  void _isi_iptal_et();
  // Runs `is` now, or after the modal dialogs have closed, in order.
  void _modal_sonra(std::function<void()> is);
  void _bekleyenleri_calistir();
  void _diyaloglari_kapat();
  // What closing the window does: conversions cancelled, the document closed, the geometry
  // kept, the exit line written.
  void _kapanis();

  // Widgets and the menu entries whose state changes; each carries its member's name as its
  // object name.
  bos_durum::BosDurum* bos = nullptr;
  QWidget* tablo_sayfasi = nullptr;
  arama_cubugu::AramaCubugu* arama = nullptr;
  tablo_gorunumu::TabloGorunumu* tablo = nullptr;
  QStackedWidget* yigin = nullptr;
  QLabel* satir_etiketi = nullptr;
  is_gostergesi::IsGostergesi* is_gostergesi = nullptr;
  QLabel* kodlama_etiketi = nullptr;

  // Menu entries whose state changes.
  QMenu* son_menu = nullptr;
  QMenu* disari_menu = nullptr;
  QAction *kapat_eylemi = nullptr, *kopyala_eylemi = nullptr, *bul_eylemi = nullptr, *sonraki_eylemi = nullptr,
          *onceki_eylemi = nullptr, *git_eylemi = nullptr, *baslik_eylemi = nullptr;
  QMenu *kodlama_menu = nullptr, *ayrac_menu = nullptr;
  QActionGroup *kodlama_grubu = nullptr, *ayrac_grubu = nullptr;
  QAction *artan_eylemi = nullptr, *azalan_eylemi = nullptr, *siralama_kaldir_eylemi = nullptr,
          *filtre_eylemi = nullptr, *filtre_kaldir_eylemi = nullptr, *istatistik_eylemi = nullptr;
  QAction *disari_csv_eylemi = nullptr, *disari_excel_eylemi = nullptr, *coklu_filtre_eylemi = nullptr,
          *donustur_eylemi = nullptr, *bol_eylemi = nullptr, *birlestir_eylemi = nullptr, *sql_eylemi = nullptr;

  QString _cikis_sebebi;
  // The encoding of the user's UTF-16/32 file whose UTF-8 copy is open ("UTF-16 LE", ...);
  // empty for any other file.
  QString _asil_kodlama;
  // Set by kapat() before it closes the window, cleared by the close event.
  bool _kapanis_bekleniyor = false;
  belge::Belge* belge_ = nullptr;
  tablo_modeli::TabloModeli* model_ = nullptr;
  gorunum_durumu::GorunumDurumu gorunum_;
  IsDurumu _is = IsDurumu::YOK;
  tablo_aramasi::TabloAramasi* arama_destegi_ = nullptr;
  genislik_olcumu::GenislikOlcumu* genislikler_ = nullptr;
  donusum_isleri::Donusumler* donusumler_ = nullptr;
  // The file each conversion copies, by its number, as the user named it.
  std::map<int, QString> _donusum_kaynaklari;
  ilerleme_yoklamasi::IlerlemeYoklamasi* yoklama_ = nullptr;
  std::deque<std::function<void()>> _bekleyenler;
  QTimer* _bekleme_zamanlayici = nullptr;

  // Sort, filter and statistics: the column names as the table shows them.
  QStringList _sutun_adlari() const;
  // A click on a header section flips its sort indicator by itself before sectionClicked; the
  // indicator as it stood at the press is put back, so it always shows the sort of the view
  // on screen (also when the click starts nothing, or its view job fails).
  void _baslik_izle();
  bool _baslik_izleniyor = false;
  std::optional<std::pair<int, Qt::SortOrder>> _basilan_gosterge;

  // The status bar's offer to wrap belongs to the search that made it: the next search, a new
  // search text, closing the bar or going to a row takes it away (the wrap flag stays as it is).
  void _sarma_mesajini_kaldir();
};

}  // namespace orvantis::ana_pencere
