// The main window driven as a user drives it: real files, real documents, boxes answered
// through the active modal widget.
#include "orvantis/arayuz/ana_pencere.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/filtre_gir.h"
#include "ortak/gecici_gunluk.h"
#include "ortak/gecici_klasor.h"
#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/filtre_penceresi.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/tek_ornek.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;
using ana_pencere::AnaPencere;
using ana_pencere::IsDurumu;
namespace fs = std::filesystem;

// Runs once before any test of this program and points icon and language lookup at the build
// folder, which every window built below needs.
struct Ortam : ::testing::Environment {
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
    diller::klasor_ayarla(fs::path(ORVANTIS_BIN) / "diller");
  }
};
// Google Test takes ownership of the environment; the variable exists only so that the
// registration runs during static initialisation.
[[maybe_unused]] const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

using test::bekle;

// Answers the next modal box: records its text and presses `dugme` (or rejects it).
struct Cevapci {
  // Holds the text of a message box only; other dialogs leave it empty.
  QString metin;
  // Set for any modal widget that appears, whether it is a message box or not.
  bool goruldu = false;
  // A box that never came leaves the timer running: it must not outlive what it writes to.
  ~Cevapci() { delete zamanlayici.data(); }
  QPointer<QTimer> zamanlayici;
  // The timer polls every 20 ms for the active modal widget. A modal box runs its own event loop,
  // so the timer fires inside it while the call that opened the box is still blocked; kur must
  // therefore be called before that call.
  void kur(QMessageBox::StandardButton dugme = QMessageBox::Ok) {
    auto* t = new QTimer;
    zamanlayici = t;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [this, t, dugme] {
      QWidget* w = QApplication::activeModalWidget();
      // No modal widget yet: the timer keeps polling.
      if (!w) return;
      goruldu = true;
      if (auto* k = qobject_cast<QMessageBox*>(w)) {
        metin = k->text();
        // A box without the requested button is rejected instead, so the box never stays open.
        if (auto* b = k->button(dugme)) {
          b->click();
        } else {
          k->reject();
        }
      } else if (auto* d = qobject_cast<QDialog*>(w)) {
        // Dialogs that are not message boxes are rejected without recording any text.
        d->reject();
      }
      // Only one box is answered per kur. deleteLater is used because this code runs inside the
      // timer's own timeout signal.
      t->stop();
      t->deleteLater();
    });
    t->start();
  }
};

using test::D;

class AnaPencereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is set again after the settings are loaded, so the tests run in English
    // whatever the load left.
    diller::ayarla_dil("en");
    std::error_code e;
    // Removing the settings file before the reset and load means no window geometry or recent-file
    // list written by another test carries over.
    fs::remove(yollar::ayarlar_dosyasi(), e);
    ayar::sifirla();
    ayar::yukle();
    diller::ayarla_dil("en");
  }
  // Writes the file under the fixture's temporary folder and returns its path.
  fs::path csv(const std::string& ad, const std::string& icerik) { return klasor_.yaz(ad, icerik); }
  static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
  static bool tamam(AnaPencere& p) {
    // True once a document exists, its index is complete and no job runs, all three at once within
    // the wait.
    return bekle([&] { return p.belge() && p.belge()->dizin_tamam() && p.is_durumu() == IsDurumu::YOK; });
  }
  // The document numbered `no` is the open one and ready for a data command, as the Data menu
  // shows it.
  static bool hazir(AnaPencere& p, std::uint64_t no) {
    // The enabled state of the ascending-sort action stands in for readiness. Comparing the number
    // makes a replaced document count as not ready.
    return p.belge() && p.belge()->no() == no && test::eylem(p, "artan_eylemi")->isEnabled();
  }
  // The help page F1 opens where the focus stands.
  static QString f1_konusu(AnaPencere& p) {
    // F1 reaches the active window's focus widget, so the window is shown and activated first.
    if (!p.isVisible()) p.show();
    if (!p.isActiveWindow()) {
      EXPECT_TRUE(test::etkinlestir(&p));
    }
    QString konu;
    QTimer* bekleyen = test::yardim_konusunu_al(konu, nullptr);
    QWidget* odak = QApplication::focusWidget();
    // The key goes to the focused widget only if it lies in this window; otherwise it goes to the
    // window itself, so that focus in another top-level window cannot take it.
    QTest::keyClick(odak && odak->window() == &p ? odak : &p, Qt::Key_F1);
    // The pending timer is deleted only if no topic arrived within 5000 ms; once a topic has come
    // it is left alone.
    if (!QTest::qWaitFor([&] { return !konu.isEmpty(); }, 5000)) delete bekleyen;
    return konu;
  }
  // A click on a column's header, which sorts by it once the document is ready.
  static void baslik_tikla(AnaPencere& p, int s) {
    QHeaderView* h = test::tablosu(p)->yatay_baslik();
    // The point is the middle of section s in viewport coordinates; sectionViewportPosition
    // already accounts for horizontal scrolling.
    const QPoint nokta(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nokta);
  }
  test::GeciciKlasor klasor_;
};

// Known codes are mapped to display names; "latin-1" and an uppercase "CP1252" come back
// unchanged, while lowercase "cp1254" is mapped.
TEST(AnaPencereIslev, EncodingNamesAndSizeClasses) {
  const std::pair<const char*, const char*> adlar[] = {
      {"utf-8", "UTF-8"}, {"cp1254", "Windows-1254"}, {"latin-1", "latin-1"}, {"CP1252", "CP1252"}};
  for (auto [kod, ad] : adlar) EXPECT_EQ(ana_pencere::kodlama_adi(kod), QString(ad));
  const std::pair<std::uint64_t, const char*> siniflar[] = {
      {0, "<1MB"}, {1048575, "<1MB"}, {1048576, "<100MB"}, {10737418239ULL, "<10GB"}, {10737418240ULL, ">=10GB"}};
  for (auto [b, s] : siniflar) EXPECT_EQ(ana_pencere::boyut_sinifi(b), s);
}

TEST_F(AnaPencereTest, FirstStartIsEmpty) {
  AnaPencere p;
  EXPECT_EQ(p.windowTitle(), "Orvantis");
  // With no settings kept, the window starts at 1100×720 and cannot shrink below 800×600.
  EXPECT_EQ(p.size(), QSize(1100, 720));
  EXPECT_EQ(p.minimumSize(), QSize(800, 600));
  EXPECT_EQ(test::parca<QStackedWidget>(p, "yigin")->currentWidget(),
            static_cast<QWidget*>(test::parca<bos_durum::BosDurum>(p, "bos")));
  EXPECT_TRUE(test::etiketi(p, "satir_etiketi")->text().isEmpty());
  EXPECT_TRUE(test::etiketi(p, "kodlama_etiketi")->text().isEmpty());
  EXPECT_TRUE(test::gostergesi(p)->isHidden());
  // On failure, the text of each offending action is printed.
  for (QAction* e :
       {test::eylem(p, "kapat_eylemi"), test::eylem(p, "kopyala_eylemi"), test::eylem(p, "bul_eylemi"),
        test::eylem(p, "git_eylemi"), test::eylem(p, "artan_eylemi"), test::eylem(p, "filtre_eylemi"),
        test::eylem(p, "sql_eylemi"), test::eylem(p, "disari_csv_eylemi"), test::eylem(p, "siralama_kaldir_eylemi")})
    EXPECT_FALSE(e->isEnabled()) << e->text().toStdString();
  EXPECT_FALSE(test::menusu(p, "kodlama_menu")->isEnabled());
  // Merging is the one listed command that stays enabled with no document open.
  EXPECT_TRUE(test::eylem(p, "birlestir_eylemi")->isEnabled());
  // With nothing open, F1 opens the getting-started topic.
  EXPECT_EQ(f1_konusu(p), "baslarken");
}

