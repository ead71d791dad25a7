// The search bar driven by keys and clicks.
#include "orvantis/arayuz/arama_cubugu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>

#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/diller.h"

using orvantis::arama_cubugu::AramaCubugu;

namespace {
// Points the icon folder at the build tree before any test runs, so icons such as the close
// button's can load; KurulumGizliVeMetinler expects that icon to be non-null.
struct SimgeOrtami : ::testing::Environment {
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  }
};
// A namespace-scope initializer registers the environment before the tests run; gtest takes
// ownership of the object passed to AddGlobalTestEnvironment.
const auto* simge_ortami = ::testing::AddGlobalTestEnvironment(new SimgeOrtami);
}  // namespace

// A freshly built bar is hidden until it is opened. Its placeholder and close-button name come
// from the language keys, and its status label starts empty with a fixed width (minimum equal to
// maximum, at least 120), so a message cannot push the other widgets around.
TEST(AramaCubugu, KurulumGizliVeMetinler) {
  AramaCubugu a;
  EXPECT_TRUE(a.isHidden());
  EXPECT_EQ(a.alan->placeholderText(), QString::fromStdString(orvantis::diller::D("arama.ipucu")));
  EXPECT_TRUE(a.alan->isClearButtonEnabled());
  EXPECT_EQ(a.alan->minimumWidth(), 160);
  EXPECT_FALSE(a.duyarli->isChecked());
  EXPECT_EQ(a.durum->text(), "");
  EXPECT_GE(a.durum->minimumWidth(), 120);
  EXPECT_EQ(a.durum->maximumWidth(), a.durum->minimumWidth());
  EXPECT_EQ(a.kapat_dugmesi->accessibleName(), QString::fromStdString(orvantis::diller::D("arama.kapat")));
  EXPECT_EQ(a.kapat_dugmesi->toolTip(), a.kapat_dugmesi->accessibleName());
  EXPECT_FALSE(a.kapat_dugmesi->icon().isNull());
  EXPECT_TRUE(a.onceki->icon().isNull());
  EXPECT_EQ(a.layout()->contentsMargins(), QMargins(8, 4, 8, 4));
  EXPECT_EQ(a.layout()->spacing(), 8);
}

// The field keeps its width whatever the status label says, in either language.
TEST(AramaCubugu, AlanGenisligiMesajlaDegismez) {
  // The languages are read from the build's diller folder, and sifirla at the end restores the
  // defaults for later tests.
  orvantis::diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
  for (const char* dil : {"tr", "en"}) {
    SCOPED_TRACE(dil);
    orvantis::diller::ayarla_dil(dil);
    AramaCubugu a;
    // The width of 900 leaves the layout room to spare; the height is the bar's own hint.
    a.resize(900, a.sizeHint().height());
    a.show();
    // Lets the layout settle before the field's width is taken as the baseline.
    QApplication::processEvents();
    const int en = a.alan->width();
    // Covers a one-digit count, a ten-digit count and the not-found text; the not-found answer is
    // sent a second time, so a repeated message is checked as well.
    const std::function<void()> mesajlar[] = {
        [&] { a.sonuc(orvantis::arama_cubugu::AramaSonucu::bulundu, 1); },
        [&] { a.sonuc(orvantis::arama_cubugu::AramaSonucu::bulundu, 1234567890); },
        [&] { a.sonuc(orvantis::arama_cubugu::AramaSonucu::bulunamadi); },
        [&] { a.sonuc(orvantis::arama_cubugu::AramaSonucu::bulunamadi); },
    };
    for (const auto& m : mesajlar) {
      m();
      QApplication::processEvents();
      EXPECT_EQ(a.alan->width(), en) << a.durum->text().toStdString();
      // The message's pixel width must fit inside the label's contents rectangle, so no message is
      // clipped in either language.
      EXPECT_LE(a.durum->fontMetrics().horizontalAdvance(a.durum->text()), a.durum->contentsRect().width());
    }
  }
  orvantis::diller::sifirla();
}

