// The main window's search, go-to-row and copy over real files: the two-step wrap as tables
// of cases without a view, in a sorted and in a filtered view, a search in a view replaced
// while it ran, a search over a document whose index stopped early, go-to-row in file order
// and in a view, and the copy's selections and limit, also of everything selected by Ctrl+A or
// the corner button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <functional>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/ana_pencere_testi.h"
#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace {

using namespace orvantis;
using ana_pencere::AnaPencere;
using ana_pencere::IsDurumu;

using test::bekle;

using test::D;

// Twelve data rows; "hedef" in data rows 5, 8 and 11 (column 1); "tek" only in data row 5
// (column 2); column 2 is "t" in odd rows.
std::string on_iki() {
  std::string s = "no;ad;not\n";
  for (int i = 1; i <= 12; ++i) {
    const std::string ad = (i == 5 || i == 8 || i == 11) ? "hedef" : "kişi" + std::to_string(i);
    const std::string not_ = i == 5 ? "t tek" : (i % 2 ? "t" : "c");
    s += std::to_string(i) + ";" + ad + ";" + not_ + "\n";
  }
  return s;
}

// What the Go to row dialog showed.
struct GitSonucu {
  int varsayilan = 0, en = 0;
  QString etiket;
};
// Go to row `n` through the dialog (0: cancel it).
GitSonucu git(AnaPencere& p, int n);

class Arama : public test::AnaPencereTesti {
 protected:
  QString etiket() { return test::aramasi(p)->durum->text(); }
  int satir() { return test::tablosu(p)->gecerli().row(); }
  // One search and its end.
  void ara(bool ileri) {
    p.ara(ileri);
    ASSERT_EQ(etiket(), D("arama.araniyor"));
    ASSERT_TRUE(bekle([&] { return etiket() != D("arama.araniyor"); }));
  }
  QString bulundu(int dosya_satiri) { return D("arama.bulundu", {{"satir", std::to_string(dosya_satiri)}}); }

  struct Adim {
    char yon;            // 'F' forwards, 'B' backwards, 'C' the case box toggled twice
    const char* etiket;  // the bar's text when nothing was found
    int dosya_satiri;    // of the hit; 0 for none
    int satir;           // the current table row afterwards
  };
  void adimlar(const std::vector<Adim>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      SCOPED_TRACE(i);
      if (v[i].yon == 'C') {
        test::aramasi(p)->duyarli->toggle();
        test::aramasi(p)->duyarli->toggle();
        continue;
      }
      ara(v[i].yon == 'F');
      EXPECT_EQ(etiket(), v[i].dosya_satiri ? bulundu(v[i].dosya_satiri) : D(v[i].etiket));
      EXPECT_EQ(satir(), v[i].satir);
    }
  }
};

