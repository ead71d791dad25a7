// The single-condition filter dialog as a user drives it: its first state, a previous
// condition (also one whose column lies outside this file's columns), the value field and the
// hint following the choices, the result, keyboard-only use through modal::ac, help on F1, and
// its screenshots light and dark.
#include "orvantis/arayuz/filtre_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using filtre_penceresi::FiltrePenceresi;

// Five columns shared by every test; TURLER[i] is the type of column i.
const QStringList ADLAR{"musteri_no", "ad_soyad", "il", "kayit_tarihi", "bakiye"};
const std::vector<turler::Tur> TURLER{turler::Tur::sayi_tr, turler::Tur::metin, turler::Tur::metin,
                                      turler::Tur::tarih_tr, turler::Tur::sayi_tr};

using orvantis::test::D;

class Filtre : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
    diller::ayarla_dil("tr");
  }
  void TearDown() override { diller::sifirla(); }
};

sorgu::Kosul kosul(std::int64_t sutun, std::string islem, std::string deger, turler::Tur tur = turler::Tur::tarih_iso) {
  return {sutun, *sorgu::islem_oku(islem), std::move(deger), tur};
}

// Without a previous condition, secili picks the column, and 12 and -3 clamp to 4 and 0. A
// previous condition's column wins over secili. A bos operation disables the value field.
TEST_F(Filtre, IlkDurumVeOncekiKosul) {
  const struct {
    int secili;
    std::optional<sorgu::Kosul> onceki;
    int sutun;
    const char* islem;
    const char* deger;
    bool etkin;
  } durumlar[] = {
      {1, std::nullopt, 1, "icerir", "", true},
      {12, std::nullopt, 4, "icerir", "", true},
      {-3, std::nullopt, 0, "icerir", "", true},
      {0, kosul(2, "bos", ""), 2, "bos", "", false},
      {0, kosul(3, "kucuk", "01.02.2024"), 3, "kucuk", "01.02.2024", true},
      // A condition of another file's columns is clamped like secili_sutun.
      {0, kosul(12, "esit", "x"), 4, "esit", "x", true},
      {3, kosul(-1, "buyuk", "5"), 0, "buyuk", "5", true},
  };
  for (const auto& d : durumlar) {
    FiltrePenceresi p(ADLAR, TURLER, d.secili, d.onceki);
    SCOPED_TRACE(d.sutun);
    EXPECT_EQ(p.sutun->currentIndex(), d.sutun);
    EXPECT_EQ(p.islem->currentText(), D(std::string("filtre.islem.") + d.islem));
    EXPECT_EQ(p.deger->text(), d.deger);
    EXPECT_EQ(p.deger->isEnabled(), d.etkin);
    // The hint follows the column's type. For example, column 3 gives filtre.ipucu.tarih_tr.
    EXPECT_EQ(p.ipucu->text(), D("filtre.ipucu." + std::string(turler::tur_metni(TURLER[d.sutun]))));
    const sorgu::Kosul s = p.sonuc();
    EXPECT_EQ(s.sutun, d.sutun);
    EXPECT_EQ(sorgu::islem_metni(s.islem), d.islem);
    EXPECT_EQ(s.deger, d.etkin ? d.deger : "");
    // The type comes from the column list, never from the previous condition.
    EXPECT_EQ(s.tur, TURLER[d.sutun]);
  }
}

