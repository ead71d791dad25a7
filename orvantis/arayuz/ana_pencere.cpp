#include "orvantis/arayuz/ana_pencere.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <mutex>
#include <system_error>

#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/ayarlar_penceresi.h"
#include "orvantis/arayuz/birlestir_penceresi.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/hakkinda.h"
#include "orvantis/arayuz/hucre_temsilcisi.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/sql_penceresi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/ayar.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/paket.h"
#include "orvantis/tek_ornek.h"
#include "orvantis/urun.h"
#include "orvantis/yollar.h"

namespace orvantis::ana_pencere {

using metinler::D;

namespace fs = std::filesystem;

namespace {

std::string u8(const QString& s) { return s.toStdString(); }
fs::path yol_of(const QString& s) {
  const QByteArray b = s.toUtf8();
  return fs::path(std::u8string(b.begin(), b.end()));
}
QString metin_of(const fs::path& p) {
  const auto s = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}
QString urun_adi() { return QString::fromUtf8(urun::URUN_ADI.data(), static_cast<qsizetype>(urun::URUN_ADI.size())); }

}  // namespace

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

QString kodlama_adi(const QString& kod) {
  if (kod == QStringLiteral("utf-8")) return QStringLiteral("UTF-8");
  if (kod.startsWith(QStringLiteral("cp"))) return QStringLiteral("Windows-") + kod.mid(2);
  return kod;
}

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
    const bool ascii = std::all_of(kayitli->begin(), kayitli->end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*kayitli)));
  }

  _menu_kur();

  bos = new bos_durum::BosDurum(QStringLiteral("folder_open"), D("bos.baslik"), D("bos.aciklama"), D("bos.dugme"),
                                [this] { ac_iletisim(); });

  tablo_sayfasi = new QWidget;
  auto* duzen = new QVBoxLayout(tablo_sayfasi);
  duzen->setContentsMargins(0, 0, 0, 0);
  duzen->setSpacing(0);

  arama = new arama_cubugu::AramaCubugu;
  connect(arama, &arama_cubugu::AramaCubugu::ara_istendi, this, [this](bool ileri) { ara(ileri); });
  connect(arama, &arama_cubugu::AramaCubugu::kapandi, this, [this] { _arama_kapandi(); });
  connect(arama->alan, &QLineEdit::textChanged, this, [this] { _arama_degisti(); });
  connect(arama->duyarli, &QAbstractButton::toggled, this, [this] { _arama_degisti(); });
  duzen->addWidget(arama);
  arama->hide();

  tablo = new tablo_gorunumu::TabloGorunumu(SATIR_YUKSEKLIGI);
  tablo->yatay_baslik()->setSectionResizeMode(QHeaderView::Interactive);
  tablo->yatay_baslik()->setSectionsClickable(true);
  connect(tablo->yatay_baslik(), &QHeaderView::sectionClicked, this, [this](int s) { _baslik_tiklandi(s); });
  duzen->addWidget(tablo, 1);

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

  _is_zamanlayici = new QTimer(this);
  _is_zamanlayici->setInterval(IS_YOKLAMA_MS);
  connect(_is_zamanlayici, &QTimer::timeout, this, [this] { _is_tik(); });

  _genislik_zamanlayici = new QTimer(this);
  _genislik_zamanlayici->setSingleShot(true);
  _genislik_zamanlayici->setInterval(0);
  connect(_genislik_zamanlayici, &QTimer::timeout, this, [this] { _genislik_dilimi(0); });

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
  for (const auto& [parca, ad] : parcalar) parca->setObjectName(QLatin1String(ad));

  _durumu_guncelle();
  if (gunluk::dosyasiz()) statusBar()->showMessage(D("hata.gunluk_yok"));
}