TEST_F(Arama, SarmaDosyaSirasinda) {
  ac(on_iki());
  const struct {
    const char* metin;
    int baslangic;  // current table row, -1 none
    std::vector<Adim> adimlar;
  } durumlar[] = {
      // The text in data row 5 only, from data row 10.
      {"tek",
       9,
       {{'F', "arama.sona_ulasildi", 0, 9}, {'F', "", 5, 4}, {'F', "arama.sona_ulasildi", 0, 4}, {'F', "", 5, 4}}},
      {"yok",
       9,
       {{'F', "arama.sona_ulasildi", 0, 9},
        {'F', "arama.bulunamadi", 0, 9},
        {'F', "arama.sona_ulasildi", 0, 9},
        {'F', "arama.bulunamadi", 0, 9}}},
      // A change of direction, or of the case box, disarms: the next search starts at the cell.
      {"yok", 9, {{'F', "arama.sona_ulasildi", 0, 9}, {'B', "arama.basa_ulasildi", 0, 9}}},
      {"yok", 9, {{'B', "arama.basa_ulasildi", 0, 9}, {'C', "", 0, 0}, {'B', "arama.basa_ulasildi", 0, 9}}},
      {"hedef", 5, {{'F', "", 8, 7}, {'F', "", 11, 10}, {'F', "arama.sona_ulasildi", 0, 10}, {'F', "", 5, 4}}},
      {"hedef", 5, {{'B', "", 5, 4}, {'B', "arama.basa_ulasildi", 0, 4}, {'B', "", 11, 10}}},
      // Without a current cell: from the first data record (never the header), or from the end.
      {"no", -1, {{'F', "arama.sona_ulasildi", 0, -1}}},
      {"1", -1, {{'F', "", 1, 0}}},
      {"c", -1, {{'B', "", 12, 11}}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.metin);
    test::aramasi(p)->alan->setText(QString());
    test::aramasi(p)->alan->setText(d.metin);
    if (d.baslangic < 0) {
      test::tablosu(p)->secim_modeli()->clearCurrentIndex();
    } else {
      test::tablosu(p)->gecerli_kur(d.baslangic, 0);
    }
    // Each case starts disarmed: the text was just set.
    adimlar(d.adimlar);
  }
  // The end-reached search also says so in the status bar.
  test::aramasi(p)->alan->setText("yok");
  test::tablosu(p)->gecerli_kur(0, 0);
  ara(true);
  EXPECT_EQ(durum(), D("arama.sarma_ileri"));
  ara(false);
  EXPECT_EQ(durum(), D("arama.sarma_geri"));
}

// The status bar's offer to wrap goes with the next step: a hit, a new text, closing the bar,
// going to a row. The wrap itself stays armed where only the bar closed.
TEST_F(Arama, SarmaMesajiSonrakiAdimlaGider) {
  ac(on_iki());
  // A fresh search for the text of data row 5 from data row 10 runs to the end of the file.
  const auto sona_var = [&] {
    test::eylem(p, "bul_eylemi")->trigger();
    test::aramasi(p)->alan->setText(QString());
    test::aramasi(p)->alan->setText("tek");
    test::tablosu(p)->gecerli_kur(9, 0);
    ara(true);
    ASSERT_EQ(etiket(), D("arama.sona_ulasildi"));
    ASSERT_EQ(durum(), D("arama.sarma_ileri"));
  };
  const std::vector<std::pair<const char*, std::function<void()>>> adimlar = {
      {"sonraki bulus", [&] { ara(true); }},
      {"yeni metin", [&] { test::aramasi(p)->alan->setText("tekx"); }},
      {"cubuk kapandi", [&] { QTest::keyClick(test::aramasi(p)->alan, Qt::Key_Escape); }},
      {"satira git", [&] { git(p, 3); }},
  };
  for (const auto& [ad, adim] : adimlar) {
    SCOPED_TRACE(ad);
    sona_var();
    adim();
    EXPECT_NE(durum(), D("arama.sarma_ileri"));
  }
  // Closing the bar keeps the wrap armed: the next search starts over from the beginning.
  sona_var();
  QTest::keyClick(test::aramasi(p)->alan, Qt::Key_Escape);
  ara(true);
  EXPECT_EQ(etiket(), bulundu(5));
}

TEST_F(Arama, BosAlanCubuguAcarKapaliCubukAramayaDevam) {
  ac(on_iki());
  test::aramasi(p)->alan->clear();
  test::aramasi(p)->kapat();
  p.ara(true);
  EXPECT_TRUE(test::aramasi(p)->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), test::aramasi(p)->alan);
  EXPECT_TRUE(etiket().isEmpty());
  test::aramasi(p)->alan->setText("tek");
  test::aramasi(p)->kapat();
  test::tablosu(p)->gecerli_kur(0, 0);
  ara(true);
  EXPECT_FALSE(test::aramasi(p)->isVisible());
  EXPECT_EQ(etiket(), bulundu(5));
  EXPECT_EQ(satir(), 4);
}