TEST_F(AnaPencereTest, OpenIndexAndClose) {
  const auto f = csv("veri.csv", "ad;yas\nAli;3\nAyşe;4\n");
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  EXPECT_EQ(p.windowTitle(), D("pencere.baslik_dosya", {{"ad", "veri.csv"}, {"urun", "Orvantis"}}));
  // The table page is already shown when dosya_ac returns, before the index is complete.
  EXPECT_EQ(test::parca<QStackedWidget>(p, "yigin")->currentWidget(), test::parca<QWidget>(p, "tablo_sayfasi"));
  ASSERT_TRUE(tamam(p));
  // Two records: the header line is not counted.
  EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), D("durum.satir", {{"n", "2"}}));
  EXPECT_EQ(test::etiketi(p, "kodlama_etiketi")->text(),
            D("durum.kodlama", {{"kod", "UTF-8"}, {"ayrac", diller::D("ayrac.ad.noktali_virgul")}}));
  EXPECT_TRUE(test::gostergesi(p)->isHidden());
  for (QAction* e : {test::eylem(p, "kapat_eylemi"), test::eylem(p, "artan_eylemi"), test::eylem(p, "filtre_eylemi"),
                     test::eylem(p, "sql_eylemi"), test::eylem(p, "disari_excel_eylemi")})
    EXPECT_TRUE(e->isEnabled()) << e->text().toStdString();
  EXPECT_FALSE(test::eylem(p, "siralama_kaldir_eylemi")->isEnabled());
  EXPECT_TRUE(test::tablosu(p)->gecerli().isValid());
  EXPECT_EQ(p.sutun_adi(1), "yas");
  // dosya_satiri gives a 1-based record number in file order, with the header not counted: row 1
  // here is Ayşe, the second record, so 2.
  EXPECT_EQ(p.dosya_satiri(1), 2);
  EXPECT_EQ(f1_konusu(p), "gezinme");
  EXPECT_EQ(ayar::liste("son_dosyalar").front(), f.string());
  // The automatic entries carry the marks while the label names what was detected.
  EXPECT_TRUE(test::grubu(p, "kodlama_grubu")->actions()[0]->isChecked());
  EXPECT_TRUE(test::grubu(p, "ayrac_grubu")->actions()[0]->isChecked());

  // Closing restores the empty state: title, page, status message, labels and data commands.
  test::eylem(p, "kapat_eylemi")->trigger();
  EXPECT_EQ(p.belge(), nullptr);
  EXPECT_EQ(p.windowTitle(), "Orvantis");
  EXPECT_EQ(test::parca<QStackedWidget>(p, "yigin")->currentWidget(),
            static_cast<QWidget*>(test::parca<bos_durum::BosDurum>(p, "bos")));
  EXPECT_TRUE(p.statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(test::etiketi(p, "satir_etiketi")->text().isEmpty());
  EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
}

TEST_F(AnaPencereTest, HeaderOnlyAndEmptyFilesAreNotReady) {
  // A header-only file and a zero-byte file both give zero rows and never become ready for data
  // commands, although Close stays enabled.
  for (const char* icerik : {"ad;yas\n", ""}) {
    const auto f = csv("bos.csv", icerik);
    AnaPencere p;
    ASSERT_TRUE(p.dosya_ac(q(f)));
    ASSERT_TRUE(tamam(p));
    EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), D("durum.satir", {{"n", "0"}}));
    // Nothing to sort: a header click starts nothing and says nothing.
    baslik_tikla(p, 0);
    EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
    EXPECT_FALSE(p.siralama());
    EXPECT_TRUE(p.statusBar()->currentMessage().startsWith("bos.csv"));
    // A menu hovered on the way sends an empty status tip; the message stays.
    QStatusTipEvent ipucu{QString()};
    QCoreApplication::sendEvent(&p, &ipucu);
    EXPECT_TRUE(p.statusBar()->currentMessage().startsWith("bos.csv"));
    EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
    EXPECT_TRUE(test::eylem(p, "kapat_eylemi")->isEnabled());
  }
}

TEST_F(AnaPencereTest, FailedOpensChangeNothing) {
  const auto iyi = csv("iyi.csv", "a;b\n1;2\n");
  const auto klasor = klasor_ / "klasor";
  fs::create_directory(klasor);
#ifdef _WIN32
  // Windows has no FIFO in a folder; its null device, which every folder names, is the file
  // that is no file.
  const auto fifo = klasor_ / "NUL";
#else
  // mkfifo makes a named pipe; opening one for reading blocks until a writer appears, which is why
  // the time limit below matters.
  const auto fifo = klasor_ / "boru";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
  struct Durum {
    fs::path yol;
    const char* anahtar;
  };
  // A missing file, whether its folder exists or not, gives the not-found message; a folder and a
  // pipe give the cannot-read message.
  const Durum durumlar[] = {{klasor_ / "yok.csv", "hata.dosya_yok"},
                            {klasor_ / "yok" / "x.csv", "hata.dosya_yok"},
                            {klasor, "hata.okunamadi"},
                            {fifo, "hata.okunamadi"}};
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(iyi)));
  ASSERT_TRUE(tamam(p));
  const auto no = p.belge()->no();
  const QString baslik = p.windowTitle();
  for (const auto& d : durumlar) {
    // A new answerer for each case, since each one answers a single box.
    Cevapci c;
    c.kur();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.dosya_ac(q(d.yol)));
    EXPECT_LT(t.elapsed(), 3000);  // a FIFO is refused at once, never opened
    // The message names only the file name, not the full path.
    EXPECT_EQ(c.metin, D(d.anahtar, {{"ad", d.yol.filename().string()}}));
    EXPECT_EQ(p.belge()->no(), no);
    EXPECT_EQ(p.windowTitle(), baslik);
  }
  // Failed opens add nothing to the recent list: only iyi.csv is in it.
  EXPECT_EQ(ayar::liste("son_dosyalar").size(), 1u);
}

TEST_F(AnaPencereTest, ReopenWithOtherChoices) {
  // With ";" the line "a,b;c" gives the two columns "a,b" and "c".
  const auto f = csv("secim.csv", "a,b;c\n1,2;3\n");
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(f)));
  ASSERT_TRUE(tamam(p));
  ASSERT_EQ(p.belge()->sutun_sayisi(), 2);  // detected ";"

  // Entry 0 of the delimiter group is the automatic choice; choosing an entry reopens the document
  // with it.
  test::grubu(p, "ayrac_grubu")->actions()[2]->trigger();  // comma
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->zorla_ayrac(), ',');
  EXPECT_TRUE(test::grubu(p, "ayrac_grubu")->actions()[2]->isChecked());
  EXPECT_FALSE(test::grubu(p, "ayrac_grubu")->actions()[0]->isChecked());

  // Turning the header off reopens the document but keeps the forced comma, so each reopen carries
  // the earlier choices forward; the header line now counts as a record, giving 2 rows.
  test::eylem(p, "baslik_eylemi")->trigger();  // header off
  ASSERT_TRUE(tamam(p));
  EXPECT_FALSE(p.belge()->baslik_var());
  EXPECT_EQ(p.belge()->zorla_ayrac(), ',');
  EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), D("durum.satir", {{"n", "2"}}));

  test::grubu(p, "kodlama_grubu")->actions()[2]->trigger();  // cp1254
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->zorla_kodlama(), "cp1254");
  EXPECT_EQ(test::etiketi(p, "kodlama_etiketi")->text(),
            D("durum.kodlama", {{"kod", "Windows-1254"}, {"ayrac", diller::D("ayrac.ad.virgul")}}));

  // A reopen whose file has gone keeps the old document and puts its marks back.
  const auto no = p.belge()->no();
#ifdef _WIN32
  // Moved away, not deleted: a deleted file that a handle still holds keeps its name on Windows
  // until that handle closes (and Wine even opens it again by that name).
  fs::rename(f, f.parent_path() / "baska.csv");
#else
  fs::remove(f);
#endif
  Cevapci c;
  c.kur();
  // The reopen fails with the not-found box, the old document stays, and the marks go back to the
  // comma rather than staying on the entry that was chosen.
  test::grubu(p, "ayrac_grubu")->actions()[1]->trigger();
  EXPECT_EQ(c.metin, D("hata.dosya_yok", {{"ad", "secim.csv"}}));
  EXPECT_EQ(p.belge()->no(), no);
  EXPECT_TRUE(test::grubu(p, "ayrac_grubu")->actions()[2]->isChecked());
  EXPECT_FALSE(test::grubu(p, "ayrac_grubu")->actions()[1]->isChecked());
}

