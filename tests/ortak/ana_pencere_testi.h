#pragma once
// A main window under test: the icons laid beside the tests, a fresh settings file, the
// interface in Turkish, the window shown at 900 x 600, and a folder for the files it opens.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QString>
#include <QTest>
#include <filesystem>
#include <string>
#include <system_error>

#include "ortak/gecici_klasor.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/yollar.h"

namespace orvantis::test {

class AnaPencereTesti : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
    std::error_code e;
    std::filesystem::remove(yollar::ayarlar_dosyasi(), e);
    ayar::sifirla();
    ayar::yukle();
    diller::ayarla_dil("tr");
    p.resize(900, 600);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  }
  void TearDown() override {
    p.dosyayi_kapat();
    diller::sifirla();
  }
  // Opens a file of `icerik` and waits until it is indexed and no job runs.
  void ac(const std::string& icerik, const char* ad = "veri.csv") {
    ASSERT_TRUE(p.dosya_ac(QString::fromStdString(k.yaz(ad, icerik).string())));
    ASSERT_TRUE(bekle([&] { return p.belge()->dizin_tamam() && p.is_durumu() == ana_pencere::IsDurumu::YOK; }));
  }
  bool is_bitti() {
    return bekle([&] { return p.is_durumu() == ana_pencere::IsDurumu::YOK; });
  }
  QString durum() { return p.statusBar()->currentMessage(); }

  // Before the window, which loads its icons as it is built.
  struct Simgeler {
    Simgeler() {
      tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
    }
  } simgeler_;
  GeciciKlasor k;
  ana_pencere::AnaPencere p;
};

}  // namespace orvantis::test