TEST_F(Arama, SiraliVeSuzulmusGorunumdeDosyaSirasi) {
  ac(on_iki());
  // Descending by number: view row r holds data row 12 - r.
  p.sirala(false, 0);
  ASSERT_TRUE(is_bitti());
  test::aramasi(p)->alan->setText("hedef");
  test::tablosu(p)->gecerli_kur(0, 0);
  adimlar({{'F', "arama.sona_ulasildi", 0, 0}, {'F', "", 5, 7}, {'F', "", 8, 4}, {'F', "", 11, 1}});

  // Odd rows only (1, 3, 5, 7, 9, 11): data row 8 is skipped.
  p.siralamayi_kaldir();
  test::modal_iken([](QDialog* d) {
    test::yaz(d->focusWidget(), "t");
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
  });
  test::tablosu(p)->gecerli_kur(0, 2);
  p.filtre_ac();
  ASSERT_TRUE(is_bitti());
  ASSERT_EQ(p.model()->rowCount(), 6);
  test::tablosu(p)->gecerli_kur(0, 0);
  adimlar({{'F', "", 5, 2}, {'F', "", 11, 5}, {'F', "arama.sona_ulasildi", 0, 5}, {'B', "", 5, 2}});
}

// The view removed while the search ran: its result is a row of the old order, so the search
// runs again from the same start in the order now shown.
TEST_F(Arama, GorunumDegisinceAramaYenidenKosar) {
  ac(on_iki());
  p.sirala(false, 0);
  ASSERT_TRUE(is_bitti());
  test::aramasi(p)->alan->setText("tek");
  test::tablosu(p)->gecerli_kur(0, 0);  // data row 12
  p.ara(false);
  // Back to file order at once, before the queued result is handled. In the sorted view the
  // hit was row 7; in file order row 7 is data row 8.
  p.siralamayi_kaldir();
  ASSERT_FALSE(p.model()->gorunum_var());
  ASSERT_TRUE(bekle([&] { return etiket() != D("arama.araniyor"); }));
  EXPECT_EQ(etiket(), bulundu(5));
  EXPECT_EQ(satir(), 4);
  EXPECT_EQ(p.model()->hucre(satir(), 0), "5");
}

TEST_F(Arama, DizinDurmusBelgedeArama) {
  std::string s = "no;metin\n";
  s.reserve(120u << 20);
  for (int i = 1; s.size() < (120u << 20); ++i) s += std::to_string(i) + ";satır " + std::to_string(i) + "\n";
  ASSERT_TRUE(p.dosya_ac(QString::fromStdString(k.yaz("buyuk.csv", s).string())));
  ASSERT_TRUE(bekle([&] { return p.model()->rowCount() > 10 || p.belge()->dizin_tamam(); }));
  emit test::gostergesi(p)->iptal_istendi();
  ASSERT_TRUE(bekle([&] { return p.is_durumu() == IsDurumu::YOK; }));
  if (p.belge()->dizin_tamam()) GTEST_SKIP() << "the index pass ended before the cancel";
  test::aramasi(p)->alan->setText("satır 3");
  test::tablosu(p)->gecerli_kur(0, 0);
  ara(true);
  EXPECT_EQ(etiket(), bulundu(3));
  EXPECT_EQ(durum(), D("arama.dizin_suruyor"));
  test::aramasi(p)->alan->setText("yok");
  ara(true);
  EXPECT_EQ(etiket(), D("arama.sona_ulasildi"));
  EXPECT_EQ(durum(), D("arama.dizin_suruyor"));
  // Go to row offers the rows read so far.
  const std::int64_t okunan = p.belge()->dizin()->bilinen() - 1;
  int en = 0;
  test::modal_iken([&en](QDialog* d) {
    auto* g = qobject_cast<QInputDialog*>(d);
    ASSERT_TRUE(g);
    en = g->intMaximum();
    d->reject();
  });
  p.satira_git();
  EXPECT_EQ(en, okunan);
}

