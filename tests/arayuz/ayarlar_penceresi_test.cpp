// The settings window driven as a user drives it, over a data folder and language folder of its
// own: opening stores nothing, each change stores then applies, the follow-Windows entry stores
// null, and a language file that vanished while the window was open.
#include "orvantis/arayuz/ayarlar_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tessarwind_tema/tessarwind_tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;
using ayarlar_penceresi::AyarlarPenceresi;
namespace fs = std::filesystem;

// The tests need the QApplication itself, for the palette and theme, rather than the core
// instance.
QApplication& uygulama() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

class Ayarlar : public ::testing::Test {
 protected:
  // For the whole suite, LOCALAPPDATA is pointed at a temporary folder and the log is set up
  // there. The system colour scheme is pinned to light, so "sistem" behaves as the light theme.
  static void SetUpTestSuite() {
    veri = new test::GeciciKlasor;
    setenv("LOCALAPPDATA", veri->yol().c_str(), 1);
    gunluk::kur(veri->yol() / "gunluk");
    tessarwind_tema::tema::_sistem_semasi_sabitle(tessarwind_tema::tema::Sema::Acik);
    tessarwind_tema::uygula(uygulama());
  }
  static void TearDownTestSuite() {
    gunluk::kapat();
    delete veri;
  }
  // Each test starts with no settings file and a fresh language folder holding copies of en.json
  // and tr.json; dil is a member, so the folder is new for every test.
  void SetUp() override {
    fs::remove(yollar::ayarlar_dosyasi());
    fs::copy_file(fs::path(ORVANTIS_BIN) / "diller" / "en.json", dil.yol() / "en.json");
    fs::copy_file(fs::path(ORVANTIS_BIN) / "diller" / "tr.json", dil.yol() / "tr.json");
    diller::klasor_ayarla(dil.yol());
    ayar::sifirla();
  }
  // Puts back the system colour scheme, the settings and the language state, so that a theme or
  // language picked in one test cannot reach the next.
  void TearDown() override {
    gorunum::renk_semasi_uygula(uygulama(), "sistem");
    ayar::sifirla();
    diller::sifirla();
    diller::klasor_ayarla(std::nullopt);
  }
  // Writes a settings file and loads it, as a start of the program would.
  static void kayitli(const std::string& json) {
    // Creates the data folder before the file is written into it.
    yollar::hazirla(yollar::veri_klasoru());
    std::ofstream(yollar::ayarlar_dosyasi()) << json;
    ayar::sifirla();
    ayar::yukle();
  }
  static std::string dosya() { return test::GeciciKlasor::oku(yollar::ayarlar_dosyasi()); }

  static test::GeciciKlasor* veri;
  test::GeciciKlasor dil;
};
test::GeciciKlasor* Ayarlar::veri = nullptr;

// Opening reads "tr" and "koyu" and shows them as selected, yet writes nothing, emits no theme
// signal and leaves the light tokens active. The language list starts with a Windows entry whose
// data is invalid; a file without dil.ad is listed under its code, here "xx".
TEST_F(Ayarlar, AcmakHicbirSeySaklamazKayitliSecimGorunur) {
  dil.yaz("xx.json", R"({"a.b": "c"})");
  kayitli(R"({"dil": "tr", "tema": "koyu"})");
  const std::string once = dosya();
  QSignalSpy sinyal(tessarwind_tema::tema_degisti_sinyali(), &tessarwind_tema::tema::TemaSinyalleri::degisti);
  AyarlarPenceresi p;
  EXPECT_EQ(dosya(), once);
  EXPECT_EQ(sinyal.count(), 0);
  EXPECT_EQ(tessarwind_tema::etkin_belirtecler(), tessarwind_tema::ACIK);

  ASSERT_EQ(p.dil->count(), 4);
  EXPECT_EQ(p.dil->itemText(0), QString::fromUtf8("Windows dili"));
  EXPECT_FALSE(p.dil->itemData(0).isValid());
  EXPECT_EQ(p.dil->itemText(1), "English");
  EXPECT_EQ(p.dil->itemData(1).toString(), "en");
  EXPECT_EQ(p.dil->itemText(2), QString::fromUtf8("Türkçe"));
  EXPECT_EQ(p.dil->itemText(3), "xx");
  EXPECT_EQ(p.dil->currentIndex(), 2);
  ASSERT_EQ(p.tema->count(), 3);
  EXPECT_EQ(p.tema->itemData(0).toString(), "sistem");
  EXPECT_EQ(p.tema->itemData(1).toString(), "acik");
  EXPECT_EQ(p.tema->itemData(2).toString(), "koyu");
  EXPECT_EQ(p.tema->currentIndex(), 2);
  EXPECT_TRUE(p.dil_notu->isHidden());
  EXPECT_EQ(p.focusWidget(), p.dil);
  EXPECT_GE(p.minimumWidth(), 480);
  EXPECT_EQ(p.windowTitle(), "Ayarlar");
  EXPECT_EQ(p.dil_notu->foregroundRole(), QPalette::PlaceholderText);
  EXPECT_TRUE(p.dil_notu->wordWrap());
}

