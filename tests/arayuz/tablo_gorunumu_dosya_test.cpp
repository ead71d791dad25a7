// The table view over a real 300,000-row document, driven by keys, mouse and the scroll bar.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/hucre_temsilcisi.h"
#include "orvantis/arayuz/satir_basligi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

using orvantis::tablo_gorunumu::TabloGorunumu;

// The model and view are built before indexing starts, so the model begins empty. It grows through
// dizini_izle as progress signals arrive.
TEST(TabloGorunumuDosya, UcYuzBinSatir) {
  orvantis::test::GeciciKlasor k;
  std::string icerik = "no;ad;tutar\n";
  for (int i = 1; i <= 300000; ++i) icerik += std::to_string(i) + ";Şule " + std::to_string(i % 97) + ";1.234,5\n";
  orvantis::belge::Belge b(k.yaz("uc_yuz_bin.csv", icerik));
  orvantis::tablo_modeli::TabloModeli model(b);
  TabloGorunumu g(22);
  orvantis::hucre_temsilcisi::HizliTemsilci temsilci(model.sag_hizali(), &g);
  g.modeli_kur(&model);
  g.temsilci_kur(&temsilci);
  g.resize(1100, 720);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  // Follow the pass as the main window does.
  QObject::connect(&b, &orvantis::belge::Belge::dizin_ilerledi, &model, [&] { model.dizini_izle(); });
  QSignalSpy bitti(&b, &orvantis::belge::Belge::dizin_bitti);
  b.dizini_baslat();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 30000));
  // One more dizini_izle after dizin_bitti takes in rows indexed after the last progress signal.
  model.dizini_izle();
  ASSERT_EQ(model.rowCount(), 300000);
  // The row header is as wide as six digits.
  EXPECT_EQ(g.satir_basligi()->width(),
            g.satir_basligi()->fontMetrics().horizontalAdvance("999999") + orvantis::satir_basligi::KENAR);
  // Reads the 1-based label of window row r. Window rows count from the top row on screen, not
  // from model row 0.
  auto etiket = [&](int r) { return g.pencere_modeli()->headerData(r, Qt::Vertical).toLongLong(); };
  auto* ic = g.ic_tablo();
  g.setFocus();
  g.gecerli_kur(0, 0);
  const int sayfa = g.sayfa_satiri();
  // PageDown moves both the current row and the top row by one page. Window row 0 then carries
  // label sayfa + 1.
  QTest::keyClick(ic, Qt::Key_PageDown);
  EXPECT_EQ(g.gecerli().row(), sayfa);
  EXPECT_EQ(etiket(0), sayfa + 1);
  // Ctrl+Shift+End extends from the current row sayfa to the last record, as a single range.
  QTest::keyClick(ic, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  const QItemSelection s = g.secim_modeli()->selection();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s.front().bottom(), 299999);
  EXPECT_EQ(s.front().top(), sayfa);
  // Ctrl+Home moves only the current cell. The following Ctrl+Shift+End therefore selects from (0,
  // 0) to the last row and the last of the three columns.
  QTest::keyClick(ic, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(ic, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(g.secim_modeli()->selection().size(), 1);
  EXPECT_EQ(g.secim_modeli()->selection().front(), QItemSelectionRange(model.index(0, 0), model.index(299999, 2)));
  // The last window row carries label 300000, so the view has scrolled to the bottom.
  const int son = g.pencere_modeli()->rowCount() - 1;
  EXPECT_EQ(etiket(son), 300000);
  EXPECT_EQ(model.hucre(299999, 0), "300000");
  // Scroll-bar drag to the middle shows the middle rows.
  QScrollBar* c = g.dikey_kaydirma();
  // Setting the slider position between setSliderDown(true) and setSliderDown(false) mimics a
  // drag. Position 150000 becomes top row 150000, label 150001.
  c->setSliderDown(true);
  c->setSliderPosition(150000);
  c->setSliderDown(false);
  EXPECT_EQ(etiket(0), 150001);
  EXPECT_EQ(g.pencere_modeli()->data(g.pencere_modeli()->index(0, 0)).toString(), "150001");
  // The tutar column is reported right-aligned through the window model too.
  EXPECT_EQ(g.pencere_modeli()->data(g.pencere_modeli()->index(0, 2), Qt::TextAlignmentRole).toInt(),
            int(Qt::AlignRight | Qt::AlignVCenter));
  // A click there selects the record under the pointer.
  QTest::mouseClick(ic->viewport(), Qt::LeftButton, {}, g.hucre_dikdortgeni(model.index(150003, 1)).center());
  EXPECT_EQ(g.gecerli(), model.index(150003, 1));
  EXPECT_EQ(model.kayit_no(g.gecerli().row()), 150004);
  // Closes the document before the model and view go out of scope.
  b.kapat();
}