GitSonucu git(AnaPencere& p, int n) {
  GitSonucu s;
  test::modal_iken([&s, n](QDialog* d) {
    auto* g = qobject_cast<QInputDialog*>(d);
    ASSERT_TRUE(g);
    s.varsayilan = g->intValue();
    s.en = g->intMaximum();
    s.etiket = g->labelText();
    EXPECT_EQ(g->windowTitle(), D("git.baslik"));
    EXPECT_EQ(g->intMinimum(), 1);
    if (n) {
      g->setIntValue(n);
      g->accept();
    } else {
      g->reject();
    }
  });
  p.satira_git();
  return s;
}

TEST_F(Arama, SatiraGitteF1YardimAcar) {
  ac(on_iki());
  QString konu;
  bool acik_kaldi = false;
  test::modal_iken([&](QDialog* d) {
    ASSERT_TRUE(qobject_cast<QInputDialog*>(d));
    test::yardim_konusunu_al(konu, d);
    QTest::keyClick(d, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !konu.isEmpty(); }, 5000));
    acik_kaldi = d->isVisible();
    d->reject();
  });
  p.satira_git();
  EXPECT_EQ(konu, "gezinme");
  EXPECT_TRUE(acik_kaldi);
}

TEST_F(Arama, SatiraGit) {
  ac(on_iki());
  test::tablosu(p)->secim_modeli()->clearCurrentIndex();
  GitSonucu g = git(p, 7);
  EXPECT_EQ(g.varsayilan, 1);
  EXPECT_EQ(g.en, 12);
  EXPECT_EQ(g.etiket, D("git.etiket", {{"en", "12"}}));
  EXPECT_EQ(test::tablosu(p)->gecerli(), p.model()->index(6, 0));
  test::tablosu(p)->gecerli_kur(2, 2);
  g = git(p, 12);
  EXPECT_EQ(g.varsayilan, 3);
  EXPECT_EQ(test::tablosu(p)->gecerli(), p.model()->index(11, 2));
  git(p, 0);
  EXPECT_EQ(test::tablosu(p)->gecerli(), p.model()->index(11, 2));

  // In a view the number is still the file row.
  test::modal_iken([](QDialog* d) {
    test::yaz(d->focusWidget(), "t");
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
  });
  test::tablosu(p)->gecerli_kur(0, 2);
  p.filtre_ac();
  ASSERT_TRUE(is_bitti());
  ASSERT_EQ(p.model()->rowCount(), 6);
  test::tablosu(p)->gecerli_kur(4, 1);  // file row 9
  g = git(p, 7);
  EXPECT_EQ(g.varsayilan, 9);
  EXPECT_EQ(test::tablosu(p)->gecerli(), p.model()->index(3, 1));
  g = git(p, 8);
  EXPECT_EQ(durum(), D("git.gorunumde_yok", {{"n", "8"}}));
  EXPECT_EQ(test::tablosu(p)->gecerli(), p.model()->index(3, 1));
}

TEST_F(Arama, KopyaSecimleri) {
  ac("a;b;c\n"
     "1;\"iki\nsatır\";x\"y\n"
     "b1;;b3\n"
     "c1;c2;c3\n"
     "d1;d2;d3\n");
  auto* s = test::tablosu(p)->secim_modeli();
  auto* m = p.model();
  const struct {
    std::vector<std::pair<int, int>> hucreler;
    const char* metin;
    int sayi;
  } durumlar[] = {
      {{{1, 0}, {3, 2}}, "b1\t\r\n\td3\r\n", 2}, {{{1, 1}}, "\"\"\r\n", 1},
      {{{0, 1}}, "\"iki\nsatır\"\r\n", 1},       {{{0, 2}, {0, 0}}, "1\t\"x\"\"y\"\r\n", 2},
      {{{2, 1}, {1, 1}}, "\"\"\r\nc2\r\n", 2},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.metin);
    s->clearSelection();
    for (auto [r, c] : d.hucreler) s->select(m->index(r, c), QItemSelectionModel::Select);
    QGuiApplication::clipboard()->clear();
    p.kopyala();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(d.metin));
    EXPECT_EQ(durum(), D("durum.kopyalandi", {{"n", std::to_string(d.sayi)}}));
  }
  // Nothing selected: the current cell alone.
  s->clearSelection();
  test::tablosu(p)->gecerli_kur(3, 0);
  s->clearSelection();
  p.kopyala();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "d1\r\n");
}