// Column 0 ("a" and "1") is raised to the floor of 64 and column 1 (200 characters) is cut to the
// cap of 360.
TEST_F(AnaPencereTest, ColumnWidthsStayBetween64And360) {
  const std::string uzun(200, 'x');
  const auto f = csv("gen.csv", "a;" + uzun + ";c\n1;2;" + std::string(100, 'y') + "\n");
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(f)));
  QHeaderView* h = test::tablosu(p)->yatay_baslik();
  EXPECT_EQ(h->sectionSize(0), 64);
  EXPECT_EQ(h->sectionSize(1), 360);
  // The third column's value has 100 characters, yet the expected width measures only 60 of them
  // plus 16 pixels, kept between 64 and 360.
  const int altmis = QFontMetrics(test::tablosu(p)->font()).horizontalAdvance(QString(60, 'y')) + 16;
  EXPECT_EQ(h->sectionSize(2), std::max(64, std::min(360, altmis)));
}

TEST_F(AnaPencereTest, ManyColumnsGetTheirWidthsWithoutALayoutPerColumn) {
  // Each resize with the header's updates on recomputes every column's position: over 100,000
  // columns that froze the window for seconds.
  constexpr int N = 3000;
  // The header names the columns s0 to s2999; in the record, even columns hold their number and
  // odd columns hold 40 'w's.
  std::string kayit[2];
  for (int i = 0; i < N; ++i) {
    kayit[0] += (i ? ";" : "") + std::string("s") + std::to_string(i);
    kayit[1] += (i ? ";" : "") + (i % 2 ? std::string(40, 'w') : std::to_string(i));
  }
  const auto f = csv("genis.csv", kayit[0] + "\n" + kayit[1] + "\n");
  AnaPencere p;
  p.show();
  QHeaderView* h = test::tablosu(p)->yatay_baslik();
  int acikken = 0, toplam = 0;
  // Counts every column resize, and separately those made while the header's updates are on.
  QObject::connect(h, &QHeaderView::sectionResized, [&] {
    ++toplam;
    if (h->updatesEnabled()) ++acikken;
  });
  ASSERT_TRUE(p.dosya_ac(q(f)));
  // The columns on screen have their widths at once; the others follow in slices across turns
  // of the event loop, so that the open itself stays short.
  const int kirk = std::max(64, std::min(360, QFontMetrics(test::tablosu(p)->font()).horizontalAdvance(QString(40, 'w')) + 16));
  // Column 1 is on screen, so its width is already set when dosya_ac returns.
  EXPECT_EQ(h->sectionSize(1), kirk);
  // The last column is reached later, as the event loop turns.
  ASSERT_TRUE(bekle([&] { return h->sectionSize(N - 1) == kirk; }));
  // At least the 1500 wide odd columns must have been resized.
  EXPECT_GE(toplam, N / 2);
  // Every resize happened with the header's updates off, and they are on again afterwards.
  EXPECT_EQ(acikken, 0);
  EXPECT_TRUE(h->updatesEnabled());
  // The last section's logical position equals the header length minus its width, so the header's
  // positions agree with the widths after the batched resizes.
  EXPECT_EQ(h->sectionViewportPosition(N - 1) + h->offset(), h->length() - h->sectionSize(N - 1));
  ASSERT_TRUE(tamam(p));
  // Closed or replaced while its widths are still being measured: the measuring stops, and the
  // next file's columns keep their own widths.
  ASSERT_TRUE(p.dosya_ac(q(f)));
  // Closed while still measuring; the event loop then runs so that any slice left over would act.
  p.dosyayi_kapat();
  test::olaylari_isle(100);
  const auto dar = csv("dar.csv", "a;b\n1;2\n");
  ASSERT_TRUE(p.dosya_ac(q(f)));
  // Replaced at once by a two-column file: both of its columns stay at the floor of 64, so no
  // width from the wide file reaches them.
  ASSERT_TRUE(p.dosya_ac(q(dar)));
  test::olaylari_isle(100);
  EXPECT_EQ(h->count(), 2);
  EXPECT_EQ(h->sectionSize(0), 64);
  EXPECT_EQ(h->sectionSize(1), 64);
}

TEST_F(AnaPencereTest, ACounterColumnFitsTheNumbersAtTheEndOfTheFile) {
  // The sample holds the first numbers only ("1" to "50"); the last record's "100000" must show
  // whole, not "100…".
  // The text column's name and values are one letter, narrower than the floor of 64 in any
  // font, even the boxes drawn where the system has none (Wine offscreen).
  std::string icerik = "no;a\n";
  // 100,000 records, so the last number is "100000", six digits, while the sample only sees up to
  // two.
  for (int i = 1; i <= 100000; ++i) icerik += std::to_string(i) + ";x\n";
  const auto f = csv("sayac.csv", icerik);
  AnaPencere p;
  QFont yazi = test::tablosu(p)->font();
  // A 20-pixel font makes "100000" plus its padding wider than the floor of 64.
  yazi.setPixelSize(20);
  test::tablosu(p)->setFont(yazi);
  p.resize(900, 600);
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  ASSERT_TRUE(tamam(p));
  // 8 pixels is the cell painter's 4 pixels on each side.
  const int gereken = QFontMetrics(yazi).horizontalAdvance(QStringLiteral("100000")) + 8;
  EXPECT_GE(test::tablosu(p)->yatay_baslik()->sectionSize(0), gereken);
  // A text column keeps the width of its sample.
  EXPECT_EQ(test::tablosu(p)->yatay_baslik()->sectionSize(1), 64);
}

TEST_F(AnaPencereTest, DoubleClickingAHeaderEdgeFitsTheColumnToTheRowsShown) {
  const std::string uzun = "bir oldukca uzun metin";
  const auto f = csv("sigdir.csv", "a;b\nx;1\n" + uzun + ";2\ny;3\n");
  AnaPencere p;
  p.resize(900, 600);
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  ASSERT_TRUE(tamam(p));
  QHeaderView* h = test::tablosu(p)->yatay_baslik();
  // The column is first narrowed to 30 pixels so that the fit has to widen it.
  h->resizeSection(0, 30);
  QApplication::processEvents();
  // One pixel inside the right edge of section 0, where the header takes a double click as a fit
  // of that section.
  const QPoint kenar(h->sectionViewportPosition(0) + h->sectionSize(0) - 1, h->height() / 2);
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, kenar);
  QApplication::processEvents();
  // The cell painter keeps 4 px free on each side and elides what does not fit.
  const QFontMetrics olcu(test::tablosu(p)->font());
  const QString metin = QString::fromStdString(uzun);
  // The longest text shown fits whole in the width minus the painter's 8 pixels, and the width
  // stays below the text width plus 64, so the fit is tight rather than the cap.
  EXPECT_EQ(olcu.elidedText(metin, Qt::ElideRight, h->sectionSize(0) - 8), metin);
  EXPECT_LT(h->sectionSize(0), olcu.horizontalAdvance(metin) + 64);
}

// Assistive technology reads the focused widget, the table's inner view: it carries the
// table's name for the open file.
TEST_F(AnaPencereTest, TheFocusedTableHasTheTablesName) {
  AnaPencere p;
  p.show();
  // Two files in a row check that the name follows a reopen in the same window.
  for (const char* ad : {"a.csv", "b.csv"}) {
    ASSERT_TRUE(p.dosya_ac(q(csv(ad, "a;b\n1;2\n"))));
    ASSERT_TRUE(tamam(p));
    test::tablosu(p)->setFocus();
    QApplication::processEvents();
    QAccessibleInterface* erisim = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_TRUE(erisim);
    EXPECT_EQ(erisim->role(), QAccessible::Table);
    EXPECT_EQ(erisim->text(QAccessible::Name), D("tablo.erisim", {{"ad", ad}}));
  }
}

