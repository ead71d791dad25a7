#include "orvantis/arayuz/sql_penceresi.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <condition_variable>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include "orvantis/arayuz/arka_plan.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/platform/platform.h"
#include "orvantis/yollar.h"

namespace orvantis::sql_penceresi {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Removes the spill folder; a missing folder is no error.
void klasoru_kaldir(const std::filesystem::path& klasor) noexcept {
  std::error_code e;
  std::filesystem::remove_all(klasor, e);
  if (e && e != std::errc::no_such_file_or_directory)
    gunluk::get().warning("sql gecici klasoru silinemedi errno=%s", e.value());
}

// Decimal digits grouped as the locale groups integers ("-12345678901234567890" ->
// "-12.345.678.901.234.567.890" in Turkish).
QString gruplu(const QLocale& yerel, std::string_view rakamlar) {
  QString o;
  if (!rakamlar.empty() && (rakamlar[0] == '-' || rakamlar[0] == '+')) {
    if (rakamlar[0] == '-') o += yerel.negativeSign();
    rakamlar.remove_prefix(1);
  }
  const QString ayirici = yerel.numberOptions() & QLocale::OmitGroupSeparator ? QString() : yerel.groupSeparator();
  for (std::size_t i = 0; i < rakamlar.size(); ++i) {
    if (i && (rakamlar.size() - i) % 3 == 0) o += ayirici;
    o += QChar(rakamlar[i]);
  }
  return o;
}

bool sayi_mi(const sql::Deger& d) {
  return std::holds_alternative<std::int64_t>(d) || std::holds_alternative<double>(d) ||
         std::holds_alternative<turler::Ondalik>(d) || std::holds_alternative<turler::BuyukTamsayi>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Session

std::filesystem::path yeni_gecici_klasor() {
  return yollar::hazirla(yollar::gecici_klasoru()) / ("sql_" + platform::uuid_hex());
}

namespace {

// The session `ac` makes, as an Oturum whose last owner closes it and removes its spill folder;
// the folder goes at once when opening fails.
Oturum oturum_yap(const std::function<std::unique_ptr<sql::SqlOturumu>()>& ac,
                  const std::filesystem::path& gecici_klasor) {
  std::unique_ptr<sql::SqlOturumu> o;
  try {
    o = ac();
  } catch (...) {
    klasoru_kaldir(gecici_klasor);
    throw;
  }
  return Oturum(o.release(), [gecici_klasor](sql::SqlOturumu* s) {
    gunluk::korumali([&] { s->kapat(); });
    gunluk::korumali([&] { delete s; });
    klasoru_kaldir(gecici_klasor);
  });
}

}  // namespace

Oturum oturum_ac(const std::filesystem::path& kaynak_yol, std::string_view ayrac, bool baslik_var, bool cok_satirli,
                 const std::vector<std::string>& sutun_adlari, const std::vector<std::string>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi, const std::string& bellek) {
  return oturum_yap(
      [&] {
        return std::make_unique<sql::SqlOturumu>(kaynak_yol, ayrac, baslik_var, cok_satirli, sutun_adlari,
                                                 sutun_turleri, gecici_klasor, sql::BosAdi{}, is_sayisi, bellek);
      },
      gecici_klasor);
}

Oturum oturum_ac(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var,
                 const std::vector<std::string>& sutun_adlari, const std::vector<std::string>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi, const std::string& bellek) {
  return oturum_yap(
      [&] {
        return std::make_unique<sql::SqlOturumu>(std::move(dizin), baslik_var, sutun_adlari, sutun_turleri,
                                                 gecici_klasor, sql::BosAdi{}, is_sayisi, bellek);
      },
      gecici_klasor);
}

// ---------------------------------------------------------------------------------------------
// Model

SqlModeli::SqlModeli(sql::SqlOturumu* oturum, sql::SqlSonucu sonuc, QObject* ebeveyn)
    : QAbstractTableModel(ebeveyn), oturum_(oturum), sonuc_(std::move(sonuc)), yerel_(q(diller::aktif_dil())) {}

int SqlModeli::rowCount(const QModelIndex& ebeveyn) const {
  if (ebeveyn.isValid()) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(sonuc_.satir, 0, std::numeric_limits<int>::max()));
}

int SqlModeli::columnCount(const QModelIndex& ebeveyn) const {
  if (ebeveyn.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(sonuc_.sutunlar.size(), std::numeric_limits<int>::max()));
}

const sql::Deger* SqlModeli::deger(std::int64_t satir, std::int64_t sutun) const {
  if (satir < 0 || sutun < 0 || satir >= sonuc_.satir) return nullptr;
  const std::int64_t bas = satir - satir % SAYFA;
  auto it = sayfalar_.find(bas);
  if (it == sayfalar_.end()) {
    if (tutuluyor_ || !oturum_ || okunamayan_.count(bas)) return nullptr;
    if (sayfalar_.size() > AZAMI_SAYFA) sayfalar_.clear();
    std::vector<sql::Satir> sayfa;
    try {
      sayfa = oturum_->sayfa(bas, SAYFA);
    } catch (const std::exception& e) {
      // The result table can go away behind the model (a statement of the user's); the page
      // stays empty until the model is replaced.
      okunamayan_.insert(bas);
      gunluk::get().warning("sql sayfasi okunamadi tur=%s", gunluk::tur_adi(e));
      return nullptr;
    }
    it = sayfalar_.emplace(bas, std::move(sayfa)).first;
  }
  const auto i = static_cast<std::size_t>(satir - bas);
  if (i >= it->second.size()) return nullptr;
  const sql::Satir& s = it->second[i];
  if (static_cast<std::size_t>(sutun) >= s.size()) return nullptr;
  return &s[static_cast<std::size_t>(sutun)];
}

QString SqlModeli::metin(const sql::Deger& d) const {
  return std::visit(
      [&](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return yerel_.toString(static_cast<qlonglong>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          return yerel_.toString(v, 'g', 15);
        } else if constexpr (std::is_same_v<T, turler::Ondalik>) {
          double x = 0;
          const auto* son = v.metin.data() + v.metin.size();
          if (std::from_chars(v.metin.data(), son, x).ec != std::errc{}) return q(v.metin);
          return yerel_.toString(x, 'g', 15);
        } else if constexpr (std::is_same_v<T, turler::BuyukTamsayi>) {
          return gruplu(yerel_, v.metin);
        } else if constexpr (std::is_same_v<T, turler::TarihSaat>) {
          return q(disari::deger_metni(d));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return q(v);
        } else {
          return q(v.metin);
        }
      },
      d);
}

QVariant SqlModeli::data(const QModelIndex& idx, int rol) const {
  if (!idx.isValid()) return {};
  if (rol == Qt::DisplayRole) {
    const sql::Deger* d = deger(idx.row(), idx.column());
    if (!d) return QString();
    QString m = metin(*d);
    if (m.contains(QLatin1Char('\n'))) m.replace(QLatin1Char('\n'), QStringLiteral(" \u23CE "));
    return m;
  }
  if (rol == Qt::TextAlignmentRole) {
    const sql::Deger* d = deger(idx.row(), idx.column());
    if (d && sayi_mi(*d)) return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  return {};
}

QVariant SqlModeli::headerData(int bolum, Qt::Orientation yon, int rol) const {
  if (rol != Qt::DisplayRole) return {};
  if (yon == Qt::Horizontal) {
    if (bolum < 0 || static_cast<std::size_t>(bolum) >= sonuc_.sutunlar.size()) return {};
    return q(sonuc_.sutunlar[static_cast<std::size_t>(bolum)]);
  }
  return static_cast<qlonglong>(bolum) + 1;
}

// ---------------------------------------------------------------------------------------------
// Query thread

// What the thread and the object share. `sahip` is the object while it lives; the thread
// emits only through it and only under the lock, which the object's destructor takes too.
struct SqlIsi::Ortak {
  std::mutex kilit;
  SqlIsi* sahip = nullptr;
  Oturum oturum;
  std::string metin;
  sql::IptalJetonu jeton = sql::yeni_iptal();
  // Set before the signal, read by the window once it has arrived.
  std::optional<std::optional<sql::SqlSonucu>> yenilenen;
};

namespace {
bool sahibi_var(SqlIsi::Ortak& o) {
  std::lock_guard k(o.kilit);
  return o.sahip != nullptr;
}
}  // namespace

SqlIsi::SqlIsi(Oturum oturum, std::string metin) : ortak_(std::make_shared<Ortak>()) {
  qRegisterMetaType<sql::SqlSonucu>("orvantis::sql::SqlSonucu");
  ortak_->sahip = this;
  ortak_->oturum = std::move(oturum);
  ortak_->metin = std::move(metin);
}

SqlIsi::~SqlIsi() {
  std::lock_guard k(ortak_->kilit);
  ortak_->sahip = nullptr;
}

void SqlIsi::baslat() {
  if (is_) return;
  is_ = std::make_unique<is_parcacigi::IsParcacigi>("sql", [o = ortak_] {
    // The session goes with this body, before the thread counts as ended: a window that has
    // stopped waiting may then be its last owner, or this thread is.
    Oturum oturum = std::move(o->oturum);
    std::optional<sql::SqlSonucu> sonuc;
    QString kod, detay;
    try {
      sonuc = oturum->calistir(o->metin, o->jeton);
    } catch (const sql::SqlHatasi& h) {
      gunluk::get().warning("sql yapilamadi kod=%s tur=%s", h.kod_metni(), h.tur);
      kod = q(std::string(h.kod_metni()));
      detay = q(h.metin);
    } catch (...) {
      gunluk::thread_istisnasi();
      kod = QStringLiteral("diger");
    }
    // Anything but a new result may have changed or dropped the result table the window shows.
    if ((!sonuc || sonuc->komut) && sahibi_var(*o)) {
      try {
        auto yeni = oturum->sonucu_yenile();
        std::lock_guard k(o->kilit);
        o->yenilenen = std::move(yeni);
      } catch (const std::exception& e) {
        gunluk::get().warning("sql sonucu okunamadi tur=%s", gunluk::tur_adi(e));
      }
    }
    oturum.reset();
    std::lock_guard k(o->kilit);
    if (!o->sahip) return;
    if (sonuc)
      emit o->sahip->bitti(*sonuc);
    else
      emit o->sahip->hata(kod, detay);
  });
}

void SqlIsi::iptal_et() { ortak_->jeton->iptal(); }

std::optional<std::optional<sql::SqlSonucu>> SqlIsi::yenilenen() const {
  std::lock_guard k(ortak_->kilit);
  return ortak_->yenilenen;
}

bool SqlIsi::bekle(std::chrono::milliseconds sure) { return !is_ || is_->katil(sure); }

bool SqlIsi::bitti_mi() const { return !is_ || is_->bitti(); }

// ---------------------------------------------------------------------------------------------
// Export

std::string onerilen_hedef(const std::string& kullanici_dosyasi, const std::string& tur) {
  const std::filesystem::path p = disari::yol_yap(kullanici_dosyasi);
  const std::string uzanti = tur == "excel" ? "_sql.xlsx" : "_sql.csv";
  return disari::yol_metni(p.parent_path() / disari::yol_yap(disari::yol_metni(p.stem()) + uzanti));
}

std::unique_ptr<disari::SatirKaynagi> satir_kaynagi(Oturum oturum, sql::Imlec imlec, const sql::SqlSonucu& sonuc) {
  struct Durum {
    Oturum oturum;
    sql::Imlec imlec;
    std::int64_t toplam = 0;
    std::int64_t bas = 0;            // the next row read from the session
    std::vector<sql::Satir> okunan;  // rows read ahead, handed out PARTI at a time
    std::size_t verilen = 0;
    ~Durum() { imlec.kapat(); }
  };
  auto durum = std::make_shared<Durum>();
  durum->oturum = std::move(oturum);
  durum->imlec = std::move(imlec);
  durum->toplam = sonuc.satir;
  disari::Dizi<disari::SatirPartisi> partiler = [durum]() -> std::optional<disari::SatirPartisi> {
    Durum& d = *durum;
    if (d.verilen >= d.okunan.size()) {
      d.okunan.clear();
      d.verilen = 0;
      if (d.imlec.acik() && d.bas < d.toplam) {
        d.okunan = d.oturum->sayfa(d.bas, OKUMA, &d.imlec);
        d.bas += OKUMA;
      }
      if (d.okunan.empty()) {
        d.imlec.kapat();
        return std::nullopt;
      }
    }
    const std::size_t n = std::min<std::size_t>(disari::PARTI, d.okunan.size() - d.verilen);
    const auto ilk = d.okunan.begin() + static_cast<std::ptrdiff_t>(d.verilen);
    disari::SatirPartisi parti(std::make_move_iterator(ilk),
                               std::make_move_iterator(ilk + static_cast<std::ptrdiff_t>(n)));
    d.verilen += n;
    return parti;
  };
  return std::make_unique<disari::SatirKaynagi>(std::move(partiler), sonuc.satir, sonuc.sutunlar, 0);
}

disari::Sonuc disari_aktar_islevi(Oturum oturum, sql::Imlec imlec, const DisariIsi& is,
                                  const std::function<void(double)>& ilerleme, const std::function<bool()>& iptal) {
  auto kaynak = satir_kaynagi(std::move(oturum), std::move(imlec), is.sonuc);
  const disari::Ilerleme uyarlayici = [&](std::int64_t yapilan, std::int64_t toplam) {
    if (ilerleme) ilerleme(toplam > 0 ? 100.0 * static_cast<double>(yapilan) / static_cast<double>(toplam) : 100.0);
  };
  const disari::Iptal iptal_ = [&] { return iptal && iptal(); };
  if (is.tur == "excel") return disari::excel_aktar(*kaynak, is.hedef, "SQL", {}, is.korunanlar, uyarlayici, iptal_);
  disari::CsvBicimi bicim;
  bicim.kodlama = "utf-8-sig";
  bicim.ayrac = is.ayrac;
  bicim.satir_sonu = "\r\n";
  return disari::csv_aktar(*kaynak, is.hedef, bicim, is.korunanlar, uyarlayici, iptal_);
}

}  // namespace orvantis::sql_penceresi

// ---------------------------------------------------------------------------------------------
// Window

namespace orvantis::sql_penceresi {

namespace {

QString D(std::string_view anahtar, const diller::Alanlar& alanlar = {}) {
  return QString::fromStdString(diller::D(anahtar, alanlar));
}

}  // namespace

BelgeBilgisi belge_bilgisi(const belge::Belge& belge) {
  const auto& d = *belge.dizin();
  BelgeBilgisi b;
  b.gorunen_ad = belge.gorunen_ad().value_or(q(disari::yol_metni(disari::yol_yap(d.yol()).filename())));
  b.kaynak = belge.sorgu_kaynagi().value_or(d.yol());
  b.dizin = belge.dizin();
  b.yol = d.yol();
  if (belge.asil_yol()) b.asil_yol = disari::yol_metni(*belge.asil_yol());
  b.ayrac = std::string(1, d.ayrac());
  b.baslik_var = belge.baslik_var();
  b.cok_satirli = d.cok_satirli();
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(1, belge.sutun_sayisi()));
  b.basliklar = belge.basliklar();
  b.basliklar.resize(n);
  b.sutun_turleri = belge.sutun_turleri();
  b.korunanlar = belge.korunanlar();
  return b;
}

SqlPenceresi::SqlPenceresi(const belge::Belge& belge, QWidget* ebeveyn) : SqlPenceresi(belge_bilgisi(belge), ebeveyn) {}

SqlPenceresi::SqlPenceresi(BelgeBilgisi bilgi, QWidget* ebeveyn) : QDialog(ebeveyn), bilgi_(std::move(bilgi)) {
  setWindowTitle(D("sql.baslik", {{"ad", bilgi_.gorunen_ad.toStdString()}}));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(960, 680);
  gecici_ = yeni_gecici_klasor();
  oturum_ = bilgi_.dizin ? oturum_ac(bilgi_.dizin, bilgi_.baslik_var, bilgi_.basliklar, bilgi_.sutun_turleri, gecici_)
                         : oturum_ac(bilgi_.kaynak, bilgi_.ayrac, bilgi_.baslik_var, bilgi_.cok_satirli,
                                     bilgi_.basliklar, bilgi_.sutun_turleri, gecici_);
  kur();
}

void SqlPenceresi::kur() {
  const auto& adlar = oturum_->adlar();
  std::string sutunlar;
  for (std::size_t i = 0; i < adlar.size(); ++i) sutunlar += (i ? ", " : "") + sql::kimlik(adlar[i]);
  const std::string ornek = sql::kimlik(adlar[std::min<std::size_t>(1, adlar.size() - 1)]);

  auto* ana = new QVBoxLayout(this);
  ana->setContentsMargins(16, 16, 16, 16);
  ana->setSpacing(8);

  auto* bilgi = new QLabel(D("sql.bilgi", {{"sutunlar", sutunlar}}), this);
  bilgi->setObjectName("bilgi");
  bilgi->setWordWrap(true);
  bilgi->setTextFormat(Qt::PlainText);
  bilgi->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ana->addWidget(bilgi);

  auto* bolucu = new QSplitter(Qt::Vertical, this);
  editor_ = new QPlainTextEdit(bolucu);
  editor_->setObjectName("editor");
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor_->setPlaceholderText(D("sql.ornek", {{"sutun", ornek}}));
  editor_->setAccessibleName(D("sql.editor"));
  editor_->setTabChangesFocus(true);

  auto* alt = new QWidget(bolucu);
  auto* alt_duzen = new QVBoxLayout(alt);
  alt_duzen->setContentsMargins(0, 0, 0, 0);
  alt_duzen->setSpacing(8);
  auto* eylem = new QHBoxLayout;
  calistir_dugmesi_ = new tessarwind_tema::bilesenler::BirincilDugme(D("sql.calistir"), alt);
  calistir_dugmesi_->setAutoDefault(false);
  calistir_dugmesi_->setDefault(false);
  iptal_dugmesi_ = new QPushButton(D("is.iptal"), alt);
  iptal_dugmesi_->setObjectName("iptal");
  iptal_dugmesi_->setAutoDefault(false);
  iptal_dugmesi_->setEnabled(false);
  cubuk_ = new QProgressBar(alt);
  cubuk_->setObjectName("cubuk");
  cubuk_->setFixedWidth(160);
  cubuk_->setTextVisible(false);
  cubuk_->setRange(0, 0);
  cubuk_->hide();
  durum_ = new QLabel(alt);
  durum_->setObjectName("durum");
  durum_->setWordWrap(true);
  durum_->setTextFormat(Qt::PlainText);
  durum_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  disari_dugmesi_ = new QPushButton(D("sql.disari"), alt);
  disari_dugmesi_->setObjectName("disari");
  disari_dugmesi_->setAutoDefault(false);
  disari_dugmesi_->setEnabled(false);
  auto* menu = new QMenu(disari_dugmesi_);
  QAction* csv = menu->addAction(D("sql.disari.csv"));
  csv->setObjectName("disari_csv");
  QAction* excel = menu->addAction(D("sql.disari.excel"));
  excel->setObjectName("disari_excel");
  disari_dugmesi_->setMenu(menu);
  eylem->addWidget(calistir_dugmesi_);
  eylem->addWidget(iptal_dugmesi_);
  eylem->addWidget(cubuk_);
  eylem->addWidget(durum_, 1);
  eylem->addWidget(disari_dugmesi_);
  alt_duzen->addLayout(eylem);

  tablo_ = new tablo_gorunumu::TabloGorunumu(22, alt);
  tablo_->setObjectName("tablo");
  tablo_->setAccessibleName(D("sql.sonuc_tablosu"));
  tablo_->ic_tablo()->setAccessibleName(D("sql.sonuc_tablosu"));
  alt_duzen->addWidget(tablo_, 1);
  bolucu->addWidget(editor_);
  bolucu->addWidget(alt);
  bolucu->setSizes({180, 480});
  ana->addWidget(bolucu, 1);

  auto* alt_satir = new QHBoxLayout;
  alt_satir->addStretch(1);
  auto* kapat = new QPushButton(D("dugme.kapat"), this);
  kapat->setObjectName("kapat");
  kapat->setAutoDefault(false);
  alt_satir->addWidget(kapat);
  ana->addLayout(alt_satir);

  connect(calistir_dugmesi_, &QPushButton::clicked, this, [this] { calistir(); });
  connect(iptal_dugmesi_, &QPushButton::clicked, this, [this] { iptal_(); });
  connect(csv, &QAction::triggered, this, [this] { disari_aktar(QStringLiteral("csv")); });
  connect(excel, &QAction::triggered, this, [this] { disari_aktar(QStringLiteral("excel")); });
  connect(kapat, &QPushButton::clicked, this, &QDialog::reject);

  zamanlayici_ = new QTimer(this);
  zamanlayici_->setInterval(250);
  connect(zamanlayici_, &QTimer::timeout, this, [this] { ilerleme_(); });
  for (const QKeySequence& tus : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* k = new QShortcut(tus, this);
    k->setContext(Qt::WindowShortcut);
    connect(k, &QShortcut::activated, this, [this] { calistir(); });
  }
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, [this] { yardim_(); });
  editor_->setFocus();
}

