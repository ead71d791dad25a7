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

#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/diller.h"

using orvantis::arama_cubugu::AramaCubugu;

namespace {
struct SimgeOrtami : ::testing::Environment {
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  }
};
const auto* simge_ortami = ::testing::AddGlobalTestEnvironment(new SimgeOrtami);
}  // namespace

TEST(AramaCubugu, KurulumGizliVeMetinler) {
  AramaCubugu a;
  EXPECT_TRUE(a.isHidden());
  EXPECT_EQ(a.alan->placeholderText(), QString::fromStdString(orvantis::diller::D("arama.ipucu")));
  EXPECT_TRUE(a.alan->isClearButtonEnabled());
  EXPECT_EQ(a.alan->minimumWidth(), 160);
  EXPECT_FALSE(a.duyarli->isChecked());
  EXPECT_EQ(a.durum->text(), "");
  EXPECT_EQ(a.durum->minimumWidth(), 120);
  EXPECT_EQ(a.kapat_dugmesi->accessibleName(), QString::fromStdString(orvantis::diller::D("arama.kapat")));
  EXPECT_EQ(a.kapat_dugmesi->toolTip(), a.kapat_dugmesi->accessibleName());
  EXPECT_FALSE(a.kapat_dugmesi->icon().isNull());
  EXPECT_TRUE(a.onceki->icon().isNull());
  EXPECT_EQ(a.layout()->contentsMargins(), QMargins(8, 4, 8, 4));
  EXPECT_EQ(a.layout()->spacing(), 8);
}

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
  for (const auto& d : durumlar) {
    AramaCubugu a;
    a.ac();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    a.alan->setText(QString::fromUtf8(d.metin));
    QSignalSpy ara(&a, &AramaCubugu::ara_istendi);
    QSignalSpy kapandi(&a, &AramaCubugu::kapandi);
    QTest::keyClick(a.alan, d.tus, d.degistirici);
    if (d.ileri < 0) {
      EXPECT_EQ(ara.count(), 0) << d.metin << d.tus;
    } else {
      ASSERT_EQ(ara.count(), 1) << d.metin << d.tus;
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
  QTest::mouseClick(a.sonraki, Qt::LeftButton);
  EXPECT_EQ(ara.count(), 0);
  a.alan->setText("x");
  QTest::mouseClick(a.onceki, Qt::LeftButton);
  QTest::mouseClick(a.sonraki, Qt::LeftButton);
  ASSERT_EQ(ara.count(), 2);
  EXPECT_FALSE(ara.at(0).front().toBool());
  EXPECT_TRUE(ara.at(1).front().toBool());
  QTest::mouseClick(a.kapat_dugmesi, Qt::LeftButton);
  EXPECT_TRUE(a.isHidden());
  EXPECT_EQ(kapandi.count(), 1);
  a.duyarli->setChecked(true);
  a.ac();
  EXPECT_EQ(a.alan->text(), "x");
  EXPECT_EQ(a.alan->selectedText(), "x");
  EXPECT_TRUE(a.duyarli->isChecked());
  a.alan->deselect();
  a.ac();
  EXPECT_EQ(a.alan->selectedText(), "x");
}
