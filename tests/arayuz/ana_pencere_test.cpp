// The main window driven as a user drives it: real files, real documents, boxes answered
// through the active modal widget.
#include "orvantis/arayuz/ana_pencere.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <set>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/is_gostergesi.h"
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
using ana_pencere::Is;
namespace fs = std::filesystem;

struct Ortam : ::testing::Environment {
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
    diller::klasor_ayarla(fs::path(ORVANTIS_BIN) / "diller");
  }
};
[[maybe_unused]] const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

template <class F>
bool bekle(F kosul, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!kosul() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return kosul();
}

// Answers the next modal box: records its text and presses `dugme` (or rejects it).
struct Cevapci {
  QString metin;
  bool goruldu = false;
  void kur(QMessageBox::StandardButton dugme = QMessageBox::Ok) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [this, t, dugme] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      goruldu = true;
      if (auto* k = qobject_cast<QMessageBox*>(w)) {
        metin = k->text();
        if (auto* b = k->button(dugme)) {
          b->click();
        } else {
          k->reject();
        }
      } else if (auto* d = qobject_cast<QDialog*>(w)) {
        d->reject();
      }
      t->stop();
      t->deleteLater();
    });
    t->start();
  }
};

QString D(const char* anahtar, const diller::Alanlar& a = {}) { return QString::fromStdString(diller::D(anahtar, a)); }

class AnaPencereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::ayarla_dil("en");
    std::error_code e;
    fs::remove(yollar::ayarlar_dosyasi(), e);
    ayar::sifirla();
    ayar::yukle();
    diller::ayarla_dil("en");
  }
  fs::path csv(const std::string& ad, const std::string& icerik) { return klasor_.yaz(ad, icerik); }
  static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
  static bool tamam(AnaPencere& p) {
    return bekle([&] { return p.belge() && p.belge()->dizin_tamam() && p.is_durumu() == Is::YOK; });
  }
  test::GeciciKlasor klasor_;
};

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
  EXPECT_EQ(p.size(), QSize(1100, 720));
  EXPECT_EQ(p.minimumSize(), QSize(800, 600));
  EXPECT_EQ(p.yigin->currentWidget(), static_cast<QWidget*>(p.bos));
  EXPECT_TRUE(p.satir_etiketi->text().isEmpty());
  EXPECT_TRUE(p.kodlama_etiketi->text().isEmpty());
  EXPECT_TRUE(p.is_gostergesi->isHidden());
  for (QAction* e : {p.kapat_eylemi, p.kopyala_eylemi, p.bul_eylemi, p.git_eylemi, p.artan_eylemi, p.filtre_eylemi,
                     p.sql_eylemi, p.disari_csv_eylemi, p.siralama_kaldir_eylemi})
    EXPECT_FALSE(e->isEnabled()) << e->text().toStdString();
  EXPECT_FALSE(p.kodlama_menu->isEnabled());
  EXPECT_TRUE(p.birlestir_eylemi->isEnabled());
  EXPECT_EQ(p._yardim_konusu(), "baslarken");
}

TEST_F(AnaPencereTest, OpenIndexAndClose) {
  const auto f = csv("veri.csv", "ad;yas\nAli;3\nAyşe;4\n");
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  EXPECT_EQ(p.windowTitle(), D("pencere.baslik_dosya", {{"ad", "veri.csv"}, {"urun", "Orvantis"}}));
  EXPECT_EQ(p.yigin->currentWidget(), p.tablo_sayfasi);
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.satir_etiketi->text(), D("durum.satir", {{"n", "2"}}));
  EXPECT_EQ(p.kodlama_etiketi->text(),
            D("durum.kodlama", {{"kod", "UTF-8"}, {"ayrac", diller::D("ayrac.ad.noktali_virgul")}}));
  EXPECT_TRUE(p.is_gostergesi->isHidden());
  for (QAction* e : {p.kapat_eylemi, p.artan_eylemi, p.filtre_eylemi, p.sql_eylemi, p.disari_excel_eylemi})
    EXPECT_TRUE(e->isEnabled()) << e->text().toStdString();
  EXPECT_FALSE(p.siralama_kaldir_eylemi->isEnabled());
  EXPECT_TRUE(p.tablo->gecerli().isValid());
  EXPECT_EQ(p.sutun_adi(1), "yas");
  EXPECT_EQ(p.dosya_satiri(1), 2);
  EXPECT_EQ(p._yardim_konusu(), "gezinme");
  EXPECT_EQ(ayar::liste("son_dosyalar").front(), f.string());
  // The automatic entries carry the marks while the label names what was detected.
  EXPECT_TRUE(p.kodlama_grubu->actions()[0]->isChecked());
  EXPECT_TRUE(p.ayrac_grubu->actions()[0]->isChecked());

  p.kapat_eylemi->trigger();
  EXPECT_EQ(p.belge(), nullptr);
  EXPECT_EQ(p.windowTitle(), "Orvantis");
  EXPECT_EQ(p.yigin->currentWidget(), static_cast<QWidget*>(p.bos));
  EXPECT_TRUE(p.statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(p.satir_etiketi->text().isEmpty());
  EXPECT_FALSE(p.artan_eylemi->isEnabled());
}

