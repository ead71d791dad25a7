/*
 * Opens a DuckDB-style SQL session over the open file as a shared pointer whose deleter closes the
 * session and then removes its spill folder, and builds the SQL dialog around it. A statement runs
 * on an SqlIsi thread, and its SqlCikti comes back to bitti_, which either installs a new
 * SqlModeli or reconciles the shown model with the re-read result table. SqlModeli reads result
 * pages lazily through the same session on the interface thread and formats each value in the
 * interface locale. Exports copy the session pointer and a cursor into an is::Is job. A running
 * counter (no_) and the kapandi_ flag drop any outcome that arrives for an older job or after
 * closing.
 */
#include "orvantis/arayuz/sql_penceresi.h"

#include <QAction>
#include <QFontMetrics>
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
#include <QTextDocument>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/disari_hedefi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/ilerleme_yoklamasi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/yollar.h"

namespace orvantis::sql_penceresi {

using metinler::D;

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Removes the spill folder; a missing folder is no error.
void klasoru_kaldir(const std::filesystem::path& klasor) noexcept {
  // The error_code overload keeps remove_all from throwing, which this noexcept function needs
  // because it also runs inside the session's deleter.
  std::error_code e;
  std::filesystem::remove_all(klasor, e);
  if (e && e != std::errc::no_such_file_or_directory)
    gunluk::get().warning("sql gecici klasoru silinemedi errno=%s", e.value());
}

// Decimal digits grouped as the locale groups integers ("-12345678901234567890" ->
// "-12.345.678.901.234.567.890" in Turkish).
QString gruplu(const QLocale& yerel, std::string_view rakamlar) {
  QString o;
  // A leading '+' is dropped, and a '-' becomes the locale's own negative sign before the digits.
  if (!rakamlar.empty() && (rakamlar[0] == '-' || rakamlar[0] == '+')) {
    if (rakamlar[0] == '-') o += yerel.negativeSign();
    rakamlar.remove_prefix(1);
  }
  // With OmitGroupSeparator set, the separator is empty, so the digits come out ungrouped.
  const QString ayirici = yerel.numberOptions() & QLocale::OmitGroupSeparator ? QString() : yerel.groupSeparator();
  for (std::size_t i = 0; i < rakamlar.size(); ++i) {
    // A separator goes before digit i when the digits left from i are a multiple of three: for
    // "1234567" (7 digits), i=1 leaves 6 and i=4 leaves 3, giving "1.234.567".
    if (i && (rakamlar.size() - i) % 3 == 0) o += ayirici;
    o += QChar(rakamlar[i]);
  }
  return o;
}

// A double with every digit it needs to read back as the same value: fixed notation from 1e-6 to
// below 1e21 (a large integer keeps its digits rather than "5.75246E+15"), exponent form beyond.
QString kayan_metni(const QLocale& yerel, double x) {
  const double m = std::fabs(x);
  // Zero, infinities and NaN also take the fixed branch, while 1e21 and 1e-7 take the exponent
  // branch.
  if (!std::isfinite(x) || m == 0 || (m >= 1e-6 && m < 1e21))
    return yerel.toString(x, 'f', QLocale::FloatingPointShortest);
  return yerel.toString(x, 'E', QLocale::FloatingPointShortest);
}

// A decimal's exact digits ("-1234.5600" -> "-1.234,56" in Turkish): the integer part grouped,
// trailing zeros of the fraction dropped. Null when the text is not plain digits.
std::optional<QString> ondalik_metni(const QLocale& yerel, std::string_view t) {
  // For "-1234.5600": tam is "-1234", kesir is "5600" and isaret is 1; with no '.', kesir is
  // empty.
  const std::size_t nokta = t.find('.');
  std::string_view tam = t.substr(0, nokta);
  std::string_view kesir = nokta == std::string_view::npos ? std::string_view() : t.substr(nokta + 1);
  const std::size_t isaret = !tam.empty() && (tam[0] == '-' || tam[0] == '+') ? 1 : 0;
  auto rakam_mi = [](std::string_view r) { return std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  // Rejects a sign or nothing before the point (".5", "-"), exponents ("1E5") and a second point
  // ("1.2.3", whose kesir "2.3" is not all digits), so the caller falls back to parsing a double.
  if (tam.size() == isaret || !rakam_mi(tam.substr(isaret)) || !rakam_mi(kesir)) return std::nullopt;
  while (!kesir.empty() && kesir.back() == '0') kesir.remove_suffix(1);
  QString o = gruplu(yerel, tam);
  if (!kesir.empty()) o += yerel.decimalPoint() + QString::fromLatin1(kesir.data(), static_cast<qsizetype>(kesir.size()));
  // "-0.00" is zero.
  if (kesir.empty() && std::all_of(tam.begin() + static_cast<std::ptrdiff_t>(isaret), tam.end(), [](char c) { return c == '0'; }))
    return yerel.toString(0);
  return o;
}

// Decides right alignment in data(); bool, text and date values are not counted as numbers.
bool sayi_mi(const sql::Deger& d) {
  return std::holds_alternative<std::int64_t>(d) || std::holds_alternative<double>(d) ||
         std::holds_alternative<turler::Ondalik>(d) || std::holds_alternative<turler::BuyukTamsayi>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Session

std::filesystem::path yeni_gecici_klasor() {
  // Only the temporary parent is prepared here; the uuid makes the name unique per window.
  return yollar::hazirla(yollar::gecici_klasoru()) / ("sql_" + platform::uuid_hex());
}

namespace {

// The session `ac` makes, as an Oturum whose last owner closes it and removes its spill folder;
// the folder goes at once when opening fails.
Oturum oturum_yap(const std::function<std::unique_ptr<sql::SqlOturumu>()>& ac,
                  const std::filesystem::path& gecici_klasor) {
  std::unique_ptr<sql::SqlOturumu> o;
  try {
    // If ac throws, the folder the session may have begun to fill is removed before the error
    // passes on, because no deleter exists yet to do it.
    o = ac();
  } catch (...) {
    klasoru_kaldir(gecici_klasor);
    throw;
  }
  // Ownership moves from the unique_ptr into the shared pointer; from here on, only the deleter
  // closes and frees the session.
  return Oturum(o.release(), [gecici_klasor](sql::SqlOturumu* s) {
    // Order matters: the session is closed and destroyed before its spill folder is removed, since
    // the folder holds the session's files until then.
    gunluk::korumali([&] { s->kapat(); });
    gunluk::korumali([&] { delete s; });
    klasoru_kaldir(gecici_klasor);
  });
}

}  // namespace

Oturum oturum_ac(const std::filesystem::path& kaynak_yol, std::string_view ayrac, bool baslik_var, bool cok_satirli,
                 const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi, const std::string& bellek) {
  // The lambda captures its arguments by reference, which holds because oturum_yap calls it before
  // returning.
  return oturum_yap(
      [&] {
        return std::make_unique<sql::SqlOturumu>(kaynak_yol, ayrac, baslik_var, cok_satirli, sutun_adlari,
                                                 sutun_turleri, gecici_klasor, sql::BosAdi{}, is_sayisi, bellek);
      },
      gecici_klasor);
}

Oturum oturum_ac(std::shared_ptr<const dizin::Dizin> dizin, bool baslik_var,
                 const std::vector<std::string>& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                 const std::filesystem::path& gecici_klasor, std::optional<int> is_sayisi, const std::string& bellek) {
  return oturum_yap(
      [&] {
        return std::make_unique<sql::SqlOturumu>(std::move(dizin), baslik_var, sutun_adlari, sutun_turleri,
                                                 gecici_klasor, sql::BosAdi{}, is_sayisi, bellek);
      },
      gecici_klasor);
}

Oturum oturum_ac(const belge_oturumu::BelgeOturumu& belge, const std::filesystem::path& gecici_klasor) {
  // The document's engine session builds the SqlOturumu itself; only the folder cleanup is added
  // here.
  return oturum_yap([&] { return belge.sql_oturumu_ac(gecici_klasor); }, gecici_klasor);
}

// ---------------------------------------------------------------------------------------------
// Model

SqlModeli::SqlModeli(sql::SqlOturumu* oturum, sql::SqlSonucu sonuc, QObject* ebeveyn)
    : QAbstractTableModel(ebeveyn), oturum_(oturum), sonuc_(std::move(sonuc)), yerel_(q(diller::aktif_dil())) {}

int SqlModeli::rowCount(const QModelIndex& ebeveyn) const {
  if (ebeveyn.isValid()) return 0;
  // A negative count shows as no rows, and a count above INT_MAX is cut to INT_MAX.
  return static_cast<int>(std::clamp<std::int64_t>(sonuc_.satir, 0, std::numeric_limits<int>::max()));
}

int SqlModeli::columnCount(const QModelIndex& ebeveyn) const {
  if (ebeveyn.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(sonuc_.sutunlar.size(), std::numeric_limits<int>::max()));
}

const sql::Deger* SqlModeli::deger(std::int64_t satir, std::int64_t sutun) const {
  if (satir < 0 || sutun < 0 || satir >= sonuc_.satir) return nullptr;
  // Pages start at multiples of SAYFA: row 1300 gives bas 1024 and index 276 in that page.
  const std::int64_t bas = satir - satir % SAYFA;
  auto it = sayfalar_.find(bas);
  if (it == sayfalar_.end()) {
    // A cached page is still served while reading is held; only a miss returns null, so cells
    // already read stay visible during a statement.
    if (tutuluyor_ || !oturum_ || okunamayan_.count(bas)) return nullptr;
    // The cache is dropped whole, not page by page, so it holds at most AZAMI_SAYFA + 1 pages.
    if (sayfalar_.size() > AZAMI_SAYFA) sayfalar_.clear();
    std::vector<sql::Satir> sayfa;
    try {
      // The read runs on the interface thread through the session's reader; the caches are mutable
      // so this const accessor can fill them.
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
  // The last page can be shorter than SAYFA, so a row past its end gives null.
  if (i >= it->second.size()) return nullptr;
  const sql::Satir& s = it->second[i];
  if (static_cast<std::size_t>(sutun) >= s.size()) return nullptr;
  return &s[static_cast<std::size_t>(sutun)];
}

void SqlModeli::yenile() {
  sayfalar_.clear();
  okunamayan_.clear();
  // Announces every cell as changed so the view asks again and the emptied cache is refilled; with
  // no rows or no columns, there is nothing to announce.
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString SqlModeli::metin(const sql::Deger& d) const {
  return std::visit(
      [&](const auto& v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, bool>) {
          // Booleans use the same words in every interface language.
          return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return yerel_.toString(static_cast<qlonglong>(v));
        } else if constexpr (std::is_same_v<T, double>) {
          return kayan_metni(yerel_, v);
        } else if constexpr (std::is_same_v<T, turler::Ondalik>) {
          // An exact decimal keeps all its digits; otherwise the text is parsed as a double and
          // shown with kayan_metni.
          if (auto m = ondalik_metni(yerel_, v.metin)) return *m;
          double x = 0;
          const auto* son = v.metin.data() + v.metin.size();
          // Text that is neither plain digits nor a number from_chars can read is shown as it
          // stands.
          if (std::from_chars(v.metin.data(), son, x).ec != std::errc{}) return q(v.metin);
          return kayan_metni(yerel_, x);
        } else if constexpr (std::is_same_v<T, turler::BuyukTamsayi>) {
          // The whole number's digits are grouped as text, so values wider than 64 bits keep every
          // digit.
          return gruplu(yerel_, v.metin);
        } else if constexpr (std::is_same_v<T, turler::TarihSaat>) {
          // Dates and times are formatted by disari::deger_metni from the whole value d rather
          // than from v.
          return q(disari::deger_metni(d));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return q(v);
        } else {
          // The remaining alternatives carry their text in a metin field.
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
    // Line breaks become a visible return sign, so a multi-line value stays on one row of the
    // table.
    if (m.contains(QLatin1Char('\n'))) m.replace(QLatin1Char('\n'), QStringLiteral(" \u23CE "));
    return m;
  }
  if (rol == Qt::TextAlignmentRole) {
    const sql::Deger* d = deger(idx.row(), idx.column());
    // Only numeric values are right-aligned; other cells and missing cells take the view's
    // default.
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
  // Row labels count from 1.
  return static_cast<qlonglong>(bolum) + 1;
}

// ---------------------------------------------------------------------------------------------
// Query thread

SqlIsi::SqlIsi(Oturum oturum, std::string metin, QObject* alici, std::function<void(SqlCikti)> bitti)
    : jeton_(sql::yeni_kesici()),
      sahip_var_(std::make_shared<std::atomic<bool>>(true)),
      is_(
          "sql",
          [oturum = std::make_shared<Oturum>(std::move(oturum)), metin = std::move(metin), jeton = jeton_,
           sahip_var = sahip_var_](const is::Ilerleme&, const is::Iptal&) {
            // The session goes with this body, before the thread counts as ended: a window that
            // has stopped waiting may then be its last owner, or this thread is.
            Oturum o = std::move(*oturum);
            // An unexpected failure is a thread error of the program's own, reported as "diger".
            is_sonucu::Gunluk gunluk = is_sonucu::ayri_is("sql");
            gunluk.beklenmeyen.clear();
            SqlCikti c;
            // The statement runs with the window's cancel token, so iptal_et can stop it on this
            // thread; the outcome is either an SqlSonucu or an is_sonucu::Hata.
            c.sonuc = is_sonucu::calistir(gunluk, [&] { return o->calistir(metin, jeton); });
            // A statement that ran other than as a new result may have changed or dropped the
            // result table the window shows, and so may any failure but the session's own: a
            // refused, failed or cancelled statement leaves that table as it was.
            const auto* yeni = std::get_if<sql::SqlSonucu>(&c.sonuc);
            const auto* hata = std::get_if<is_sonucu::Hata>(&c.sonuc);
            // A new SELECT result (komut false) gives false and a command gives true; for an
            // error, a refusal of type sql or a cancellation gives false and any other failure
            // gives true.
            const bool degismis_olabilir =
                yeni ? yeni->komut : hata->tur != is_sonucu::Hata::Tur::sql && !hata->iptal();
            // sahip_var turns false when the SqlIsi is destroyed; the outcome then goes nowhere,
            // so the re-read is skipped.
            if (degismis_olabilir && sahip_var->load()) {
              try {
                // The re-read happens here, on the query thread, while the window still holds the
                // model's page reads.
                c.yenilenen = o->sonucu_yenile();
              } catch (const std::exception& e) {
                gunluk::get().warning("sql sonucu okunamadi tur=%s", gunluk::tur_adi(e));
              }
            }
            return c;
          },
          alici,
          [bitti = std::move(bitti)](is_sonucu::Sonuc<SqlCikti> s) {
            // A failure of the job itself, outside the body, arrives without a re-read result, so
            // the window leaves its table as it was.
            if (auto* c = std::get_if<SqlCikti>(&s))
              bitti(std::move(*c));
            else
              bitti({std::get<is_sonucu::Hata>(std::move(s)), std::nullopt});
          }) {
  is_.beklenmeyeni_threade_birak();
}

// A body still running after this skips its re-read, and it keeps the session alive through its
// own copy.
SqlIsi::~SqlIsi() { sahip_var_->store(false); }

// The body captured the same token, so cutting it here reaches the running statement.
void SqlIsi::iptal_et() { jeton_->kes(); }

// ---------------------------------------------------------------------------------------------
// Export

std::string onerilen_hedef(const std::string& kullanici_dosyasi, const std::string& tur) {
  const std::filesystem::path p = disari::yol_yap(kullanici_dosyasi);
  // Any type other than "excel" gets the CSV suffix; for "C:/veri/satis.csv" with "excel", the
  // proposal is "C:/veri/satis_sql.xlsx".
  const std::string uzanti = tur == "excel" ? "_sql.xlsx" : "_sql.csv";
  return disari::yol_metni(p.parent_path() / disari::yol_yap(disari::yol_metni(p.stem()) + uzanti));
}

}  // namespace orvantis::sql_penceresi

// ---------------------------------------------------------------------------------------------
// Window

namespace orvantis::sql_penceresi {

BelgeBilgisi belge_bilgisi(const belge::Belge& belge) {
  // The document must have an index; its path, separator and multi-line flag are taken from it.
  const auto& d = *belge.dizin();
  BelgeBilgisi b;
  // With no display name, the file name of the index's path is shown.
  b.gorunen_ad = belge.gorunen_ad().value_or(q(disari::yol_metni(disari::yol_yap(d.yol()).filename())));
  b.kaynak = belge.sorgu_kaynagi().value_or(d.yol());
  b.dizin = belge.dizin();
  b.belge = belge.oturum();
  b.yol = d.yol();
  if (belge.asil_yol()) b.asil_yol = disari::yol_metni(*belge.asil_yol());
  b.ayrac = std::string(1, d.ayrac());
  b.baslik_var = belge.baslik_var();
  b.cok_satirli = d.cok_satirli();
  // At least one column: with 3 columns and 5 headers, the list is cut to 3; with 0 columns, it
  // holds one empty name.
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(1, belge.sutun_sayisi()));
  b.basliklar = belge.basliklar();
  b.basliklar.resize(n);
  b.sutun_turleri = belge.sutun_turleri();
  b.korunanlar = belge.korunanlar();
  return b;
}

SqlPenceresi::SqlPenceresi(const belge::Belge& belge, QWidget* ebeveyn) : SqlPenceresi(belge_bilgisi(belge), ebeveyn) {}

// The title is set before the session opens, and if opening throws, the constructor throws too,
// which ac catches.
SqlPenceresi::SqlPenceresi(BelgeBilgisi bilgi, QWidget* ebeveyn) : QDialog(ebeveyn), bilgi_(std::move(bilgi)) {
  cerceve::basligi_kur(this, D("sql.baslik", {{"ad", bilgi_.gorunen_ad.toStdString()}}), QStringLiteral("sql"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(960, 680);
  gecici_ = yeni_gecici_klasor();
  // The document's engine session is preferred, then the index, and only then reading the file by
  // path.
  if (bilgi_.belge)
    oturum_ = oturum_ac(*bilgi_.belge, gecici_);
  else if (bilgi_.dizin)
    oturum_ = oturum_ac(bilgi_.dizin, bilgi_.baslik_var, bilgi_.basliklar, bilgi_.sutun_turleri, gecici_);
  else
    oturum_ = oturum_ac(bilgi_.kaynak, bilgi_.ayrac, bilgi_.baslik_var, bilgi_.cok_satirli, bilgi_.basliklar,
                        bilgi_.sutun_turleri, gecici_);
  // The layout needs the session's column names, so it is built after the session opens.
  kur();
}

void SqlPenceresi::kur() {
  const auto& adlar = oturum_->adlar();
  // The column list, also as lines of a few names each, which together are the same text.
  constexpr std::size_t SATIRDA_AD = 16;
  std::string sutunlar;
  QStringList liste_satirlari;
  std::string satir;
  // Each line takes SATIRDA_AD names: with 20 names, names 0 to 15 form the first line ending in
  // ", ", and 16 to 19 form the second, so the lines joined equal sutunlar.
  for (std::size_t i = 0; i < adlar.size(); ++i) {
    const std::string parca = (i ? ", " : "") + sql::kimlik(adlar[i]);
    sutunlar += parca;
    if (i && i % SATIRDA_AD == 0) {
      liste_satirlari << q(satir + ", ");
      satir = sql::kimlik(adlar[i]);
    } else {
      satir += parca;
    }
  }
  liste_satirlari << q(satir);
  // The example column is the second name, or the first when there is only one.
  const std::string ornek = sql::kimlik(adlar[std::min<std::size_t>(1, adlar.size() - 1)]);

  auto* ana = new QVBoxLayout(this);
  ana->setContentsMargins(16, 16, 16, 16);
  ana->setSpacing(8);

  // The information with the column list: a few lines high and scrolled, so that a file of
  // many columns leaves the editor and the table their room. It is laid out a line of names at a
  // time (only the lines shown), where one wrapped text of every name would be laid out whole on
  // each resize.
  const QString bilgi_metni = D("sql.bilgi", {{"sutunlar", sutunlar}});
  // The translated text is searched for the list; if the list is not found, the text is shown
  // unsplit.
  const qsizetype liste_yeri = bilgi_metni.lastIndexOf(q(sutunlar));
  QString bolunmus = bilgi_metni;
  if (liste_yeri >= 0) {
    // Any text after the list is kept at the end of the last line of names.
    liste_satirlari.last() += bilgi_metni.mid(liste_yeri + static_cast<qsizetype>(q(sutunlar).size()));
    bolunmus = bilgi_metni.left(liste_yeri) + QLatin1Char('\n') + liste_satirlari.join(QLatin1Char('\n'));
  }
  auto* bilgi = new QPlainTextEdit(this);
  bilgi->setObjectName("bilgi");
  bilgi->setReadOnly(true);
  bilgi->setFocusPolicy(Qt::NoFocus);
  bilgi->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bilgi->setFrameShape(QFrame::NoFrame);
  bilgi->viewport()->setAutoFillBackground(false);
  bilgi->setPlainText(bolunmus);
  // Four text lines plus document margins and frame, so the text scrolls instead of growing.
  bilgi->setFixedHeight(bilgi->fontMetrics().lineSpacing() * 4 +
                        static_cast<int>(2 * bilgi->document()->documentMargin()) + 2 * bilgi->frameWidth());
  ana->addWidget(bilgi);

  auto* bolucu = new QSplitter(Qt::Vertical, this);
  editor_ = new QPlainTextEdit(bolucu);
  editor_->setObjectName("editor");
  editor_->setFont(tessarwind_tema::bilesenler::sabit_yazi());
  editor_->setPlaceholderText(D("sql.ornek", {{"sutun", ornek}}));
  editor_->setAccessibleName(D("sql.editor"));
  // Tab moves focus instead of inserting a tab character.
  editor_->setTabChangesFocus(true);

  auto* alt = new QWidget(bolucu);
  auto* alt_duzen = new QVBoxLayout(alt);
  alt_duzen->setContentsMargins(0, 0, 0, 0);
  alt_duzen->setSpacing(8);
  auto* eylem = new QHBoxLayout;
  calistir_dugmesi_ = new tessarwind_tema::bilesenler::BirincilDugme(D("sql.calistir"), alt);
  // The buttons are not defaults, so Enter in the editor inserts a line; statements run from the
  // button or Ctrl+Enter.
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
  // A 0..0 range shows the busy animation until ilerleme_ gets a first value.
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
  connect(csv, &QAction::triggered, this, [this] { disari_aktar(disari_penceresi::Tur::csv); });
  connect(excel, &QAction::triggered, this, [this] { disari_aktar(disari_penceresi::Tur::excel); });
  connect(kapat, &QPushButton::clicked, this, &QDialog::reject);

  // Polled every 250 ms: -1 when idle, the export's percent during an export, else the session's
  // progress for the statement.
  yoklama_ = new ilerleme_yoklamasi::IlerlemeYoklamasi(
      250, [this] { return !calisiyor() ? -1.0 : disari_isi_ ? disari_isi_->yuzde() : oturum_->ilerleme(); },
      [this](double deger) { ilerleme_(deger); }, this);
  // Both the main Return key and the keypad Enter run the statement.
  for (const QKeySequence& tus : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* k = new QShortcut(tus, this);
    k->setContext(Qt::WindowShortcut);
    connect(k, &QShortcut::activated, this, [this] { calistir(); });
  }
  editor_->setFocus();
}

SqlPenceresi::~SqlPenceresi() {
  // Closing always passes through done(); a window deleted without it still stops its work.
  if (!kapandi_) kapat_();
}

bool SqlPenceresi::calisiyor() const { return isi_ || disari_isi_; }

void SqlPenceresi::calistir() {
  const QString metin = editor_->toPlainText().trimmed();
  // A closed window, a running job or a blank editor runs nothing.
  if (kapandi_ || calisiyor() || metin.isEmpty()) return;
  // The number travels with the callback, so bitti_ can drop an outcome from any job other than
  // the latest.
  const std::int64_t no = ++no_;
  // isi_ is set before calisiyor_(true), whose okumayi_tut(evet && isi_) holds page reads only for
  // a statement.
  isi_ = std::make_unique<SqlIsi>(oturum_, metin.toStdString(), this,
                                  [this, no](SqlCikti c) { bitti_(no, std::move(c)); });
  calisiyor_(true);
  durum_->setText(D("sql.calisiyor"));
  isi_->baslat();
}

void SqlPenceresi::calisiyor_(bool evet) {
  calistir_dugmesi_->setEnabled(!evet);
  iptal_dugmesi_->setEnabled(evet);
  // Export is offered only when idle and a result with rows is shown.
  disari_dugmesi_->setEnabled(!evet && model_ && model_->rowCount() > 0);
  // Each change of state goes back to the busy animation until progress comes.
  cubuk_->setRange(0, 0);
  cubuk_->setVisible(evet);
  // The statement may replace the result table under the model's feet.
  if (model_) model_->okumayi_tut(evet && isi_);
  // Cells left empty while reading was held are read now.
  if (!evet) tablo_->ic_tablo()->viewport()->update();
  if (evet)
    yoklama_->baslat();
  else
    yoklama_->durdur();
}

void SqlPenceresi::ilerleme_(double deger) {
  // -1 from the poll means idle and leaves the bar as it is.
  if (deger < 0) return;
  cubuk_->setRange(0, 100);
  cubuk_->setValue(static_cast<int>(std::clamp(deger, 0.0, 100.0)));
}

void SqlPenceresi::model_kur_(std::optional<sql::SqlSonucu> sonuc) {
  SqlModeli* eski = model_;
  // The new model is installed before the old one is deleted, so the view never holds a deleted
  // model; with no result the table is left empty.
  model_ = sonuc ? new SqlModeli(oturum_.get(), std::move(*sonuc), this) : nullptr;
  tablo_->modeli_kur(model_);
  delete eski;
  if (model_) genislikleri_kur_();
}

void SqlPenceresi::genislikleri_kur_() {
  // As the main table: each column fits its name and its first rows' texts. A wide result
  // measures fewer rows, so that its first screen comes at once.
  constexpr int EN_COK_HUCRE = 200'000;
  const int sutun = model_->columnCount();
  // The rows measured are bounded by 50 and by EN_COK_HUCRE over the column count: 10 columns
  // measure 50 rows, 10 000 columns measure 20, and 300 000 columns measure 1.
  const int satir = std::min({model_->rowCount(), 50, std::max(1, EN_COK_HUCRE / std::max(1, sutun))});
  const QFontMetrics olcu(tablo_->ic_tablo()->font());
  std::vector<int> genislikler(static_cast<std::size_t>(sutun));
  for (int s = 0; s < sutun; ++s) {
    // The header's width plus the name margin is the minimum; each measured cell can widen it up
    // to genislik_siniri.
    int w = olcu.horizontalAdvance(model_->headerData(s, Qt::Horizontal).toString()) + tablo_gorunumu::AD_PAYI;
    for (int r = 0; r < satir; ++r)
      w = std::max(w, tablo_gorunumu::hucre_genisligi(olcu, model_->data(model_->index(r, s)).toString()));
    genislikler[static_cast<std::size_t>(s)] = tablo_gorunumu::genislik_siniri(w);
  }
  tablo_->genislikleri_kur(genislikler);
}

void SqlPenceresi::bitti_(std::int64_t no, SqlCikti cikti) {
  // Outcomes after closing, for an older number, or with no statement running are dropped.
  if (kapandi_ || no != no_ || !isi_) return;
  isi_.reset();
  const auto* sonuc = std::get_if<sql::SqlSonucu>(&cikti.sonuc);
  if (sonuc && !sonuc->komut) {
    // The model is set before calisiyor_(false), whose export-button check reads the new model's
    // row count.
    model_kur_(*sonuc);
    durum_->setText(metinler::sayili_metin("sql.sonuc", sonuc->satir));
    calisiyor_(false);
    return;
  }
  // Reconciled while reads are still held; calisiyor_(false) then releases the hold and repaints
  // the cells left empty.
  sonucu_yeniden_kur_(cikti.yenilenen);
  calisiyor_(false);
  if (sonuc) {
    durum_->setText(D("sql.komut"));
    return;
  }
  const auto& hata = std::get<is_sonucu::Hata>(cikti.sonuc);
  durum_->setText(metinler::hata_metni(metinler::HataAlani::sql, hata));
}

void SqlPenceresi::sonucu_yeniden_kur_(const std::optional<std::optional<sql::SqlSonucu>>& yenilenen) {
  // Only a result on screen can have been changed under it.
  if (!model_ || !yenilenen) return;
  const auto& yeni = *yenilenen;
  // Same columns and row count: the model is kept and its pages are read again, so scroll position
  // and widths stay; anything else replaces the model or removes it when the table is gone.
  if (yeni && yeni->sutunlar == model_->sonuc().sutunlar && yeni->satir == model_->sonuc().satir) {
    model_->yenile();
    return;
  }
  model_kur_(yeni);
}

void SqlPenceresi::iptal_() {
  // Only one job runs at a time, so at most one branch has work to cancel.
  if (disari_isi_)
    disari_isi_->iptal_et();
  else if (isi_)
    isi_->iptal_et();
}

void SqlPenceresi::done(int r) {
  if (!kapandi_) kapat_();
  QDialog::done(r);
}

void SqlPenceresi::kapat_() {
  // Set first, so any outcome still queued for this window is dropped.
  kapandi_ = true;
  if (isi_) {
    isi_->iptal_et();
    // The wait is bounded by bekleme_; resetting then destroys the SqlIsi, and a thread that has
    // not ended keeps its own session copy and skips its re-read.
    isi_->bekle(bekleme_);
    isi_.reset();
  }
  if (disari_isi_) {
    disari_isi_->iptal_et();
    disari_isi_->bekle(bekleme_);
    disari_isi_.reset();
  }
  yoklama_->durdur();
  // The view lets go of the model before it is deleted.
  tablo_->modeli_kur(nullptr);
  delete model_;
  model_ = nullptr;
  // The last owner closes the session and removes its folder: this window, or a statement or an
  // export that is still on its way.
  oturum_.reset();
}

// ---------------------------------------------------------------------------------------------
// Export of a result

void SqlPenceresi::disari_aktar(disari_penceresi::Tur tur_) {
  // Needs a shown result and an idle, open window.
  if (kapandi_ || !model_ || calisiyor()) return;
  const std::string tur(disari_penceresi::tur_metni(tur_));
  // The proposal sits beside the user's own file, not a converted copy.
  const std::string kullanici = bilgi_.asil_yol.value_or(bilgi_.yol);
  disari_hedefi::Istek istek;
  istek.tur = tur_;
  istek.oneri = q(onerilen_hedef(kullanici, tur));
  if (tur_ == disari_penceresi::Tur::excel) {
    const std::int64_t satir = model_->sonuc().satir;
    // Workbook part names depend on the row count, which may split the result over several sheets.
    istek.adlar = [satir](const std::string& h) { return disari::excel_parca_adlari(h, satir); };
  }
  istek.korunanlar = [this] { return bilgi_.korunanlar; };
  // The dialogs run an event loop of their own.
  istek.surebilir = [this] { return !kapandi_ && !calisiyor(); };
  istek.reddedildi = [this](const QString& metin) { durum_->setText(metin); };
  const QString hedef = disari_hedefi::sec(this, istek);
  // An empty target means the user gave up.
  if (hedef.isEmpty()) return;
  disari::SqlAktarimi is;
  is.tur = tur;
  is.hedef = hedef.toStdString();
  is.sonuc = model_->sonuc();
  is.ayrac = bilgi_.ayrac;
  is.korunanlar = bilgi_.korunanlar;
  // Handed to the job, which lets them go as soon as its function returns.
  struct Tasinan {
    Oturum oturum;
    sql::Imlec imlec;
  };
  // The body moves both into its own locals, so they are released when the function returns, even
  // while the job object itself still exists.
  auto tasinan = std::make_shared<Tasinan>();
  tasinan->oturum = oturum_;
  try {
    // The cursor is taken here, on the interface thread, before the job starts; a failure logs the
    // exception type and shows a general export error.
    tasinan->imlec = oturum_->imlec();
  } catch (const std::exception& e) {
    gunluk::get().warning("sql_disari yapilamadi tur=%s", gunluk::tur_adi(e));
    durum_->setText(
        metinler::hata_metni(metinler::HataAlani::disari, {is_sonucu::Hata::Tur::diger, hata::Kod::diger, ""}));
    return;
  }
  auto islev = [tasinan, is](const is::Ilerleme& ilerleme, const is::Iptal& iptal) {
    Oturum oturum = std::move(tasinan->oturum);
    sql::Imlec imlec = std::move(tasinan->imlec);
    return disari::sql_aktar(std::move(oturum), std::move(imlec), is, ilerleme, iptal);
  };
  // Shares the statements' counter, so an export outcome is dropped unless it is the latest job.
  const std::int64_t no = ++no_;
  disari_isi_ = std::make_unique<is::Is<disari::Sonuc>>(
      "sql_disari", islev, this, [this, no](is_sonucu::Sonuc<disari::Sonuc> s) { disari_bitti_(no, std::move(s)); });
  calisiyor_(true);
  durum_->setText(D("is.disari"));
  disari_isi_->baslat();
}

void SqlPenceresi::disari_bitti_(std::int64_t no, is_sonucu::Sonuc<disari::Sonuc> s) {
  // Same dropping rule as bitti_.
  if (kapandi_ || no != no_ || !disari_isi_) return;
  disari_isi_.reset();
  calisiyor_(false);
  if (const auto* hata = std::get_if<is_sonucu::Hata>(&s)) {
    durum_->setText(metinler::hata_metni(metinler::HataAlani::disari, *hata));
    return;
  }
  const auto& sonuc = std::get<disari::Sonuc>(s);
  const disari_hedefi::Tamamlanma t = disari_hedefi::tamamlanma(sonuc);
  // The completion text comes first, followed by any warnings, all joined with spaces.
  durum_->setText((QStringList{t.metin} << t.uyarilar).join(QLatin1Char(' ')));
}

// ---------------------------------------------------------------------------------------------
// The main window's command

bool ac(const belge::Belge& belge, QWidget* ebeveyn) {
  SqlPenceresi* p = nullptr;
  // Any exception from opening the session is caught here, logged by type and shown as a message;
  // the window is never created then.
  try {
    p = new SqlPenceresi(belge, ebeveyn);
  } catch (...) {
    gunluk::get().warning("sql oturumu acilamadi tur=%s", gunluk::tur_adi(std::current_exception()));
    QMessageBox::warning(ebeveyn, D("hata.baslik"), D("sql.acilamadi"));
    return false;
  }
  // The window is handed to modal::ac only after it opened.
  modal::ac(p);
  return true;
}

}  // namespace orvantis::sql_penceresi
