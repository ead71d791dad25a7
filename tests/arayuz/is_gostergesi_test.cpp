// The job indicator as its owner drives it: busy bar, a share that never goes back, Cancel.
#include "orvantis/arayuz/is_gostergesi.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "orvantis/diller.h"

namespace {

using orvantis::is_gostergesi::IsGostergesi;

// Quiet NaN and positive infinity as inputs for the table below; minus infinity is written as
// -SONSUZ in its row.
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
constexpr double SONSUZ = std::numeric_limits<double>::infinity();

// Points the translations at the build's "diller" folder and sets Turkish first, so the Cancel
// button's text can be compared with its Turkish form.
TEST(IsGostergesi, YapiVeGizliBaslar) {
  orvantis::diller::klasor_ayarla(ORVANTIS_BIN "/diller");
  orvantis::diller::ayarla_dil("tr");
  QWidget pencere;
  IsGostergesi g(&pencere);
  pencere.show();
  // The indicator is a child of a shown window and still starts hidden; it appears only after
  // baslat.
  EXPECT_FALSE(g.isVisible());
  EXPECT_EQ(g.cubuk->width(), 160);
  EXPECT_FALSE(g.cubuk->isTextVisible());
  EXPECT_EQ(g.iptal->text(), QString::fromUtf8("İptal"));
  EXPECT_TRUE(g.etiket->text().isEmpty());
  // Undoes the language setup made at the start of this test.
  orvantis::diller::sifirla();
}

// Each row: a value given to ilerle after baslat, and the bar's range maximum and value after it.
TEST(IsGostergesi, IlerlemeTablosu) {
  // A maximum of 0 is Qt's busy range (0..0), so azami 0 means the bar stayed busy. Trace of
  // {42.9, 30, 250}: 42.9 is cut to 42, 30 is lower and ignored, and 250 is capped at 100.
  const struct {
    const char* ad;
    std::vector<double> degerler;
    int azami;
    int deger;
  } durumlar[] = {
      {"busy stays busy", {-1}, 0, 0},
      {"zero shows a share", {-1, 0}, 100, 0},
      {"fraction cut, never back, capped", {42.9, 30, 250}, 100, 100},
      {"fraction cut", {42.9}, 100, 42},
      {"never back", {42.9, 30}, 100, 42},
      {"negative keeps the share", {57, -1}, 100, 57},
      {"NaN on a busy bar", {NAN_}, 0, 0},
      {"NaN keeps the share", {57, NAN_}, 100, 57},
      {"infinity is 100", {SONSUZ}, 100, 100},
      {"minus infinity ignored", {-SONSUZ}, 0, 0},
      {"99.999", {99.999}, 100, 99},
      {"exactly 100", {100}, 100, 100},
  };
  for (const auto& d : durumlar) {
    // Each row gets a fresh window and indicator, so no share carries over from the row before.
    QWidget pencere;
    IsGostergesi g(&pencere);
    pencere.show();
    g.baslat("İş");
    for (double v : d.degerler) g.ilerle(v);
    EXPECT_EQ(g.cubuk->maximum(), d.azami) << d.ad;
    // The value is compared only when a share range exists; on a busy bar it is not part of the
    // expected state.
    if (d.azami) {
      EXPECT_EQ(g.cubuk->value(), d.deger) << d.ad;
    }
    EXPECT_TRUE(g.isVisible()) << d.ad;
  }
}

TEST(IsGostergesi, BaslatSifirlarBitirGizler) {
  QWidget pencere;
  IsGostergesi g(&pencere);
  pencere.show();
  g.baslat("Dizinleniyor");
  EXPECT_TRUE(g.isVisible());
  EXPECT_EQ(g.etiket->text(), "Dizinleniyor");
  EXPECT_EQ(g.cubuk->accessibleName(), "Dizinleniyor");
  // bitir hides the indicator but keeps its label. A later ilerle still moves the bar to 90
  // without showing it again.
  g.ilerle(80);
  g.bitir();
  EXPECT_FALSE(g.isVisible());
  EXPECT_EQ(g.etiket->text(), "Dizinleniyor");
  g.ilerle(90);
  EXPECT_FALSE(g.isVisible());
  EXPECT_EQ(g.cubuk->value(), 90);

  // Cancel is disabled before the second baslat to show that baslat enables it again. It also
  // returns the bar to busy (maximum 0) even though the last share was 90.
  g.iptal->setEnabled(false);
  g.baslat("Sıralanıyor");
  EXPECT_TRUE(g.isVisible());
  EXPECT_TRUE(g.iptal->isEnabled());
  EXPECT_EQ(g.cubuk->maximum(), 0);
  g.ilerle(10);
  EXPECT_EQ(g.cubuk->maximum(), 100);
  EXPECT_EQ(g.cubuk->value(), 10);
}

// Each click emits iptal_istendi once. The indicator stays visible and Cancel stays enabled, so a
// second click counts again.
TEST(IsGostergesi, IptalHerTiklamadaBirKez) {
  QWidget pencere;
  IsGostergesi g(&pencere);
  pencere.show();
  g.baslat("İş");
  QSignalSpy iptal(&g, &IsGostergesi::iptal_istendi);
  QTest::mouseClick(g.iptal, Qt::LeftButton);
  EXPECT_EQ(iptal.count(), 1);
  QTest::mouseClick(g.iptal, Qt::LeftButton);
  EXPECT_EQ(iptal.count(), 2);
  EXPECT_TRUE(g.isVisible());
  EXPECT_TRUE(g.iptal->isEnabled());
}

}  // namespace