SqlPenceresi::~SqlPenceresi() {
  // Closing always passes through done(); a window deleted without it still stops its work.
  if (!kapandi_) kapat_();
}

bool SqlPenceresi::calisiyor() const { return isi_ != nullptr || disari_isi_ != nullptr; }

void SqlPenceresi::calistir() {
  const QString metin = editor_->toPlainText().trimmed();
  if (kapandi_ || calisiyor() || metin.isEmpty()) return;
  const std::int64_t no = ++no_;
  isi_ = new SqlIsi(oturum_, metin.toStdString());
  connect(isi_, &SqlIsi::bitti, this, [this, no](const sql::SqlSonucu& s) { bitti_(no, s); });
  connect(isi_, &SqlIsi::hata, this, [this, no](const QString& kod, const QString& m) { hata_(no, kod, m); });
  calisiyor_(true);
  durum_->setText(D("sql.calisiyor"));
  isi_->baslat();
}

void SqlPenceresi::calisiyor_(bool evet) {
  calistir_dugmesi_->setEnabled(!evet);
  iptal_dugmesi_->setEnabled(evet);
  disari_dugmesi_->setEnabled(!evet && model_ && model_->rowCount() > 0);
  cubuk_->setRange(0, 0);
  cubuk_->setVisible(evet);
  // The statement may replace the result table under the model's feet.
  if (model_) model_->okumayi_tut(evet && isi_);
  if (evet)
    zamanlayici_->start();
  else
    zamanlayici_->stop();
}

