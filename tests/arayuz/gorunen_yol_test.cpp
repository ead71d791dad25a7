// Every place that shows the user a path shows it in the system's own form, however the path
// came: Qt's file dialogs give forward slashes on Windows too, and a folder from a dialog joined
// with a name by a native separator mixes both. On Windows the shown text has backslashes only;
// elsewhere the native separator is the slash and the path is shown as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/ana_pencere_testi.h"
#include "ortak/modal_cevap.h"
#include "orvantis/arayuz/birlestir_penceresi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/ayar.h"
#include "orvantis/sistem/disari.h"

namespace {

using namespace orvantis;
namespace fs = std::filesystem;
using test::T;

// `gorulen` is what a window shows for the path `yol`.
void yol_olarak_gorunur(const QString& gorulen, const QString& yol) {
  EXPECT_EQ(gorulen, QDir::toNativeSeparators(yol));
#ifdef _WIN32
  EXPECT_FALSE(gorulen.contains(QLatin1Char('/'))) << gorulen.toStdString();
#endif
}

class GorunenYol : public test::AnaPencereTesti {
 protected:
  void SetUp() override {
    test::AnaPencereTesti::SetUp();
    fs::create_directories(alt());
    dosya = alt() / fs::path(u8"satış.csv");
    std::ofstream(dosya, std::ios::binary) << "ad;yas\nAli;3\n";
    ikinci = k.yaz("ikinci.csv", "ad;yas\nVeli;4\n");
  }
  // The names are UTF-8 on every system (a narrow path would be read in Windows' ANSI code page).
  fs::path alt() const { return k.yol() / fs::path(u8"alt klasör"); }
  // A path of the folder as Qt's dialogs give it, joined with `ad` by the native separator.
  QString karisik(const char* ad) const {
    return test::qt_yolu(alt()) + QDir::separator() + QString::fromUtf8(ad);
  }
  fs::path dosya;
  fs::path ikinci;
};

TEST_F(GorunenYol, RecentFiles) {
  const std::vector<QString> kayitli = {test::qt_yolu(dosya), karisik("satış.csv")};
  ayar::ayarla("son_dosyalar", std::vector<std::string>{kayitli[0].toStdString(), kayitli[1].toStdString()});
  emit test::menusu(p, "son_menu")->aboutToShow();
  const auto e = test::menusu(p, "son_menu")->actions();
  ASSERT_GE(e.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const QString on = QStringLiteral("&%1 ").arg(i + 1);
    ASSERT_TRUE(e[i]->text().startsWith(on)) << e[i]->text().toStdString();
    yol_olarak_gorunur(e[i]->text().mid(on.size()), kayitli[static_cast<std::size_t>(i)]);
  }
}

// The merge list from the menu: the open file (opened by a mixed path) and one added through
// the file dialog; the list still hands the merge each path as it came.
TEST_F(GorunenYol, MergeList) {
  ASSERT_TRUE(p.dosya_ac(karisik("satış.csv")));
  ASSERT_TRUE(test::bekle([&] { return p.belge()->dizin_tamam() && p.is_durumu() == ana_pencere::IsDurumu::YOK; }));
  bool goruldu = false;
  test::modal_cevapla([&](QWidget* w) {
    auto* m = qobject_cast<birlestir_penceresi::BirlestirPenceresi*>(w);
    if (!m) return false;
    goruldu = true;
    test::dosya_cevapla(test::qt_yolu(ikinci), nullptr, m);
    QTest::mouseClick(m->ekle, Qt::LeftButton);
    EXPECT_EQ(m->liste->count(), 2);
    for (int i = 0; i < m->liste->count(); ++i) yol_olarak_gorunur(m->liste->item(i)->text(), m->yollar().value(i));
    EXPECT_EQ(m->yollar().value(1), test::qt_yolu(ikinci));
    EXPECT_TRUE(fs::equivalent(fs::path(m->yollar().value(0).toStdU16String()), dosya));
    m->reject();
    return true;
  });
  test::eylem(p, "birlestir_eylemi")->trigger();
  EXPECT_TRUE(goruldu);

  // Built directly from paths in Qt's form.
  birlestir_penceresi::BirlestirPenceresi w({test::qt_yolu(dosya), karisik("satış.csv")});
  ASSERT_EQ(w.liste->count(), 2);
  yol_olarak_gorunur(w.liste->item(0)->text(), test::qt_yolu(dosya));
  yol_olarak_gorunur(w.liste->item(1)->text(), karisik("satış.csv"));
  EXPECT_EQ(w.yollar(), (QStringList{test::qt_yolu(dosya), karisik("satış.csv")}));
}

// The split dialog's folder: the open file's (opened by a mixed path), then one chosen through
// the folder dialog.
TEST_F(GorunenYol, SplitFolder) {
  ASSERT_TRUE(p.dosya_ac(karisik("satış.csv")));
  ASSERT_TRUE(test::bekle([&] { return p.belge()->dizin_tamam() && p.is_durumu() == ana_pencere::IsDurumu::YOK; }));
  bool goruldu = false;
  test::modal_cevapla([&](QWidget* w) {
    auto* b = qobject_cast<disari_penceresi::BolPenceresi*>(w);
    if (!b) return false;
    goruldu = true;
    yol_olarak_gorunur(b->klasor->text(), test::qt_yolu(alt()));
    QPushButton* sec = nullptr;
    for (auto* d : b->findChildren<QPushButton*>())
      if (d->text() == T("bol.klasor_sec")) sec = d;
    if (sec) {
      test::modal_cevapla(
          [&](QWidget* w2) {
            auto* d = qobject_cast<QFileDialog*>(w2);
            if (!d) return false;
            d->setDirectory(test::qt_yolu(k.yol()));
            static_cast<QDialog*>(d)->accept();
            return true;
          },
          b);
      sec->click();
      yol_olarak_gorunur(b->klasor->text(), test::qt_yolu(k.yol()));
    }
    EXPECT_NE(sec, nullptr);
    b->reject();
    return true;
  });
  test::eylem(p, "bol_eylemi")->trigger();
  EXPECT_TRUE(goruldu);
}

// A message about the files a dialog's path names: a workbook's parts joined to a path in Qt's
// form are named by their file names alone.
TEST_F(GorunenYol, MessageNamesTheFile) {
  const QString hedef = karisik("rapor.xlsx");
  const auto adlar = disari::excel_parca_adlari(hedef.toStdString(), 2'000'000, true);
  ASSERT_EQ(adlar.size(), 2u);
  for (const auto& a : adlar) std::ofstream(disari::yol_yap(a)) << "x";
  QString soru;
  test::kutu_cevapla(QMessageBox::No, &soru);
  EXPECT_FALSE(disari_penceresi::ustune_onayi(&p, adlar));
  EXPECT_EQ(soru, T("disari.ustune_parca", {{"n", "2"}, {"ad", "rapor_1.xlsx"}}));
}

}  // namespace