// Assistive technology is told the file's records, not the window of rows on screen, and
// follows a filter.
TEST_F(AnaPencereTest, TheFocusedTableTellsTheFilesRowCount) {
  std::string icerik = "no;ad;grup\n";
  int x_sayisi = 0;
  for (int i = 1; i <= 5000; ++i) {
    // Records with i % 7 == 3 (3, 10, 17, and so on) get "x": 714 of the 5000.
    const bool x = i % 7 == 3;
    x_sayisi += x;
    icerik += std::to_string(i) + ";ad " + std::to_string(i) + ";" + (x ? "x" : "y") + "\n";
  }
  AnaPencere p;
  p.resize(900, 600);
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(csv("bes_bin.csv", icerik))));
  ASSERT_TRUE(tamam(p));
  auto* tablo = test::tablosu(p);
  tablo->setFocus();
  QApplication::processEvents();
  QAccessibleInterface* erisim = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_TRUE(erisim);
  EXPECT_EQ(erisim->text(QAccessible::Name), D("tablo.erisim", {{"ad", "bes_bin.csv"}}));
  QAccessibleTableInterface* t = erisim->tableInterface();
  ASSERT_TRUE(t);
  // The view's window model holds fewer than 200 rows, yet assistive technology is given all 5000
  // records.
  ASSERT_LT(tablo->pencere_modeli()->rowCount(), 200);
  EXPECT_EQ(t->rowCount(), 5000);
  EXPECT_EQ(t->columnCount(), 3);
  EXPECT_EQ(t->columnDescription(1), "ad");
  // Row index 4 is the fifth record, "ad 5", and a row's description is its 1-based record number,
  // so row 4999 reads "5000".
  EXPECT_EQ(t->cellAt(4, 1)->text(QAccessible::Name), "ad 5");
  EXPECT_EQ(t->rowDescription(4999), "5000");

  ASSERT_TRUE(test::filtre_gir(p, {sorgu::Kosul{2, sorgu::Islem::esit, "x", turler::Tur::metin}}));
  ASSERT_TRUE(p.model()->gorunum_var());
  EXPECT_EQ(t->rowCount(), x_sayisi);
  // The second record kept is the tenth of the file.
  EXPECT_EQ(t->cellAt(1, 1)->text(QAccessible::Name), "ad 10");
  EXPECT_EQ(t->rowDescription(1), "10");
}

TEST_F(AnaPencereTest, SignalsOfAClosedDocumentAreDropped) {
  const auto a = csv("a.csv", "a;b\n1;2\n");
  const auto b = csv("b.csv", "a;b\n1;2\n3;4\n");
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(a)));
  ASSERT_TRUE(tamam(p));
  const auto eski = p.belge()->no();
  ASSERT_TRUE(p.dosya_ac(q(b)));
  ASSERT_TRUE(tamam(p));
  const QString mesaj = p.statusBar()->currentMessage();
  const QString etiket = test::etiketi(p, "satir_etiketi")->text();
  // Queued signals of the old document, whatever object now carries them.
  emit p.belge()->dizin_bitti(eski, false);
  emit p.belge()->is_hatasi(eski, belge::IsTuru::GORUNUM, {is_sonucu::Hata::Tur::diger, hata::Kod::diger, ""});
  emit p.belge()->dizin_ilerledi(eski, 1, 2);
  QApplication::processEvents();
  EXPECT_EQ(p.statusBar()->currentMessage(), mesaj);
  EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), etiket);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
}

TEST_F(AnaPencereTest, CancelledIndexIsAStoppedState) {
  std::string icerik = "a;b;c\n";
  const std::string satir = "birinci alan;ikinci alan;1234567890\n";
  while (icerik.size() < (64u << 20)) icerik += satir;
  const auto f = csv("buyuk.csv", icerik);
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  EXPECT_FALSE(test::gostergesi(p)->isHidden());
  QTest::mouseClick(test::gostergesi(p)->iptal, Qt::LeftButton);
  ASSERT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK; }));
  if (p.belge()->dizin_tamam()) GTEST_SKIP() << "the pass ended before the cancel";
  EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.durdu"));
  // The count reached is bilinen minus ilk_veri, raised to 0 so that the expected label never
  // shows a negative number.
  const auto okunan = std::max<std::int64_t>(0, p.belge()->dizin()->bilinen() - p.belge()->ilk_veri());
  EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(),
            D("durum.satir_durdu", {{"n", metinler::sayi_metni(okunan).toStdString()}}));
  // The message is cleared first so the check below shows that the header click puts the stopped
  // message back and starts no job.
  p.statusBar()->clearMessage();
  EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
  baslik_tikla(p, 0);
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.durdu"));
  EXPECT_TRUE(test::gostergesi(p)->isHidden());

  // The way forward the message names: the file again from File, Recent files.
  const std::uint64_t no = p.belge()->no();
  EXPECT_TRUE(test::menusu(p, "son_menu")->isEnabled());
  // The menu builds its entries on aboutToShow, so the signal is emitted by hand instead of
  // opening the menu.
  emit test::menusu(p, "son_menu")->aboutToShow();
  const auto son = test::menusu(p, "son_menu")->actions();
  ASSERT_FALSE(son.empty());
  ASSERT_TRUE(son[0]->isEnabled());
  EXPECT_TRUE(son[0]->text().endsWith(q(f)));
  // Choosing the first recent entry opens the file again as a new document, which starts indexing.
  son[0]->trigger();
  ASSERT_TRUE(p.belge());
  EXPECT_NE(p.belge()->no(), no);
  EXPECT_EQ(p.is_durumu(), IsDurumu::DIZIN);
}

// A file that grows while it is indexed: the status bar says that it changed, in the
// interface's language, at the pass's end and again when a command then asks for the data.
TEST_F(AnaPencereTest, AFileChangedWhileIndexedSaysSo) {
  std::string icerik = "a;b;c\n";
  const std::string satir = "birinci alan;ikinci alan;1234567890\n";
  while (icerik.size() < (16u << 20)) icerik += satir;
  for (const char* dil : {"en", "tr"}) {
    SCOPED_TRACE(dil);
    diller::ayarla_dil(dil);
    const auto f = csv(std::string("degisen_") + dil + ".csv", icerik);
    AnaPencere p;
    p.show();
    ASSERT_TRUE(p.dosya_ac(q(f)));
    // Before this thread lets the pass on at its next heartbeat.
    std::ofstream(f, std::ios::binary | std::ios::app) << satir;
    ASSERT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK; }));
    if (p.belge()->dizin_tamam()) GTEST_SKIP() << "the pass ended before the file changed";
    EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.hata.kaynak_degisti"));
    // The change message and the stop message differ, so the status checks tell the two apart.
    EXPECT_NE(D("dizin.hata.kaynak_degisti"), D("dizin.durdu"));
    p.statusBar()->clearMessage();
    EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
    baslik_tikla(p, 0);
    EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
    EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.hata.kaynak_degisti"));
  }
}

TEST_F(AnaPencereTest, DroppedLocalFileOpens) {
  const auto f = csv("birak.csv", "a;b\n1;2\n");
  AnaPencere p;
  p.show();
  QMimeData yalniz_web;
  // A drag that holds only a web URL is refused.
  yalniz_web.setUrls({QUrl("https://example.com/x.csv")});
  QDragEnterEvent giris(QPoint(10, 10), Qt::CopyAction, &yalniz_web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &giris);
  EXPECT_FALSE(giris.isAccepted());

  QMimeData veri;
  // A list with a web URL, the existing local file and a missing local path is accepted, and the
  // drop ends with birak.csv open.
  veri.setUrls({QUrl("https://example.com/x.csv"), QUrl::fromLocalFile(q(f)), QUrl::fromLocalFile("/yok.csv")});
  QDragEnterEvent giris2(QPoint(10, 10), Qt::CopyAction, &veri, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &giris2);
  EXPECT_TRUE(giris2.isAccepted());
  QDropEvent birak(QPointF(10, 10), Qt::CopyAction, &veri, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &birak);
  // The drop's open may finish after sendEvent returns, hence the wait.
  ASSERT_TRUE(bekle([&] { return p.belge() != nullptr; }));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("birak.csv"));
}

TEST_F(AnaPencereTest, RecentFilesMenu) {
  // The '&' in the first path is doubled in the entry's text so that it shows as written and is
  // not an access key; the entries are numbered "&1", "&2" as access keys.
  ayar::ayarla("son_dosyalar", std::vector<std::string>{"/a&b.csv", "/c.csv"});
  AnaPencere p;
  emit test::menusu(p, "son_menu")->aboutToShow();
  auto e = test::menusu(p, "son_menu")->actions();
  ASSERT_EQ(e.size(), 4);
  EXPECT_EQ(e[0]->text(), "&1 " + QDir::toNativeSeparators("/a&&b.csv"));
  EXPECT_EQ(e[1]->text(), "&2 " + QDir::toNativeSeparators("/c.csv"));
  EXPECT_TRUE(e[2]->isSeparator());
  // After the two files come a separator and the clear entry; clearing empties the list, and the
  // rebuilt menu has one disabled entry.
  ASSERT_TRUE(e[3]->isEnabled());
  e[3]->trigger();
  EXPECT_TRUE(ayar::liste("son_dosyalar").empty());
  emit test::menusu(p, "son_menu")->aboutToShow();
  e = test::menusu(p, "son_menu")->actions();
  ASSERT_EQ(e.size(), 1);
  EXPECT_FALSE(e[0]->isEnabled());
}