TEST_F(Arama, KopyaSiniri) {
  std::string icerik = "c0;c1;c2;c3;c4;c5;c6;c7;c8;c9\n";
  for (int r = 0; r < 10001; ++r) icerik += "1;2;3;4;5;6;7;8;9;0\n";
  ac(icerik);
  auto* s = test::tablosu(p)->secim_modeli();
  auto* m = p.model();
  s->select(QItemSelection(m->index(0, 0), m->index(9999, 9)), QItemSelectionModel::ClearAndSelect);
  QGuiApplication::clipboard()->clear();
  p.kopyala();
  EXPECT_EQ(QGuiApplication::clipboard()->text().count("\r\n"), 10000);
  EXPECT_EQ(durum(), D("durum.kopyalandi", {{"n", "100.000"}}));

  s->select(m->index(10000, 0), QItemSelectionModel::Select);
  QGuiApplication::clipboard()->setText("önce");
  const QString once = durum();
  QString kutu;
  test::modal_iken([&kutu](QDialog* d) {
    auto* b = qobject_cast<QMessageBox*>(d);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windowTitle(), D("kopya.baslik"));
    kutu = b->text();
    d->accept();
  });
  p.kopyala();
  EXPECT_EQ(kutu, D("kopya.cok", {{"en", "100.000"}}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "önce");
  EXPECT_EQ(durum(), once);
}

// The table's corner button selects every row of the file, as Ctrl+A does, not the rows on
// screen; Ctrl+C then copies them all, or refuses over the limit as for any selection.
TEST_F(Arama, KoseDugmesiVeCtrlAHepsiniSecer) {
  for (const int satir : {300, 50001}) {
    std::string icerik = "a;b\n";
    for (int r = 0; r < satir; ++r) icerik += std::to_string(r) + ";x\n";
    ac(icerik, satir == 300 ? "az.csv" : "cok.csv");
    QTableView* ic = test::tablosu(p)->ic_tablo();
    auto* kose = ic->findChild<QAbstractButton*>();
    ASSERT_TRUE(kose);
    const std::vector<std::pair<const char*, std::function<void()>>> secimler = {
        {"ctrl+a", [&] { QTest::keyClick(ic, Qt::Key_A, Qt::ControlModifier); }},
        {"kose", [&] { QTest::mouseClick(kose, Qt::LeftButton); }},
    };
    for (const auto& [ad, sec] : secimler) {
      SCOPED_TRACE(std::string(ad) + " " + std::to_string(satir));
      // The refusal box of the case before may have left the window inactive.
      QApplication::setActiveWindow(&p);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
      ic->setFocus();
      test::tablosu(p)->secimi_temizle();
      test::tablosu(p)->gecerli_kur(0, 0);
      sec();
      const QItemSelection secim = test::tablosu(p)->secim_modeli()->selection();
      std::int64_t hucre = 0;
      for (const QItemSelectionRange& r : secim) hucre += static_cast<std::int64_t>(r.width()) * r.height();
      EXPECT_EQ(hucre, 2 * satir);
      QGuiApplication::clipboard()->setText("önce");
      QString kutu;
      if (2 * satir > ana_pencere::AZAMI_KOPYA_HUCRE)
        test::modal_iken([&kutu](QDialog* d) {
          kutu = qobject_cast<QMessageBox*>(d) ? qobject_cast<QMessageBox*>(d)->text() : QString();
          d->accept();
        });
      QTest::keyClick(ic, Qt::Key_C, Qt::ControlModifier);
      if (2 * satir > ana_pencere::AZAMI_KOPYA_HUCRE) {
        EXPECT_EQ(kutu, D("kopya.cok", {{"en", "100.000"}}));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "önce");
      } else {
        const QString metin = QGuiApplication::clipboard()->text();
        EXPECT_EQ(metin.count("\r\n"), satir);
        EXPECT_TRUE(metin.startsWith("0\tx\r\n"));
        EXPECT_TRUE(metin.endsWith(QString::number(satir - 1) + "\tx\r\n"));
      }
    }
  }
}