void SqlPenceresi::ilerleme_() {
  if (!calisiyor()) return;
  const double deger = disari_isi_ ? disari_isi_->yuzde() : oturum_->ilerleme();
  if (deger < 0) return;
  cubuk_->setRange(0, 100);
  cubuk_->setValue(static_cast<int>(std::clamp(deger, 0.0, 100.0)));
}

void SqlPenceresi::isi_birak_() {
  if (!isi_) return;
  isi_->disconnect(this);
  isi_->deleteLater();
  isi_ = nullptr;
}

void SqlPenceresi::model_kur_(std::optional<sql::SqlSonucu> sonuc) {
  SqlModeli* eski = model_;
  model_ = sonuc ? new SqlModeli(oturum_.get(), std::move(*sonuc), this) : nullptr;
  tablo_->modeli_kur(model_);
  delete eski;
}

void SqlPenceresi::bitti_(std::int64_t no, const sql::SqlSonucu& sonuc) {
  if (kapandi_ || no != no_ || !isi_) return;
  const auto yenilenen = isi_->yenilenen();
  isi_birak_();
  if (!sonuc.komut) {
    model_kur_(sonuc);
    durum_->setText(
        D("sql.sonuc",
          {{"n", QLocale(q(diller::aktif_dil())).toString(static_cast<qlonglong>(sonuc.satir)).toStdString()}}));
  } else {
    sonucu_yeniden_kur_(yenilenen);
    durum_->setText(D("sql.komut"));
  }
  calisiyor_(false);
}