TEST_F(AnaPencereTest, HeaderOnlyAndEmptyFilesAreNotReady) {
  for (const char* icerik : {"ad;yas\n", ""}) {
    const auto f = csv("bos.csv", icerik);
    AnaPencere p;
    ASSERT_TRUE(p.dosya_ac(q(f)));
    ASSERT_TRUE(tamam(p));
    EXPECT_EQ(p.satir_etiketi->text(), D("durum.satir", {{"n", "0"}}));
    EXPECT_FALSE(p._hazir());
    EXPECT_TRUE(p.statusBar()->currentMessage().startsWith("bos.csv"));
    EXPECT_FALSE(p.artan_eylemi->isEnabled());
    EXPECT_TRUE(p.kapat_eylemi->isEnabled());
  }
}

TEST_F(AnaPencereTest, FailedOpensChangeNothing) {
  const auto iyi = csv("iyi.csv", "a;b\n1;2\n");
  const auto klasor = klasor_ / "klasor";
  fs::create_directory(klasor);
  const auto fifo = klasor_ / "boru";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Durum {
    fs::path yol;
    const char* anahtar;
  };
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
    Cevapci c;
    c.kur();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.dosya_ac(q(d.yol)));
    EXPECT_LT(t.elapsed(), 3000);  // a FIFO is refused at once, never opened
    EXPECT_EQ(c.metin, D(d.anahtar, {{"ad", d.yol.filename().string()}}));
    EXPECT_EQ(p.belge()->no(), no);
    EXPECT_EQ(p.windowTitle(), baslik);
  }
  EXPECT_EQ(ayar::liste("son_dosyalar").size(), 1u);
}

TEST_F(AnaPencereTest, ReopenWithOtherChoices) {
  const auto f = csv("secim.csv", "a,b;c\n1,2;3\n");
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(f)));
  ASSERT_TRUE(tamam(p));
  ASSERT_EQ(p.belge()->sutun_sayisi(), 2);  // detected ";"

  p.ayrac_grubu->actions()[2]->trigger();  // comma
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->zorla_ayrac(), ',');
  EXPECT_TRUE(p.ayrac_grubu->actions()[2]->isChecked());
  EXPECT_FALSE(p.ayrac_grubu->actions()[0]->isChecked());

  p.baslik_eylemi->trigger();  // header off
  ASSERT_TRUE(tamam(p));
  EXPECT_FALSE(p.belge()->baslik_var());
  EXPECT_EQ(p.belge()->zorla_ayrac(), ',');
  EXPECT_EQ(p.satir_etiketi->text(), D("durum.satir", {{"n", "2"}}));

  p.kodlama_grubu->actions()[2]->trigger();  // cp1254
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->zorla_kodlama(), "cp1254");
  EXPECT_EQ(p.kodlama_etiketi->text(),
            D("durum.kodlama", {{"kod", "Windows-1254"}, {"ayrac", diller::D("ayrac.ad.virgul")}}));

  // A reopen whose file has gone keeps the old document and puts its marks back.
  const auto no = p.belge()->no();
  fs::remove(f);
  Cevapci c;
  c.kur();
  p.ayrac_grubu->actions()[1]->trigger();
  EXPECT_EQ(c.metin, D("hata.dosya_yok", {{"ad", "secim.csv"}}));
  EXPECT_EQ(p.belge()->no(), no);
  EXPECT_TRUE(p.ayrac_grubu->actions()[2]->isChecked());
  EXPECT_FALSE(p.ayrac_grubu->actions()[1]->isChecked());
}