TEST_F(AnaPencereTest, NoTwoEntriesOfAMenuShareAnAccessKey) {
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    AnaPencere p;
    std::vector<QMenu*> menuler;
    for (QAction* e : p.menuBar()->actions())
      if (e->menu()) menuler.push_back(e->menu());
    ASSERT_FALSE(menuler.empty());
    for (QMenu* m : menuler) {
      std::set<QString> gorulen;
      for (QAction* e : m->actions()) {
        const QString metin = e->text();
        // Only the first '&' of an entry counts, and its letter is lowercased so "A" and "a"
        // collide; entries with no '&', or with '&' as the last character, are skipped.
        const auto i = metin.indexOf(QLatin1Char('&'));
        if (i < 0 || i + 1 >= metin.size()) continue;
        const QString harf = metin.mid(i + 1, 1).toLower();
        EXPECT_TRUE(gorulen.insert(harf).second) << dil << ": " << metin.toStdString();
      }
    }
  }
  diller::ayarla_dil("en");
}

// Every menu path the help names in bold ("**View > Encoding**") is one the window has: the
// entries' texts without their access-key marker and closing ellipsis, joined by " > ".
TEST_F(AnaPencereTest, EveryMenuPathInTheHelpExists) {
  // Reduces an entry's text to its name: "&Encoding…" becomes "Encoding".
  const auto duz = [](QString t) {
    t.remove(QLatin1Char('&'));
    if (t.endsWith(QChar(0x2026))) t.chop(1);
    return t.trimmed();
  };
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    AnaPencere p;
    std::set<QString> yollar;
    // Walks submenus too, so a path may have more than two parts; separators have no text and are
    // skipped.
    std::function<void(QMenu*, const QString&)> gez = [&](QMenu* m, const QString& ust) {
      for (QAction* e : m->actions()) {
        if (e->isSeparator()) continue;
        const QString yol = ust + QStringLiteral(" > ") + duz(e->text());
        yollar.insert(yol);
        if (e->menu()) gez(e->menu(), yol);
      }
    };
    for (QAction* e : p.menuBar()->actions())
      if (e->menu()) gez(e->menu(), duz(e->text()));
    int adet = 0;
    for (const auto& sayfa : fs::directory_iterator(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "yardim" / dil)) {
      std::ifstream f(sayfa.path());
      std::stringstream metin;
      metin << f.rdbuf();
      const QString icerik = QString::fromStdString(metin.str());
      // Bold spans are text between pairs of "**" with no asterisk inside; simplified() collapses
      // line breaks and runs of spaces, so a path wrapped across lines still matches.
      static const QRegularExpression kalin(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
      for (auto it = kalin.globalMatch(icerik); it.hasNext();) {
        const QString yol = it.next().captured(1).simplified();
        // Only bold spans with " > " in them are menu paths.
        if (!yol.contains(QStringLiteral(" > "))) continue;
        ++adet;
        EXPECT_TRUE(yollar.count(yol)) << dil << " " << sayfa.path().filename() << ": " << yol.toStdString();
      }
    }
    // More than ten paths must be found, so that an empty or missing help folder cannot pass.
    EXPECT_GT(adet, 10) << dil;
  }
  diller::ayarla_dil("en");
}

TEST_F(AnaPencereTest, NoTwoActionsShareAShortcut) {
  AnaPencere p;
  std::set<QString> gorulen;
  // Every shortcut of every action counts, including an action's second shortcut.
  for (QAction* e : p.findChildren<QAction*>())
    for (const QKeySequence& k : e->shortcuts())
      EXPECT_TRUE(gorulen.insert(k.toString()).second) << k.toString().toStdString();
  EXPECT_EQ(test::eylem(p, "kapat_eylemi")->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+W"), QKeySequence("Ctrl+F4")}));
  EXPECT_EQ(test::eylem(p, "git_eylemi")->shortcut(), QKeySequence("Ctrl+G"));
  EXPECT_EQ(test::eylem(p, "sonraki_eylemi")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(test::eylem(p, "onceki_eylemi")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
}

TEST_F(AnaPencereTest, GeometryIsRememberedAndBadValuesIgnored) {
  {
    AnaPencere p;
    p.show();
    // Resized after show, then closed, which stores the geometry for the next window.
    p.resize(1500, 900);
    QApplication::processEvents();
    p.close();
  }
  {
    AnaPencere p;
    EXPECT_EQ(p.size(), QSize(1500, 900));
  }
  // A stored value that cannot be read as geometry is ignored, and the default size is used.
  for (const char* kotu : {"abc", "ağ"}) {
    ayar::ayarla("pencere", std::string(kotu));
    AnaPencere p;
    EXPECT_EQ(p.size(), QSize(1100, 720));
  }
}

TEST_F(AnaPencereTest, MaximisedIsRemembered) {
  {
    AnaPencere p;
    p.showMaximized();
    QApplication::processEvents();
    p.close();
  }
  AnaPencere p;
  p.show();
  EXPECT_TRUE(p.isMaximized());
}

TEST_F(AnaPencereTest, OpenAndCloseWaitForADialog) {
  const auto a = csv("a.csv", "a;b\n1;2\n");
  const auto b = csv("b.csv", "a;b\n1;2\n");
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(a)));
  ASSERT_TRUE(tamam(p));
  const auto no = p.belge()->no();
  const auto yok = klasor_.yol() / "yok.csv";
  bool hazir_sonra = true;
  // A command asks something (here: opening a file that is not there); meanwhile a second
  // instance hands over a file.
  QTimer::singleShot(50, &p, [&] { p.dis_mesaj(tek_ornek::Mesaj{"ac", {b.string()}}); });
  QTimer::singleShot(300, &p, [&] {
    EXPECT_EQ(p.belge()->no(), no);  // not replaced under the dialog
    if (auto* k = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) k->accept();
  });
  EXPECT_FALSE(p.dosya_ac(q(yok)));
  // When the failed open returns, the old document is still open and ready; b.csv opens only after
  // that.
  hazir_sonra = hazir(p, no);
  EXPECT_TRUE(hazir_sonra);
  ASSERT_TRUE(bekle([&] { return p.belge() && p.belge()->no() != no; }));
  EXPECT_FALSE(hazir(p, no));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("b.csv"));

  // "kapat" rejects the dialog and closes the window.
  QTimer::singleShot(50, &p, [&] { p.dis_mesaj(tek_ornek::Mesaj{"kapat", {}}); });
  EXPECT_FALSE(p.dosya_ac(q(yok)));
  ASSERT_TRUE(bekle([&] { return !p.isVisible(); }));
  EXPECT_EQ(p.belge(), nullptr);
}

// The close command ends the program as its window's own close does: the event loop returns 0,
// the document is closed and the exit line names the command, once. Without a native window
// (Wine without a display refuses to create one) the toolkit's close sends no close event.
TEST_F(AnaPencereTest, CloseCommandEndsTheLoopWithOrWithoutANativeWindow) {
  const auto a = csv("a.csv", "a;b\n1;2\n");
  for (const bool yerli : {true, false}) {
    SCOPED_TRACE(yerli ? "native window" : "no native window");
    // SetUp runs again so that no geometry is kept, and the later check proves this close wrote
    // it.
    SetUp();  // no geometry kept yet
    ASSERT_FALSE(ayar::metin("pencere"));
    test::GeciciGunluk log;
    {
      AnaPencere p;
      p.show();
      ASSERT_TRUE(p.dosya_ac(q(a)));
      ASSERT_TRUE(tamam(p));
      ASSERT_NE(p.windowHandle(), nullptr);
      // Destroying the native window leaves the QWindow but with no platform handle.
      if (!yerli) p.windowHandle()->destroy();
      ASSERT_EQ(p.windowHandle()->handle() != nullptr, yerli);
      QTimer::singleShot(0, &p, [&p] { p.dis_mesaj(tek_ornek::Mesaj{"kapat", {}}); });
      // A loop the command does not end comes back with 1.
      QTimer yedek;
      yedek.setSingleShot(true);
      QObject::connect(&yedek, &QTimer::timeout, [] { QCoreApplication::exit(1); });
      yedek.start(15000);
      EXPECT_EQ(QApplication::exec(), 0);
      EXPECT_EQ(p.belge(), nullptr);
      EXPECT_FALSE(p.isVisible());
      EXPECT_FALSE(ayar::metin("pencere").value_or("").empty());
    }
    const std::string satirlar = log.metin();
    std::size_t sayi = 0;
    // Each search starts one character past the previous hit, counting every exit line.
    for (auto i = satirlar.find("cikis sebep="); i != std::string::npos; i = satirlar.find("cikis sebep=", i + 1)) ++sayi;
    EXPECT_EQ(sayi, 1u) << satirlar;
    EXPECT_NE(satirlar.find("cikis sebep=kapat_komutu"), std::string::npos) << satirlar;
  }
}

