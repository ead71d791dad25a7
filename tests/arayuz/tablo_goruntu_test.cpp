// Screenshots for a reviewer, light and dark, at 1100 x 720: the table over a Turkish file with
// a selection, the focus and a number column; a sorted view; the search bar open; the empty page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/hucre_temsilcisi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/diller.h"

namespace tema = tessarwind_tema::tema;
using orvantis::tablo_gorunumu::TabloGorunumu;

namespace {

// Builds a 60-record semicolon file under a six-name header. Names cycle with i % 8 and cities
// with i % 6. The tutar field is an integer part, a comma, then 10 + i % 90. The date is day 1 + i
// % 28, then ".0", then a month of 1 + i % 9 (always one digit), then 2024; i = 1 gives ",11" and
// "2.02.2024". Every fifth record (i = 5, 10, …) has a quoted note with an embedded newline, so
// the table must show multi-line fields.
std::string turkce_dosya() {
  const char* adlar[] = {"Şule", "Ömer", "İpek", "Çağrı", "Ilgın", "Gülşen", "Ayşe", "Barış"};
  const char* sehirler[] = {"İzmir", "Şanlıurfa", "Iğdır", "Muğla", "Düzce", "Çanakkale"};
  std::string s = "no;ad;şehir;tutar;tarih;açıklama\n";
  for (int i = 1; i <= 60; ++i) {
    s += std::to_string(i) + ";" + adlar[i % 8] + ";" + sehirler[i % 6] + ";" + std::to_string((i * 7919) % 100000) +
         "," + std::to_string(10 + i % 90) + ";" + std::to_string(1 + i % 28) + ".0" + std::to_string(1 + i % 9) +
         ".2024;" + (i % 5 == 0 ? "\"iki\nsatırlı not\"" : "ödeme alındı, görüşme yapıldı") + "\n";
  }
  return s;
}

// Sizes, shows and waits for exposure. It then processes pending events so that layout and
// painting have settled before grab(). It saves the image as ad plus "_koyu.png" or "_acik.png".
// The ASSERT_TRUE here leaves only this helper, not the calling test.
void kaydet(QWidget& w, const QString& ad, bool koyu) {
  w.resize(1100, 720);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();
  // mkpath creates any missing parent folders and still succeeds when the folder already exists,
  // so every call can run it.
  QDir().mkpath(ORVANTIS_GORUNTULER);
  const QImage im = w.grab().toImage();
  EXPECT_EQ(im.size(), QSize(1100, 720));
  EXPECT_TRUE(im.save(QString(ORVANTIS_GORUNTULER) + "/" + ad + (koyu ? "_koyu.png" : "_acik.png")));
}

}  // namespace

// The icons folder, language files, Turkish language and theme are set once before anything is
// built. The document is indexed once and reused for both colour schemes.
TEST(TabloGoruntu, AcikVeKoyu) {
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  orvantis::diller::klasor_ayarla(std::filesystem::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
  orvantis::diller::ayarla_dil("tr");
  tema::uygula(*qApp);
  orvantis::test::GeciciKlasor k;
  orvantis::belge::Belge b(k.yaz("musteriler.csv", turkce_dosya()));
  // The spy is attached before dizini_baslat, so a dizin_bitti emitted early is still recorded.
  QSignalSpy bitti(&b, &orvantis::belge::Belge::dizin_bitti);
  b.dizini_baslat();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 20000));
  // Everything below is local to one pass, so each scheme gets a freshly built page. The layout
  // parents the search bar and the table to sayfa, which deletes them.
  for (bool koyu : {false, true}) {
    tema::renk_semasi_iste(koyu ? tema::Sema::Koyu : tema::Sema::Acik);
    QWidget sayfa;
    auto* yerlesim = new QVBoxLayout(&sayfa);
    yerlesim->setContentsMargins(0, 0, 0, 0);
    yerlesim->setSpacing(0);
    auto* arama = new orvantis::arama_cubugu::AramaCubugu();
    auto* tablo = new TabloGorunumu(22);
    yerlesim->addWidget(arama);
    yerlesim->addWidget(tablo, 1);
    orvantis::tablo_modeli::TabloModeli model(b);
    orvantis::hucre_temsilcisi::HizliTemsilci temsilci(model.sag_hizali(), tablo);
    tablo->modeli_kur(&model);
    tablo->temsilci_kur(&temsilci);
    // Columns 0–4 get 120 px and column 5, the açıklama column with the long notes, gets 260 px.
    for (int c = 0; c < 6; ++c) tablo->yatay_baslik()->resizeSection(c, c == 5 ? 260 : 120);
    sayfa.resize(1100, 720);
    sayfa.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sayfa));
    tablo->setFocus();
    // Starts at row 3, column 1. Keys go to ic_tablo because the inner view handles them.
    // Shift+Down then Shift+Right extends the selection to the 2×2 block of rows 3–4 and columns
    // 1–2.
    tablo->gecerli_kur(3, 1);
    QTest::keyClick(tablo->ic_tablo(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(tablo->ic_tablo(), Qt::Key_Right, Qt::ShiftModifier);
    kaydet(sayfa, "tablo", koyu);
    arama->ac();
    // The bar is captured open with a query typed in. It is closed again before the sorted view is
    // captured.
    arama->alan->setText(QString::fromUtf8("Şanlıurfa"));
    kaydet(sayfa, "arama_cubugu", koyu);
    arama->kapat();
    // The spy exists before gorunum_iste, so a result delivered quickly is not lost.
    QSignalSpy is(&b, &orvantis::belge::Belge::is_bitti);
    // Requests a view with an empty first argument, sorted on column 3 (tutar), with the column
    // type taken from the document's detected types.
    b.gorunum_iste({}, orvantis::sorgu::Siralama{3, false, b.sutun_turleri()[3]});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !is.isEmpty(); }, 60000));
    // The second argument of the first is_bitti signal carries an IsSonucu variant. std::get
    // throws if it does not hold a GorunumSonucu. Its satir goes to the model as the view.
    model.gorunum_kur(
        std::get<orvantis::belge::GorunumSonucu>(is.front().at(1).value<orvantis::belge::IsSonucu>()).satir);
    // Puts the current cell on the sorted column in the first view row.
    tablo->gecerli_kur(0, 3);
    kaydet(sayfa, "tablo_gorunum", koyu);
    // The empty page gets an icon name, a title, a hint and a button label whose & marks the
    // mnemonic. The callback does nothing.
    orvantis::bos_durum::BosDurum bos("folder_open", QString::fromUtf8("Açık dosya yok"),
                                      QString::fromUtf8("Bir CSV veya TSV dosyasını açın ya da pencereye sürükleyin."),
                                      QString::fromUtf8("&Dosya aç…"), [] {});
    kaydet(bos, "bos_durum", koyu);
  }
  // Gives up the requested colour scheme after both passes.
  tema::renk_semasi_birak();
}
