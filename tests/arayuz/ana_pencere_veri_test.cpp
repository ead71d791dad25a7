// The main window's sort, filter and statistics commands over real files and a real DuckDB:
// filters chosen in each dialog by keyboard alone, the way back to file order without a job,
// a cancelled view job putting the previous filter and sort back, the header-click cycle and
// its indicator, statistics of a text, a number and a date column in both languages, and the
// commands' silence when the document is not ready or went away under a dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTableView>
#include <QThread>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/ana_pencere_testi.h"
#include "ortak/filtre_gir.h"
#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/coklu_filtre_penceresi.h"
#include "orvantis/arayuz/filtre_penceresi.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/istatistik_penceresi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using ana_pencere::AnaPencere;
using ana_pencere::IsDurumu;

using test::bekle;

using test::D;

// Turkish text, Turkish numbers, day.month.year dates and blanks.
constexpr const char* KUCUK =
    "ad;il;tutar;tarih\n"
    "Ayşe;İstanbul;1.500,75;31.03.2024\n"
    "Mehmet;Ankara;250,00;01.01.2023\n"
    "Çağla;İzmir;;15.06.2024\n"
    "İbrahim;ankara;10,5;\n"
    "Zeynep;Bursa;38,75;02.02.2022\n";

class VeriKomutlari : public test::AnaPencereTesti {
 protected:
  void SetUp() override {
    test::AnaPencereTesti::SetUp();
    if (HasFatalFailure()) return;
    QApplication::setActiveWindow(&p);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
  }
  QStringList sutun(int c) {
    QStringList v;
    for (int r = 0; r < p.model()->rowCount(); ++r) v << p.model()->hucre(r, c);
    return v;
  }
  void baslik_tikla(int s) {
    QHeaderView* h = test::tablosu(p)->yatay_baslik();
    const QPoint nokta(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, nokta);
  }
};

