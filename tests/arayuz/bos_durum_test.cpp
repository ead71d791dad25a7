// The empty-state page: layout, the button's accessible name and action, and an icon that
// follows the theme.
#include "orvantis/arayuz/bos_durum.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"

using orvantis::bos_durum::BosDurum;
namespace tema = tessarwind_tema::tema;

namespace {
// Points the icon kit at the built icon folder once, before any test runs. BosDurum loads its icon
// while it is built, and the rebuild test below moves this folder away and back.
struct SimgeOrtami : ::testing::Environment {
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  }
};
// Registers the environment during static initialisation. gtest takes ownership of it, and the
// pointer is kept only so that the call runs.
const auto* simge_ortami = ::testing::AddGlobalTestEnvironment(new SimgeOrtami);
}  // namespace

namespace {

// The colour of the icon's most opaque pixel.
QColor simge_rengi(const QLabel* l) {
  const QImage im = l->pixmap().toImage();
  QColor en;
  // Starts below every possible alpha (0 to 255), so the first pixel always replaces `en`.
  int alfa = -1;
  // The strict `>` keeps the first pixel in scan order among pixels with equal alpha. For example,
  // two pixels at alpha 255 resolve to the upper-left one.
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (im.pixelColor(x, y).alpha() > alfa) alfa = im.pixelColor(x, y).alpha(), en = im.pixelColor(x, y);
  // Forces full opacity so that two results compare by colour alone, not by how much antialiasing
  // the chosen pixel carried.
  en.setAlpha(255);
  return en;
}

}  // namespace

TEST(BosDurum, DugmeAdiVeTiklama) {
  const struct {
    const char* metin;
    const char* ad;
  } durumlar[] = {{"&Dosya aç", "Dosya aç"}, {"Aç && kapat", "Aç  kapat"}, {"Aç", "Aç"}};
  for (const auto& d : durumlar) {
    int cagri = 0;
    BosDurum s("folder_open", "Başlık", "Cümle", QString::fromUtf8(d.metin), [&] { ++cagri; });
    EXPECT_EQ(s.dugme->text(), QString::fromUtf8(d.metin));
    EXPECT_EQ(s.dugme->accessibleName(), QString::fromUtf8(d.ad));
    s.show();
    // Two clicks check that the callback runs on every click, not only on the first.
    QTest::mouseClick(s.dugme, Qt::LeftButton);
    QTest::mouseClick(s.dugme, Qt::LeftButton);
    EXPECT_EQ(cagri, 2);
  }
}

TEST(BosDurum, YerlesimVeSimge) {
  BosDurum s("folder_open", "Başlık", "Kısa", "Aç", [] {});
  // A width of 1100 puts the page centre at x = 550, the value the centring check below expects
  // within 2 pixels.
  s.resize(1100, 720);
  s.show();
  // Waits until the window is exposed so that the layout has given its children real geometry
  // before sizes are read.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
  EXPECT_EQ(s.layout()->spacing(), 12);
  EXPECT_EQ(s.aciklama->width(), 560);
  EXPECT_TRUE(s.aciklama->wordWrap());
  EXPECT_EQ(s.aciklama->foregroundRole(), QPalette::PlaceholderText);
  EXPECT_EQ(s.baslik->font().pointSize(), 11);
  EXPECT_TRUE(s.baslik->font().bold());
  EXPECT_EQ(s.simge->pixmap().deviceIndependentSize().toSize(), QSize(48, 48));
  // The group sits in the middle of the page.
  EXPECT_NEAR(s.dugme->geometry().center().x(), 550, 2);
}

TEST(BosDurum, SimgeTemaDegisinceYenidenCizilir) {
  tema::uygula(*qApp);
  tema::renk_semasi_iste(tema::Sema::Acik);
  BosDurum s("folder_open", "Başlık", "Cümle", "Aç", [] {});
  const QColor acik = simge_rengi(s.simge);
  // The scheme changes after the page already exists, so a different colour proves that the icon
  // is redrawn in place rather than only drawn at construction.
  tema::renk_semasi_iste(tema::Sema::Koyu);
  const QColor koyu = simge_rengi(s.simge);
  EXPECT_NE(acik, koyu);
  EXPECT_GT(koyu.lightness(), acik.lightness());
  // Drops the requested scheme so that later tests run under the default one.
  tema::renk_semasi_birak();
}

TEST(BosDurum, BilinmeyenSimgeKurulumdaHata) {
  // An unknown icon name makes construction throw instead of leaving an empty icon.
  EXPECT_ANY_THROW(BosDurum("yok_boyle_simge", "B", "C", "D", [] {}));
}

TEST(BosDurum, YenidenCizimHatasiEskiSimgeyiBirakir) {
  tema::uygula(*qApp);
  tema::renk_semasi_iste(tema::Sema::Acik);
  BosDurum s("folder_open", "B", "C", "D", [] {});
  // The cache key identifies the pixmap itself; an unchanged key later means the label still holds
  // the same pixmap.
  const qint64 once = s.simge->pixmap().cacheKey();
  // Points at a missing folder so that the redraw triggered by the next scheme change cannot load
  // the icon.
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/yok_boyle_klasor");
  EXPECT_NO_THROW(tema::renk_semasi_iste(tema::Sema::Koyu));
  EXPECT_NO_THROW(s.show());
  EXPECT_EQ(s.simge->pixmap().cacheKey(), once);
  // Restores the folder by hand because the global environment sets it only once, and the tests
  // that follow would otherwise find no icons.
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  tema::renk_semasi_birak();
}