void SqlPenceresi::hata_(std::int64_t no, const QString& kod, const QString& metin) {
  if (kapandi_ || no != no_ || !isi_) return;
  const auto yenilenen = isi_->yenilenen();
  isi_birak_();
  sonucu_yeniden_kur_(yenilenen);
  calisiyor_(false);
  if (kod == QLatin1String("sorgu"))
    durum_->setText(D("sql.hata.sorgu", {{"metin", metin.toStdString()}}));
  else
    durum_->setText(D("sql.hata." + kod.toStdString()));
}

void SqlPenceresi::sonucu_yeniden_kur_(const std::optional<std::optional<sql::SqlSonucu>>& yenilenen) {
  // Only a result on screen can have been changed under it.
  if (!model_ || !yenilenen) return;
  model_kur_(*yenilenen);
}

void SqlPenceresi::iptal_() {
  if (disari_isi_)
    disari_isi_->iptal_et();
  else if (isi_)
    isi_->iptal_et();
}

void SqlPenceresi::yardim_() { yardim_penceresi::yardim_ac(QStringLiteral("sql"), this); }

void SqlPenceresi::done(int r) {
  if (!kapandi_) kapat_();
  QDialog::done(r);
}

void SqlPenceresi::kapat_() {
  kapandi_ = true;
  if (isi_) {
    isi_->iptal_et();
    isi_->bekle(bekleme_);
    isi_birak_();
  }
  if (disari_isi_) {
    disari_isi_->iptal_et();
    disari_isi_->bekle(std::chrono::duration<double>(bekleme_).count());
    disari_isi_->disconnect(this);
    delete disari_isi_;
    disari_isi_ = nullptr;
  }
  zamanlayici_->stop();
  tablo_->modeli_kur(nullptr);
  delete model_;
  model_ = nullptr;
  // The last owner closes the session and removes its folder: this window, or a statement or an
  // export that is still on its way.
  oturum_.reset();
}