// Ctrl+L, value typed in the focused field, Enter; then the multi-condition dialog with OR.
TEST_F(VeriKomutlari, FiltreYalnizKlavyeyleVeDosyaSirasinaDonus) {
  ac(KUCUK);
  test::tablosu(p)->gecerli_kur(0, 1);
  test::modal_iken([](QDialog* d) {
    ASSERT_TRUE(qobject_cast<filtre_penceresi::FiltrePenceresi*>(d));
    test::yaz(QApplication::focusWidget(), QStringLiteral("ANKARA"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  ASSERT_TRUE(test::eylem(p, "filtre_eylemi")->isEnabled());
  ASSERT_EQ(test::eylem(p, "filtre_eylemi")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
  QTest::keyClick(&p, Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(sutun(0), QStringList({"Mehmet", "İbrahim"}));
  EXPECT_EQ(durum(), D("durum.filtrelendi"));
  ASSERT_TRUE(p.filtre());
  EXPECT_EQ(p.filtre()->baglac, sorgu::Baglac::ve);
  ASSERT_EQ(p.filtre()->kosullar.size(), 1u);
  EXPECT_EQ(p.filtre()->kosullar[0].tur, turler::Tur::metin);

  // The multi-condition dialog opens on that one condition; a second row joined by OR.
  test::modal_iken([](QDialog* d) {
    auto* c = qobject_cast<coklu_filtre_penceresi::CokluFiltrePenceresi*>(d);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->satirlar.size(), 1u);
    EXPECT_EQ(c->satirlar[0].deger->text(), "ANKARA");
    QTest::keyClick(d, Qt::Key_E, Qt::AltModifier);  // "Koşul &ekle"
    for (int i = 0; i < 100 && c->satirlar.size() < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(QApplication::focusWidget(), c->satirlar[1].deger);
    test::yaz(QApplication::focusWidget(), QStringLiteral("Bursa"));
    QTest::keyClick(d, Qt::Key_B, Qt::AltModifier);  // "Koşullardan &biri"
    for (int i = 0; i < 100 && !c->veya->isChecked(); ++i) QTest::qWait(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  test::eylem(p, "coklu_filtre_eylemi")->trigger();
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(sutun(0), QStringList({"Mehmet", "İbrahim", "Zeynep"}));
  EXPECT_EQ(p.filtre()->baglac, sorgu::Baglac::veya);

  // A multi-condition filter is not offered to the single-condition dialog.
  test::modal_iken([](QDialog* d) {
    auto* f = qobject_cast<filtre_penceresi::FiltrePenceresi*>(d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->deger->text(), "");
    d->reject();
  });
  p.filtre_ac();
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_EQ(p.filtre()->kosullar.size(), 2u);

  // Removing the last of filter and sort: file order at once, no job.
  p.filtreyi_kaldir();
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_FALSE(test::gostergesi(p)->isVisible());
  EXPECT_FALSE(p.model()->gorunum_var());
  EXPECT_FALSE(p.filtre());
  EXPECT_EQ(sutun(0), QStringList({"Ayşe", "Mehmet", "Çağla", "İbrahim", "Zeynep"}));
}

TEST_F(VeriKomutlari, BaslikTiklamaDongusuVeGosterge) {
  ac(KUCUK);
  QHeaderView* h = test::tablosu(p)->yatay_baslik();
  const struct {
    int sutun;
    bool artan;
    const char* ilk;
  } adimlar[] = {
      {2, true, "İbrahim"}, {2, false, "Ayşe"}, {2, true, "İbrahim"}, {0, true, "Ayşe"}, {0, false, "Zeynep"},
  };
  for (const auto& a : adimlar) {
    SCOPED_TRACE(a.sutun * 10 + a.artan);
    baslik_tikla(a.sutun);
    ASSERT_TRUE(is_bitti());
    ASSERT_TRUE(p.siralama());
    EXPECT_EQ(p.siralama()->sutun, a.sutun);
    EXPECT_EQ(p.siralama()->artan, a.artan);
    EXPECT_TRUE(h->isSortIndicatorShown());
    EXPECT_EQ(h->sortIndicatorSection(), a.sutun);
    EXPECT_EQ(h->sortIndicatorOrder(), a.artan ? Qt::AscendingOrder : Qt::DescendingOrder);
    EXPECT_EQ(p.model()->hucre(0, 0), a.ilk);
  }
  // Blank amounts sort last in both directions.
  p.sirala(true, 2);
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(sutun(2), QStringList({"10,5", "38,75", "250,00", "1.500,75", ""}));

  // The menu's descending entry acts on the current cell's column.
  test::tablosu(p)->gecerli_kur(1, 1);
  test::eylem(p, "azalan_eylemi")->trigger();
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(p.siralama()->sutun, 1);
  EXPECT_FALSE(p.siralama()->artan);

  // Removing the sort without a filter: file order at once, indicator hidden.
  p.siralamayi_kaldir();
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_FALSE(h->isSortIndicatorShown());
  EXPECT_FALSE(p.model()->gorunum_var());
  EXPECT_EQ(p.model()->hucre(0, 0), "Ayşe");

  // With a filter in force the sort's removal is a view job with the filter alone.
  ASSERT_TRUE(test::filtre_gir(p, {{1, sorgu::Islem::icerir, "a", turler::Tur::metin}}));
  p.sirala(false, 0);
  ASSERT_TRUE(is_bitti());
  p.siralamayi_kaldir();
  EXPECT_FALSE(h->isSortIndicatorShown());
  EXPECT_EQ(p.is_durumu(), IsDurumu::SORGU);
  ASSERT_TRUE(is_bitti());
  EXPECT_TRUE(p.model()->gorunum_var());
  EXPECT_EQ(durum(), D("durum.filtrelendi"));
  // Removing the filter with a sort in force keeps the indicator and sorts alone.
  p.sirala(true, 0);
  ASSERT_TRUE(is_bitti());
  p.filtreyi_kaldir();
  EXPECT_EQ(p.is_durumu(), IsDurumu::SORGU);
  ASSERT_TRUE(is_bitti());
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(p.model()->rowCount(), 5);
  EXPECT_EQ(durum(), D("durum.siralandi"));
}

// Numbered records large enough that a text sort is still running when it is cancelled.
std::string buyuk(int satir) {
  std::string s = "no;ad;il\n";
  static const char* iller[] = {"İstanbul", "Ankara", "İzmir", "Bursa", "Eskişehir", "Çanakkale"};
  for (int i = 1; i <= satir; ++i)
    s += std::to_string(i) + ";kişi " + std::to_string((static_cast<std::int64_t>(i) * 7919) % satir) + ";" +
         iller[i % 6] + "\n";
  return s;
}

TEST_F(VeriKomutlari, IptalEdilenGorunumOncekiFiltreVeSiralamayiGeriKoyar) {
  ac(buyuk(1500000));
  ASSERT_TRUE(test::filtre_gir(p, {{2, sorgu::Islem::esit, "Bursa", turler::Tur::metin}}));
  p.sirala(true, 0);
  ASSERT_TRUE(is_bitti());
  const int satir = p.model()->rowCount();
  ASSERT_EQ(satir, 250000);
  QHeaderView* h = test::tablosu(p)->yatay_baslik();

  // A header click while the job runs does nothing, indicator included.
  p.filtreyi_kaldir();
  ASSERT_EQ(p.is_durumu(), IsDurumu::SORGU);
  baslik_tikla(1);
  EXPECT_EQ(h->sortIndicatorSection(), 0);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);
  ASSERT_TRUE(bekle([&] { return p.belge()->calisan_is().has_value() || p.is_durumu() == IsDurumu::YOK; }));
  emit test::gostergesi(p)->iptal_istendi();
  ASSERT_TRUE(is_bitti());
  if (durum() != D("is.iptal_edildi")) GTEST_SKIP() << "the view job ended before the cancel reached it";
  ASSERT_TRUE(p.filtre());
  EXPECT_EQ(p.filtre()->kosullar[0].deger, "Bursa");
  ASSERT_TRUE(p.siralama());
  EXPECT_EQ(p.siralama()->sutun, 0);
  EXPECT_EQ(p.model()->rowCount(), satir);
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 0);
}

// The pass has set its count but its end has not arrived: a header click must not start a job
// that the end would then hide, leaving it without indicator or Cancel.
TEST_F(VeriKomutlari, DizinSonuGelmedenBaslikTiklamasiGizliIsBaslatmaz) {
  ASSERT_TRUE(p.dosya_ac(QString::fromStdString(k.yaz("veri.csv", buyuk(200000)).string())));
  // No events meanwhile: the pass's end stays queued (and the pass gives way to a silent
  // interface thread, so it is slow).
  for (int i = 0; i < 60000 && !p.belge()->dizin_tamam(); ++i) QThread::msleep(1);
  ASSERT_TRUE(p.belge()->dizin_tamam());
  ASSERT_EQ(p.is_durumu(), IsDurumu::DIZIN);
  baslik_tikla(0);
  if (p.is_durumu() == IsDurumu::SORGU)
    for (int i = 0; i < 2000 && !p.belge()->calisan_is(); ++i) QThread::msleep(1);
  // Only the window's own calls: the pass's end, and a view's result if one was asked for.
  QCoreApplication::sendPostedEvents(&p, QEvent::MetaCall);
  EXPECT_EQ(test::gostergesi(p)->isVisible(), p.is_durumu() != IsDurumu::YOK);
  if (p.belge()->calisan_is()) {
    EXPECT_EQ(p.is_durumu(), IsDurumu::SORGU);
    EXPECT_TRUE(test::gostergesi(p)->isVisible());
  }
  ASSERT_TRUE(is_bitti());
  // Once the end has arrived the click sorts, with its indicator and Cancel while it runs.
  baslik_tikla(0);
  EXPECT_EQ(p.is_durumu(), IsDurumu::SORGU);
  EXPECT_TRUE(test::gostergesi(p)->isVisible());
  EXPECT_FALSE(test::eylem(p, "artan_eylemi")->isEnabled());
  ASSERT_TRUE(is_bitti());
  ASSERT_TRUE(p.siralama());
  EXPECT_EQ(p.siralama()->sutun, 0);
  EXPECT_TRUE(test::tablosu(p)->yatay_baslik()->isSortIndicatorShown());
}

// Remove sort with a filter in force starts a filter job; its cancel keeps the sorted view on
// screen, and the header shows that sort again.
TEST_F(VeriKomutlari, SiralamaKaldirmaIptalindeGostergeSiralamayiGosterir) {
  ac(buyuk(1500000));
  ASSERT_TRUE(test::filtre_gir(p, {{2, sorgu::Islem::esit, "Bursa", turler::Tur::metin}}));
  p.sirala(false, 0);
  ASSERT_TRUE(is_bitti());
  QHeaderView* h = test::tablosu(p)->yatay_baslik();
  ASSERT_TRUE(h->isSortIndicatorShown());
  test::eylem(p, "siralama_kaldir_eylemi")->trigger();
  ASSERT_EQ(p.is_durumu(), IsDurumu::SORGU);
  ASSERT_TRUE(bekle([&] { return p.belge()->calisan_is().has_value() || p.is_durumu() == IsDurumu::YOK; }));
  QTest::mouseClick(test::gostergesi(p)->iptal, Qt::LeftButton);
  ASSERT_TRUE(is_bitti());
  if (durum() != D("is.iptal_edildi")) GTEST_SKIP() << "the view job ended before the cancel reached it";
  ASSERT_TRUE(p.siralama());
  EXPECT_EQ(p.siralama()->sutun, 0);
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), 0);
  EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(test::eylem(p, "siralama_kaldir_eylemi")->isEnabled());
}

struct Gorulen {
  std::vector<std::pair<QString, QString>> satirlar;
  QString kopya;
};

// Runs the statistics command on column `c` and reads the window it opens.
Gorulen istatistik(AnaPencere& p, int c) {
  Gorulen g;
  test::tablosu(p)->gecerli_kur(0, c);
  test::modal_iken([&g](QDialog* d) {
    auto* w = qobject_cast<istatistik_penceresi::IstatistikPenceresi*>(d);
    ASSERT_TRUE(w);
    g.satirlar = w->satirlar;
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w->findChildren<QPushButton*>()[0], Qt::LeftButton);
    g.kopya = QGuiApplication::clipboard()->text();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  test::eylem(p, "istatistik_eylemi")->trigger();
  EXPECT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK && !g.kopya.isEmpty(); }));
  return g;
}

TEST_F(VeriKomutlari, MetinSayiVeTarihIstatistikleriIkiDilde) {
  const struct {
    const char* dil;
    std::vector<QStringList> sutunlar;
  } durumlar[] = {
      {"tr",
       {{"5", "5", "0", "5", "Ayşe", "Zeynep"},
        {"5", "4", "1", "4", "10,50", "1.500,75", "1.800,00", "450,00", "0"},
        {"5", "4", "1", "4"}}},
      {"en",
       {{"5", "5", "0", "5", "Ayşe", "Zeynep"},
        {"5", "4", "1", "4", "10.50", "1,500.75", "1,800.00", "450.00", "0"},
        {"5", "4", "1", "4"}}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.dil);
    diller::ayarla_dil(d.dil);
    ac(KUCUK, d.dil);
    // A filter in force does not narrow the statistics.
    ASSERT_TRUE(test::filtre_gir(p, {{1, sorgu::Islem::esit, "Bursa", turler::Tur::metin}}));
    p.sirala(true, 0);
    ASSERT_TRUE(is_bitti());
    const int sutunlar[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
      const Gorulen g = istatistik(p, sutunlar[i]);
      const QStringList& beklenen = d.sutunlar[i];
      ASSERT_GE(g.satirlar.size(), beklenen.size());
      QStringList satirlar;
      for (std::size_t j = 0; j < g.satirlar.size(); ++j) {
        if (j < static_cast<std::size_t>(beklenen.size())) {
          EXPECT_EQ(g.satirlar[j].second, beklenen[j]) << j;
        }
        satirlar << g.satirlar[j].first + "\t" + g.satirlar[j].second;
      }
      EXPECT_EQ(g.kopya, satirlar.join("\r\n"));
      if (sutunlar[i] == 3) {
        const QLocale yerel(d.dil);
        ASSERT_EQ(g.satirlar.size(), 6u);
        EXPECT_EQ(g.satirlar[4].second, istatistik_penceresi::bicimle(turler::Tarih{2022, 2, 2, 0, 0, 0}, yerel));
        EXPECT_EQ(g.satirlar[5].second, istatistik_penceresi::bicimle(turler::Tarih{2024, 6, 15, 0, 0, 0}, yerel));
      }
    }
    EXPECT_EQ(p.filtre()->kosullar[0].deger, "Bursa");
    EXPECT_EQ(p.model()->rowCount(), 1);
    p.dosyayi_kapat();
  }
}

TEST_F(VeriKomutlari, HazirDegilkenSessiz) {
  ac("ad;il\n", "bos.csv");
  int kutu = 0;
  QTimer t;
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (auto* w = QApplication::activeModalWidget()) {
      ++kutu;
      static_cast<QDialog*>(w)->reject();
    }
  });
  t.start(10);
  const QString once = durum();
  p.sirala(true);
  baslik_tikla(0);
  p.filtre_ac();
  p.coklu_filtre_ac();
  p.istatistik_ac();
  p.siralamayi_kaldir();
  p.filtreyi_kaldir();
  QTest::qWait(100);
  EXPECT_EQ(kutu, 0);
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  EXPECT_EQ(durum(), once);
}

TEST_F(VeriKomutlari, TaranirkenBaslikTiklamasiBeklemeyiSoyler) {
  std::string s = "no;ad\n";
  s.reserve(120u << 20);
  for (int i = 1; s.size() < (120u << 20); ++i) s += std::to_string(i) + ";kişi " + std::to_string(i) + "\n";
  ASSERT_TRUE(p.dosya_ac(QString::fromStdString(k.yaz("buyuk.csv", s).string())));
  ASSERT_TRUE(bekle([&] { return p.model()->rowCount() > 0 || p.belge()->dizin_tamam(); }));
  if (p.belge()->dizin_tamam()) GTEST_SKIP() << "the index pass ended before the click";
  baslik_tikla(1);
  EXPECT_EQ(durum(), D("durum.taraniyor_bekle"));
  EXPECT_FALSE(p.siralama());
  EXPECT_EQ(p.is_durumu(), IsDurumu::DIZIN);
  EXPECT_FALSE(test::tablosu(p)->yatay_baslik()->isSortIndicatorShown());
}

// The document closed while the dialog was open: the accepted filter is dropped silently.
TEST_F(VeriKomutlari, DiyalogSirasindaKapananBelge) {
  ac(KUCUK);
  test::modal_iken([this](QDialog* d) {
    p.dosyayi_kapat();
    static_cast<QDialog*>(d)->accept();
  });
  p.filtre_ac();
  EXPECT_FALSE(p.filtre());
  EXPECT_EQ(p.is_durumu(), IsDurumu::YOK);
  ac(KUCUK, "ikinci.csv");
  test::modal_iken([this](QDialog* d) {
    p.dosya_ac(QString::fromStdString((k / "veri.csv").string()));
    static_cast<QDialog*>(d)->accept();
  });
  p.coklu_filtre_ac();
  EXPECT_FALSE(p.filtre());
  EXPECT_EQ(p.is_durumu() == IsDurumu::SORGU, false);
}

// A value that does not read in its number or date column's notation is compared as text, as
// the engine does; the status bar says so, with the notation the column expects, in either
// language. A value that reads, or an operation that takes text anyway, adds nothing.
TEST_F(VeriKomutlari, MetinOlarakKarsilastirilanDegerSoylenir) {
  const struct {
    int sutun;
    sorgu::Islem islem;
    const char* deger;
    turler::Tur tur;
    const char* ipucu;  // none: nothing more is said
    int satir;
  } durumlar[] = {
      // As text only "31.03.2024" sorts after "2023-06-01"; as dates 31.03.2024 and 15.06.2024.
      {3, sorgu::Islem::buyuk, "2023-06-01", turler::Tur::tarih_tr, "tarih_tr", 1},
      {3, sorgu::Islem::buyuk, "01.06.2023", turler::Tur::tarih_tr, nullptr, 2},
      {2, sorgu::Islem::esit, "1,500.75", turler::Tur::sayi_tr, "sayi_tr", 0},
      // Every filled amount sorts before a letter; the blank one is no value.
      {2, sorgu::Islem::kucuk, "abc", turler::Tur::sayi_tr, "sayi_tr", 4},
      {2, sorgu::Islem::esit, "1.500,75", turler::Tur::sayi_tr, nullptr, 1},
      {2, sorgu::Islem::icerir, "abc", turler::Tur::sayi_tr, nullptr, 0},
  };
  for (const char* dil : {"tr", "en"}) {
    diller::ayarla_dil(dil);
    ac(KUCUK, dil);
    ASSERT_EQ(p.belge()->sutun_turleri()[2], turler::Tur::sayi_tr);
    ASSERT_EQ(p.belge()->sutun_turleri()[3], turler::Tur::tarih_tr);
    for (const auto& d : durumlar) {
      SCOPED_TRACE(std::string(dil) + " " + d.deger);
      ASSERT_TRUE(test::filtre_gir(p, {{d.sutun, d.islem, d.deger, d.tur}}));
      ASSERT_EQ(p.model()->rowCount(), d.satir);
      QString beklenen = D(d.satir == 0 ? "durum.gorunum_bos" : "durum.filtrelendi");
      if (d.ipucu)
        beklenen += " " + D("filtre.metin_olarak", {{"deger", d.deger},
                                                     {"sutun", p.sutun_adi(d.sutun).toStdString()},
                                                     {"ipucu", diller::D(std::string("filtre.ipucu.") + d.ipucu)}});
      EXPECT_EQ(durum(), beklenen);
    }
    p.dosyayi_kapat();
  }
}

}  // namespace
