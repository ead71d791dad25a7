/*
 * The main window: it holds the menus, a stack that switches between the empty page and the table
 * page, and a status bar with the row count, the job indicator and the encoding label. One open
 * document (belge_) and its model feed the table. Every document signal carries the document's
 * number, and signals from a document that has since closed or been replaced are dropped. A single
 * job state (_is) decides the indicator, whether progress is polled, and which actions are
 * enabled. Work that must not run under a dialog is queued and run in order by a 100 ms timer.
 * Both close paths meet in _kapanis.
 */
#include "orvantis/arayuz/ana_pencere.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/ayarlar_penceresi.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/genislik_olcumu.h"
#include "orvantis/arayuz/hakkinda.h"
#include "orvantis/arayuz/ilerleme_yoklamasi.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/tablo_aramasi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/ayar.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/paket.h"
#include "orvantis/tek_ornek.h"
#include "orvantis/urun.h"
#include "orvantis/yollar.h"

namespace orvantis::ana_pencere {

using metinler::D;

namespace fs = std::filesystem;

namespace {

// Converts to a UTF-8 std::string.
std::string u8(const QString& s) { return s.toStdString(); }

}  // namespace

// Built from the view's data and size, so no terminating null is needed.
QString urun_adi() { return QString::fromUtf8(urun::URUN_ADI.data(), static_cast<qsizetype>(urun::URUN_ADI.size())); }

// Goes through std::u8string so the path is read as UTF-8 on every platform, not in the local
// narrow encoding.
fs::path yol_of(const QString& s) {
  const QByteArray b = s.toUtf8();
  return fs::path(std::u8string(b.begin(), b.end()));
}

// The inverse of yol_of: the path's UTF-8 bytes become a QString.
QString metin_of(const fs::path& p) {
  const auto s = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}

// Returns the suffix used in "ayrac.ad." and "ayrac.secim." message keys. Unknown delimiters give
// nullopt, and the status bar then falls back to "virgul".
std::optional<std::string> ayrac_adi(char ayrac) {
  switch (ayrac) {
    case ';':
      return "noktali_virgul";
    case ',':
      return "virgul";
    case '\t':
      return "sekme";
    case '|':
      return "dikey";
    default:
      return std::nullopt;
  }
}

// Maps names for display, e.g. "cp1254" becomes "Windows-1254" and "utf-8" becomes "UTF-8". Other
// names pass through unchanged.
QString kodlama_adi(const QString& kod) {
  if (kod == QStringLiteral("utf-8")) return QStringLiteral("UTF-8");
  if (kod.startsWith(QStringLiteral("cp"))) return QStringLiteral("Windows-") + kod.mid(2);
  return kod;
}

// The first threshold the size is below wins. For example, 5,000,000 bytes gives "<100MB", and
// exactly 1048576 bytes also gives "<100MB".
std::string boyut_sinifi(std::uint64_t bayt) {
  constexpr std::pair<std::uint64_t, const char*> ESIKLER[] = {
      {1048576ULL, "<1MB"}, {104857600ULL, "<100MB"}, {1073741824ULL, "<1GB"}, {10737418240ULL, "<10GB"}};
  for (const auto& [esik, ad] : ESIKLER)
    if (bayt < esik) return ad;
  return ">=10GB";
}

// ---------------------------------------------------------------------------------------------
// Frame

AnaPencere::AnaPencere() : QMainWindow(nullptr) {
  setWindowTitle(urun_adi());
  setWindowIcon(simge::urun_simgesi());
  setMinimumSize(800, 600);
  resize(1100, 720);
  setAcceptDrops(true);

  // A value that is not ASCII cannot be Base64 of a saved geometry: ignored, left in place.
  if (auto kayitli = ayar::metin("pencere"); kayitli && !kayitli->empty()) {
    // Checks that every byte has its high bit clear before decoding.
    const bool ascii = std::all_of(kayitli->begin(), kayitli->end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*kayitli)));
  }

  // Must run before the object-name list below, which reads the action and menu pointers this call
  // sets.
  _menu_kur();

  // The empty page's button opens the same file dialog as File > Open.
  bos = new bos_durum::BosDurum(QStringLiteral("folder_open"), D("bos.baslik"), D("bos.aciklama"), D("bos.dugme"),
                                [this] { ac_iletisim(); });

  tablo_sayfasi = new QWidget;
  auto* duzen = new QVBoxLayout(tablo_sayfasi);
  duzen->setContentsMargins(0, 0, 0, 0);
  duzen->setSpacing(0);

  arama = new arama_cubugu::AramaCubugu;
  duzen->addWidget(arama);
  // Hidden until a find command shows it.
  arama->hide();

  tablo = new tablo_gorunumu::TabloGorunumu(SATIR_YUKSEKLIGI);
  tablo->yatay_baslik()->setSectionResizeMode(QHeaderView::Interactive);
  tablo->yatay_baslik()->setSectionsClickable(true);
  // A click on a column header goes to _baslik_tiklandi with the section index.
  connect(tablo->yatay_baslik(), &QHeaderView::sectionClicked, this, [this](int s) { _baslik_tiklandi(s); });
  duzen->addWidget(tablo, 1);

  arama_destegi_ = new tablo_aramasi::TabloAramasi(arama, tablo, this);
  connect(arama, &arama_cubugu::AramaCubugu::kapandi, this, [this] { tablo->setFocus(); });
  connect(arama, &arama_cubugu::AramaCubugu::sarma_onerildi, this, [this](bool ileri) {
    statusBar()->showMessage(D(ileri ? "arama.sarma_ileri" : "arama.sarma_geri"));
  });
  connect(arama, &arama_cubugu::AramaCubugu::oneri_geri_alindi, this, [this] { _sarma_mesajini_kaldir(); });
  connect(arama_destegi_, &tablo_aramasi::TabloAramasi::basarisiz, this,
          [this](const QString& metin) { statusBar()->showMessage(metin); });
  connect(arama_destegi_, &tablo_aramasi::TabloAramasi::yanitlandi, this, [this] {
    // A search answered while the index is still being built says so in the status bar.
    if (belge_ && !belge_->dizin_tamam()) statusBar()->showMessage(D("arama.dizin_suruyor"));
  });
  genislikler_ = new genislik_olcumu::GenislikOlcumu(tablo, this);

  // Page order is the empty page, then the table page.
  yigin = new QStackedWidget;
  yigin->addWidget(bos);
  yigin->addWidget(tablo_sayfasi);
  setCentralWidget(yigin);

  satir_etiketi = new QLabel;
  is_gostergesi = new is_gostergesi::IsGostergesi;
  connect(is_gostergesi, &is_gostergesi::IsGostergesi::iptal_istendi, this, [this] { _isi_iptal_et(); });
  kodlama_etiketi = new QLabel;
  satir_etiketi->setContentsMargins(8, 0, 8, 0);
  kodlama_etiketi->setContentsMargins(8, 0, 8, 0);
  statusBar()->addPermanentWidget(satir_etiketi);
  statusBar()->addPermanentWidget(is_gostergesi);
  statusBar()->addPermanentWidget(kodlama_etiketi);

  donusumler_ = new donusum_isleri::Donusumler(
      [this](int no, const DonusumSonucu& d) {
        // Handled once no dialog runs, so the copy never replaces a document under a command
        // that is still asking something; the state is judged at that moment.
        _modal_sonra([this, no, d] { _donusum_sonucu(no, d); });
      },
      this);
  // The pass reports its own progress; every other job is polled.
  yoklama_ = new ilerleme_yoklamasi::IlerlemeYoklamasi(
      IS_YOKLAMA_MS,
      [this] {
        // Conversions report their own percentage. Otherwise the document's job progress is used,
        // or -1 when no document is open.
        if (_is == IsDurumu::DONUSUM) return donusumler_->yuzde();
        return belge_ ? belge_->is_ilerlemesi() : -1.0;
      },
      [this](double yuzde) { is_gostergesi->ilerle(yuzde); }, this);

  // Drains the queue from _modal_sonra every 100 ms until it is empty.
  _bekleme_zamanlayici = new QTimer(this);
  _bekleme_zamanlayici->setInterval(100);
  connect(_bekleme_zamanlayici, &QTimer::timeout, this, [this] { _bekleyenleri_calistir(); });

  // The parts are private; whoever drives the window from outside (the tests, the window
  // benchmark) finds them by these names, the members' own.
  const std::pair<QObject*, const char*> parcalar[] = {
      {bos, "bos"},
      {tablo_sayfasi, "tablo_sayfasi"},
      {arama, "arama"},
      {tablo, "tablo"},
      {yigin, "yigin"},
      {satir_etiketi, "satir_etiketi"},
      {is_gostergesi, "is_gostergesi"},
      {kodlama_etiketi, "kodlama_etiketi"},
      {son_menu, "son_menu"},
      {disari_menu, "disari_menu"},
      {kodlama_menu, "kodlama_menu"},
      {ayrac_menu, "ayrac_menu"},
      {kodlama_grubu, "kodlama_grubu"},
      {ayrac_grubu, "ayrac_grubu"},
      {kapat_eylemi, "kapat_eylemi"},
      {kopyala_eylemi, "kopyala_eylemi"},
      {bul_eylemi, "bul_eylemi"},
      {sonraki_eylemi, "sonraki_eylemi"},
      {onceki_eylemi, "onceki_eylemi"},
      {git_eylemi, "git_eylemi"},
      {baslik_eylemi, "baslik_eylemi"},
      {artan_eylemi, "artan_eylemi"},
      {azalan_eylemi, "azalan_eylemi"},
      {siralama_kaldir_eylemi, "siralama_kaldir_eylemi"},
      {filtre_eylemi, "filtre_eylemi"},
      {filtre_kaldir_eylemi, "filtre_kaldir_eylemi"},
      {istatistik_eylemi, "istatistik_eylemi"},
      {disari_csv_eylemi, "disari_csv_eylemi"},
      {disari_excel_eylemi, "disari_excel_eylemi"},
      {coklu_filtre_eylemi, "coklu_filtre_eylemi"},
      {donustur_eylemi, "donustur_eylemi"},
      {bol_eylemi, "bol_eylemi"},
      {birlestir_eylemi, "birlestir_eylemi"},
      {sql_eylemi, "sql_eylemi"},
  };
  // Every pointer in the list must already exist here, which is why this comes after _menu_kur and
  // after all widgets are built.
  for (const auto& [parca, ad] : parcalar) parca->setObjectName(QLatin1String(ad));

  // With no document this clears both labels and disables the document actions.
  _durumu_guncelle();
  // Reports at startup when logging runs without a file.
  if (gunluk::dosyasiz()) statusBar()->showMessage(D("hata.gunluk_yok"));
}