// ---------------------------------------------------------------------------------------------
// Export of a result

void SqlPenceresi::disari_aktar(const QString& tur_) {
  if (kapandi_ || !model_ || calisiyor()) return;
  const std::string tur = tur_.toStdString();
  const std::string kullanici = bilgi_.asil_yol.value_or(bilgi_.yol);
  const QString hedef = disari_penceresi::hedef_sec(this, tur_, q(onerilen_hedef(kullanici, tur)));
  if (hedef.isEmpty()) return;
  DisariIsi is;
  is.tur = tur;
  is.hedef = hedef.toStdString();
  is.sonuc = model_->sonuc();
  is.ayrac = bilgi_.ayrac;
  is.korunanlar = bilgi_.korunanlar;
  const auto adlar =
      tur == "excel" ? disari::excel_parca_adlari(is.hedef, is.sonuc.satir) : std::vector<std::string>{is.hedef};
  // A protected target is refused before the user is asked whether to replace it.
  try {
    disari::hedef_denetle(adlar, is.korunanlar);
  } catch (const disari::DisariHatasi& e) {
    durum_->setText(D("disari.hata.kaynak_hedef", {{"ayrinti", e.ayrinti()}}));
    return;
  }
  if (!disari_penceresi::ustune_onayi(this, adlar)) return;
  // The dialogs ran an event loop of their own.
  if (kapandi_ || calisiyor()) return;
  // Handed to the job, which lets them go as soon as its function returns.
  struct Tasinan {
    Oturum oturum;
    sql::Imlec imlec;
  };
  auto tasinan = std::make_shared<Tasinan>();
  tasinan->oturum = oturum_;
  try {
    tasinan->imlec = oturum_->imlec();
  } catch (const std::exception& e) {
    gunluk::get().warning("sql_disari yapilamadi tur=%s", gunluk::tur_adi(e));
    durum_->setText(D("disari.hata.diger", {{"ayrinti", ""}}));
    return;
  }
  auto islev = [tasinan, is](const arka_plan::Ilerleme& ilerleme, const arka_plan::Iptal& iptal) -> QVariant {
    Oturum oturum = std::move(tasinan->oturum);
    sql::Imlec imlec = std::move(tasinan->imlec);
    return QVariant::fromValue(disari_aktar_islevi(std::move(oturum), std::move(imlec), is, ilerleme, iptal));
  };
  const std::int64_t no = ++no_;
  disari_isi_ = new arka_plan::ArkaPlanIsi(islev, "sql_disari", this);
  connect(disari_isi_, &arka_plan::ArkaPlanIsi::bitti, this,
          [this, no](const QVariant& v) { disari_bitti_(no, v.value<disari::Sonuc>()); });
  connect(disari_isi_, &arka_plan::ArkaPlanIsi::hata, this,
          [this, no](const QString& kod, const QString& ayrinti) { disari_hata_(no, kod, ayrinti); });
  calisiyor_(true);
  durum_->setText(D("is.disari"));
  disari_isi_->baslat();
}