// Return and keypad Enter search forwards and Shift turns the search backwards; Control changes
// nothing. Whitespace-only text still searches, an empty field emits nothing, and Escape closes
// the bar without searching.
TEST(AramaCubugu, TusTablosu) {
  const struct {
    const char* metin;
    Qt::Key tus;
    Qt::KeyboardModifiers degistirici;
    int ileri;  // 1 forwards, 0 backwards, -1 nothing
    bool kapanir;
  } durumlar[] = {
      {"ara", Qt::Key_Return, Qt::NoModifier, 1, false},
      {"ara", Qt::Key_Return, Qt::ShiftModifier, 0, false},
      {"ara", Qt::Key_Enter, Qt::KeypadModifier, 1, false},
      {"ara", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, 0, false},
      {"ara", Qt::Key_Return, Qt::ControlModifier, 1, false},
      {"ara", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, 0, false},
      {"  ", Qt::Key_Return, Qt::NoModifier, 1, false},
      {"", Qt::Key_Return, Qt::NoModifier, -1, false},
      {"", Qt::Key_Return, Qt::ShiftModifier, -1, false},
      {"ara", Qt::Key_Escape, Qt::NoModifier, -1, true},
  };
  // Each row gets a new bar, so signals and text from one row cannot leak into the next.
  for (const auto& d : durumlar) {
    AramaCubugu a;
    a.ac();
    // The key click needs a shown, exposed field to reach.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    a.alan->setText(QString::fromUtf8(d.metin));
    // The spies are attached after setText, so only the key press is counted.
    QSignalSpy ara(&a, &AramaCubugu::ara_istendi);
    QSignalSpy kapandi(&a, &AramaCubugu::kapandi);
    QTest::keyClick(a.alan, d.tus, d.degistirici);
    if (d.ileri < 0) {
      EXPECT_EQ(ara.count(), 0) << d.metin << d.tus;
    } else {
      ASSERT_EQ(ara.count(), 1) << d.metin << d.tus;
      // The first argument of ara_istendi is the direction, true meaning forwards.
      EXPECT_EQ(ara.front().front().toBool(), d.ileri == 1) << d.metin << d.tus;
    }
    EXPECT_EQ(kapandi.count(), d.kapanir ? 1 : 0);
    EXPECT_EQ(a.isHidden(), d.kapanir);
  }
}

TEST(AramaCubugu, DugmelerVeYenidenAcma) {
  AramaCubugu a;
  QSignalSpy ara(&a, &AramaCubugu::ara_istendi);
  QSignalSpy kapandi(&a, &AramaCubugu::kapandi);
  a.ac();
  // With an empty field the next button asks for nothing.
  QTest::mouseClick(a.sonraki, Qt::LeftButton);
  EXPECT_EQ(ara.count(), 0);
  a.alan->setText("x");
  // Previous then next gives two requests in click order: false (backwards), then true (forwards).
  QTest::mouseClick(a.onceki, Qt::LeftButton);
  QTest::mouseClick(a.sonraki, Qt::LeftButton);
  ASSERT_EQ(ara.count(), 2);
  EXPECT_FALSE(ara.at(0).front().toBool());
  EXPECT_TRUE(ara.at(1).front().toBool());
  QTest::mouseClick(a.kapat_dugmesi, Qt::LeftButton);
  EXPECT_TRUE(a.isHidden());
  EXPECT_EQ(kapandi.count(), 1);
  // The case box is changed while the bar is hidden; reopening keeps both it and the text, and
  // selects the whole text.
  a.duyarli->setChecked(true);
  a.ac();
  EXPECT_EQ(a.alan->text(), "x");
  EXPECT_EQ(a.alan->selectedText(), "x");
  EXPECT_TRUE(a.duyarli->isChecked());
  // Calling ac on a bar that is already open selects the text again.
  a.alan->deselect();
  a.ac();
  EXPECT_EQ(a.alan->selectedText(), "x");
}

namespace {

using orvantis::arama_cubugu::AramaDestegi;
using orvantis::arama_cubugu::AramaSonucu;

// Records what the bar asks; answers come from the test.
struct Destek : AramaDestegi {
  // One recorded search call, with its arguments as passed.
  struct Istek {
    QString ifade;
    bool duyarli, ileri, bastan;
  };
  // Requests are kept in call order; iptal counts iptal_et calls.
  std::vector<Istek> istekler;
  int iptal = 0;
  void ara(const QString& ifade, bool duyarli, bool ileri, bool bastan) override {
    istekler.push_back({ifade, duyarli, ileri, bastan});
  }
  void iptal_et() override { ++iptal; }
};

QString D(const char* anahtar) { return QString::fromStdString(orvantis::diller::D(anahtar)); }

}  // namespace

