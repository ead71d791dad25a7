// The multi-condition filter dialog: its rows from a previous filter (none, one, ten, empty,
// out-of-range columns, unknown operations), adding and removing rows within 1 to 8, the
// result, keyboard-only use through modal::ac, and its screenshots light and dark.
#include "orvantis/arayuz/coklu_filtre_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using coklu_filtre_penceresi::AZAMI_KOSUL;
using coklu_filtre_penceresi::CokluFiltrePenceresi;
using coklu_filtre_penceresi::Filtre;

const QStringList ADLAR{"musteri_no", "ad_soyad", "il", "kayit_tarihi", "bakiye"};
const std::vector<turler::Tur> TURLER{turler::Tur::sayi_tr, turler::Tur::metin, turler::Tur::metin,
                                      turler::Tur::tarih_tr, turler::Tur::sayi_tr};

using orvantis::test::D;

class CokluFiltre : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  }
  void SetUp() override {
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
    diller::ayarla_dil("tr");
  }
  void TearDown() override { diller::sifirla(); }
};

// The expected state of one dialog row: the column index, the operation key (the part after
// "filtre.islem."), the text in the value field, and whether that field is enabled.
struct Satir {
  int sutun;
  const char* islem;
  const char* deger;
  bool etkin;
};

// The row count is checked with ASSERT so the loop never indexes past p.satirlar. Grid row 0 holds
// the headers, so row i's value field must sit at grid position (i + 1, 2). The remove buttons are
// enabled only while more than one row exists. The add button is enabled only while the count is
// below AZAMI_KOSUL.
void satirlar_beklenen(const CokluFiltrePenceresi& p, const std::vector<Satir>& beklenen) {
  ASSERT_EQ(p.satirlar.size(), beklenen.size());
  for (std::size_t i = 0; i < beklenen.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& s = p.satirlar[i];
    EXPECT_EQ(s.sutun->currentIndex(), beklenen[i].sutun);
    EXPECT_EQ(s.islem->currentText(), D(std::string("filtre.islem.") + beklenen[i].islem));
    EXPECT_EQ(s.deger->text(), beklenen[i].deger);
    EXPECT_EQ(s.deger->isEnabled(), beklenen[i].etkin);
    EXPECT_EQ(p.izgara->itemAtPosition(static_cast<int>(i) + 1, 2)->widget(), s.deger);
    EXPECT_EQ(s.kaldir->isEnabled(), beklenen.size() > 1);
  }
  EXPECT_EQ(p.ekle->isEnabled(), beklenen.size() < AZAMI_KOSUL);
}

sorgu::Kosul k(std::int64_t sutun, std::string islem, std::string deger) {
  return {sutun, *sorgu::islem_oku(islem), std::move(deger), turler::Tur::tarih_iso};
}

TEST_F(CokluFiltre, OncekiFiltredenSatirlar) {
  Filtre on;
  // Ten conditions cycle through columns 0 to 4 with values d0 to d9. Only the first eight become
  // rows, so d8 and d9 are dropped.
  for (int i = 0; i < 10; ++i) on.kosullar.push_back(k(i % 5, "esit", "d" + std::to_string(i)));
  on.baglac = sorgu::Baglac::veya;
  // With no previous filter, or one with no conditions, the dialog shows two empty rows on the
  // constructor's column 3 with icerir. The baglac still decides the radio: the empty OR filter
  // keeps OR. A bos condition disables the value field but keeps "x" in it. Column 12 clamps to
  // the last column (4) and -1 to 0.
  const struct {
    std::optional<Filtre> onceki;
    bool veya;
    std::vector<Satir> satirlar;
  } durumlar[] = {
      {std::nullopt, false, {{3, "icerir", "", true}, {3, "icerir", "", true}}},
      {Filtre{{}, sorgu::Baglac::veya}, true, {{3, "icerir", "", true}, {3, "icerir", "", true}}},
      {Filtre{{k(2, "bos", "x")}, sorgu::Baglac::ve}, false, {{2, "bos", "x", false}}},
      {Filtre{{k(12, "buyuk", "5"), k(-1, "icermez", "y")}, sorgu::Baglac::ve},
       false,
       {{4, "buyuk", "5", true}, {0, "icermez", "y", true}}},
      {on,
       true,
       {{0, "esit", "d0", true},
        {1, "esit", "d1", true},
        {2, "esit", "d2", true},
        {3, "esit", "d3", true},
        {4, "esit", "d4", true},
        {0, "esit", "d5", true},
        {1, "esit", "d6", true},
        {2, "esit", "d7", true}}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.satirlar.size());
    // The constructor's selected column is 3, which only matters for rows with no previous
    // condition.
    CokluFiltrePenceresi p(ADLAR, TURLER, 3, d.onceki);
    EXPECT_EQ(p.veya->isChecked(), d.veya);
    EXPECT_EQ(p.ve->isChecked(), !d.veya);
    satirlar_beklenen(p, d.satirlar);
    const Filtre s = p.sonuc();
    EXPECT_EQ(s.baglac, d.veya ? sorgu::Baglac::veya : sorgu::Baglac::ve);
    ASSERT_EQ(s.kosullar.size(), d.satirlar.size());
    for (std::size_t i = 0; i < s.kosullar.size(); ++i) {
      EXPECT_EQ(s.kosullar[i].sutun, d.satirlar[i].sutun);
      EXPECT_EQ(sorgu::islem_metni(s.kosullar[i].islem), d.satirlar[i].islem);
      // A disabled value field gives "" in the result whatever it holds. For example, the bos row
      // with "x" gives "".
      EXPECT_EQ(s.kosullar[i].deger, d.satirlar[i].etkin ? d.satirlar[i].deger : "");
      EXPECT_EQ(s.kosullar[i].tur, TURLER[d.satirlar[i].sutun]);
    }
  }
}