AnaPencere::~AnaPencere() {
  // Pending conversions are cancelled first, before the table, model and document are released
  // below.
  donusumler_->iptal_et();
  // The table lets go of the model, and the model of the document, before the document goes.
  tablo->modeli_kur(nullptr);
  delete model_;
  model_ = nullptr;
  if (belge_) {
    belge_->kapat();
    delete belge_;
    belge_ = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Status bar

QString AnaPencere::_sayi(double n) const { return metinler::sayi_metni(static_cast<std::int64_t>(n)); }

// Chooses one of four row-count texts: a filtered view, a finished index, a stopped pass, or a
// pass still scanning.
void AnaPencere::_durumu_guncelle() {
  if (!belge_) {
    satir_etiketi->clear();
    kodlama_etiketi->clear();
    _eylemleri_guncelle();
    return;
  }
  const auto& d = *belge_->dizin();
  // Data rows are the known records minus the first data record, never below 0. For example, 101
  // known with a header gives 100.
  const std::int64_t dosya_satir = std::max<std::int64_t>(0, d.bilinen() - belge_->ilk_veri());
  // Only a filtered view shows "n of total". A sort alone keeps the plain count.
  if (model_ && model_->gorunum_var() && gorunum_.filtre()) {
    // "n of total rows": the noun counts the total.
    satir_etiketi->setText(QString::fromStdString(
        diller::D_sayili("durum.gorunum", dosya_satir,
                         {{"n", u8(_sayi(static_cast<double>(model_->rowCount())))},
                          {"toplam", u8(_sayi(static_cast<double>(dosya_satir)))}})));
  } else if (belge_->dizin_tamam()) {
    satir_etiketi->setText(metinler::sayili_metin("durum.satir", dosya_satir));
  } else if (_is != IsDurumu::DIZIN) {
    // The pass stopped (cancelled or a read error): the count is final, not "scanning".
    satir_etiketi->setText(metinler::sayili_metin("durum.satir_durdu", dosya_satir));
  } else {
    satir_etiketi->setText(metinler::sayili_metin("durum.satir_taraniyor", dosya_satir));
  }
  // A delimiter without a name is shown as the comma.
  const std::string ayrac = "ayrac.ad." + ayrac_adi(d.ayrac()).value_or("virgul");
  // The UTF-8 copy of a UTF-16/32 file is read as UTF-8; the user's file is named by its own.
  const QString kod = !_asil_kodlama.isEmpty() && !belge_->zorla_kodlama()
                          ? _asil_kodlama
                          : kodlama_adi(QString::fromStdString(d.kodlama()));
  kodlama_etiketi->setText(D("durum.kodlama", {{"kod", u8(kod)}, {"ayrac", diller::D(ayrac)}}));
  // The Automatic item carries no data, so it reads as nullopt and is checked exactly when no
  // encoding is forced.
  for (QAction* e : kodlama_grubu->actions()) {
    const QVariant v = e->data();
    const std::optional<std::string> deger =
        v.isValid() ? std::optional<std::string>(v.toString().toStdString()) : std::nullopt;
    e->setChecked(deger == belge_->zorla_kodlama());
  }
  for (QAction* e : ayrac_grubu->actions()) {
    const QVariant v = e->data();
    // Delimiters are stored as int in the action's data and read back as char before being
    // compared with the forced one.
    const std::optional<char> deger = v.isValid() ? std::optional<char>(static_cast<char>(v.toInt())) : std::nullopt;
    e->setChecked(deger == belge_->zorla_ayrac());
  }
  baslik_eylemi->setChecked(belge_->baslik_var());
  _eylemleri_guncelle();
}

// ---------------------------------------------------------------------------------------------
// Menus

QAction* AnaPencere::_eylem(QMenu* menu, const char* anahtar, std::function<void()> islev,
                            const QList<QKeySequence>& kisayol, const diller::Alanlar& alanlar) {
  // One shortcut uses setShortcut, several use setShortcuts, and an empty list leaves the action
  // without a shortcut.
  auto* e = new QAction(D(anahtar, alanlar), this);
  if (kisayol.size() == 1) e->setShortcut(kisayol.front());
  if (kisayol.size() > 1) e->setShortcuts(kisayol);
  // The callable is moved into the slot, and the action, owned by the window, keeps it.
  connect(e, &QAction::triggered, this, [islev = std::move(islev)] { islev(); });
  menu->addAction(e);
  return e;
}

void AnaPencere::_menu_kur() {
  auto std_tus = [](QKeySequence::StandardKey k) { return QList<QKeySequence>{QKeySequence(k)}; };
  // Find next and previous: F3 and Shift+F3 outside Windows, where a desktop's key scheme can
  // bind FindNext to Ctrl+G, the go-to-row key (an ambiguous key fires neither action).
#ifdef _WIN32
  const auto sonraki_tus = std_tus(QKeySequence::FindNext);
  const auto onceki_tus = std_tus(QKeySequence::FindPrevious);
#else
  const QList<QKeySequence> sonraki_tus{QKeySequence(Qt::Key_F3)};
  const QList<QKeySequence> onceki_tus{QKeySequence(Qt::SHIFT | Qt::Key_F3)};
#endif

  QMenu* dosya = menuBar()->addMenu(D("menu.dosya"));
  _eylem(
      dosya, "menu.ac", [this] { ac_iletisim(); }, std_tus(QKeySequence::Open));
  // Rebuilt each time the menu is about to show, so it always reflects the saved list.
  son_menu = dosya->addMenu(D("menu.son"));
  connect(son_menu, &QMenu::aboutToShow, this, [this] { _son_menuyu_doldur(); });
  disari_menu = dosya->addMenu(D("menu.disari"));
  disari_csv_eylemi = _eylem(disari_menu, "menu.disari_csv", [this] { disari_ac(disari_penceresi::Tur::csv); });
  disari_excel_eylemi = _eylem(disari_menu, "menu.disari_excel", [this] { disari_ac(disari_penceresi::Tur::excel); });
  kapat_eylemi = _eylem(dosya, "menu.kapat", [this] { dosyayi_kapat(); },
                        {QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+F4"))});
  dosya->addSeparator();
  _eylem(dosya, "menu.cikis", [this] { kapat(QStringLiteral("pencere_menusu")); });

  QMenu* duzen = menuBar()->addMenu(D("menu.duzen"));
  kopyala_eylemi = _eylem(
      duzen, "menu.kopyala", [this] { kopyala(); }, std_tus(QKeySequence::Copy));
  duzen->addSeparator();
  bul_eylemi = _eylem(
      duzen, "menu.bul", [this] { bul(); }, std_tus(QKeySequence::Find));
  sonraki_eylemi = _eylem(
      duzen, "menu.sonraki", [this] { ara(true); }, sonraki_tus);
  onceki_eylemi = _eylem(
      duzen, "menu.onceki", [this] { ara(false); }, onceki_tus);
  duzen->addSeparator();
  git_eylemi = _eylem(duzen, "menu.git", [this] { satira_git(); }, {QKeySequence(QStringLiteral("Ctrl+G"))});

  QMenu* gorunum = menuBar()->addMenu(D("menu.gorunum"));
  baslik_eylemi = new QAction(D("menu.baslik"), this);
  baslik_eylemi->setCheckable(true);
  // Checked by default. _durumu_guncelle later sets it from the open document.
  baslik_eylemi->setChecked(true);
  connect(baslik_eylemi, &QAction::triggered, this, [this](bool isaretli) { _baslik_degisti(isaretli); });
  gorunum->addAction(baslik_eylemi);

  kodlama_menu = gorunum->addMenu(D("menu.kodlama"));
  kodlama_grubu = new QActionGroup(this);
  for (const auto& k : KODLAMALAR) {
    // Dashes are dropped from the key, e.g. "utf-8" becomes "kodlama.secim.utf8". The automatic
    // choice uses "otomatik".
    std::string ad = k.value_or("otomatik");
    ad.erase(std::remove(ad.begin(), ad.end(), '-'), ad.end());
    auto* e = new QAction(D("kodlama.secim." + ad), this);
    e->setCheckable(true);
    if (k) e->setData(QString::fromStdString(*k));
    // Reopens the document with its current options, changing only the encoding. nullopt means
    // automatic detection.
    connect(e, &QAction::triggered, this, [this, k] {
      AcmaSecenekleri s = _secenekler();
      s.kodlama = k;
      _yeniden_ac(s);
    });
    kodlama_grubu->addAction(e);
    kodlama_menu->addAction(e);
  }
  ayrac_menu = gorunum->addMenu(D("menu.ayrac"));
  ayrac_grubu = new QActionGroup(this);
  for (const auto& a : AYRACLAR) {
    // Each non-empty entry of AYRACLAR must be one of the four delimiters ayrac_adi names, because
    // its result is dereferenced here.
    auto* e = new QAction(D("ayrac.secim." + (a ? *ayrac_adi(*a) : std::string("otomatik"))), this);
    e->setCheckable(true);
    if (a) e->setData(static_cast<int>(*a));
    connect(e, &QAction::triggered, this, [this, a] {
      AcmaSecenekleri s = _secenekler();
      // Like the encoding items, this reopens with only the delimiter changed.
      s.ayrac = a;
      _yeniden_ac(s);
    });
    ayrac_grubu->addAction(e);
    ayrac_menu->addAction(e);
  }

  QMenu* veri = menuBar()->addMenu(D("menu.veri"));
  artan_eylemi = _eylem(veri, "menu.artan", [this] { sirala(true); });
  azalan_eylemi = _eylem(veri, "menu.azalan", [this] { sirala(false); });
  siralama_kaldir_eylemi = _eylem(veri, "menu.siralama_kaldir", [this] { siralamayi_kaldir(); });
  veri->addSeparator();
  filtre_eylemi = _eylem(veri, "menu.filtre", [this] { filtre_ac(); }, {QKeySequence(QStringLiteral("Ctrl+L"))});
  filtre_kaldir_eylemi = _eylem(veri, "menu.filtre_kaldir", [this] { filtreyi_kaldir(); });
  coklu_filtre_eylemi = _eylem(veri, "menu.coklu_filtre", [this] { coklu_filtre_ac(); });
  veri->addSeparator();
  istatistik_eylemi = _eylem(veri, "menu.istatistik", [this] { istatistik_ac(); });

  QMenu* araclar = menuBar()->addMenu(D("menu.araclar"));
  donustur_eylemi = _eylem(araclar, "menu.donustur", [this] { disari_ac(disari_penceresi::Tur::donustur); });
  bol_eylemi = _eylem(araclar, "menu.bol", [this] { bol_ac(); });
  birlestir_eylemi = _eylem(araclar, "menu.birlestir", [this] { birlestir_ac(); });
  sql_eylemi = _eylem(araclar, "menu.sql", [this] { sql_ac(); });
  araclar->addSeparator();
  _eylem(araclar, "menu.ayarlar", [this] { ayarlar_ac(); });

  QMenu* yardim = menuBar()->addMenu(D("menu.yardim"));
  _eylem(
      yardim, "menu.kilavuz", [this] { yardim_ac(_yardim_konusu()); }, std_tus(QKeySequence::HelpContents));
  yardim->addSeparator();
  _eylem(yardim, "menu.log_klasoru", [this] { log_klasoru_ac(); });
  _eylem(yardim, "menu.destek", [] { QDesktopServices::openUrl(QUrl(QString::fromStdString(urun::destek_mailto()))); });
  yardim->addSeparator();
  // The About label takes the product name as its "ad" field.
  _eylem(yardim, "menu.hakkinda", [this] { hakkinda_ac(); }, {}, {{"ad", std::string(urun::URUN_ADI)}});
}

// The help topic follows the context: search when the search field has focus, navigation when a
// document is open, and getting started otherwise.
QString AnaPencere::_yardim_konusu() const {
  if (arama->isVisible() && arama->alan->hasFocus()) return QStringLiteral("arama");
  if (belge_) return QStringLiteral("gezinme");
  return QStringLiteral("baslarken");
}

void AnaPencere::_son_menuyu_doldur() {
  // Removes every old entry. Only the ones the menu owns are deleted, and they are deleted later
  // rather than at once.
  for (QAction* e : son_menu->actions()) {
    son_menu->removeAction(e);
    if (e->parent() == son_menu) e->deleteLater();
  }
  const auto liste = ayar::liste("son_dosyalar");
  int i = 1;
  for (const auto& y : liste) {
    QString yol = metinler::gorunen_yol(QString::fromStdString(y));
    // Entries get mnemonics &1, &2, and so on. Each "&" in a path is doubled so it shows literally
    // instead of becoming a mnemonic.
    auto* e = new QAction(QStringLiteral("&%1 %2").arg(i++).arg(yol.replace(QStringLiteral("&"), QStringLiteral("&&"))),
                          son_menu);
    const QString asil = QString::fromStdString(y);
    // Opens the stored path, not the shortened one shown in the menu.
    connect(e, &QAction::triggered, this, [this, asil] { dosya_ac(asil); });
    son_menu->addAction(e);
  }
  if (!liste.empty()) son_menu->addSeparator();
  auto* temizle = new QAction(D("menu.son_temizle"), son_menu);
  temizle->setEnabled(!liste.empty());
  // Writes an empty list. The menu shows the change the next time it opens.
  connect(temizle, &QAction::triggered, this, [] { ayar::ayarla("son_dosyalar", std::vector<std::string>{}); });
  son_menu->addAction(temizle);
}

void AnaPencere::_eylemleri_guncelle() {
  // acik needs only an open document, while hazir also needs a finished index, data rows and no
  // running job.
  const bool acik = belge_ != nullptr;
  const bool hazir = _hazir_mi();
  for (QAction* e :
       {kapat_eylemi, kopyala_eylemi, bul_eylemi, sonraki_eylemi, onceki_eylemi, git_eylemi, baslik_eylemi})
    e->setEnabled(acik);
  kodlama_menu->setEnabled(acik);
  ayrac_menu->setEnabled(acik);
  for (QAction* e : {artan_eylemi, azalan_eylemi, filtre_eylemi, istatistik_eylemi}) e->setEnabled(hazir);
  siralama_kaldir_eylemi->setEnabled(hazir && gorunum_.siralama().has_value());
  filtre_kaldir_eylemi->setEnabled(hazir && gorunum_.filtre().has_value());
  // Merging needs no open document, so it stays enabled.
  birlestir_eylemi->setEnabled(true);
  for (QAction* e :
       {disari_csv_eylemi, disari_excel_eylemi, coklu_filtre_eylemi, donustur_eylemi, bol_eylemi, sql_eylemi})
    e->setEnabled(hazir);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void AnaPencere::ac_iletisim() {
  const QString yol = QFileDialog::getOpenFileName(this, D("ac.baslik"), QString(), D("ac.filtre"));
  // An empty result means the dialog was cancelled.
  if (!yol.isEmpty()) dosya_ac(yol);
}

void AnaPencere::_sorun(const QString& metin) { QMessageBox::warning(this, D("hata.baslik"), metin); }

void AnaPencere::_sorun_baslikli(const QString& baslik, const QString& metin) {
  QMessageBox::warning(this, baslik, metin);
}

// ---------------------------------------------------------------------------------------------
// Document signals and job state

bool AnaPencere::_eski_sinyal(quint64 no) const { return belge_ == nullptr || belge_->no() != no; }

void AnaPencere::_dizin_ilerledi(quint64 no, qint64 okunan, qint64 boyut) {
  if (_eski_sinyal(no)) return;
  if (_is == IsDurumu::DIZIN)
    is_gostergesi->ilerle(boyut == 0 ? -1.0 : 100.0 * static_cast<double>(okunan) / static_cast<double>(boyut));
  // When the first rows arrive, the cursor is placed at the top-left, but only if no cell is
  // current yet.
  const bool bostu = model_->rowCount() == 0;
  model_->dizini_izle();
  if (bostu && model_->rowCount() > 0 && !tablo->gecerli().isValid()) tablo->gecerli_kur(0, 0);
  _durumu_guncelle();
}

void AnaPencere::_dizin_bitti(quint64 no, bool tamam) {
  if (_eski_sinyal(no)) return;
  // Only the pass's own state ends here: a job that the pass's end found running keeps its own.
  if (_is == IsDurumu::DIZIN) _is_ayarla(IsDurumu::YOK);
  model_->dizini_izle();
  if (model_->rowCount() > 0 && !tablo->gecerli().isValid()) tablo->gecerli_kur(0, 0);
  // A pass that ended without completing leaves a message saying why.
  if (!tamam) statusBar()->showMessage(_dizin_durdu_metni());
  _durumu_guncelle();
}

QString AnaPencere::_dizin_durdu_metni() const {
  // A changed source gets its own message. Any other stop uses the general one.
  const bool degisti = belge_ && belge_->dizin_sonu() == belge::DizinSonu::KAYNAK_DEGISTI;
  return D(degisti ? "dizin.hata.kaynak_degisti" : "dizin.durdu");
}

void AnaPencere::_isi_iptal_et() {
  // Cancellation goes to whatever job runs. With no job it does nothing.
  if (_is == IsDurumu::DIZIN && belge_) {
    belge_->dizini_iptal_et();
  } else if (_is == IsDurumu::SORGU && belge_) {
    belge_->isi_iptal_et();
  } else if (_is == IsDurumu::DONUSUM) {
    donusumler_->iptal_et();
  }
}

// Falls back to column 0 when no cell is current.
int AnaPencere::_sutun() const {
  const QModelIndex i = tablo->gecerli();
  return i.isValid() ? i.column() : 0;
}

// True only when the file has records past the header, if there is one.
bool AnaPencere::_veri_var() const { return belge_ && belge_->dizin()->bilinen() > belge_->ilk_veri(); }

bool AnaPencere::_hazir_mi() const { return belge_ && belge_->dizin_tamam() && _veri_var() && _is == IsDurumu::YOK; }

// Besides answering, it tells the user why a command cannot run yet.
bool AnaPencere::_hazir() {
  if (_hazir_mi()) return true;
  if (belge_ && _is == IsDurumu::DIZIN) {
    // The pass's count may be complete before its end has arrived: still scanning till then.
    statusBar()->showMessage(D("durum.taraniyor_bekle"));
  } else if (belge_ && !belge_->dizin_tamam()) {
    // A pass that stopped never completes: say so instead of asking the user to wait.
    statusBar()->showMessage(_dizin_durdu_metni());
  }
  return false;
}

// Lets a deferred callback check that the document it was made for is still the one open and
// ready.
bool AnaPencere::_belge_hazir(std::uint64_t no) const { return _hazir_mi() && belge_->no() == no; }

// A single place changes _is, so the indicator, the polling and the enabled actions always follow
// it together.
void AnaPencere::_is_ayarla(IsDurumu yeni, const QString& metin) {
  _is = yeni;
  if (yeni == IsDurumu::YOK)
    is_gostergesi->bitir();
  else
    is_gostergesi->baslat(metin);
  // The pass reports its own progress; every other job is polled.
  if (yeni == IsDurumu::SORGU || yeni == IsDurumu::DONUSUM)
    yoklama_->baslat();
  else
    yoklama_->durdur();
  _eylemleri_guncelle();
}

// Clears any old status message so it does not sit beside the new job.
void AnaPencere::_sorgu_basladi(const QString& metin) {
  statusBar()->clearMessage();
  _is_ayarla(IsDurumu::SORGU, metin);
}

void AnaPencere::_gorunum_iste(const QString& metin) {
  _sorgu_basladi(metin);
  const auto& filtre = gorunum_.filtre();
  // Without a filter, the request sends no conditions and the "ve" conjunction.
  belge_->gorunum_iste(filtre ? filtre->kosullar : std::vector<sorgu::Kosul>{}, gorunum_.siralama(),
                       filtre ? filtre->baglac : sorgu::Baglac::ve);
}

// Returns to file order: the pending view state is accepted and the model drops its view.
void AnaPencere::_dosya_sirasi() {
  gorunum_.kabul_et();
  model_->gorunumu_kaldir();
  _durumu_guncelle();
}

void AnaPencere::_sorgu_bitti() { _is_ayarla(IsDurumu::YOK); }

// The job state is reset before the result is handled, so the handlers already see no running job.
void AnaPencere::_is_bitti(quint64 no, const belge::IsSonucu& sonuc) {
  if (_eski_sinyal(no)) return;
  _sorgu_bitti();
  if (const auto* g = std::get_if<belge::GorunumSonucu>(&sonuc))
    _gorunum_geldi(*g);
  else if (const auto* i = std::get_if<belge::IstatistikSonucu>(&sonuc))
    _istatistik_goster(*i);
  else if (const auto* d = std::get_if<disari::Sonuc>(&sonuc))
    _disari_bitti(*d);
  _durumu_guncelle();
}

void AnaPencere::_gorunum_geldi(const belge::GorunumSonucu& g) {
  // The column is read before the view changes, so the cursor lands in the same column on row 0.
  const int sutun = _sutun();
  gorunum_.kabul_et();
  model_->gorunum_kur(g.satir);
  _siralama_gostergesi();
  if (g.satir > 0) tablo->gecerli_kur(0, sutun);
  QString mesaj = D(gorunum_.hazir_anahtari(g.satir));
  // When a filter value was compared as text, the message adds the value, the column and a hint
  // for the column's type.
  if (const auto k = gorunum_.metin_olarak_karsilastirilan()) {
    mesaj += QLatin1Char(' ') + D("filtre.metin_olarak",
                                  {{"deger", k->deger},
                                   {"sutun", u8(sutun_adi(static_cast<int>(k->sutun)))},
                                   {"ipucu", diller::D("filtre.ipucu." + std::string(turler::tur_metni(k->tur)))}});
  }
  statusBar()->showMessage(mesaj);
}

// The job state is cleared first. A failed view also rolls back the pending filter and sort.
void AnaPencere::_is_hatasi(quint64 no, belge::IsTuru tur, const is_sonucu::Hata& hata) {
  if (_eski_sinyal(no)) return;
  _sorgu_bitti();
  if (tur == belge::IsTuru::GORUNUM) {
    // The view on screen stays: so do its filter, its sort and the sort's indicator.
    gorunum_.geri_al();
    _siralama_gostergesi();
  }
  // A cancellation only notes it in the status bar. Export jobs and queries each get their own
  // error dialog.
  if (hata.iptal()) {
    statusBar()->showMessage(D("is.iptal_edildi"));
  } else if (belge::disari_mi(tur)) {
    _sorun_baslikli(D(tur == belge::IsTuru::BOLME        ? "bol.hata_baslik"
                      : tur == belge::IsTuru::DONUSTURME ? "disari.hata_baslik.donustur"
                                                         : "disari.hata_baslik"),
                    metinler::hata_metni(metinler::HataAlani::disari, hata));
  } else {
    _sorun_baslikli(D("sorgu.baslik"), metinler::hata_metni(metinler::HataAlani::sorgu, hata));
  }
  _durumu_guncelle();
}

// Shows the sort arrow on the sorted column, or hides it when no sort is active.
void AnaPencere::_siralama_gostergesi() {
  QHeaderView* baslik = tablo->yatay_baslik();
  if (const auto& siralama = gorunum_.siralama()) {
    baslik->setSortIndicatorShown(true);
    baslik->setSortIndicator(static_cast<int>(siralama->sutun),
                             siralama->artan ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else {
    baslik->setSortIndicatorShown(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Edges and closing

void AnaPencere::_modal_sonra(std::function<void()> is) {
  // Runs at once only when no modal dialog is open and nothing is queued, so a new task never
  // overtakes older ones.
  if (QApplication::activeModalWidget() == nullptr && _bekleyenler.empty()) {
    is();
    return;
  }
  _bekleyenler.push_back(std::move(is));
  if (!_bekleme_zamanlayici->isActive()) _bekleme_zamanlayici->start();
}

void AnaPencere::_bekleyenleri_calistir() {
  // Runs tasks first in, first out, and stops as soon as a modal dialog appears, since a task may
  // open one. The rest wait for the next tick.
  while (!_bekleyenler.empty() && QApplication::activeModalWidget() == nullptr) {
    auto is = std::move(_bekleyenler.front());
    _bekleyenler.pop_front();
    is();
  }
  // The timer keeps running while anything is still queued.
  if (_bekleyenler.empty()) _bekleme_zamanlayici->stop();
}

void AnaPencere::_diyaloglari_kapat() {
  // Closes up to 16 stacked modal dialogs from the top. Dialogs are rejected, other widgets
  // closed, and the loop stops once none is active.
  for (int tur = 0; tur < 16; ++tur) {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    if (auto* d = qobject_cast<QDialog*>(w))
      d->reject();
    else
      w->close();
  }
}

// A message from another instance: "kapat" closes this window. Any other command brings it to the
// front, and "ac" opens only the first file, once no dialog is open.
void AnaPencere::dis_mesaj(const tek_ornek::Mesaj& m) {
  if (m.komut == "kapat") {
    kapat(QStringLiteral("kapat_komutu"));
    return;
  }
  one_getir();
  if (m.komut == "ac" && !m.dosyalar.empty()) {
    const QString yol = QString::fromStdString(m.dosyalar.front());
    _modal_sonra([this, yol] { dosya_ac(yol); });
  }
}

void AnaPencere::one_getir() {
  // Only the minimised state goes: a maximised window comes back maximised.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void AnaPencere::ayarlar_ac() { modal::ac(new ayarlar_penceresi::AyarlarPenceresi(this)); }

void AnaPencere::hakkinda_ac() {
  modal::ac(new hakkinda::HakkindaPenceresi(this, [this] { log_klasoru_ac(); }));
}

void AnaPencere::yardim_ac(const QString& konu) { modal::ac(new yardim_penceresi::YardimPenceresi(konu, this)); }

// hata ends up 0 on success and -1 when no error number is known. Otherwise it holds the system
// error's code, and a code of 0 is turned into -1 so it still counts as a failure.
void AnaPencere::log_klasoru_ac() {
  int hata = 0;
  try {
    const fs::path klasor = paket::disaridan_yol(yollar::hazirla(yollar::gunluk_klasoru()));
#ifdef _WIN32
    hata = platform::klasor_ac(klasor);
#else
    // The desktop's handler gives no error number when it refuses.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(metin_of(klasor)))) hata = -1;
#endif
  } catch (const std::system_error& e) {
    hata = e.code().value() != 0 ? e.code().value() : -1;
  }
  if (hata == 0) return;
  // Logs -1 as 0.
  gunluk::get().warning("log klasoru acilamadi errno=%s", hata == -1 ? 0 : hata);
  _sorun(D("hata.log_klasoru"));
}

void AnaPencere::kapat(const QString& sebep) {
  // The reason is kept for the exit log written in _kapanis.
  _cikis_sebebi = sebep;
  // Queued work is dropped and dialogs are closed, so the close task below normally runs at once.
  // It still waits if a dialog remains open.
  _bekleyenler.clear();
  _diyaloglari_kapat();
  _modal_sonra([this] {
    // Set before close(). closeEvent clears it, so if it is still set afterwards, no close event
    // arrived.
    _kapanis_bekleniyor = true;
    close();
    if (!_kapanis_bekleniyor) return;
    // No close event came: the toolkit sends none to a window whose native window the system
    // refused (Wine without a display). The same close, then the loop ends as it does after
    // the last window (it ends only once no window is visible).
    _kapanis_bekleniyor = false;
    _kapanis();
    hide();
    QCoreApplication::quit();
  });
}

bool AnaPencere::event(QEvent* olay) {
  // Swallows status-tip events so hovering over menu items does not replace the status bar's
  // messages.
  if (olay->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(olay);
}

void AnaPencere::closeEvent(QCloseEvent* olay) {
  // Tells the kapat task that the close event did arrive.
  _kapanis_bekleniyor = false;
  _kapanis();
  olay->accept();
}

void AnaPencere::_kapanis() {
  // Order: cancel conversions, close the document, save the geometry as Base64 for the constructor
  // to restore, then log the exit reason, defaulting to "pencere_kapat".
  donusumler_->iptal_et();
  dosyayi_kapat();
  ayar::ayarla("pencere", saveGeometry().toBase64().toStdString());
  gunluk::cikis(_cikis_sebebi.isEmpty() ? "pencere_kapat" : u8(_cikis_sebebi));
}

}  // namespace orvantis::ana_pencere