TEST_F(Filtre, CerceveVeIslemler) {
  FiltrePenceresi p(ADLAR, TURLER);
  EXPECT_EQ(p.windowTitle(), D("filtre.baslik"));
  EXPECT_FALSE(p.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(p.minimumWidth(), 460);
  // The eight operations appear in sorgu::ISLEMLER order. Each item's data holds its Islem as an
  // int, and its text comes from filtre.islem.<key>.
  ASSERT_EQ(p.islem->count(), 8);
  for (int i = 0; i < 8; ++i) {
    const std::string kod(sorgu::ISLEMLER[i]);
    EXPECT_EQ(sorgu::islem_metni(static_cast<sorgu::Islem>(p.islem->itemData(i).toInt())), kod);
    EXPECT_EQ(p.islem->itemText(i), D("filtre.islem." + kod));
  }
  EXPECT_TRUE(qobject_cast<tessarwind_tema::bilesenler::BirincilDugme*>(p.uygula));
  EXPECT_TRUE(p.uygula->isDefault());
  EXPECT_EQ(p.uygula->text(), D("filtre.uygula"));
  // Each field has its label as buddy.
  int eslesen = 0;
  // Exactly three labels must have one of the three fields as buddy.
  for (QLabel* l : p.findChildren<QLabel*>())
    if (l->buddy() == p.sutun || l->buddy() == p.islem || l->buddy() == p.deger) ++eslesen;
  EXPECT_EQ(eslesen, 3);
}

TEST_F(Filtre, DegerAlaniVeIpucuSecimleriIzler) {
  FiltrePenceresi p(ADLAR, TURLER, 1);
  p.islem->setCurrentIndex(p.islem->findText(D("filtre.islem.esit")));
  p.deger->setText(" Ankara ");
  // bos_degil disables the field but keeps " Ankara ", and the result gives "". Returning to esit
  // brings the value back, while the hint stays the same because only the column changed it.
  p.islem->setCurrentIndex(p.islem->findText(D("filtre.islem.bos_degil")));
  EXPECT_FALSE(p.deger->isEnabled());
  EXPECT_EQ(p.deger->text(), " Ankara ");
  EXPECT_EQ(p.sonuc().deger, "");
  const QString ipucu = p.ipucu->text();
  p.islem->setCurrentIndex(p.islem->findText(D("filtre.islem.esit")));
  EXPECT_TRUE(p.deger->isEnabled());
  EXPECT_EQ(p.ipucu->text(), ipucu);
  EXPECT_EQ(p.sonuc().deger, " Ankara ");
  // Column 3 switches both the hint and the result's type to tarih_tr.
  p.sutun->setCurrentIndex(3);
  EXPECT_EQ(p.ipucu->text(), D("filtre.ipucu.tarih_tr"));
  EXPECT_EQ(p.sonuc().tur, turler::Tur::tarih_tr);
  p.islem->setCurrentIndex(p.islem->findText(D("filtre.islem.icerir")));
  // An empty value gives "" even with a value-taking operation like icerir.
  p.deger->clear();
  EXPECT_EQ(p.sonuc().deger, "");
  EXPECT_EQ(p.sonuc().islem, sorgu::Islem::icerir);
}

// Column by its mnemonic, operation by arrow keys, value typed, Enter applies.
TEST_F(Filtre, YalnizKlavyeyle) {
  auto* p = new FiltrePenceresi(ADLAR, TURLER, 0);
  std::optional<sorgu::Kosul> sonuc;
  QWidget* ilk_odak = nullptr;
  test::modal_iken([&](QDialog* d) {
    ASSERT_EQ(d, p);
    ilk_odak = QApplication::focusWidget();
    QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);  // "&Sütun"
    // Two Downs from column 0 reach column 2, "il", whose type is metin.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(d, Qt::Key_K, Qt::AltModifier);  // "&Koşul"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(d, Qt::Key_D, Qt::AltModifier);  // "&Değer"
    test::yaz(QApplication::focusWidget(), QStringLiteral("İzmir"));
    // Return triggers the default apply button and accepts the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  const int r = modal::ac(p);
  if (r == QDialog::Accepted) sonuc = p->sonuc();
  EXPECT_EQ(ilk_odak, p->deger);
  ASSERT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(sonuc->sutun, 2);
  EXPECT_EQ(sonuc->islem, sorgu::Islem::esit);
  EXPECT_EQ(sonuc->deger, "İzmir");
  EXPECT_EQ(sonuc->tur, turler::Tur::metin);
}

// The outer callback runs while the filter dialog is modal. It registers the inner one for the
// help window that F1 opens, which records the selected topic's title and rejects it. Escape then
// rejects the filter dialog.
TEST_F(Filtre, EscapeVazgecerF1YardimiAcar) {
  auto* p = new FiltrePenceresi(ADLAR, TURLER);
  QString konu_basligi;
  test::modal_iken([&](QDialog*) {
    test::modal_iken([&](QDialog* y) {
      ASSERT_TRUE(qobject_cast<yardim_penceresi::YardimPenceresi*>(y));
      konu_basligi = static_cast<yardim_penceresi::YardimPenceresi*>(y)->liste->currentItem()->text();
      y->reject();
    });
    QTest::keyClick(p, Qt::Key_F1);
    QTest::keyClick(p, Qt::Key_Escape);
  });
  EXPECT_EQ(modal::ac(p), QDialog::Rejected);
  EXPECT_EQ(konu_basligi, D("yardim.siralama_filtre"));
}

TEST_F(Filtre, Goruntu) {
  // This fixture sets no icon folder, so it is set here before theming.
  tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
  tessarwind_tema::tema::uygula(*qApp);
  QDir().mkpath(ORVANTIS_GORUNTULER);
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    // A previous condition on column 4 with a value, so the picture shows a filled value field.
    FiltrePenceresi p(ADLAR, TURLER, 4, kosul(4, "buyuk", "1.500,75"));
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    QApplication::processEvents();
    EXPECT_TRUE(p.grab().save(QString(ORVANTIS_GORUNTULER) + "/filtre_" + sema + ".png"));
  }
  // Passing std::nullopt after the loop keeps the last scheme from staying on qApp for later
  // tests.
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