// The bar's own state across answers, without a table: each step is a search in a direction and
// the answer it gets (B found, Y none, H not yet), or a change of text (T) or case box (C); then
// what the bar asked (from the cell or from an end), its label and whether a wrap is on offer.
TEST(AramaCubugu, SarmaDurumuTablosu) {
  struct Adim {
    char islem;          // 'F' forward, 'G' backward, 'T' new text, 'C' case box
    char yanit;          // 'B', 'Y', 'H' for a search
    bool bastan;         // the search asked to start from an end
    const char* etiket;  // the label's key afterwards ("" none asked)
    int oneriler;        // wrap offers made so far
  };
  // Trace of "sona ulasir sonra sarar": the first forward search finds nothing, so the label reads
  // the end was reached and one wrap is offered. The next forward search is asked from an end
  // (bastan true) and finds a match. That uses up the wrap, so the third empty answer makes a
  // second offer. A 'H' answer leaves the label at araniyor and keeps the wrap pending, so the
  // following search again starts from an end.
  const struct {
    const char* ad;
    std::vector<Adim> adimlar;
  } durumlar[] = {
      {"bulunur", {{'F', 'B', false, "arama.bulundu", 0}, {'F', 'B', false, "arama.bulundu", 0}}},
      {"sona ulasir sonra sarar",
       {{'F', 'Y', false, "arama.sona_ulasildi", 1},
        {'F', 'B', true, "arama.bulundu", 1},
        {'F', 'Y', false, "arama.sona_ulasildi", 2}}},
      {"sarilan da bulamaz",
       {{'F', 'Y', false, "arama.sona_ulasildi", 1},
        {'F', 'Y', true, "arama.bulunamadi", 1},
        {'F', 'Y', false, "arama.sona_ulasildi", 2}}},
      {"yon degisince sarma kalkar",
       {{'F', 'Y', false, "arama.sona_ulasildi", 1}, {'G', 'Y', false, "arama.basa_ulasildi", 2}}},
      {"yeni metin sarmayi kaldirir",
       {{'G', 'Y', false, "arama.basa_ulasildi", 1},
        {'T', 0, false, "", 1},
        {'G', 'Y', false, "arama.basa_ulasildi", 2}}},
      {"buyuk kucuk harf sarmayi kaldirir",
       {{'F', 'Y', false, "arama.sona_ulasildi", 1}, {'C', 0, false, "", 1}, {'F', 'B', false, "arama.bulundu", 1}}},
      {"henuz yok: araniyor kalir, sarma degismez",
       {{'F', 'Y', false, "arama.sona_ulasildi", 1},
        {'F', 'H', true, "arama.araniyor", 1},
        {'F', 'Y', true, "arama.bulunamadi", 1}}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // Each case uses a new bar and Destek, and the text "x" is set before the offer spy exists.
    AramaCubugu a;
    Destek destek;
    a.destek_kur(&destek);
    a.alan->setText("x");
    QSignalSpy oneri(&a, &AramaCubugu::sarma_onerildi);
    int sira = 0;
    for (const auto& adim : d.adimlar) {
      SCOPED_TRACE(sira++);
      if (adim.islem == 'T') {
        a.alan->setText(a.alan->text() + "y");
      } else if (adim.islem == 'C') {
        a.duyarli->toggle();
      } else {
        const std::size_t once = destek.istekler.size();
        // One search followed by its answer; the 7 is the line number that the found label
        // formats.
        a.ara(adim.islem == 'F');
        a.sonuc(adim.yanit == 'B'   ? AramaSonucu::bulundu
                : adim.yanit == 'Y' ? AramaSonucu::bulunamadi
                                    : AramaSonucu::henuz_yok,
                7);
        // Each search step must reach the support object exactly once.
        ASSERT_EQ(destek.istekler.size(), once + 1);
        EXPECT_EQ(destek.istekler.back().ileri, adim.islem == 'F');
        EXPECT_EQ(destek.istekler.back().bastan, adim.bastan);
        // The request carries the field's current text and the case box's current state.
        EXPECT_EQ(destek.istekler.back().ifade, a.alan->text());
        EXPECT_EQ(destek.istekler.back().duyarli, a.duyarli->isChecked());
        // The found label is built with satir set to "7", matching the value passed to sonuc.
        const QString beklenen = QString(adim.etiket) == "arama.bulundu"
                                     ? QString::fromStdString(orvantis::diller::D("arama.bulundu", {{"satir", "7"}}))
                                     : D(adim.etiket);
        EXPECT_EQ(a.durum->text(), beklenen);
      }
      const int onceki_oneri = oneri.count();
      EXPECT_EQ(onceki_oneri, adim.oneriler);
      // An offer is made in the direction of the search that reached the end.
      if (onceki_oneri > 0 && (adim.islem == 'F' || adim.islem == 'G') && adim.yanit == 'Y' && !adim.bastan) {
        // The first argument of sarma_onerildi is true for forwards.
        EXPECT_EQ(oneri.back().front().toBool(), adim.islem == 'F');
      }
    }
  }
}

// Without a searched table nothing is asked; an empty field opens the bar instead of searching;
// closing cancels a running search and takes any wrap offer away.
TEST(AramaCubugu, DestekYokBosAlanVeKapatma) {
  AramaCubugu a;
  QSignalSpy geri(&a, &AramaCubugu::oneri_geri_alindi);
  a.alan->setText("x");
  // No support is attached yet, so the search has nowhere to go and the label stays empty.
  a.ara(true);
  EXPECT_EQ(a.durum->text(), "");
  Destek destek;
  a.destek_kur(&destek);
  // With an empty field the search asks nothing; it shows the bar and emits oneri_geri_alindi
  // instead.
  a.alan->clear();
  const int once = geri.count();
  a.ara(true);
  EXPECT_TRUE(destek.istekler.empty());
  EXPECT_FALSE(a.isHidden());
  EXPECT_GT(geri.count(), once);
  // Closing with a support attached calls iptal_et exactly once.
  a.kapat();
  EXPECT_EQ(destek.iptal, 1);
  EXPECT_TRUE(a.isHidden());
  // Once the support is detached, closing again leaves the old object's cancel count at 1.
  a.destek_kur(nullptr);
  a.kapat();
  EXPECT_EQ(destek.iptal, 1);
}