TEST_F(AnaPencereTest, Utf16FileIsConvertedAndOpenedUnderItsName) {
  std::string icerik = "\xFF\xFE";
  // After the little-endian mark, each ASCII character is followed by a zero byte.
  for (char c : std::string("ad;yas\nAli;3\n")) icerik += std::string{c, '\0'};
  const auto f = csv("genis.csv", icerik);
  AnaPencere p;
  Cevapci c;
  c.kur(QMessageBox::Yes);
  // dosya_ac returns false once the conversion is accepted; the document opens when the conversion
  // ends, under the original name and path while reading a temporary UTF-8 copy.
  EXPECT_FALSE(p.dosya_ac(q(f)));
  EXPECT_EQ(c.metin, D("utf16.soru", {{"ad", "genis.csv"}}));
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("genis.csv"));
  EXPECT_EQ(p.belge()->asil_yol(), f);
  ASSERT_TRUE(p.belge()->gecici_kopya());
  const fs::path kopya = *p.belge()->gecici_kopya();
  EXPECT_TRUE(fs::exists(kopya));
  EXPECT_EQ(p.windowTitle(), D("pencere.baslik_dosya", {{"ad", "genis.csv"}, {"urun", "Orvantis"}}));
  EXPECT_EQ(ayar::liste("son_dosyalar").front(), f.string());
  EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), QString("1 row"));

  // A reopen keeps the copy and asks nothing.
  test::grubu(p, "ayrac_grubu")->actions()[1]->trigger();
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->gecici_kopya(), kopya);
  EXPECT_TRUE(fs::exists(kopya));
  p.dosyayi_kapat();
  EXPECT_FALSE(fs::exists(kopya));

  // Declining changes nothing.
  Cevapci hayir;
  hayir.kur(QMessageBox::No);
  // Answering No starts no job.
  EXPECT_FALSE(p.dosya_ac(q(f)));
  EXPECT_TRUE(hayir.goruldu);
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
}

// A converted file is named in the status bar by its own encoding and its own size, not by the
// UTF-8 copy's, also after a reopen with another delimiter.
TEST_F(AnaPencereTest, AConvertedFileShowsItsOwnEncodingAndSize) {
  const std::string metin = "ad;yas\nAli;3\n";
  const struct {
    const char* ad;
    std::string bom;
    int genislik;
    bool buyuk_sonlu;
  } durumlar[] = {
      {"UTF-16 LE", "\xFF\xFE", 2, false},
      {"UTF-16 BE", "\xFE\xFF", 2, true},
      {"UTF-32 LE", std::string("\xFF\xFE\0\0", 4), 4, false},
      {"UTF-32 BE", std::string("\0\0\xFE\xFF", 4), 4, true},
  };
  AnaPencere p;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    std::string icerik = d.bom;
    for (char c : metin) {
      std::string birim(static_cast<std::size_t>(d.genislik), '\0');
      // A character goes in the last byte of its unit for big-endian and the first for
      // little-endian: 'a' in UTF-32 BE is three zero bytes, then 'a'.
      birim[d.buyuk_sonlu ? birim.size() - 1 : 0] = c;
      icerik += birim;
    }
    const auto f = csv("genis.csv", icerik);
    Cevapci c;
    c.kur(QMessageBox::Yes);
    EXPECT_FALSE(p.dosya_ac(q(f)));
    ASSERT_TRUE(tamam(p));
    ASSERT_TRUE(p.belge()->gecici_kopya());
    const QString boyut = QLocale("en").formattedDataSize(static_cast<qint64>(icerik.size()));
    // The original's size and the copy's size must format differently, so the status check can
    // tell which one is shown.
    ASSERT_NE(boyut, QLocale("en").formattedDataSize(static_cast<qint64>(fs::file_size(*p.belge()->gecici_kopya()))));
    // Checked twice: after the open and again after a reopen with another delimiter.
    for (int yeniden = 0; yeniden < 2; ++yeniden) {
      EXPECT_EQ(p.statusBar()->currentMessage(), D("dosya.bilgi", {{"ad", "genis.csv"}, {"boyut", boyut.toStdString()}}));
      EXPECT_EQ(test::etiketi(p, "kodlama_etiketi")->text(),
                D("durum.kodlama", {{"kod", d.ad}, {"ayrac", diller::D("ayrac.ad.noktali_virgul")}}));
      test::grubu(p, "ayrac_grubu")->actions()[1]->trigger();
      ASSERT_TRUE(tamam(p));
    }
    p.dosyayi_kapat();
  }
}

TEST_F(AnaPencereTest, ConversionCancelledOrOvertakenLeavesNoCopy) {
  std::string icerik = "\xFF\xFE";
  const std::string satir = "ad;yas\n";
  // 3,000,000 lines of 7 characters at 2 bytes each come to 42,000,000 bytes, so the conversion is
  // still running when Cancel is clicked.
  for (int i = 0; i < 3000000; ++i)
    for (char c : satir) icerik += std::string{c, '\0'};
  const auto f = csv("uzun16.csv", icerik);
  const auto utf8 = csv("duz.csv", "a;b\n1;2\n");
  // Counts files in the temporary folder whose names begin with "utf8_".
  auto kopyalar = [] {
    int n = 0;
    std::error_code e;
    for (auto it = fs::directory_iterator(yollar::gecici_klasoru(), e); !e && it != fs::directory_iterator(); ++it)
      n += it->path().filename().string().rfind("utf8_", 0) == 0;
    return n;
  };
  AnaPencere p;
  p.show();
  Cevapci c;
  c.kur(QMessageBox::Yes);
  p.dosya_ac(q(f));
  ASSERT_EQ(p.is_durumu(), IsDurumu::DONUSUM);
  QTest::mouseClick(test::gostergesi(p)->iptal, Qt::LeftButton);
  ASSERT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK; }));
  EXPECT_EQ(p.statusBar()->currentMessage(), D("is.iptal_edildi"));
  EXPECT_EQ(p.belge(), nullptr);
  // The count is taken only once no conversion is left running, so a worker still finishing cannot
  // leave its file behind after the count.
  ASSERT_TRUE(bekle([&] { return p.donusum_sayisi() == 0; }));
  EXPECT_EQ(kopyalar(), 0);

  // Opening another file while converting: the conversion's copy is never opened.
  Cevapci c2;
  c2.kur(QMessageBox::Yes);
  p.dosya_ac(q(f));
  ASSERT_EQ(p.is_durumu(), IsDurumu::DONUSUM);
  // Opening a plain file while the conversion runs opens it directly; once the conversion has
  // ended and 200 ms more have passed, duz.csv is still shown and no copy is left.
  ASSERT_TRUE(p.dosya_ac(q(utf8)));
  ASSERT_TRUE(bekle([&] { return p.donusum_sayisi() == 0; }));
  // The predicate is never true, so this only runs the event loop for 200 ms, long enough for a
  // late result to act.
  bekle([] { return false; }, 200);
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("duz.csv"));
  EXPECT_EQ(kopyalar(), 0);
}

