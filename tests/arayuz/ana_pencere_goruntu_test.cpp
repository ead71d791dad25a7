// Screenshots of the main window at its start size, light and dark: empty, with a file and a
// selection, while indexing, and with the search bar open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/gecici_klasor.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;
namespace fs = std::filesystem;

using test::bekle;

// Pending events are processed first so the grab sees finished layouts and paints. The folder is
// created with any missing parents, and a failed save fails the test, though an ASSERT inside this
// void helper returns only from the helper and the calling test goes on.
void kaydet(QWidget& w, const QString& ad) {
  QApplication::processEvents();
  QDir().mkpath(ORVANTIS_GORUNTULER);
  ASSERT_TRUE(w.grab().save(QString(ORVANTIS_GORUNTULER) + "/" + ad + ".png"));
}

// Customer records with Turkish text, numbers and dates, as a user's export looks.
std::string musteriler(std::size_t hedef_bayt) {
  // Names cycle with each record and cities change every five records, so all 25 name and city
  // pairs appear in every run of 25 records.
  static const char* adlar[] = {"Ayşe Yılmaz", "Mehmet Öztürk", "Çağla Şahin", "İbrahim Güneş", "Zeynep Koç"};
  static const char* iller[] = {"İstanbul", "Ankara", "İzmir", "Bursa", "Eskişehir"};
  std::string s = "musteri_no;ad_soyad;il;kayit_tarihi;bakiye;aciklama\n";
  // Records are added until the text reaches hedef_bayt, so the result passes the target by less
  // than one record; a target no larger than the header line gives the header alone.
  for (std::size_t i = 1; s.size() < hedef_bayt; ++i) {
    // For i = 1 this appends "100001;Mehmet Öztürk;İstanbul;2.2.2024;1,11;düzenli müşteri"; every
    // seventh record (i % 7 == 0) carries the description with a comma in it, and the balance uses
    // a decimal comma.
    s += std::to_string(100000 + i) + ";" + adlar[i % 5] + ";" + iller[(i / 5) % 5] + ";" + std::to_string(1 + i % 28) +
         "." + std::to_string(1 + i % 12) + ".2024;" + std::to_string(i % 9000) + "," + std::to_string(10 + i % 90) +
         ";" + (i % 7 ? "düzenli müşteri" : "ödeme gecikti, aranacak") + "\n";
  }
  return s;
}

TEST(AnaPencereGoruntu, LightAndDark) {
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  diller::klasor_ayarla(fs::path(ORVANTIS_BIN) / "diller");
  std::error_code e;
  // The settings file is removed before the reset and load, so nothing kept by an earlier run
  // changes what the screenshots show.
  fs::remove(yollar::ayarlar_dosyasi(), e);
  ayar::sifirla();
  ayar::yukle();
  diller::ayarla_dil("tr");
  tessarwind_tema::tema::uygula(*qApp);

  test::GeciciKlasor klasor;
  const auto kucuk = klasor.yaz("musteriler.csv", musteriler(200000));
  // 120 << 20 is 125,829,120 bytes, large enough that indexing is usually still running when the
  // screenshot near the end of each pass is taken.
  const auto buyuk = klasor.yaz("musteriler_2024.csv", musteriler(120u << 20));

  // Each colour scheme gets a new window, so the second pass starts from the same empty state as
  // the first.
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    const QString son = QStringLiteral("_") + (std::string(sema) == "acik" ? "acik" : "koyu");
    ana_pencere::AnaPencere p;
    p.resize(1100, 720);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    kaydet(p, "ana_pencere_bos" + son);

    ASSERT_TRUE(p.dosya_ac(QString::fromStdString(kucuk.string())));
    // The index must be complete and no job running before the current cell and selection are set,
    // so that the screenshot shows a settled table.
    ASSERT_TRUE(bekle([&] { return p.belge()->dizin_tamam() && p.is_durumu() == ana_pencere::IsDurumu::YOK; }));
    auto* m = test::tablosu(p)->secim_modeli();
    test::tablosu(p)->gecerli_kur(3, 1);
    // The current cell is row 3, column 1, and the selection is the rectangle of rows 3 to 6 and
    // columns 1 to 2.
    m->select(QItemSelection(p.model()->index(3, 1), p.model()->index(6, 2)), QItemSelectionModel::ClearAndSelect);
    kaydet(p, "ana_pencere_dosya" + son);

    test::aramasi(p)->ac();
    // "Eski" is typed as key events, as a user types, and the rest is inserted straight into the
    // field; the field ends as "Eskişehir", a city the data holds.
    QTest::keyClicks(test::aramasi(p)->alan, QStringLiteral("Eski"));
    test::aramasi(p)->alan->insert(QStringLiteral("şehir"));
    kaydet(p, "ana_pencere_arama" + son);

    ASSERT_TRUE(p.dosya_ac(QString::fromStdString(buyuk.string())));
    // This waits only for more than 100 rows to show, not for the index to finish.
    ASSERT_TRUE(bekle([&] { return p.model() && p.model()->rowCount() > 100; }));
    // The indexing screenshot is written only while the pass is still running; on a fast machine
    // it may already have ended, and no such file is written for that scheme.
    if (p.is_durumu() == ana_pencere::IsDurumu::DIZIN) kaydet(p, "ana_pencere_dizin" + son);
    p.dosyayi_kapat();
  }
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