TEST_F(AnaPencereTest, ColumnWidthsStayBetween64And360) {
  const std::string uzun(200, 'x');
  const auto f = csv("gen.csv", "a;" + uzun + ";c\n1;2;" + std::string(100, 'y') + "\n");
  AnaPencere p;
  ASSERT_TRUE(p.dosya_ac(q(f)));
  QHeaderView* h = p.tablo->yatay_baslik();
  EXPECT_EQ(h->sectionSize(0), 64);
  EXPECT_EQ(h->sectionSize(1), 360);
  const int altmis = QFontMetrics(p.tablo->font()).horizontalAdvance(QString(60, 'y')) + 16;
  EXPECT_EQ(h->sectionSize(2), std::max(64, std::min(360, altmis)));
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
  const QString etiket = p.satir_etiketi->text();
  // Queued signals of the old document, whatever object now carries them.
  emit p.belge()->dizin_bitti(eski, false);
  emit p.belge()->is_hatasi(eski, "gorunum", "diger", "");
  emit p.belge()->dizin_ilerledi(eski, 1, 2);
  QApplication::processEvents();
  EXPECT_EQ(p.statusBar()->currentMessage(), mesaj);
  EXPECT_EQ(p.satir_etiketi->text(), etiket);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(p.is_durumu(), Is::YOK);
}

TEST_F(AnaPencereTest, CancelledIndexIsAStoppedState) {
  std::string icerik = "a;b;c\n";
  const std::string satir = "birinci alan;ikinci alan;1234567890\n";
  while (icerik.size() < (64u << 20)) icerik += satir;
  const auto f = csv("buyuk.csv", icerik);
  AnaPencere p;
  p.show();
  ASSERT_TRUE(p.dosya_ac(q(f)));
  EXPECT_FALSE(p.is_gostergesi->isHidden());
  QTest::mouseClick(p.is_gostergesi->iptal, Qt::LeftButton);
  ASSERT_TRUE(bekle([&] { return p.is_durumu() == Is::YOK; }));
  if (p.belge()->dizin_tamam()) GTEST_SKIP() << "the pass ended before the cancel";
  EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.durdu"));
  const auto okunan = std::max<std::int64_t>(0, p.belge()->dizin()->bilinen() - p.belge()->ilk_veri());
  EXPECT_EQ(p.satir_etiketi->text(),
            D("durum.satir_durdu", {{"n", p._sayi(static_cast<double>(okunan)).toStdString()}}));
  p.statusBar()->clearMessage();
  EXPECT_FALSE(p._hazir());
  EXPECT_EQ(p.statusBar()->currentMessage(), D("dizin.durdu"));
  EXPECT_TRUE(p.is_gostergesi->isHidden());
}

TEST_F(AnaPencereTest, DroppedLocalFileOpens) {
  const auto f = csv("birak.csv", "a;b\n1;2\n");
  AnaPencere p;
  p.show();
  QMimeData yalniz_web;
  yalniz_web.setUrls({QUrl("https://example.com/x.csv")});
  QDragEnterEvent giris(QPoint(10, 10), Qt::CopyAction, &yalniz_web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &giris);
  EXPECT_FALSE(giris.isAccepted());

  QMimeData veri;
  veri.setUrls({QUrl("https://example.com/x.csv"), QUrl::fromLocalFile(q(f)), QUrl::fromLocalFile("/yok.csv")});
  QDragEnterEvent giris2(QPoint(10, 10), Qt::CopyAction, &veri, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &giris2);
  EXPECT_TRUE(giris2.isAccepted());
  QDropEvent birak(QPointF(10, 10), Qt::CopyAction, &veri, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &birak);
  ASSERT_TRUE(bekle([&] { return p.belge() != nullptr; }));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("birak.csv"));
}

TEST_F(AnaPencereTest, RecentFilesMenu) {
  ayar::ayarla("son_dosyalar", std::vector<std::string>{"/a&b.csv", "/c.csv"});
  AnaPencere p;
  emit p.son_menu->aboutToShow();
  auto e = p.son_menu->actions();
  ASSERT_EQ(e.size(), 4);
  EXPECT_EQ(e[0]->text(), "&1 /a&&b.csv");
  EXPECT_EQ(e[1]->text(), "&2 /c.csv");
  EXPECT_TRUE(e[2]->isSeparator());
  ASSERT_TRUE(e[3]->isEnabled());
  e[3]->trigger();
  EXPECT_TRUE(ayar::liste("son_dosyalar").empty());
  emit p.son_menu->aboutToShow();
  e = p.son_menu->actions();
  ASSERT_EQ(e.size(), 1);
  EXPECT_FALSE(e[0]->isEnabled());
}