TEST_F(AnaPencereTest, ViewJobStateAndItsResults) {
  const auto f = csv("is.csv", "ad;yas\nc;3\na;1\nb;2\n");
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  ASSERT_TRUE(tamam(p));
  const auto no = p.belge()->no();
  ASSERT_TRUE(hazir(p, no));

  // Descending by the second column, from the Data menu with a cell of that column current.
  test::tablosu(p)->gecerli_kur(0, 1);
  test::eylem(p, "azalan_eylemi")->trigger();
  // While the sort runs, data commands are disabled but Copy and Merge stay enabled.
  EXPECT_EQ(p.is_durumu(), IsDurumu::SORGU);
  EXPECT_FALSE(test::gostergesi(p)->isHidden());
  EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
  EXPECT_FALSE(test::eylem(p, "sql_eylemi")->isEnabled());
  EXPECT_TRUE(test::eylem(p, "kopyala_eylemi")->isEnabled());
  EXPECT_TRUE(test::eylem(p, "birlestir_eylemi")->isEnabled());
  EXPECT_FALSE(hazir(p, no));

  ASSERT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK; }, 30000));
  EXPECT_TRUE(p.model()->gorunum_var());
  EXPECT_EQ(p.statusBar()->currentMessage(), D("durum.siralandi"));
  EXPECT_TRUE(test::tablosu(p)->yatay_baslik()->isSortIndicatorShown());
  EXPECT_EQ(test::tablosu(p)->yatay_baslik()->sortIndicatorSection(), 1);
  EXPECT_EQ(test::tablosu(p)->yatay_baslik()->sortIndicatorOrder(), Qt::DescendingOrder);
  // Descending by yas gives c (3), b (2), a (1); "c" is the first record, so its file record
  // number is 1.
  EXPECT_EQ(p.model()->data(p.model()->index(0, 0)).toString(), "c");
  EXPECT_EQ(p.dosya_satiri(0), 1);
  EXPECT_TRUE(test::eylem(p, "siralama_kaldir_eylemi")->isEnabled());
  EXPECT_FALSE(test::eylem(p, "filtre_kaldir_eylemi")->isEnabled());
  EXPECT_TRUE(hazir(p, no));

  // A failed view puts the filter and sort back; a cancel says only that. The filter (one that
  // keeps every row, so that its own late outcome changes nothing on screen) is answered by a
  // cancel before its job can report.
  test::modal_iken([](QDialog* d) {
    auto* fp = qobject_cast<filtre_penceresi::FiltrePenceresi*>(d);
    ASSERT_TRUE(fp);
    fp->sutun->setCurrentIndex(1);
    fp->islem->setCurrentIndex(fp->islem->findData(static_cast<int>(sorgu::Islem::bos_degil)));
    fp->uygula->click();
  });
  test::eylem(p, "filtre_eylemi")->trigger();
  ASSERT_EQ(p.is_durumu(), IsDurumu::SORGU);
  ASSERT_TRUE(p.filtre().has_value());
  // A cancel is sent for the current document before the real job reports: the filter is dropped,
  // the earlier sort is kept, and only the cancel is shown.
  emit p.belge()->is_hatasi(no, belge::IsTuru::GORUNUM, {is_sonucu::Hata::Tur::iptal, hata::Kod::iptal, ""});
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_FALSE(p.filtre().has_value());
  ASSERT_TRUE(p.siralama().has_value());
  EXPECT_EQ(p.siralama()->sutun, 1);
  EXPECT_FALSE(test::eylem(p, "filtre_kaldir_eylemi")->isEnabled());
  EXPECT_EQ(p.statusBar()->currentMessage(), D("is.iptal_edildi"));
  EXPECT_TRUE(test::gostergesi(p)->isHidden());
  // Waits for the real filter job to end, then lets its late outcome be processed before the next
  // checks.
  ASSERT_TRUE(bekle([&] { return !p.belge()->calisan_is().has_value(); }, 30000));
  test::olaylari_isle(100);

  // Another job's failure shows its message box.
  Cevapci c;
  c.kur();
  emit p.belge()->is_hatasi(no, belge::IsTuru::ISTATISTIK, {is_sonucu::Hata::Tur::sorgu, hata::Kod::okunamadi, ""});
  bekle([&] { return c.goruldu; }, 3000);
  EXPECT_EQ(c.metin, D("sorgu.hata.okunamadi"));
  Cevapci c2;
  c2.kur();
  emit p.belge()->is_hatasi(no, belge::IsTuru::CSV, {is_sonucu::Hata::Tur::disari, hata::Kod::yer, "hedef.csv"});
  bekle([&] { return c2.goruldu; }, 3000);
  // The detail of an export error is put into the message's ayrinti field.
  EXPECT_EQ(c2.metin, D("disari.hata.yer", {{"ayrinti", "hedef.csv"}}));
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);

  // Whatever a view or statistics job can fail with reaches the user as a sentence of the
  // language file, never as a bare key; a file changed under the job says so.
  std::vector<is_sonucu::Hata> hatalar{{is_sonucu::Hata::Tur::kaynak_degisti, hata::Kod::kaynak_degisti, ""},
                                       {is_sonucu::Hata::Tur::yazilamadi, hata::Kod::yazilamadi, ""},
                                       {is_sonucu::Hata::Tur::diger, hata::Kod::diger, ""}};
  // Every query error code except cancel, along with the three other kinds, must produce a
  // translated sentence.
  for (const auto kod : sorgu::SorguHatasi::KODLAR)
    if (kod != hata::Kod::iptal) hatalar.push_back({is_sonucu::Hata::Tur::sorgu, kod, ""});
  for (const auto& hata : hatalar) {
    SCOPED_TRACE(hata::kod_metni(hata.kod));
    Cevapci c3;
    c3.kur();
    emit p.belge()->is_hatasi(no, belge::IsTuru::ISTATISTIK, hata);
    ASSERT_TRUE(bekle([&] { return c3.goruldu; }, 3000));
    EXPECT_FALSE(c3.metin.isEmpty());
    // A text still holding "hata." would be a key shown as it is.
    EXPECT_FALSE(c3.metin.contains(QLatin1String("hata.")));
    if (hata.tur == is_sonucu::Hata::Tur::kaynak_degisti) {
      EXPECT_EQ(c3.metin, D("dizin.hata.kaynak_degisti"));
    }
  }
}

TEST_F(AnaPencereTest, AuxiliaryWindowsAndHelpTopic) {
  const auto f = csv("y.csv", "a;b\n1;2\n");
  AnaPencere p;
  p.show();
  // Settings, About and F1 each open a modal window that the answerer sees.
  for (auto ac : std::vector<std::function<void()>>{[&] { p.ayarlar_ac(); }, [&] { p.hakkinda_ac(); },
                                                    [&] {
                                                      // The window is activated first because F1 goes to
                                                      // the active window.
                                                      ASSERT_TRUE(test::etkinlestir(&p));
                                                      QTest::keyClick(&p, Qt::Key_F1);
                                                    }}) {
    Cevapci c;
    c.kur();
    ac();
    EXPECT_TRUE(c.goruldu);
  }
  ASSERT_TRUE(p.dosya_ac(q(f)));
  test::aramasi(p)->ac();
  QApplication::setActiveWindow(&p);
  test::aramasi(p)->alan->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(test::aramasi(p)->alan->hasFocus());
  // F1 with focus in the search field opens the search topic; with focus in the table, the
  // navigation topic.
  EXPECT_EQ(f1_konusu(p), "arama");
  test::tablosu(p)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f1_konusu(p), "gezinme");
}

TEST_F(AnaPencereTest, SecondInstanceMessages) {
  const auto a = csv("a.csv", "a;b\n1;2\n");
  const auto b = csv("b.csv", "a;b\n1;2\n");
  AnaPencere p;
  p.show();
  p.showMinimized();
  QApplication::processEvents();
  // With two files, the first one is opened, and the window is brought back from minimised.
  p.dis_mesaj(tek_ornek::Mesaj{"ac", {a.string(), b.string()}});
  EXPECT_FALSE(p.isMinimized());
  ASSERT_TRUE(p.belge());
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("a.csv"));
  const auto no = p.belge()->no();
  p.dis_mesaj(tek_ornek::Mesaj{"one_getir", {}});
  EXPECT_EQ(p.belge()->no(), no);
  // An "ac" with no files, like "one_getir", keeps the open document.
  p.dis_mesaj(tek_ornek::Mesaj{"ac", {}});
  EXPECT_EQ(p.belge()->no(), no);
}