// 11 million rows by 200 columns hold 2.2 billion cells: counted in 32 bits the selection
// would wrap below the limit and the copy would list every cell.
TEST_F(Arama, TumDosyaSecimiReddedilir) {
  std::string icerik;
  for (int c = 0; c < 200; ++c) icerik += (c ? ";c" : "c") + std::to_string(c);
  icerik += "\n";
  std::string dolu = "1";
  for (int c = 1; c < 200; ++c) dolu += ";1";
  icerik.reserve(icerik.size() + 1000 * (dolu.size() + 1) + 22'000'010);
  // The sample's rows give the columns; the short rows after them keep the file small.
  for (int r = 0; r < 1000; ++r) icerik += dolu + "\n";
  for (int r = 1000; r < 11'000'000; ++r) icerik += "1\n";
  ASSERT_TRUE(p.dosya_ac(QString::fromStdString(k.yaz("genis.csv", icerik).string()), {.ayrac = ';'}));
  ASSERT_TRUE(bekle([&] { return p.belge()->dizin_tamam() && p.is_durumu() == IsDurumu::YOK; }, 60000));
  ASSERT_EQ(p.model()->columnCount(), 200);
  ASSERT_EQ(p.model()->rowCount(), 11'000'000);
  test::tablosu(p)->tumunu_sec();
  QGuiApplication::clipboard()->setText("önce");
  QString kutu;
  test::modal_iken([&kutu](QDialog* d) {
    if (auto* b = qobject_cast<QMessageBox*>(d)) kutu = b->text();
    d->accept();
  });
  p.kopyala();
  EXPECT_EQ(kutu, D("kopya.cok", {{"en", "100.000"}}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "önce");
}

// Counts in the status bar take the singular for one in English and keep the noun in Turkish.
TEST_F(Arama, SayilarTekilVeCogul) {
  const struct {
    const char* dil;
    const char* icerik;
    int hucre;
    const char* satirlar;
    const char* kopya;
  } durumlar[] = {
      {"en", "a;b\n1;2\n", 1, "1 row", "1 cell copied."},
      {"en", "a;b\n1;2\n3;4\n", 2, "2 rows", "2 cells copied."},
      {"en", "a;b\n", 0, "0 rows", nullptr},
      {"tr", "a;b\n1;2\n", 1, "1 satır", "1 hücre kopyalandı."},
      {"tr", "a;b\n1;2\n3;4\n", 2, "2 satır", "2 hücre kopyalandı."},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.dil) + " " + d.icerik);
    diller::ayarla_dil(d.dil);
    ac(d.icerik);
    EXPECT_EQ(test::etiketi(p, "satir_etiketi")->text(), QString::fromUtf8(d.satirlar));
    if (!d.kopya) continue;
    auto* s = test::tablosu(p)->secim_modeli();
    s->clearSelection();
    for (int c = 0; c < d.hucre; ++c) s->select(p.model()->index(0, c), QItemSelectionModel::Select);
    p.kopyala();
    EXPECT_EQ(durum(), QString::fromUtf8(d.kopya));
  }
}

}  // namespace
