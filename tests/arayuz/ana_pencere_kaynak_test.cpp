// A file that another program changes after the main window indexed it: a sort, a search and a
// copy each tell the user so in the index pass's words, instead of answering from the new bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <fstream>
#include <functional>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/ana_pencere_testi.h"
#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace {

using namespace orvantis;
using test::bekle;
using test::D;

class DegisenKaynak : public test::AnaPencereTesti {};

TEST_F(DegisenKaynak, SiralamaAramaVeKopyaSoyler) {
  std::string icerik = "no;ad\n";
  for (int i = 1; i <= 500; ++i) icerik += std::to_string(i) + ";kişi " + std::to_string(i) + "\n";
  ac(icerik);
  // Another program appends a line, as `echo ... >> file` does.
  std::ofstream(k / "veri.csv", std::ios::binary | std::ios::app) << "501;eklenen\n";

  // A box the action opens: its title and text.
  struct Kutu {
    QString baslik, metin;
  };
  const auto kutusu = [&](const std::function<void()>& eylem) {
    Kutu kutu;
    bool goruldu = false;
    test::modal_iken([&](QDialog* d) {
      auto* m = qobject_cast<QMessageBox*>(d);
      ASSERT_TRUE(m);
      kutu = {m->windowTitle(), m->text()};
      goruldu = true;
      m->accept();
    });
    eylem();
    EXPECT_TRUE(bekle([&] { return goruldu; }));
    return kutu;
  };

  // The sort runs as a job and fails; the table keeps file order.
  const Kutu siralama = kutusu([&] { p.sirala(true, 1); });
  EXPECT_EQ(siralama.baslik, D("sorgu.baslik"));
  EXPECT_EQ(siralama.metin, D("dizin.hata.kaynak_degisti"));
  ASSERT_TRUE(is_bitti());
  EXPECT_FALSE(p.model()->gorunum_var());

  // The search finds nothing to report but the change.
  auto* arama = test::aramasi(p);
  arama->alan->setText("eklenen");
  p.ara(true);
  ASSERT_TRUE(bekle([&] { return arama->durum->text() != D("arama.araniyor"); }));
  EXPECT_EQ(durum(), D("dizin.hata.kaynak_degisti"));
  EXPECT_TRUE(arama->durum->text().isEmpty());

  // The copy leaves the clipboard as it was.
  QGuiApplication::clipboard()->setText("önceki");
  test::tablosu(p)->gecerli_kur(0, 1);
  const Kutu kopya = kutusu([&] { p.kopyala(); });
  EXPECT_EQ(kopya.baslik, D("kopya.baslik"));
  EXPECT_EQ(kopya.metin, D("dizin.hata.kaynak_degisti"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "önceki");
}

}  // namespace
