// Single-colour icons and their pixmaps: file rule, tint, exact size, the three errors with their
// messages, sizes at every device pixel ratio, and the product icon with and without its file.
#include "orvantis/arayuz/simge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <filesystem>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"

namespace {

using namespace tessarwind_tema;
using orvantis::simge::keskin_pixmap;
using orvantis::simge::urun_pixmap;
using orvantis::test::GeciciKlasor;
using simgeler::simge;

// Folder of the shipped icons inside the build tree.
const QString SIMGELER = QStringLiteral(ORVANTIS_BIN "/arayuz/tessarwind_tema/simgeler");
// A 20×20 drawing: the left half is #212121, the colour the loader replaces with the theme colour;
// x 10–15 is red, and x 15–20 is left uncovered.
const char KARE[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
    R"(<rect x="0" y="0" width="10" height="20" fill="#212121"/><rect x="10" y="0" width="5" height="20" fill="#FF0000"/></svg>)";

QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A widget that reports a device pixel ratio of our choosing.
class OranliWidget : public QWidget {
 public:
  explicit OranliWidget(double oran) : oran_(oran) {}

 protected:
  int metric(PaintDeviceMetric m) const override {
    // PdmDevicePixelRatio is an int, so 1.25 truncates to 1 there. The scaled metric keeps the
    // fraction by multiplying by devicePixelRatioFScale, and devicePixelRatioF divides it back
    // out.
    if (m == PdmDevicePixelRatio) return static_cast<int>(oran_);
    if (m == PdmDevicePixelRatioScaled) return static_cast<int>(oran_ * QPaintDevice::devicePixelRatioFScale());
    return QWidget::metric(m);
  }

 private:
  double oran_;
};

class Simge : public ::testing::Test {
 protected:
  // Both setters change process-wide paths. Clearing them after each test keeps one test's
  // temporary folder from being used by the next.
  void TearDown() override {
    simgeler::simgeler_klasoru_ayarla(std::nullopt);
    orvantis::simge::urun_svg_ayarla(std::nullopt);
  }
};

// Returns what() of the thrown exception, or "(hata yok)" when nothing is thrown, so a missing
// throw shows up as a text mismatch.
std::string mesaj(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(hata yok)";
}

TEST_F(Simge, DosyaKuraliBoyutVeRenk) {
  GeciciKlasor k;
  // Files follow ic_fluent_<ad>_<boyut>_<regular|filled>.svg.
  k.yaz("ic_fluent_kare_20_regular.svg", KARE);
  std::string dolu = KARE;
  // The 10-character text width="10" becomes width="20", so in the filled variant the dark
  // rectangle spans the full width with the red strip drawn over it.
  dolu.replace(dolu.find("width=\"10\""), 10, "width=\"20\"");
  k.yaz("ic_fluent_kare_20_filled.svg", dolu);
  simgeler::simgeler_klasoru_ayarla(q(k.yol()));

  // The defaults are 20 px and the regular variant.
  const QIcon ince = simge("kare");
  ASSERT_EQ(ince.availableSizes().size(), 1);
  EXPECT_EQ(ince.availableSizes().first(), QSize(20, 20));
  const QImage resim = ince.pixmap(QSize(20, 20), 1.0).toImage();
  // #212121 is drawn as the light theme's text colour 0F141B, red is left untouched, and x=18 has
  // no shape, so it stays transparent.
  EXPECT_EQ(resim.pixelColor(2, 10), QColor(0x0F, 0x14, 0x1B));   // metin, light
  EXPECT_EQ(resim.pixelColor(12, 10), QColor(0xFF, 0x00, 0x00));  // a second colour stays
  EXPECT_EQ(resim.pixelColor(18, 10).alpha(), 0);                 // uncovered: transparent

  const QIcon kalin = simge("kare", 48, true);
  ASSERT_EQ(kalin.availableSizes().size(), 1);
  EXPECT_EQ(kalin.availableSizes().first(), QSize(48, 48));
  // Scaled from 20 to 48, the red strip at x 10–15 lands at 24–36, so x=34 is red. x=45 falls in
  // the part that only the filled variant's dark rectangle covers.
  EXPECT_EQ(kalin.pixmap(QSize(48, 48), 1.0).toImage().pixelColor(34, 24), QColor(0xFF, 0x00, 0x00));
  EXPECT_EQ(kalin.pixmap(QSize(48, 48), 1.0).toImage().pixelColor(45, 24), QColor(0x0F, 0x14, 0x1B));

  // The shipped icons the program asks for exist and tint.
  simgeler::simgeler_klasoru_ayarla(SIMGELER);
  // These are the names the program asks for at 16 px from the shipped folder.
  for (const char* ad : {"dismiss", "folder_open"}) EXPECT_FALSE(simge(ad, 16).isNull()) << ad;
}

TEST_F(Simge, UcHataVeMesajlari) {
  GeciciKlasor k;
  const QString yol = q(k.yol());
  simgeler::simgeler_klasoru_ayarla(yol);
  const std::string kok = yol.toStdString();
  // A fixed second line that every not-found message carries.
  const std::string ikinci =
      "Once dosyayi bu paketin simgeler/ klasorune ekleyin (kaynak: Microsoft Fluent UI System Icons, bkz. "
      "simgeler/KAYNAK.md).";

  // An empty folder lists "(yok)" as its available icons.
  EXPECT_THROW(simge("yok"), simgeler::SimgeBulunamadi);
  EXPECT_EQ(mesaj([] { simge("yok"); }), "Simge bulunamadi: " + kok + "/ic_fluent_yok_20_regular.svg\n" + ikinci +
                                             "\nPakette mevcut simgeler: (yok)");

  k.yaz("ic_fluent_b_20_regular.svg", KARE);
  k.yaz("ic_fluent_a_20_regular.svg", "<svg/>");
  k.yaz("Z.svg", KARE);
  k.yaz("notlar.txt", "x");
  std::filesystem::create_directories(k.yol() / "alt");
  k.yaz("alt/ic.svg", KARE);
  // The listing contains top-level .svg files only, sorted by byte order so "Z.svg" comes before
  // "ic_…". It includes the invalid a file and leaves out notlar.txt and alt/ic.svg.
  EXPECT_EQ(mesaj([] { simge("yok", 20, true); }),
            "Simge bulunamadi: " + kok + "/ic_fluent_yok_20_filled.svg\n" + ikinci +
                "\nPakette mevcut simgeler: Z.svg, ic_fluent_a_20_regular.svg, ic_fluent_b_20_regular.svg");
  // The name goes into the file name unchanged: no case folding. Whether "B" then finds the file
  // of "b" is the file system's answer: Windows ignores letter case in file names.
  EXPECT_EQ(mesaj([] { simge("YOK"); }).rfind("Simge bulunamadi: " + kok + "/ic_fluent_YOK_20_regular.svg\n", 0), 0u);
#ifdef _WIN32
  EXPECT_FALSE(simge("B").isNull());
#else
  EXPECT_THROW(simge("B"), simgeler::SimgeBulunamadi);
#endif

  // "<svg/>" lacks #212121, so the fill check rejects it. File c contains the colour and passes
  // that check, then Qt's SVG parser rejects it with the other message.
  EXPECT_THROW(simge("a"), simgeler::SimgeGecersiz);
  EXPECT_EQ(mesaj([] { simge("a"); }),
            "Simge beklenmeyen bicimde, fill='#212121' bulunamadi: " + kok + "/ic_fluent_a_20_regular.svg");
  k.yaz("ic_fluent_c_20_regular.svg", "renk #212121 ama svg degil");
  EXPECT_THROW(simge("c"), simgeler::SimgeGecersiz);
  EXPECT_EQ(mesaj([] { simge("c"); }),
            "Simge SVG'si Qt tarafindan gecersiz sayildi: " + kok + "/ic_fluent_c_20_regular.svg");

  // A folder that does not exist gives the same not-found message, with "(yok)" as the list.
  simgeler::simgeler_klasoru_ayarla(yol + "/olmayan");
  EXPECT_EQ(mesaj([] { simge("x"); }), "Simge bulunamadi: " + kok + "/olmayan/ic_fluent_x_20_regular.svg\n" + ikinci +
                                           "\nPakette mevcut simgeler: (yok)");
}

TEST_F(Simge, KeskinPixmapBoyutTablosu) {
  simgeler::simgeler_klasoru_ayarla(SIMGELER);
  orvantis::simge::urun_svg_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/urun_simgesi.svg"));
  const struct {
    int boyut;
    double oran;
    int fiziksel;
    double beklenen_oran;
  } durumlar[] = {
      {16, 1.0, 16, 1.0}, {16, 1.25, 20, 1.25}, {16, 1.5, 24, 1.5}, {16, 1.75, 28, 1.75}, {16, 2.0, 32, 2.0},
      {48, 1.0, 48, 1.0}, {48, 1.25, 60, 1.25}, {48, 1.5, 72, 1.5}, {48, 1.75, 84, 1.75}, {48, 2.0, 96, 2.0},
      {15, 1.5, 22, 1.5}, {17, 1.5, 26, 1.5},   {0, 1.0, 1, 1.0},   {16, 0.0, 16, 1.0},
  };
  for (const auto& d : durumlar) {
    OranliWidget w(d.oran);
    const QPixmap p = keskin_pixmap(&w, "dismiss", d.boyut);
    EXPECT_EQ(p.size(), QSize(d.fiziksel, d.fiziksel)) << d.boyut << " x " << d.oran;
    EXPECT_DOUBLE_EQ(p.devicePixelRatio(), d.beklenen_oran) << d.boyut << " x " << d.oran;
    // The product pixmap must follow the same physical size as an icon pixmap.
    const QPixmap u = urun_pixmap(&w, d.boyut);
    EXPECT_EQ(u.size(), QSize(d.fiziksel, d.fiziksel)) << d.boyut << " x " << d.oran;
  }
  OranliWidget w(1.0);
  // A missing icon throws through keskin_pixmap as well as through simge.
  EXPECT_THROW(keskin_pixmap(&w, "yok", 16), simgeler::SimgeBulunamadi);
}

TEST_F(Simge, UrunSimgesiDosyasizHataVermez) {
  GeciciKlasor k;
  // This path points into an empty temporary folder. A missing product file must give a null
  // pixmap without throwing, and pointing back to the shipped file gives 48×48 again.
  orvantis::simge::urun_svg_ayarla(q(k / "urun_simgesi.svg"));
  QWidget w;
  EXPECT_NO_THROW(orvantis::simge::urun_simgesi());
  EXPECT_TRUE(urun_pixmap(&w, 48).isNull());
  orvantis::simge::urun_svg_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/urun_simgesi.svg"));
  EXPECT_EQ(urun_pixmap(&w, 48).size(), QSize(48, 48));
}

// Run again by OlcekliEkran with QT_SCALE_FACTOR=2: a real screen ratio of 2.
TEST_F(Simge, IkiKatEkranAlt) {
  // This test runs only in the child process that OlcekliEkran starts.
  if (qgetenv("QT_SCALE_FACTOR") != "2") GTEST_SKIP() << "only under QT_SCALE_FACTOR=2";
  simgeler::simgeler_klasoru_ayarla(SIMGELER);
  orvantis::simge::urun_svg_ayarla(QStringLiteral(ORVANTIS_BIN "/arayuz/urun_simgesi.svg"));
  QWidget w;
  w.show();
  // Unlike OranliWidget, this ratio of 2 comes from the screen itself through Qt's scaling.
  ASSERT_DOUBLE_EQ(w.devicePixelRatioF(), 2.0);
  const QPixmap p = keskin_pixmap(&w, "dismiss", 16);
  EXPECT_EQ(p.size(), QSize(32, 32));
  EXPECT_DOUBLE_EQ(p.devicePixelRatio(), 2.0);
  // 32 physical pixels at ratio 2 still occupy 16 logical units.
  EXPECT_EQ(p.deviceIndependentSize(), QSizeF(16, 16));
  const QPixmap u = urun_pixmap(&w, 48);
  EXPECT_EQ(u.size(), QSize(96, 96));
  EXPECT_DOUBLE_EQ(u.devicePixelRatio(), 2.0);
}

TEST_F(Simge, OlcekliEkran) {
  if (qgetenv("QT_SCALE_FACTOR") == "2") GTEST_SKIP();
  QProcess surec;
  QProcessEnvironment ortam = QProcessEnvironment::systemEnvironment();
  ortam.insert("QT_SCALE_FACTOR", "2");
  surec.setProcessEnvironment(ortam);
  // Reruns this same test binary with only IkiKatEkranAlt selected, because QT_SCALE_FACTOR must
  // already be in the environment when the application starts.
  surec.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Simge.IkiKatEkranAlt"});
  ASSERT_TRUE(surec.waitForFinished(60000));
  const QByteArray cikti = surec.readAllStandardOutput();
  EXPECT_EQ(surec.exitCode(), 0) << cikti.toStdString();
  // Exit code 0 alone would also accept a skipped test, so the output must report exactly one
  // passed test.
  EXPECT_TRUE(cikti.contains("[  PASSED  ] 1 test")) << cikti.toStdString();
}

}  // namespace