// Built with only names and types, so the dialog starts in its default state with two rows.
TEST_F(CokluFiltre, CerceveVeBasliklar) {
  CokluFiltrePenceresi p(ADLAR, TURLER);
  EXPECT_EQ(p.windowTitle(), D("cfiltre.baslik"));
  EXPECT_FALSE(p.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(p.minimumWidth(), 620);
  EXPECT_TRUE(p.baglac_grubu->exclusive());
  for (int c = 0; c < 3; ++c) {
    auto* l = qobject_cast<QLabel*>(p.izgara->itemAtPosition(0, c)->widget());
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->text().contains('&'));
  }
  EXPECT_EQ(p.izgara->itemAtPosition(0, 3), nullptr);
  const auto& s = p.satirlar[0];
  EXPECT_EQ(s.kaldir->toolTip(), D("cfiltre.kaldir"));
  EXPECT_EQ(s.kaldir->accessibleName(), D("cfiltre.kaldir"));
  EXPECT_FALSE(s.kaldir->icon().isNull());
  EXPECT_FALSE(s.sutun->accessibleName().contains('&'));
  EXPECT_TRUE(p.uygula->isDefault());
}

TEST_F(CokluFiltre, EkleKaldirSinirlar) {
  // Selected column 1: both starting rows and every row added later use it.
  CokluFiltrePenceresi p(ADLAR, TURLER, 1);
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  // After show, focus lands on the last row's value field.
  EXPECT_EQ(QApplication::focusWidget(), p.satirlar[1].deger);
  p.satirlar[0].sutun->setCurrentIndex(4);
  p.satirlar[0].deger->setText(" a ");
  p.satirlar[1].islem->setCurrentIndex(p.satirlar[1].islem->findText(D("filtre.islem.esit")));
  p.satirlar[1].deger->setText("b");
  // The third row starts on column 1 with icerir, which is why the expected second row below is
  // {1, icerir, "c"}.
  QTest::mouseClick(p.ekle, Qt::LeftButton);
  p.satirlar[2].deger->setText("c");
  // The second row goes; the third moves up to grid row 2.
  QTest::mouseClick(p.satirlar[1].kaldir, Qt::LeftButton);
  satirlar_beklenen(p, {{4, "icerir", " a ", true}, {1, "icerir", "c", true}});
  Filtre s = p.sonuc();
  ASSERT_EQ(s.kosullar.size(), 2u);
  EXPECT_EQ(s.kosullar[0].deger, " a ");
  // Column 4 is bakiye, so the type comes from TURLER[4].
  EXPECT_EQ(s.kosullar[0].tur, turler::Tur::sayi_tr);
  EXPECT_EQ(s.kosullar[1].deger, "c");
  // After the removal, grid row 3 is empty. No widget is left behind at the old position.
  EXPECT_EQ(p.izgara->itemAtPosition(3, 2), nullptr);

  while (p.satirlar.size() < AZAMI_KOSUL) QTest::mouseClick(p.ekle, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), p.satirlar.back().deger);
  EXPECT_FALSE(p.ekle->isEnabled());
  // A direct call past the limit is ignored. The count stays at AZAMI_KOSUL.
  p._satir_ekle(0);
  EXPECT_EQ(p.satirlar.size(), static_cast<std::size_t>(AZAMI_KOSUL));
  // New rows start on the constructor's column whatever the others show.
  EXPECT_EQ(p.satirlar.back().sutun->currentIndex(), 1);

  while (p.satirlar.size() > 1) p._satir_kaldir(p.satirlar.back().kaldir);
  EXPECT_FALSE(p.satirlar[0].kaldir->isEnabled());
  p._satir_kaldir(p.satirlar[0].kaldir);
  satirlar_beklenen(p, {{4, "icerir", " a ", true}});

  // A valueless operation keeps the text and gives "".
  p.satirlar[0].islem->setCurrentIndex(p.satirlar[0].islem->findText(D("filtre.islem.bos_degil")));
  // A valueless operation disables the field. Switching back to esit restores the kept " a " in
  // the result.
  EXPECT_FALSE(p.satirlar[0].deger->isEnabled());
  EXPECT_EQ(p.sonuc().kosullar[0].deger, "");
  p.satirlar[0].islem->setCurrentIndex(p.satirlar[0].islem->findText(D("filtre.islem.esit")));
  EXPECT_EQ(p.sonuc().kosullar[0].deger, " a ");
}