// When the stored language's file is gone, the first entry is selected and the settings file stays
// untouched.
TEST_F(Ayarlar, KayitliDilArtikYoksaIlkGirisSaklamadan) {
  dil.yaz("de.json", R"({"dil.ad": "Deutsch"})");
  kayitli(R"({"dil": "de"})");
  fs::remove(dil.yol() / "de.json");
  const std::string once = dosya();
  AyarlarPenceresi p;
  EXPECT_EQ(p.dil->currentIndex(), 0);
  EXPECT_EQ(dosya(), once);
}

// Pressing Down from English stores "tr" immediately and shows the note, while the running
// language stays "en". The first entry stores JSON null.
TEST_F(Ayarlar, DilDegisimiSaklarNotuGosterirIlkGirisNullSaklar) {
  kayitli(R"({"dil": "en"})");
  AyarlarPenceresi p;
  p.show();
  EXPECT_EQ(p.dil->currentIndex(), 1);
  QTest::keyClick(p.dil, Qt::Key_Down);
  EXPECT_EQ(ayar::metin("dil"), "tr");
  EXPECT_NE(dosya().find("\"dil\": \"tr\""), std::string::npos) << dosya();
  EXPECT_TRUE(p.dil_notu->isVisible());
  // The interface language of the run does not change.
  EXPECT_EQ(diller::aktif_dil(), "en");

  p.dil->setCurrentIndex(0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ayar::get("dil")));
  EXPECT_NE(dosya().find("\"dil\": null"), std::string::npos) << dosya();
  p.dil->setCurrentIndex(1);  // back to the language stored at opening: the note stays
  EXPECT_EQ(ayar::metin("dil"), "en");
  EXPECT_TRUE(p.dil_notu->isVisible());
}

// Each choice is stored first and then applied; the connection below records the stored value at
// the moment the theme signal fires.
TEST_F(Ayarlar, TemaOnceSaklanirSonraUygulanir) {
  AyarlarPenceresi p;
  p.show();
  EXPECT_EQ(p.tema->currentIndex(), 0);
  std::vector<std::string> uygulanirken_kayitli;
  QObject baglam;
  QObject::connect(tessarwind_tema::tema_degisti_sinyali(), &tessarwind_tema::tema::TemaSinyalleri::degisti, &baglam,
                   [&] { uygulanirken_kayitli.push_back(ayar::metin("tema").value_or("?")); });
  QSignalSpy sinyal(tessarwind_tema::tema_degisti_sinyali(), &tessarwind_tema::tema::TemaSinyalleri::degisti);

  const struct {
    int sira;
    const char* deger;
    bool koyu;
    int sinyal;
  } adimlar[] = {
      {2, "koyu", true, 1}, {1, "acik", false, 1},   {0, "sistem", false, 0},  // Windows is light: nothing to rebuild
      {2, "koyu", true, 1}, {0, "sistem", false, 1},
  };
  for (const auto& a : adimlar) {
    sinyal.clear();
    uygulanirken_kayitli.clear();
    p.tema->setCurrentIndex(a.sira);
    EXPECT_EQ(ayar::metin("tema"), a.deger);
    EXPECT_NE(dosya().find(std::string("\"tema\": \"") + a.deger + "\""), std::string::npos);
    EXPECT_EQ(sinyal.count(), a.sinyal) << a.deger;
    EXPECT_EQ(tessarwind_tema::etkin_belirtecler() == tessarwind_tema::KOYU, a.koyu) << a.deger;
    QCoreApplication::processEvents();  // widgets take the application palette from a posted event
    EXPECT_EQ(p.palette().color(QPalette::Window),
              tessarwind_tema::belirtecler::renk(a.koyu ? tessarwind_tema::KOYU.zemin : tessarwind_tema::ACIK.zemin))
        << a.deger;
    // Every value recorded during the signal equals the new choice, which shows the value was
    // already stored when the theme was applied.
    for (const auto& k : uygulanirken_kayitli) EXPECT_EQ(k, a.deger);
  }
  // The arrow keys on the closed list count as well.
  QTest::keyClick(p.tema, Qt::Key_Down);
  EXPECT_EQ(ayar::metin("tema"), "acik");
  QTest::keyClick(p.tema, Qt::Key_Down);
  EXPECT_EQ(ayar::metin("tema"), "koyu");
  EXPECT_EQ(tessarwind_tema::etkin_belirtecler(), tessarwind_tema::KOYU);
}