AnaPencere::~AnaPencere() {
  _donusum_iptal->store(true);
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

void AnaPencere::_is_tik() {
  if (_is == Is::DONUSUM) {
    const auto bu = _donusumler.find(_donusum_no);
    is_gostergesi->ilerle(bu != _donusumler.end() ? bu->second->yuzde() : -1.0);
    return;
  }
  is_gostergesi->ilerle(belge_ ? belge_->is_ilerlemesi() : -1.0);
}

// ---------------------------------------------------------------------------------------------
// Status bar

QString AnaPencere::_sayi(double n) const { return metinler::sayi_metni(static_cast<std::int64_t>(n)); }

void AnaPencere::_durumu_guncelle() {
  if (!belge_) {
    satir_etiketi->clear();
    kodlama_etiketi->clear();
    _eylemleri_guncelle();
    return;
  }
  const auto& d = *belge_->dizin();
  const std::int64_t dosya_satir = std::max<std::int64_t>(0, d.bilinen() - belge_->ilk_veri());
  if (model_ && model_->gorunum_var() && _filtre) {
    // "n of total rows": the noun counts the total.
    satir_etiketi->setText(QString::fromStdString(
        diller::D_sayili("durum.gorunum", dosya_satir,
                         {{"n", u8(_sayi(static_cast<double>(model_->rowCount())))},
                          {"toplam", u8(_sayi(static_cast<double>(dosya_satir)))}})));
  } else if (belge_->dizin_tamam()) {
    satir_etiketi->setText(metinler::sayili_metin("durum.satir", dosya_satir));
  } else if (_is != Is::DIZIN) {
    // The pass stopped (cancelled or a read error): the count is final, not "scanning".
    satir_etiketi->setText(metinler::sayili_metin("durum.satir_durdu", dosya_satir));
  } else {
    satir_etiketi->setText(metinler::sayili_metin("durum.satir_taraniyor", dosya_satir));
  }
  const std::string ayrac = "ayrac.ad." + ayrac_adi(d.ayrac()).value_or("virgul");
  kodlama_etiketi->setText(
      D("durum.kodlama", {{"kod", u8(kodlama_adi(QString::fromStdString(d.kodlama())))}, {"ayrac", diller::D(ayrac)}}));
  for (QAction* e : kodlama_grubu->actions()) {
    const QVariant v = e->data();
    const std::optional<std::string> deger =
        v.isValid() ? std::optional<std::string>(v.toString().toStdString()) : std::nullopt;
    e->setChecked(deger == belge_->zorla_kodlama());
  }
  for (QAction* e : ayrac_grubu->actions()) {
    const QVariant v = e->data();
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
  auto* e = new QAction(D(anahtar, alanlar), this);
  if (kisayol.size() == 1) e->setShortcut(kisayol.front());
  if (kisayol.size() > 1) e->setShortcuts(kisayol);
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
  baslik_eylemi->setChecked(true);
  connect(baslik_eylemi, &QAction::triggered, this, [this](bool isaretli) { _baslik_degisti(isaretli); });
  gorunum->addAction(baslik_eylemi);

  kodlama_menu = gorunum->addMenu(D("menu.kodlama"));
  kodlama_grubu = new QActionGroup(this);
  for (const auto& k : KODLAMALAR) {
    std::string ad = k.value_or("otomatik");
    ad.erase(std::remove(ad.begin(), ad.end(), '-'), ad.end());
    auto* e = new QAction(D("kodlama.secim." + ad), this);
    e->setCheckable(true);
    if (k) e->setData(QString::fromStdString(*k));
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
    auto* e = new QAction(D("ayrac.secim." + (a ? *ayrac_adi(*a) : std::string("otomatik"))), this);
    e->setCheckable(true);
    if (a) e->setData(static_cast<int>(*a));
    connect(e, &QAction::triggered, this, [this, a] {
      AcmaSecenekleri s = _secenekler();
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
  _eylem(yardim, "menu.hakkinda", [this] { hakkinda_ac(); }, {}, {{"ad", std::string(urun::URUN_ADI)}});
}

QString AnaPencere::_yardim_konusu() const {
  if (arama->isVisible() && arama->alan->hasFocus()) return QStringLiteral("arama");
  if (belge_) return QStringLiteral("gezinme");
  return QStringLiteral("baslarken");
}

void AnaPencere::_son_menuyu_doldur() {
  for (QAction* e : son_menu->actions()) {
    son_menu->removeAction(e);
    if (e->parent() == son_menu) e->deleteLater();
  }
  const auto liste = ayar::liste("son_dosyalar");
  int i = 1;
  for (const auto& y : liste) {
    QString yol = QString::fromStdString(y);
    auto* e = new QAction(QStringLiteral("&%1 %2").arg(i++).arg(yol.replace(QStringLiteral("&"), QStringLiteral("&&"))),
                          son_menu);
    const QString asil = QString::fromStdString(y);
    connect(e, &QAction::triggered, this, [this, asil] { dosya_ac(asil); });
    son_menu->addAction(e);
  }
  if (!liste.empty()) son_menu->addSeparator();
  auto* temizle = new QAction(D("menu.son_temizle"), son_menu);
  temizle->setEnabled(!liste.empty());
  connect(temizle, &QAction::triggered, this, [] { ayar::ayarla("son_dosyalar", std::vector<std::string>{}); });
  son_menu->addAction(temizle);
}

void AnaPencere::_eylemleri_guncelle() {
  const bool acik = belge_ != nullptr;
  const bool hazir = _hazir_mi();
  for (QAction* e :
       {kapat_eylemi, kopyala_eylemi, bul_eylemi, sonraki_eylemi, onceki_eylemi, git_eylemi, baslik_eylemi})
    e->setEnabled(acik);
  kodlama_menu->setEnabled(acik);
  ayrac_menu->setEnabled(acik);
  for (QAction* e : {artan_eylemi, azalan_eylemi, filtre_eylemi, istatistik_eylemi}) e->setEnabled(hazir);
  siralama_kaldir_eylemi->setEnabled(hazir && _siralama.has_value());
  filtre_kaldir_eylemi->setEnabled(hazir && _filtre.has_value());
  birlestir_eylemi->setEnabled(true);
  for (QAction* e :
       {disari_csv_eylemi, disari_excel_eylemi, coklu_filtre_eylemi, donustur_eylemi, bol_eylemi, sql_eylemi})
    e->setEnabled(hazir);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void AnaPencere::ac_iletisim() {
  const QString yol = QFileDialog::getOpenFileName(this, D("ac.baslik"), QString(), D("ac.filtre"));
  if (!yol.isEmpty()) dosya_ac(yol);
}

void AnaPencere::_sorun(const QString& metin) { QMessageBox::warning(this, D("hata.baslik"), metin); }

void AnaPencere::_sorun_baslikli(const QString& baslik, const QString& metin) {
  QMessageBox::warning(this, baslik, metin);
}

bool AnaPencere::dosya_ac(const QString& yol_metni, const AcmaSecenekleri& s) {
  const QString yol = QDir::toNativeSeparators(QDir::cleanPath(yol_metni));
  const QString ad = s.gorunen_ad && !s.gorunen_ad->isEmpty() ? *s.gorunen_ad : QFileInfo(yol).fileName();
  const fs::path p = yol_of(yol);

  std::int64_t boyut = 0;
  try {
    boyut = platform::dosya_yokla(p);
  } catch (const std::system_error& e) {
    const int no = e.code().value();
    if (e.code().category() == std::generic_category() && (no == ENOENT || no == ENOTDIR)) {
      _sorun(D("hata.dosya_yok", {{"ad", u8(ad)}}));
    } else {
      gunluk::get().warning("dosya acilamadi errno=%s", no);
      _sorun(D("hata.okunamadi", {{"ad", u8(ad)}}));
    }
    return false;
  }

  std::unique_ptr<belge::Belge> yeni;
  try {
    yeni = std::make_unique<belge::Belge>(p, ad, s.kodlama, s.ayrac, s.baslik, s.gecici_kopya, s.asil_yol);
  } catch (const dizin::DesteklenmeyenKodlama&) {
    gunluk::get().info("utf16 dosya boyut=%s", boyut_sinifi(static_cast<std::uint64_t>(boyut)));
    _utf16_sor(yol);
    return false;
  } catch (const std::system_error& e) {
    gunluk::get().warning("dosya acilamadi errno=%s", e.code().value());
    _sorun(D("hata.okunamadi", {{"ad", u8(ad)}}));
    return false;
  } catch (...) {
    gunluk::yakalanmamis_istisna();
    return false;
  }

  if (_is == Is::DONUSUM) {
    _donusum_iptal->store(true);
    ++_donusum_no;
  }
  dosyayi_kapat();

  belge_ = yeni.release();
  belge_->setParent(this);
  connect(belge_, &belge::Belge::dizin_ilerledi, this, &AnaPencere::_dizin_ilerledi);
  connect(belge_, &belge::Belge::dizin_bitti, this, &AnaPencere::_dizin_bitti);
  connect(belge_, &belge::Belge::is_bitti, this, &AnaPencere::_is_bitti);
  connect(belge_, &belge::Belge::is_hatasi, this, &AnaPencere::_is_hatasi);
  connect(belge_, &belge::Belge::arama_bitti, this, &AnaPencere::_arama_bitti);

  model_ = new tablo_modeli::TabloModeli(*belge_, this);
  tablo->modeli_kur(model_);
  tablo->temsilci_kur(new hucre_temsilcisi::HizliTemsilci(model_->sag_hizali(), tablo));

  // The inner view holds the focus: assistive technology names the table by it.
  const QString erisim_adi = D("tablo.erisim", {{"ad", u8(ad)}});
  tablo->setAccessibleName(erisim_adi);
  tablo->ic_tablo()->setAccessibleName(erisim_adi);
  tablo->yatay_baslik()->setSortIndicatorShown(false);
  _sutun_genislikleri();
  yigin->setCurrentWidget(tablo_sayfasi);
  setWindowTitle(D("pencere.baslik_dosya", {{"ad", u8(ad)}, {"urun", std::string(urun::URUN_ADI)}}));
  statusBar()->showMessage(D(
      "dosya.bilgi",
      {{"ad", u8(ad)}, {"boyut", u8(QLocale(QString::fromStdString(diller::aktif_dil())).formattedDataSize(boyut))}}));
  gunluk::get().info("dosya acildi boyut=%s kodlama=%s", boyut_sinifi(static_cast<std::uint64_t>(boyut)),
                     belge_->dizin()->kodlama());
  if (!s.gecici_kopya) ayar::son_dosya_ekle(u8(yol));
  _is_ayarla(Is::DIZIN, D("is.dizin"));
  belge_->dizini_baslat();
  _durumu_guncelle();
  tablo->setFocus();
  emit dosya_acildi(yol);
  return true;
}

void AnaPencere::dosyayi_kapat() {
  if (!belge_) return;
  belge::Belge* eski = belge_;
  belge_ = nullptr;
  _genislik_olcumu.reset();
  _genislik_zamanlayici->stop();
  _is_ayarla(Is::YOK);
  eski->kapat();
  eski->deleteLater();
  tablo->modeli_kur(nullptr);
  if (model_) {
    model_->deleteLater();
    model_ = nullptr;
  }
  _filtre.reset();
  _siralama.reset();
  _arama_sar = false;
  arama->hide();
  yigin->setCurrentWidget(bos);
  setWindowTitle(urun_adi());
  statusBar()->clearMessage();
  _durumu_guncelle();
}

void AnaPencere::ilk_dosyayi_ac(const QString& yol) {
  _modal_sonra([this, yol] { dosya_ac(yol); });
}

void AnaPencere::_sutun_genislikleri() {
  const QFontMetrics olcu(tablo->font());
  const auto& ornek = belge_->ornek();
  // A numeric column may hold a counter whose first values are short: it gets room for as many
  // digits as the file is estimated to have records (its size over the sample's mean record).
  std::int64_t ornek_bayt = 0;
  for (const auto& satir : ornek)
    for (const auto& alan : satir) ornek_bayt += static_cast<std::int64_t>(alan.size()) + 1;
  const std::int64_t tahmini_kayit =
      ornek_bayt > 0 ? belge_->dizin()->boyut() / std::max<std::int64_t>(1, ornek_bayt / static_cast<std::int64_t>(ornek.size()))
                     : 0;
  _genislik_olcumu = GenislikOlcumu{belge_->no(), 0,
                                    tablo_gorunumu::hucre_genisligi(
                                        olcu, QString(static_cast<int>(std::to_string(tahmini_kayit).size()), QLatin1Char('9')))};
  // The columns on screen now, and as many more as the first slice's time allows.
  _genislik_dilimi(std::max(tablo->width(), width()));
}

void AnaPencere::_genislik_dilimi(int ekran) {
  if (!_genislik_olcumu || !belge_ || belge_->no() != _genislik_olcumu->belge) {
    _genislik_olcumu.reset();
    return;
  }
  GenislikOlcumu& g = *_genislik_olcumu;
  const QFontMetrics olcu(tablo->font());
  const auto& ornek = belge_->ornek();
  const auto& sag = model_->sag_hizali();
  const int sutun = static_cast<int>(std::min<std::int64_t>(belge_->sutun_sayisi(), INT_MAX));
  QElapsedTimer sure;
  sure.start();
  std::vector<int> genislikler;
  int genislik = 0;
  while (g.sonraki + static_cast<int>(genislikler.size()) < sutun &&
         (genislik < ekran || sure.elapsed() < GENISLIK_DILIMI_MS)) {
    const int s = g.sonraki + static_cast<int>(genislikler.size());
    int w = olcu.horizontalAdvance(sutun_adi(s)) + tablo_gorunumu::AD_PAYI;
    bool dolu = false;
    for (const auto& satir : ornek) {
      if (static_cast<std::size_t>(s) >= satir.size()) continue;
      dolu = true;
      w = std::max(w, tablo_gorunumu::hucre_genisligi(
                          olcu, tablo_modeli::tek_satir(QString::fromStdString(satir[static_cast<std::size_t>(s)]))));
    }
    if (dolu && static_cast<std::size_t>(s) < sag.size() && sag[static_cast<std::size_t>(s)]) w = std::max(w, g.sayi_genisligi);
    genislikler.push_back(tablo_gorunumu::genislik_siniri(w));
    genislik += genislikler.back();
  }
  tablo->genislikleri_kur(genislikler, g.sonraki);
  g.sonraki += static_cast<int>(genislikler.size());
  if (g.sonraki < sutun) {
    _genislik_zamanlayici->start();
  } else {
    _genislik_olcumu.reset();
  }
}

QString AnaPencere::sutun_adi(int s) const {
  if (!model_) return {};
  return model_->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
}

std::int64_t AnaPencere::dosya_satiri(int satir) const {
  if (!model_) return 0;
  const QVariant v = model_->headerData(satir, Qt::Vertical, Qt::DisplayRole);
  return v.isValid() ? v.toLongLong() : 0;
}

AcmaSecenekleri AnaPencere::_secenekler() const {
  if (!belge_) return {};
  return {belge_->zorla_kodlama(), belge_->zorla_ayrac(),  belge_->baslik_var(),
          belge_->gorunen_ad(),    belge_->gecici_kopya(), belge_->asil_yol()};
}

void AnaPencere::_yeniden_ac(const AcmaSecenekleri& secenekler) {
  if (!belge_) return;
  belge::Belge* b = belge_;
  // The copy now belongs to the document that opens; it goes back when none does.
  const auto kopya = b->gecici_kopya();
  b->gecici_kopya_ayarla(std::nullopt);
  const bool tamam = dosya_ac(QString::fromStdString(b->dizin()->yol()), secenekler);
  if (!tamam && belge_ == b) {
    b->gecici_kopya_ayarla(kopya);
    _durumu_guncelle();
  }
}

void AnaPencere::_baslik_degisti(bool isaretli) {
  AcmaSecenekleri s = _secenekler();
  s.baslik = isaretli;
  _yeniden_ac(s);
}

void AnaPencere::dragEnterEvent(QDragEnterEvent* olay) {
  const auto urller = olay->mimeData()->urls();
  if (std::any_of(urller.begin(), urller.end(), [](const QUrl& u) { return u.isLocalFile(); }))
    olay->acceptProposedAction();
}

void AnaPencere::dropEvent(QDropEvent* olay) {
  for (const QUrl& u : olay->mimeData()->urls()) {
    if (!u.isLocalFile()) continue;
    olay->acceptProposedAction();
    const QString yol = u.toLocalFile();
    // The drag's source waits for the drop to return: open once it has.
    QTimer::singleShot(0, this, [this, yol] { _modal_sonra([this, yol] { dosya_ac(yol); }); });
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// UTF-16/32 conversion

void AnaPencere::_utf16_sor(const QString& p) {
  const QString ad = QFileInfo(p).fileName();
  if (QMessageBox::question(this, D("utf16.baslik"), D("utf16.soru", {{"ad", u8(ad)}}),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return;
  fs::path klasor;
  try {
    klasor = yollar::hazirla(yollar::gecici_klasoru());
    const auto bos_yer = fs::space(klasor).available;
    const auto boyut = fs::file_size(yol_of(p));
    if (bos_yer < static_cast<std::uintmax_t>(1.6 * static_cast<double>(boyut))) {
      gunluk::get().warning("utf16 disk yeri yetersiz");
      _sorun(D("utf16.yer_yok"));
      return;
    }
  } catch (const std::system_error& e) {
    gunluk::get().warning("utf16 hazirlanamadi errno=%s", e.code().value());
    _sorun(D("utf16.yapilamadi", {{"ad", u8(ad)}}));
    return;
  }
  // The dialog's nested loop may have opened or replaced something meanwhile; this question
  // answers for the file it named, so go on from here as the user asked.
  dosyayi_kapat();
  if (_is == Is::DONUSUM) _donusum_iptal->store(true);
  const fs::path hedef = klasor / ("utf8_" + platform::uuid_hex() + ".csv");
  const int no = ++_donusum_no;
  _donusum_iptal = std::make_shared<std::atomic<bool>>(false);
  _is_ayarla(Is::DONUSUM, D("is.donusum"));

  // Every conversion reports, also one that was replaced meanwhile: its copy is deleted then.
  const QString kaynak_metni = p;
  auto islev = [iptal = _donusum_iptal, kaynak = yol_of(p), hedef](const is::Ilerleme& ilerle, const is::Iptal&) {
    DonusumSonucu sonuc;
    try {
      const bool tamam = donustur::utf8_kopya(
          kaynak, hedef,
          [&](std::int64_t o, std::int64_t t) {
            if (t != 0) ilerle(100.0 * static_cast<double>(o) / static_cast<double>(t));
          },
          [&] { return iptal->load(); });
      if (tamam) sonuc.hedef = hedef;
    } catch (const std::exception& e) {
      gunluk::get().warning("utf16 donusturulemedi tur=%s", gunluk::tur_adi(e));
      sonuc.basarisiz = true;
    }
    return sonuc;
  };
  auto& is = _donusumler[no];
  is = std::make_unique<is::Is<DonusumSonucu>>(
      "donusum", std::move(islev), this, [this, no, kaynak_metni](is_sonucu::Sonuc<DonusumSonucu> s) {
        _donusumler.erase(no);
        DonusumSonucu d;
        if (auto* r = std::get_if<DonusumSonucu>(&s))
          d = std::move(*r);
        else
          d.basarisiz = true;
        // Handled once no dialog runs, so the copy never replaces a document under a command
        // that is still asking something; the state is judged at that moment.
        _modal_sonra([this, no, d, kaynak_metni] { _donusum_sonucu(no, d, kaynak_metni); });
      });
  is->baslat();
}

void AnaPencere::_donusum_sonucu(int no, const DonusumSonucu& sonuc, const QString& kaynak) {
  if (no != _donusum_no || _donusum_iptal->load() || _is != Is::DONUSUM) {
    if (sonuc.hedef) {
      std::error_code e;
      fs::remove(*sonuc.hedef, e);
      if (e) gunluk::get().warning("gecici kopya silinemedi errno=%s", e.value());
    }
    if (no == _donusum_no && _is == Is::DONUSUM) {
      _is_ayarla(Is::YOK);
      statusBar()->showMessage(D("is.iptal_edildi"));
    }
    return;
  }
  _is_ayarla(Is::YOK);
  if (sonuc.hedef) {
    gunluk::get().info("utf16 donusturuldu");
    if (dosya_ac(
            metin_of(*sonuc.hedef),
            {.gorunen_ad = QFileInfo(kaynak).fileName(), .gecici_kopya = *sonuc.hedef, .asil_yol = yol_of(kaynak)}))
      ayar::son_dosya_ekle(u8(kaynak));
  } else if (sonuc.basarisiz) {
    _sorun(D("utf16.yapilamadi", {{"ad", u8(QFileInfo(kaynak).fileName())}}));
  }
}

// ---------------------------------------------------------------------------------------------
// Document signals and job state

bool AnaPencere::_eski_sinyal(quint64 no) const { return belge_ == nullptr || belge_->no() != no; }

void AnaPencere::_dizin_ilerledi(quint64 no, qint64 okunan, qint64 boyut) {
  if (_eski_sinyal(no)) return;
  if (_is == Is::DIZIN)
    is_gostergesi->ilerle(boyut == 0 ? -1.0 : 100.0 * static_cast<double>(okunan) / static_cast<double>(boyut));
  const bool bostu = model_->rowCount() == 0;
  model_->dizini_izle();
  if (bostu && model_->rowCount() > 0 && !tablo->gecerli().isValid()) tablo->gecerli_kur(0, 0);
  _durumu_guncelle();
}

void AnaPencere::_dizin_bitti(quint64 no, bool tamam) {
  if (_eski_sinyal(no)) return;
  // Only the pass's own state ends here: a job that the pass's end found running keeps its own.
  if (_is == Is::DIZIN) _is_ayarla(Is::YOK);
  model_->dizini_izle();
  if (model_->rowCount() > 0 && !tablo->gecerli().isValid()) tablo->gecerli_kur(0, 0);
  if (!tamam) statusBar()->showMessage(_dizin_durdu_metni());
  _durumu_guncelle();
}

QString AnaPencere::_dizin_durdu_metni() const {
  const bool degisti = belge_ && belge_->dizin_sonu() == belge::DizinSonu::KAYNAK_DEGISTI;
  return D(degisti ? "dizin.hata.kaynak_degisti" : "dizin.durdu");
}

void AnaPencere::_isi_iptal_et() {
  if (_is == Is::DIZIN && belge_) {
    belge_->dizini_iptal_et();
  } else if (_is == Is::SORGU && belge_) {
    belge_->isi_iptal_et();
  } else if (_is == Is::DONUSUM) {
    _donusum_iptal->store(true);
  }
}

int AnaPencere::_sutun() const {
  const QModelIndex i = tablo->gecerli();
  return i.isValid() ? i.column() : 0;
}

bool AnaPencere::_veri_var() const { return belge_ && belge_->dizin()->bilinen() > belge_->ilk_veri(); }

bool AnaPencere::_hazir_mi() const { return belge_ && belge_->dizin_tamam() && _veri_var() && _is == Is::YOK; }

bool AnaPencere::_hazir() {
  if (_hazir_mi()) return true;
  if (belge_ && _is == Is::DIZIN) {
    // The pass's count may be complete before its end has arrived: still scanning till then.
    statusBar()->showMessage(D("durum.taraniyor_bekle"));
  } else if (belge_ && !belge_->dizin_tamam()) {
    // A pass that stopped never completes: say so instead of asking the user to wait.
    statusBar()->showMessage(_dizin_durdu_metni());
  }
  return false;
}

bool AnaPencere::_belge_hazir(std::uint64_t no) const { return _hazir_mi() && belge_->no() == no; }

void AnaPencere::_is_ayarla(Is yeni, const QString& metin) {
  _is = yeni;
  if (yeni == Is::YOK)
    is_gostergesi->bitir();
  else
    is_gostergesi->baslat(metin);
  // The pass reports its own progress; every other job is polled.
  if (yeni == Is::SORGU || yeni == Is::DONUSUM)
    _is_zamanlayici->start();
  else
    _is_zamanlayici->stop();
  _eylemleri_guncelle();
}

void AnaPencere::_sorgu_basladi(const QString& metin) {
  statusBar()->clearMessage();
  _is_ayarla(Is::SORGU, metin);
}

void AnaPencere::_onceki_gorunumu_sakla() { _onceki_gorunum = {_filtre, _siralama}; }

void AnaPencere::_gorunum_iste(const QString& metin) {
  _sorgu_basladi(metin);
  std::vector<sorgu::Kosul> kosullar;
  sorgu::Baglac baglac = sorgu::Baglac::ve;
  if (_filtre) {
    kosullar = _filtre->kosullar;
    baglac = _filtre->baglac;
  }
  belge_->gorunum_iste(kosullar, _siralama, std::string(sorgu::baglac_metni(baglac)));
}

void AnaPencere::_sorgu_bitti() { _is_ayarla(Is::YOK); }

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
  const int sutun = _sutun();
  model_->gorunum_kur(g.satir);
  _siralama_gostergesi();
  if (g.satir > 0) tablo->gecerli_kur(0, sutun);
  const char* anahtar = g.satir == 0             ? "durum.gorunum_bos"
                        : (_filtre && _siralama) ? "durum.gorunum_hazir"
                        : _filtre                ? "durum.filtrelendi"
                                                 : "durum.siralandi";
  statusBar()->showMessage(D(anahtar));
}

void AnaPencere::_is_hatasi(quint64 no, belge::IsTuru tur, const is_sonucu::Hata& hata) {
  if (_eski_sinyal(no)) return;
  _sorgu_bitti();
  if (tur == belge::IsTuru::GORUNUM) {
    // The view on screen stays: so do its filter, its sort and the sort's indicator.
    _filtre = _onceki_gorunum.first;
    _siralama = _onceki_gorunum.second;
    _siralama_gostergesi();
  }
  if (hata.iptal()) {
    statusBar()->showMessage(D("is.iptal_edildi"));
  } else if (tur == belge::IsTuru::DISARI) {
    _sorun_baslikli(D(_disari_isi == DisariIsi::BOL        ? "bol.hata_baslik"
                      : _disari_isi == DisariIsi::DONUSTUR ? "disari.hata_baslik.donustur"
                                                           : "disari.hata_baslik"),
                    D("disari.hata." + hata.kod, {{"ayrinti", hata.ayrinti}}));
  } else if (hata.tur == is_sonucu::Hata::Tur::kaynak_degisti) {
    // The same words as the index pass's, which asks the user to open the file again.
    _sorun_baslikli(D("sorgu.baslik"), D("dizin.hata.kaynak_degisti"));
  } else {
    _sorun_baslikli(D("sorgu.baslik"), D("sorgu.hata." + hata.kod));
  }
  _durumu_guncelle();
}

void AnaPencere::_siralama_gostergesi() {
  QHeaderView* baslik = tablo->yatay_baslik();
  if (_siralama) {
    baslik->setSortIndicatorShown(true);
    baslik->setSortIndicator(static_cast<int>(_siralama->sutun),
                             _siralama->artan ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else {
    baslik->setSortIndicatorShown(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Commands of the data, export and search windows. Their menu entries and enabling are in
// place; the commands themselves are filled in with their windows. Sort, filter and statistics
// live in ana_pencere_veri.cpp, search, go-to-row and copy in ana_pencere_arama.cpp.

QString AnaPencere::_varsayilan_klasor() const {
  const auto& asil = belge_->asil_yol();
  const QString yol = asil && !asil->empty() ? metin_of(*asil) : QString::fromStdString(belge_->dizin()->yol());
  return QDir::toNativeSeparators(QFileInfo(yol).absolutePath());
}

QString AnaPencere::_kok_ad() const {
  const auto& gorunen = belge_->gorunen_ad();
  const QString ad =
      QFileInfo(gorunen && !gorunen->isEmpty() ? *gorunen : QString::fromStdString(belge_->dizin()->yol())).fileName();
  // Leading dots belong to the name (".veri" has no extension).
  qsizetype bas = 0;
  while (bas < ad.size() && ad[bas] == QLatin1Char('.')) ++bas;
  const qsizetype nokta = ad.lastIndexOf(QLatin1Char('.'));
  return nokta > bas ? ad.left(nokta) : ad;
}

void AnaPencere::disari_ac(disari_penceresi::Tur tur) {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  const std::int64_t dosya_satir = std::max<std::int64_t>(0, belge_->dizin()->kayit().value_or(0) - belge_->ilk_veri());
  std::optional<std::int64_t> gorunum;
  if (model_ && model_->gorunum_var()) gorunum = model_->rowCount();

  auto* dlg = new disari_penceresi::DisariPenceresi(
      tur, gorunum ? std::optional<QString>(_sayi(static_cast<double>(*gorunum))) : std::nullopt,
      _sayi(static_cast<double>(dosya_satir)), QString(QChar::fromLatin1(belge_->dizin()->ayrac())), this);
  if (modal::ac(dlg) != QDialog::Accepted) return;
  belge::Kapsam kapsam = dlg->kapsam();
  const disari::CsvBicimi bicim = dlg->bicim ? dlg->bicim->bicim() : disari::CsvBicimi{};
  // The dialog's loop may have handled a second instance's open or close.
  if (!_belge_hazir(no)) return;
  if (kapsam == belge::Kapsam::GORUNUM && _siralama) kapsam = belge::Kapsam::SIRALI;

  const bool excel = tur == disari_penceresi::Tur::excel;
  const char* ek = excel                                    ? ".xlsx"
                   : tur == disari_penceresi::Tur::donustur ? "_donusturulmus.csv"
                   : kapsam == belge::Kapsam::DOSYA         ? "_kopya.csv"
                                                            : "_gorunum.csv";
  const QString oneri = QDir(_varsayilan_klasor()).filePath(_kok_ad() + QLatin1String(ek));
  const QString hedef = disari_penceresi::hedef_sec(this, tur, oneri);
  if (hedef.isEmpty() || !_belge_hazir(no)) return;

  const std::int64_t toplam = kapsam == belge::Kapsam::DOSYA ? dosya_satir : gorunum.value_or(0);
  const std::vector<std::string> adlar =
      excel ? disari::excel_parca_adlari(u8(hedef), toplam, belge_->baslik_var()) : std::vector<std::string>{u8(hedef)};
  // A protected target is refused before the user is asked whether to replace it.
  try {
    disari::hedef_denetle(adlar, belge_->korunanlar());
  } catch (const disari::DisariHatasi& e) {
    _sorun_baslikli(D(tur == disari_penceresi::Tur::donustur ? "disari.hata_baslik.donustur" : "disari.hata_baslik"),
                    D("disari.hata.kaynak_hedef", {{"ayrinti", e.ayrinti()}}));
    return;
  }
  if (!disari_penceresi::ustune_onayi(this, adlar) || !_belge_hazir(no)) return;
  if (excel) {
    _disari_isi = DisariIsi::DISARI;
    _sorgu_basladi(D("is.disari"));
    belge_->excel_aktar_iste(kapsam, u8(hedef), u8(_kok_ad()));
    return;
  }
  const bool donustur = tur == disari_penceresi::Tur::donustur;
  _disari_isi = donustur ? DisariIsi::DONUSTUR : DisariIsi::DISARI;
  _sorgu_basladi(D(donustur ? "is.donustur" : "is.disari"));
  belge_->csv_aktar_iste(kapsam, u8(hedef), bicim);
}

void AnaPencere::bol_ac() {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  QStringList adlar;
  for (std::int64_t s = 0; s < belge_->sutun_sayisi(); ++s) adlar << sutun_adi(static_cast<int>(s));
  auto* dlg = new disari_penceresi::BolPenceresi(adlar, _sutun(), QString(QChar::fromLatin1(belge_->dizin()->ayrac())),
                                                 _varsayilan_klasor(), _kok_ad(), this);
  if (modal::ac(dlg) != QDialog::Accepted) return;
  const disari_penceresi::BolSecimi secim = dlg->secim();
  if (!_belge_hazir(no)) return;

  // An empty text would be the process's current folder, which the user never chose.
  std::error_code e;
  const fs::path klasor = yol_of(secim.klasor);
  if (secim.klasor.isEmpty() || !fs::is_directory(klasor, e)) {
    _sorun_baslikli(D("bol.hata_baslik"), D("bol.klasor_yok"));
    return;
  }
  const std::string govde = disari::guvenli_ad(u8(secim.ad), "parca");
  if (disari::bol_parcasi_var(klasor, govde)) {
    if (QMessageBox::question(this, D("disari.ustune_baslik"), D("bol.ustune", {{"ad", govde}}),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    if (!_belge_hazir(no)) return;
  }
  _disari_isi = DisariIsi::BOL;
  _sorgu_basladi(D("is.bol"));
  belge_->bol_iste(u8(secim.klasor), u8(secim.ad), secim.bicim, secim.parca_satir,
                   secim.sutun ? std::optional<std::int64_t>(*secim.sutun) : std::nullopt, u8(D("bol.bos_deger")));
}

void AnaPencere::_disari_bitti(const disari::Sonuc& sonuc) {
  statusBar()->showMessage(disari_penceresi::tamam_metni(sonuc));
  QStringList uyarilar;
  if (sonuc.degistirilen_karakter != 0)
    uyarilar << metinler::sayili_metin("disari.uyari.karakter", sonuc.degistirilen_karakter);
  if (sonuc.kesilen_hucre != 0) uyarilar << metinler::sayili_metin("disari.uyari.hucre", sonuc.kesilen_hucre);
  if (!uyarilar.isEmpty())
    QMessageBox::information(this, D("disari.uyari_baslik"), uyarilar.join(QStringLiteral("\n\n")));
  gunluk::get().info("disari tamam dosya=%d ham=%s", static_cast<std::int64_t>(sonuc.dosyalar.size()),
                     sonuc.ham ? "True" : "False");
}

void AnaPencere::birlestir_ac() {
  // A UTF-8 copy is offered neither as itself nor as the user's UTF-16/32 file.
  QStringList ilk;
  if (belge_ && !belge_->gecici_kopya()) {
    const auto& asil = belge_->asil_yol();
    ilk << (asil ? metin_of(*asil) : QString::fromStdString(belge_->dizin()->yol()));
  }
  // The merge must not replace the open file (or the user's file behind its copy), whichever
  // document is open when Start is pressed.
  QPointer<AnaPencere> p(this);
  modal::ac(new birlestir_penceresi::BirlestirPenceresi(
      ilk, this, [p] { return p && p->belge() ? p->belge()->korunanlar() : std::vector<std::string>{}; }));
}

void AnaPencere::sql_ac() {
  if (!_hazir()) return;
  // The session reads the records through the complete index, in any encoding: no query copy.
  sql_penceresi::ac(*belge_, this);
}

// ---------------------------------------------------------------------------------------------
// Edges and closing

void AnaPencere::_modal_sonra(std::function<void()> is) {
  if (QApplication::activeModalWidget() == nullptr && _bekleyenler.empty()) {
    is();
    return;
  }
  _bekleyenler.push_back(std::move(is));
  if (!_bekleme_zamanlayici->isActive()) _bekleme_zamanlayici->start();
}

void AnaPencere::_bekleyenleri_calistir() {
  while (!_bekleyenler.empty() && QApplication::activeModalWidget() == nullptr) {
    auto is = std::move(_bekleyenler.front());
    _bekleyenler.pop_front();
    is();
  }
  if (_bekleyenler.empty()) _bekleme_zamanlayici->stop();
}

void AnaPencere::_diyaloglari_kapat() {
  for (int tur = 0; tur < 16; ++tur) {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr) return;
    if (auto* d = qobject_cast<QDialog*>(w))
      d->reject();
    else
      w->close();
  }
}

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
  gunluk::get().warning("log klasoru acilamadi errno=%s", hata == -1 ? 0 : hata);
  _sorun(D("hata.log_klasoru"));
}

void AnaPencere::kapat(const QString& sebep) {
  _cikis_sebebi = sebep;
  _bekleyenler.clear();
  _diyaloglari_kapat();
  _modal_sonra([this] {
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
  if (olay->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(olay);
}

void AnaPencere::closeEvent(QCloseEvent* olay) {
  _kapanis_bekleniyor = false;
  _kapanis();
  olay->accept();
}

void AnaPencere::_kapanis() {
  _donusum_iptal->store(true);
  dosyayi_kapat();
  ayar::ayarla("pencere", saveGeometry().toBase64().toStdString());
  gunluk::cikis(_cikis_sebebi.isEmpty() ? "pencere_kapat" : u8(_cikis_sebebi));
}

}  // namespace orvantis::ana_pencere