void SqlPenceresi::disari_isi_birak_() {
  if (!disari_isi_) return;
  disari_isi_->disconnect(this);
  disari_isi_->deleteLater();
  disari_isi_ = nullptr;
}

void SqlPenceresi::disari_bitti_(std::int64_t no, const disari::Sonuc& sonuc) {
  if (kapandi_ || no != no_ || !disari_isi_) return;
  disari_isi_birak_();
  calisiyor_(false);
  QString metin = disari_penceresi::tamam_metni(sonuc);
  const QLocale yerel(q(diller::aktif_dil()));
  if (sonuc.kesilen_hucre > 0)
    metin += ' ' + D("disari.uyari.hucre",
                     {{"n", yerel.toString(static_cast<qlonglong>(sonuc.kesilen_hucre)).toStdString()}});
  if (sonuc.degistirilen_karakter > 0)
    metin += ' ' + D("disari.uyari.karakter",
                     {{"n", yerel.toString(static_cast<qlonglong>(sonuc.degistirilen_karakter)).toStdString()}});
  durum_->setText(metin);
}

void SqlPenceresi::disari_hata_(std::int64_t no, const QString& kod, const QString& ayrinti) {
  if (kapandi_ || no != no_ || !disari_isi_) return;
  disari_isi_birak_();
  calisiyor_(false);
  if (kod == QLatin1String("iptal"))
    durum_->setText(D("is.iptal_edildi"));
  else
    durum_->setText(D("disari.hata." + kod.toStdString(), {{"ayrinti", ayrinti.toStdString()}}));
}

// ---------------------------------------------------------------------------------------------
// The main window's command

bool ac(const belge::Belge& belge, QWidget* ebeveyn) {
  SqlPenceresi* p = nullptr;
  try {
    p = new SqlPenceresi(belge, ebeveyn);
  } catch (...) {
    gunluk::get().warning("sql oturumu acilamadi tur=%s", gunluk::tur_adi(std::current_exception()));
    QMessageBox::warning(ebeveyn, D("hata.baslik"), D("sql.acilamadi"));
    return false;
  }
  modal::ac(p);
  return true;
}

}  // namespace orvantis::sql_penceresi