// A second start brings the window back from the task bar in the state it was minimised from.
TEST_F(AnaPencereTest, SecondInstanceRestoresOnlyTheMinimisedState) {
  const auto a = csv("a.csv", "a;b\n1;2\n");
  for (const char* komut : {"one_getir", "ac"}) {
    for (const bool buyuk : {false, true}) {
      SCOPED_TRACE(std::string(komut) + (buyuk ? " maximised" : " normal"));
      AnaPencere p;
      // The window is minimised from either normal or maximised state, and the restore must bring
      // back that state.
      buyuk ? p.showMaximized() : p.show();
      p.showMinimized();
      QApplication::processEvents();
      ASSERT_TRUE(p.isMinimized());
      tek_ornek::Mesaj m{komut, {}};
      if (std::string(komut) == "ac") m.dosyalar = {a.string()};
      p.dis_mesaj(m);
      QApplication::processEvents();
      EXPECT_FALSE(p.isMinimized());
      EXPECT_TRUE(p.isVisible());
      EXPECT_EQ(p.isMaximized(), buyuk);
    }
  }
}

TEST_F(AnaPencereTest, SecondConversionOvertakesTheFirst) {
  std::string buyuk = "\xFF\xFE";
  for (int i = 0; i < 3000000; ++i)
    for (char c : std::string("ad;yas\n")) buyuk += std::string{c, '\0'};
  std::string kucuk = "\xFF\xFE";
  for (char c : std::string("x;y\n1;2\n")) kucuk += std::string{c, '\0'};
  const auto ilk = csv("ilk16.csv", buyuk);
  const auto ikinci = csv("ikinci16.csv", kucuk);
  AnaPencere p;
  p.show();
  Cevapci c1;
  c1.kur(QMessageBox::Yes);
  p.dosya_ac(q(ilk));
  ASSERT_EQ(p.is_durumu(), IsDurumu::DONUSUM);
  Cevapci c2;
  c2.kur(QMessageBox::Yes);
  // The second conversion is asked while the first still runs and ends with its file open.
  p.dosya_ac(q(ikinci));
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("ikinci16.csv"));
  ASSERT_TRUE(bekle([&] { return p.donusum_sayisi() == 0; }));
  bekle([] { return false; }, 200);
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("ikinci16.csv"));
  int kopya = 0;
  for (const auto& g : fs::directory_iterator(yollar::gecici_klasoru()))
    kopya += g.path().filename().string().rfind("utf8_", 0) == 0;
  EXPECT_EQ(kopya, 1);  // the open document's own
}

// Every text the window shows is in both language files, with the fields the window fills.
TEST(AnaPencereMetin, KeysInBothLanguagesWithTheirFields) {
  const struct {
    const char* anahtar;
    const char* alanlar;
  } anahtarlar[] = {
      {"ac.baslik", ""},
      {"ac.filtre", ""},
      {"ayrac.ad.dikey", ""},
      {"ayrac.ad.noktali_virgul", ""},
      {"ayrac.ad.sekme", ""},
      {"ayrac.ad.virgul", ""},
      {"ayrac.secim.dikey", ""},
      {"ayrac.secim.noktali_virgul", ""},
      {"ayrac.secim.otomatik", ""},
      {"ayrac.secim.sekme", ""},
      {"ayrac.secim.virgul", ""},
      {"bos.aciklama", ""},
      {"bos.baslik", ""},
      {"bol.hata_baslik", ""},
      {"bos.dugme", ""},
      {"disari.hata.baslik_farkli", "ayrinti"},
      {"disari.hata.cok_parca", "ayrinti"},
      {"disari.hata.diger", "ayrinti"},
      {"disari.hata.kaynak_hedef", "ayrinti"},
      {"disari.hata.utf16", "ayrinti"},
      {"disari.hata.yazilamadi", "ayrinti"},
      {"disari.hata.yer", "ayrinti"},
      {"disari.hata_baslik", ""},
      {"disari.hata_baslik.donustur", ""},
      {"dizin.durdu", ""},
      {"dosya.bilgi", "ad boyut"},
      {"durum.filtrelendi", ""},
      {"durum.gorunum", "n toplam"},
      {"durum.gorunum_bos", ""},
      {"durum.gorunum_hazir", ""},
      {"durum.kodlama", "ayrac kod"},
      {"durum.satir", "n"},
      {"durum.satir_durdu", "n"},
      {"durum.satir_taraniyor", "n"},
      {"durum.siralandi", ""},
      {"durum.taraniyor_bekle", ""},
      {"filtre.metin_olarak", "deger ipucu sutun"},
      {"hata.baslik", ""},
      {"hata.dosya_yok", "ad"},
      {"hata.gunluk_yok", ""},
      {"hata.log_klasoru", ""},
      {"hata.okunamadi", "ad"},
      {"is.dizin", ""},
      {"is.donustur", ""},
      {"is.donusum", ""},
      {"is.iptal_edildi", ""},
      {"kodlama.secim.cp1252", ""},
      {"kodlama.secim.cp1254", ""},
      {"kodlama.secim.otomatik", ""},
      {"kodlama.secim.utf8", ""},
      {"menu.ac", ""},
      {"menu.araclar", ""},
      {"menu.artan", ""},
      {"menu.ayarlar", ""},
      {"menu.ayrac", ""},
      {"menu.azalan", ""},
      {"menu.baslik", ""},
      {"menu.birlestir", ""},
      {"menu.bol", ""},
      {"menu.bul", ""},
      {"menu.cikis", ""},
      {"menu.coklu_filtre", ""},
      {"menu.destek", ""},
      {"menu.disari", ""},
      {"menu.disari_csv", ""},
      {"menu.disari_excel", ""},
      {"menu.donustur", ""},
      {"menu.dosya", ""},
      {"menu.duzen", ""},
      {"menu.filtre", ""},
      {"menu.filtre_kaldir", ""},
      {"menu.git", ""},
      {"menu.gorunum", ""},
      {"menu.hakkinda", "ad"},
      {"menu.istatistik", ""},
      {"menu.kapat", ""},
      {"menu.kilavuz", ""},
      {"menu.kodlama", ""},
      {"menu.kopyala", ""},
      {"menu.log_klasoru", ""},
      {"menu.onceki", ""},
      {"menu.siralama_kaldir", ""},
      {"menu.son", ""},
      {"menu.son_temizle", ""},
      {"menu.sonraki", ""},
      {"menu.sql", ""},
      {"menu.veri", ""},
      {"menu.yardim", ""},
      {"pencere.baslik_dosya", "ad urun"},
      {"sorgu.baslik", ""},
      {"sorgu.hata.diger", ""},
      {"sorgu.hata.okunamadi", ""},
      {"sorgu.hata.tutarsiz", ""},
      {"sorgu.hata.yer", ""},
      {"tablo.erisim", "ad"},
      {"utf16.baslik", ""},
      {"utf16.soru", "ad"},
      {"utf16.yapilamadi", "ad"},
      {"utf16.yer_yok", ""},
      {"sorgu.hata.yazilamadi", ""},
  };
  auto oku = [](const char* dil) {
    // The language files are read from the source tree; a malformed file makes
    // nlohmann::json::parse throw, which fails the test.
    std::ifstream f(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller" / (std::string(dil) + ".json"));
    return nlohmann::json::parse(f);
  };
  for (const auto& dil : {oku("en"), oku("tr")}) {
    for (const auto& a : anahtarlar) {
      ASSERT_TRUE(dil.contains(a.anahtar)) << a.anahtar;
      const std::string metin = dil[a.anahtar].get<std::string>();
      std::set<std::string> bulunan;
      // Each name between '{' and the next '}' is collected: "{ad}" yields "ad".
      for (std::size_t i = metin.find('{'); i != std::string::npos; i = metin.find('{', i + 1))
        bulunan.insert(metin.substr(i + 1, metin.find('}', i) - i - 1));
      std::set<std::string> beklenen;
      std::istringstream alanlar(a.alanlar);
      // The listed fields are split on spaces into a set, so "ad urun" is {ad, urun}; sets are
      // compared, so order does not matter.
      for (std::string s; alanlar >> s;) beklenen.insert(s);
      EXPECT_EQ(bulunan, beklenen) << a.anahtar;
    }
  }
}

}  // namespace