// The zero-delay timer runs once modal::ac has started its loop and the window is the active modal
// widget. Choosing a language whose file has vanished stores nothing, returns the list to the
// previous entry, keeps the note hidden and leaves the window open.
TEST_F(Ayarlar, DosyasiKaybolanDilHicbirSeySaklamazPencereAcikKalir) {
  kayitli(R"({"dil": "en"})");
  const std::string once = dosya();
  QWidget ana;
  ana.show();
  bool goruldu = false;
  QTimer::singleShot(0, [&] {
    auto* p = qobject_cast<AyarlarPenceresi*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    goruldu = true;
    fs::remove(dil.yol() / "tr.json");
    p->dil->setCurrentIndex(2);
    EXPECT_EQ(dosya(), once);
    EXPECT_EQ(ayar::metin("dil"), "en");
    EXPECT_TRUE(p->dil_notu->isHidden());
    EXPECT_EQ(p->dil->currentIndex(), 1);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), p);
    // Still usable afterwards.
    p->dil->setCurrentIndex(0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ayar::get("dil")));
    EXPECT_TRUE(p->dil_notu->isVisible());
    p->reject();
  });
  // reject is expected to make modal::ac return 0.
  EXPECT_EQ(modal::ac(new AyarlarPenceresi(&ana)), 0);
  EXPECT_TRUE(goruldu);
  const std::string log = test::GeciciKlasor::oku(veri->yol() / "gunluk" / "orvantis.log");
  // The failure is logged as an uncaught GecersizAyar exception, and the log holds no line with
  // the text "gecersiz ayar".
  EXPECT_NE(log.find("ERROR orvantis: yakalanmamis istisna GecersizAyar"), std::string::npos) << log;
  EXPECT_EQ(log.find("gecersiz ayar"), std::string::npos);
}

// F1 opens help as a child of the settings window, with row 9 current, and Escape closes it again.
// Return then closes the settings window with result 1.
TEST_F(Ayarlar, EnterKapatirF1YardimiAcar) {
  test::GeciciKlasor yardim;
  fs::create_directories(yardim.yol() / "en");
  yardim.yaz("en/ayarlar.md", "# Settings\n");
  yardim_penceresi::klasor_ayarla(yardim.yol());
  QWidget ana;
  ana.show();
  int yardim_satiri = -1;
  QTimer::singleShot(0, [&] {
    QWidget* p = QApplication::activeModalWidget();
    ASSERT_NE(qobject_cast<AyarlarPenceresi*>(p), nullptr);
    // A second zero-delay timer handles the help window, which is modal in its turn while the
    // keyClick for F1 has not yet returned.
    QTimer::singleShot(0, [&] {
      auto* y = qobject_cast<yardim_penceresi::YardimPenceresi*>(QApplication::activeModalWidget());
      ASSERT_NE(y, nullptr);
      yardim_satiri = y->liste->currentRow();
      EXPECT_EQ(y->parentWidget(), p);
      QTest::keyClick(y, Qt::Key_Escape);
    });
    QApplication::setActiveWindow(p);
    QTest::keyClick(p, Qt::Key_F1);
    EXPECT_EQ(QApplication::activeModalWidget(), p);
    QTest::keyClick(p->focusWidget(), Qt::Key_Return);
    // If Return did not close the window, done(2) ends the loop anyway, and the expected result of
    // 1 then fails.
    if (p->isVisible()) static_cast<QDialog*>(p)->done(2);
  });
  EXPECT_EQ(modal::ac(new AyarlarPenceresi(&ana)), 1);
  EXPECT_EQ(yardim_satiri, 9);
  // Clears the help folder so later tests do not see this temporary one.
  yardim_penceresi::klasor_ayarla(std::nullopt);
}

}  // namespace