// OR by its mnemonic, the two rows filled by Tab and arrow keys, Enter applies.
TEST_F(CokluFiltre, YalnizKlavyeyle) {
  // Column 2 is preselected, so both starting rows begin on "il".
  auto* p = new CokluFiltrePenceresi(ADLAR, TURLER, 2);
  std::optional<Filtre> sonuc;
  test::modal_iken([&](QDialog* d) {
    ASSERT_EQ(d, p);
    // Focus starts in the last row's value field, so "Bursa" goes into the second row.
    ASSERT_EQ(QApplication::focusWidget(), p->satirlar[1].deger);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bursa"));
    QTest::keyClick(d, Qt::Key_B, Qt::AltModifier);  // "Koşullardan &biri"
    ASSERT_EQ(QApplication::focusWidget(), p->veya);
    // A mnemonic clicks its button after a short animation.
    for (int i = 0; i < 100 && !p->veya->isChecked(); ++i) QTest::qWait(10);
    ASSERT_TRUE(p->veya->isChecked());
    // Into the first row: column, operation, value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), p->satirlar[0].sutun);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int i = 0; i < 6; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    test::yaz(QApplication::focusWidget(), QStringLiteral("İ"));
    // Return triggers the default apply button and accepts the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  if (modal::ac(p) == QDialog::Accepted) sonuc = p->sonuc();
  ASSERT_TRUE(sonuc);
  EXPECT_EQ(sonuc->baglac, sorgu::Baglac::veya);
  ASSERT_EQ(sonuc->kosullar.size(), 2u);
  EXPECT_EQ(sonuc->kosullar[0].sutun, 1);
  EXPECT_EQ(sonuc->kosullar[0].islem, sorgu::Islem::buyuk);
  EXPECT_EQ(sonuc->kosullar[0].deger, "İ");
  // The second row was never touched by the keys after typing, so it keeps column 2 and icerir.
  EXPECT_EQ(sonuc->kosullar[1].sutun, 2);
  EXPECT_EQ(sonuc->kosullar[1].islem, sorgu::Islem::icerir);
  EXPECT_EQ(sonuc->kosullar[1].deger, "Bursa");
}

TEST_F(CokluFiltre, Goruntu) {
  tessarwind_tema::tema::uygula(*qApp);
  QDir().mkpath(ORVANTIS_GORUNTULER);
  // All three conditions say metin, but the rows take their types from TURLER. bos_degil shows a
  // disabled value field in the picture.
  const Filtre f{{{2, sorgu::Islem::esit, "İstanbul", turler::Tur::metin},
                  {4, sorgu::Islem::buyuk, "1.000,00", turler::Tur::metin},
                  {3, sorgu::Islem::bos_degil, "", turler::Tur::metin}},
                 sorgu::Baglac::ve};
  // Each pass sets the light or dark scheme before building the dialog, then saves
  // coklu_filtre_acik.png or coklu_filtre_koyu.png.
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    CokluFiltrePenceresi p(ADLAR, TURLER, 0, f);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QApplication::processEvents();
    EXPECT_TRUE(p.grab().save(QString(ORVANTIS_GORUNTULER) + "/coklu_filtre_" + sema + ".png"));
  }
  // Passing std::nullopt after the loop keeps the last scheme from staying on qApp for later
  // tests.
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