TEST_F(AnaPencereTest, NoTwoActionsShareAShortcut) {
  AnaPencere p;
  std::set<QString> gorulen;
  for (QAction* e : p.findChildren<QAction*>())
    for (const QKeySequence& k : e->shortcuts())
      EXPECT_TRUE(gorulen.insert(k.toString()).second) << k.toString().toStdString();
  EXPECT_EQ(p.kapat_eylemi->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+W"), QKeySequence("Ctrl+F4")}));
  EXPECT_EQ(p.git_eylemi->shortcut(), QKeySequence("Ctrl+G"));
  EXPECT_EQ(p.sonraki_eylemi->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(p.onceki_eylemi->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
}

TEST_F(AnaPencereTest, GeometryIsRememberedAndBadValuesIgnored) {
  {
    AnaPencere p;
    p.show();
    p.resize(1500, 900);
    QApplication::processEvents();
    p.close();
  }
  {
    AnaPencere p;
    EXPECT_EQ(p.size(), QSize(1500, 900));
  }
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
  bool hazir_sonra = true;
  // A command asks something; meanwhile a second instance hands over a file.
  QTimer::singleShot(50, &p, [&] { p.dis_mesaj(tek_ornek::Mesaj{"ac", {b.string()}}); });
  QTimer::singleShot(300, &p, [&] {
    EXPECT_EQ(p.belge()->no(), no);  // not replaced under the dialog
    if (auto* k = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) k->accept();
  });
  p._sorun("?");
  hazir_sonra = p._belge_hazir(no);
  EXPECT_TRUE(hazir_sonra);
  ASSERT_TRUE(bekle([&] { return p.belge() && p.belge()->no() != no; }));
  EXPECT_FALSE(p._belge_hazir(no));
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("b.csv"));

  // "kapat" rejects the dialog and closes the window.
  QTimer::singleShot(50, &p, [&] { p.dis_mesaj(tek_ornek::Mesaj{"kapat", {}}); });
  p._sorun("?");
  ASSERT_TRUE(bekle([&] { return !p.isVisible(); }));
  EXPECT_EQ(p.belge(), nullptr);
}

TEST_F(AnaPencereTest, Utf16FileIsConvertedAndOpenedUnderItsName) {
  std::string icerik = "\xFF\xFE";
  for (char c : std::string("ad;yas\nAli;3\n")) icerik += std::string{c, '\0'};
  const auto f = csv("genis.csv", icerik);
  AnaPencere p;
  Cevapci c;
  c.kur(QMessageBox::Yes);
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
  EXPECT_EQ(p.satir_etiketi->text(), D("durum.satir", {{"n", "1"}}));

  // A reopen keeps the copy and asks nothing.
  p.ayrac_grubu->actions()[1]->trigger();
  ASSERT_TRUE(tamam(p));
  EXPECT_EQ(p.belge()->gecici_kopya(), kopya);
  EXPECT_TRUE(fs::exists(kopya));
  p.dosyayi_kapat();
  EXPECT_FALSE(fs::exists(kopya));

  // Declining changes nothing.
  Cevapci hayir;
  hayir.kur(QMessageBox::No);
  EXPECT_FALSE(p.dosya_ac(q(f)));
  EXPECT_TRUE(hayir.goruldu);
  EXPECT_EQ(p.is_durumu(), Is::YOK);
}

TEST_F(AnaPencereTest, ConversionCancelledOrOvertakenLeavesNoCopy) {
  std::string icerik = "\xFF\xFE";
  const std::string satir = "ad;yas\n";
  for (int i = 0; i < 3000000; ++i)
    for (char c : satir) icerik += std::string{c, '\0'};
  const auto f = csv("uzun16.csv", icerik);
  const auto utf8 = csv("duz.csv", "a;b\n1;2\n");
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
  ASSERT_EQ(p.is_durumu(), Is::DONUSUM);
  QTest::mouseClick(p.is_gostergesi->iptal, Qt::LeftButton);
  ASSERT_TRUE(bekle([&] { return p.is_durumu() == Is::YOK; }));
  EXPECT_EQ(p.statusBar()->currentMessage(), D("is.iptal_edildi"));
  EXPECT_EQ(p.belge(), nullptr);
  ASSERT_TRUE(bekle([&] { return ana_pencere::calisan_donusum() == 0; }));
  EXPECT_EQ(kopyalar(), 0);

  // Opening another file while converting: the conversion's copy is never opened.
  Cevapci c2;
  c2.kur(QMessageBox::Yes);
  p.dosya_ac(q(f));
  ASSERT_EQ(p.is_durumu(), Is::DONUSUM);
  ASSERT_TRUE(p.dosya_ac(q(utf8)));
  ASSERT_TRUE(bekle([&] { return ana_pencere::calisan_donusum() == 0; }));
  bekle([] { return false; }, 200);
  EXPECT_EQ(p.belge()->gorunen_ad(), QString("duz.csv"));
  EXPECT_EQ(kopyalar(), 0);
}

}  // namespace
