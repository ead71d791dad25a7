// The special widgets and text styles: structure, exact sheets from the tokens, restyling on a
// theme change, and what they look like once drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"

namespace {

using namespace tessarwind_tema;
using bilesenler::_yazi;
using bilesenler::alt_baslik_yazisi;
using bilesenler::baslik_yazisi;

// The test program must run a QApplication, since the widgets and the theme need one.
QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

class Bilesenler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The system scheme is fixed to light before the theme is applied, so the expected colours are
    // the light tokens whatever the host's setting.
    tema::_sistem_semasi_sabitle(tema::Sema::Acik);
    uygula(uygulama());
  }
  // Several tests switch to dark. Going back to "sistem" follows the fixed light scheme, so the
  // next test starts in light colours.
  void TearDown() override { orvantis::gorunum::renk_semasi_uygula(uygulama(), "sistem"); }
};

// Renders the widget at 200×120 and samples the pixel centred horizontally, 6 px above the bottom
// edge, giving the background colour actually painted there.
QColor orta_renk(QWidget& w) {
  w.resize(200, 120);
  const QImage resim = w.grab().toImage();
  return resim.pixelColor(resim.width() / 2, resim.height() - 6);
}

TEST_F(Bilesenler, YaziIslevleriKopyaVerirWidgetDegismez) {
  QLabel etiket("x");
  QFont f = etiket.font();
  f.setPointSize(9);
  f.setBold(true);
  etiket.setFont(f);
  // The font functions return modified copies: 14 pt bold for a title, in the widget's own font
  // family.
  const QFont baslik = baslik_yazisi(&etiket);
  EXPECT_EQ(baslik.pointSize(), 14);
  EXPECT_TRUE(baslik.bold());
  EXPECT_EQ(baslik.family(), f.family());
  EXPECT_EQ(alt_baslik_yazisi(&etiket).pointSize(), 11);
  EXPECT_TRUE(alt_baslik_yazisi(&etiket).bold());
  // The body token with bold off yields 9 points and clears the bold that the label's font had.
  const QFont govde = _yazi(&etiket, belirtecler::PUNTO_GOVDE, false);
  EXPECT_EQ(govde.pointSize(), 9);
  EXPECT_FALSE(govde.bold());
  EXPECT_EQ(etiket.font(), f);
}

TEST_F(Bilesenler, KartBaslikliVeBasliksiz) {
  Kart bos;
  EXPECT_EQ(bos.objectName(), "TessarwindKart");
  // Without a title there is no label, and baslik_ayarla then adds nothing to the layout.
  EXPECT_EQ(bos.baslik_etiketi, nullptr);
  bos.baslik_ayarla("yeni");
  EXPECT_EQ(bos.baslik_etiketi, nullptr);
  EXPECT_EQ(bos.duzen->count(), 0);
  EXPECT_EQ(bos.duzen->contentsMargins(), QMargins(16, 16, 16, 16));
  EXPECT_EQ(bos.duzen->spacing(), 8);
  // The sheet is built from the tokens. The exact text is compared so that any token change shows
  // up.
  EXPECT_EQ(bos.styleSheet(),
            "QFrame#TessarwindKart { background-color: #F5F7FA; border: 1px solid #E2E7EE; border-radius: 8px; }");

  Kart kart("Özet");
  ASSERT_NE(kart.baslik_etiketi, nullptr);
  EXPECT_EQ(kart.duzen->itemAt(0)->widget(), kart.baslik_etiketi);
  EXPECT_EQ(kart.baslik_etiketi->font(), alt_baslik_yazisi(&kart));
  kart.baslik_ayarla("Summary");
  EXPECT_EQ(kart.baslik_etiketi->text(), "Summary");
  EXPECT_EQ(kart.duzen->count(), 1);
  // The painted background matches the colour in the sheet, so the sheet really takes effect.
  EXPECT_EQ(orta_renk(kart), QColor(0xF5, 0xF7, 0xFA));

  // Dark: colours follow; margins, spacing and radius stay.
  orvantis::gorunum::renk_semasi_uygula(uygulama(), "koyu");
  // A scheme change rewrites the sheet with the dark tokens; the radius in the sheet stays the
  // same.
  EXPECT_EQ(kart.styleSheet(),
            "QFrame#TessarwindKart { background-color: #121923; border: 1px solid #253041; border-radius: 8px; }");
  EXPECT_EQ(orta_renk(kart), QColor(0x12, 0x19, 0x23));
  EXPECT_EQ(kart.duzen->contentsMargins(), QMargins(16, 16, 16, 16));
}

TEST_F(Bilesenler, IstatistikKutusu) {
  IstatistikKutusu kutu("Satır");
  EXPECT_EQ(kutu.objectName(), "TessarwindKart");
  EXPECT_EQ(kutu.baslik_etiketi, nullptr);
  // The statistic box has no title label, tighter spacing than a card, and the value above the
  // description.
  EXPECT_EQ(kutu.duzen->spacing(), 4);
  EXPECT_EQ(kutu.duzen->itemAt(0)->widget(), kutu.deger);
  EXPECT_EQ(kutu.duzen->itemAt(1)->widget(), kutu.aciklama);
  EXPECT_EQ(kutu.deger->text(), "--");
  EXPECT_EQ(kutu.deger->font().pointSize(), 14);
  EXPECT_TRUE(kutu.deger->font().bold());
  EXPECT_EQ(kutu.aciklama->font(), kutu.font());
  EXPECT_EQ(kutu.aciklama->styleSheet(), "color: #566171;");
  // The tooltip is set on the box, not on the value label. Calling ayarla without a tooltip clears
  // the earlier one.
  EXPECT_TRUE(kutu.toolTip().isEmpty());

  kutu.ayarla("1.234", "ipucu");
  EXPECT_EQ(kutu.deger->text(), "1.234");
  EXPECT_EQ(kutu.toolTip(), "ipucu");
  EXPECT_TRUE(kutu.deger->toolTip().isEmpty());
  kutu.ayarla("5");
  EXPECT_TRUE(kutu.toolTip().isEmpty());
  kutu.aciklama_ayarla("Rows");
  EXPECT_EQ(kutu.aciklama->text(), "Rows");

  orvantis::gorunum::renk_semasi_uygula(uygulama(), "koyu");
  EXPECT_EQ(kutu.aciklama->styleSheet(), "color: #9AA7B6;");
  EXPECT_TRUE(kutu.styleSheet().contains("#121923"));
}

TEST_F(Bilesenler, BirincilDugmeIkiKuralVeTemaDegisimi) {
  BirincilDugme dugme("Uygula");
  EXPECT_EQ(dugme.objectName(), "TessarwindBirincilDugme");
  EXPECT_EQ(dugme.text(), "Uygula");
  EXPECT_FALSE(dugme.isDefault());
  // Two rules joined together, the normal state and :disabled, so that enabling the button never
  // needs a new sheet.
  EXPECT_EQ(dugme.styleSheet(),
            "QPushButton#TessarwindBirincilDugme { color: #FFFFFF; background-color: #2B62D9; border: 1px solid "
            "#2B62D9; border-radius: 4px; padding: 4px 12px; font-weight: 600; "
            "}QPushButton#TessarwindBirincilDugme:disabled { color: #566171; background-color: #F5F7FA; "
            "border-color: #E2E7EE; }");
  EXPECT_EQ(orta_renk(dugme), QColor(0x2B, 0x62, 0xD9));
  dugme.setEnabled(false);
  // Disabling leaves the sheet text untouched. The :disabled rule alone changes the painted
  // colour, and re-enabling restores the original look.
  const QString sayfa = dugme.styleSheet();
  EXPECT_EQ(orta_renk(dugme), QColor(0xF5, 0xF7, 0xFA));
  dugme.setEnabled(true);
  EXPECT_EQ(dugme.styleSheet(), sayfa);
  EXPECT_EQ(orta_renk(dugme), QColor(0x2B, 0x62, 0xD9));

  orvantis::gorunum::renk_semasi_uygula(uygulama(), "koyu");
  EXPECT_TRUE(
      dugme.styleSheet().startsWith("QPushButton#TessarwindBirincilDugme { color: #0B1017; "
                                    "background-color: #8AB4FF;"));
  EXPECT_EQ(orta_renk(dugme), QColor(0x8A, 0xB4, 0xFF));
}

TEST_F(Bilesenler, SilinenWidgetSinyaleBaglanmaz) {
  // Widgets deleted before a scheme change must not be restyled by it. The test passes if the
  // change completes without a crash.
  auto* dugme = new BirincilDugme("x");
  auto* kart = new Kart("y");
  delete dugme;
  delete kart;
  orvantis::gorunum::renk_semasi_uygula(uygulama(), "koyu");
  SUCCEED();
}

}  // namespace
