// The dialog frame: the kit itself (title, no "?" button, sizes, F1, the button rows, hint
// labels), and every dialog of the program framed as before, each F1 opening its own topic.
#include "orvantis/arayuz/cerceve.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "ortak/modal_cevap.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/ayarlar_penceresi.h"
#include "orvantis/arayuz/birlestir_penceresi.h"
#include "orvantis/arayuz/bos_durum.h"
#include "orvantis/arayuz/coklu_filtre_penceresi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/filtre_penceresi.h"
#include "orvantis/arayuz/hakkinda.h"
#include "orvantis/arayuz/istatistik_penceresi.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/arayuz/yardim_penceresi.h"
#include "orvantis/diller.h"

namespace {

using namespace orvantis;
using test::T;
namespace fs = std::filesystem;

// Gives every test the built icon folder, the translations from the source tree and English.
// TearDown clears the folder and resets the language, so a test that switches to Turkish does not
// affect the next one.
class Cerceve : public ::testing::Test {
 protected:
  void SetUp() override {
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
    diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    diller::ayarla_dil("en");
  }
  void TearDown() override {
    diller::klasor_ayarla(std::nullopt);
    diller::sifirla();
  }
};

// The topic F1 opens over `dlg`, or an empty text when no help window came within a second.
QString f1_konusu(QDialog* dlg) {
  QString konu;
  // The returned timer is the test helper's watcher that fills `konu` with the topic of a help
  // window once one appears over `dlg`.
  QTimer* bekleyen = test::yardim_konusunu_al(konu, dlg);
  if (!test::etkinlestir(dlg)) return {};
  QTest::keyClick(dlg, Qt::Key_F1);
  // The watcher is deleted only when no topic arrived within 1000 ms, so a stale watcher does not
  // fill `konu` during a later call.
  if (!QTest::qWaitFor([&] { return !konu.isEmpty(); }, 1000)) delete bekleyen;
  return konu;
}

TEST_F(Cerceve, KurOlculerVeF1) {
  const struct {
    cerceve::Olculer olculer;
    int genislik, yukseklik, kenar, aralik;
  } durumlar[] = {
      {{}, 480, 0, 24, 12},
      {{.en_az_genislik = 620}, 620, 0, 24, 12},
      {{.aralik = 8}, 480, 0, 24, 8},
      {{.en_az_genislik = 560, .en_az_yukseklik = 480}, 560, 480, 24, 12},
      {{.en_az_genislik = 0, .kenar = 16, .aralik = 8}, 0, 0, 16, 8},
  };
  for (const auto& d : durumlar) {
    QDialog dlg;
    auto* duzen = cerceve::kur(&dlg, "Başlık", "bol_birlestir", d.olculer);
    EXPECT_EQ(dlg.windowTitle(), "Başlık");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dlg.layout(), duzen);
    EXPECT_EQ(duzen->direction(), QBoxLayout::TopToBottom);
    // A height of 0 in most rows shows that `kur` leaves the height free unless `en_az_yukseklik`
    // is given.
    EXPECT_EQ(dlg.minimumSize(), QSize(d.genislik, d.yukseklik));
    EXPECT_EQ(duzen->contentsMargins(), QMargins(d.kenar, d.kenar, d.kenar, d.kenar));
    EXPECT_EQ(duzen->spacing(), d.aralik);
  }

  // F1 opens the topic, again and again; without a topic F1 opens nothing.
  QDialog dlg;
  cerceve::kur(&dlg, "Başlık", "bol_birlestir");
  dlg.show();
  // Pressing F1 twice checks that the help key works repeatedly and that opening help leaves the
  // dialog itself on screen.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f1_konusu(&dlg), "bol_birlestir");
    EXPECT_TRUE(dlg.isVisible());
  }
  QDialog konusuz;
  // `basligi_kur` with an empty topic sets only the title and the flags; it builds no layout, and
  // F1 then opens nothing.
  cerceve::basligi_kur(&konusuz, "Yardım", QString());
  EXPECT_EQ(konusuz.windowTitle(), "Yardım");
  EXPECT_FALSE(konusuz.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(konusuz.layout(), nullptr);
  konusuz.show();
  EXPECT_EQ(f1_konusu(&konusuz), "");
}

TEST_F(Cerceve, DugmelerKapatSatiriVeIpucu) {
  QDialog dlg;
  auto* d = cerceve::kur(&dlg, "Başlık", "bol_birlestir");
  auto* birincil = cerceve::dugmeler(&dlg, d, "disari.kaydet");
  EXPECT_EQ(birincil->text(), T("disari.kaydet"));
  EXPECT_TRUE(birincil->isDefault());
  EXPECT_TRUE(birincil->inherits("tessarwind_tema::bilesenler::BirincilDugme"));
  dlg.show();
  // Asks for a size below the minimum; after the short wait, the width must still be at least the
  // 480 that `kur` set.
  dlg.resize(300, 200);
  QTest::qWait(10);
  EXPECT_GE(dlg.width(), 480);

  // Enter accepts through the primary button; Cancel rejects.
  dlg.open();
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  dlg.open();
  QPushButton* iptal = nullptr;
  // Finds Cancel by its translated text, since `dugmeler` returns only the primary button.
  for (auto* b : dlg.findChildren<QPushButton*>())
    if (b->text() == T("dugme.iptal")) iptal = b;
  ASSERT_NE(iptal, nullptr);
  iptal->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_FALSE(dlg.isVisible());

  // The Close row: the extra button at the left, Close at the right as the default button.
  QDialog bilgi;
  auto* bd = cerceve::kur(&bilgi, "Bilgi", "istatistik");
  auto* sol = new QPushButton("Kopyala", &bilgi);
  auto* kapat = cerceve::kapat_satiri(&bilgi, bd, sol);
  EXPECT_EQ(kapat->text(), T("dugme.kapat"));
  EXPECT_TRUE(kapat->isDefault());
  // `kapat_satiri` appends its row as the last item of the frame's layout.
  auto* satir = qobject_cast<QHBoxLayout*>(bd->itemAt(bd->count() - 1)->layout());
  ASSERT_NE(satir, nullptr);
  EXPECT_EQ(satir->indexOf(sol), 0);
  EXPECT_EQ(satir->indexOf(kapat), satir->count() - 1);
  bilgi.open();
  QTest::keyClick(&bilgi, Qt::Key_Return);
  EXPECT_EQ(bilgi.result(), QDialog::Accepted);

  // The markup must stay literal because the hint is plain text, so "<b>" shows as typed.
  auto* ip = cerceve::ipucu("bir <b>ipucu</b>");
  EXPECT_TRUE(ip->wordWrap());
  EXPECT_EQ(ip->textFormat(), Qt::PlainText);
  EXPECT_EQ(ip->foregroundRole(), QPalette::PlaceholderText);
  // The hint was created without a parent, so the test deletes it itself.
  delete ip;
}

// Every dialog keeps the frame it had: title, sizes, margins, spacing and its help topic.
TEST_F(Cerceve, HerPencere) {
  const QStringList adlar{"a", "b"};
  const std::vector<turler::Tur> turler_{turler::Tur::metin, turler::Tur::sayi_tr};
  // Each row builds one dialog and lists its expected title, minimum width and height, margin,
  // spacing and F1 topic. Most dialogs use a margin of 24 and spacing of 12; settings and about
  // use spacing 8, and merge is the only one with a minimum height (560 × 480).
  const struct {
    const char* ad;
    std::function<QDialog*()> yap;
    QString baslik;
    int genislik, yukseklik, kenar, aralik;
    const char* konu;
  } durumlar[] = {
      {"disari",
       [] { return new disari_penceresi::DisariPenceresi(disari_penceresi::Tur::csv, std::nullopt, "3", ";"); },
       T("disari.baslik.csv"), 480, 0, 24, 12, "disari_aktarma"},
      {"donustur",
       [] { return new disari_penceresi::DisariPenceresi(disari_penceresi::Tur::donustur, std::nullopt, "3", ";"); },
       T("disari.baslik.donustur"), 480, 0, 24, 12, "disari_aktarma"},
      {"bol", [&] { return new disari_penceresi::BolPenceresi(adlar, 0, ";", "/tmp", "parca"); }, T("bol.baslik"), 480,
       0, 24, 12, "bol_birlestir"},
      {"filtre", [&] { return new filtre_penceresi::FiltrePenceresi(adlar, turler_, 0, std::nullopt); },
       T("filtre.baslik"), 460, 0, 24, 12, "siralama_filtre"},
      {"coklu_filtre",
       [&] { return new coklu_filtre_penceresi::CokluFiltrePenceresi(adlar, turler_, 0, std::nullopt); },
       T("cfiltre.baslik"), 620, 0, 24, 12, "siralama_filtre"},
      {"istatistik", [] { return new istatistik_penceresi::IstatistikPenceresi("a", turler::Tur::metin, {}); },
       T("istatistik.baslik"), 380, 0, 24, 12, "istatistik"},
      {"ayarlar", [] { return new ayarlar_penceresi::AyarlarPenceresi; }, T("ayarlar.baslik"), 480, 0, 24, 8,
       "ayarlar"},
      {"hakkinda", [] { return new hakkinda::HakkindaPenceresi; }, T("hakkinda.baslik", {{"ad", "Orvantis"}}), 440, 0,
       24, 8, "gizlilik"},
      {"birlestir", [] { return new birlestir_penceresi::BirlestirPenceresi; }, T("birlestir.baslik"), 560, 480, 24, 12,
       "bol_birlestir"},
  };
  for (const auto& d : durumlar) {
    // The unique_ptr owns the dialog, so it is destroyed at the end of each iteration before the
    // next one is built.
    std::unique_ptr<QDialog> dlg(d.yap());
    // Streaming the row name labels each failure with the dialog it came from.
    EXPECT_EQ(dlg->windowTitle(), d.baslik) << d.ad;
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowContextHelpButtonHint) << d.ad;
    EXPECT_EQ(dlg->minimumSize(), QSize(d.genislik, d.yukseklik)) << d.ad;
    ASSERT_NE(dlg->layout(), nullptr) << d.ad;
    EXPECT_EQ(dlg->layout()->contentsMargins(), QMargins(d.kenar, d.kenar, d.kenar, d.kenar)) << d.ad;
    EXPECT_EQ(dlg->layout()->spacing(), d.aralik) << d.ad;
    dlg->show();
    EXPECT_EQ(f1_konusu(dlg.get()), d.konu) << d.ad;
  }

  // The help window frames itself without a topic: F1 there opens no second help window.
  yardim_penceresi::YardimPenceresi yardim("sql");
  // The help window's title is the translated title with the program name filled in, the same way
  // the about dialog's title is built.
  EXPECT_EQ(yardim.windowTitle(), T("yardim.baslik", {{"ad", "Orvantis"}}));
  EXPECT_FALSE(yardim.windowFlags() & Qt::WindowContextHelpButtonHint);
  yardim.show();
  // An empty topic confirms that F1 inside the help window does not open a second help window.
  EXPECT_EQ(f1_konusu(&yardim), "");
}

// The Alt letters of a dialog as the toolkit registers them: buttons (push, radio, check, tool),
// labels that move the focus to a buddy and group boxes, each visible one with its text.
QMap<int, QStringList> kisayol_harfleri(QDialog* dlg) {
  QMap<int, QStringList> harfler;
  // Hidden widgets are skipped because a control that is not shown does not take part in Alt
  // handling.
  const auto ekle = [&](QWidget* w, const QString& metin) {
    if (!w->isVisibleTo(dlg)) return;
    const QKeySequence tus = QKeySequence::mnemonic(metin);
    // The key is the first combination of the mnemonic, such as Alt+N. Each entry keeps every text
    // that claims that key, so a list longer than one marks a clash.
    if (!tus.isEmpty()) harfler[tus[0].toCombined()] << metin;
  };
  for (auto* b : dlg->findChildren<QAbstractButton*>()) ekle(b, b->text());
  // A label takes part only when it has a buddy, because that is what makes its Alt letter move
  // the focus.
  for (auto* e : dlg->findChildren<QLabel*>())
    if (e->buddy()) ekle(e, e->text());
  for (auto* g : dlg->findChildren<QGroupBox*>()) ekle(g, g->title());
  return harfler;
}

// The Alt letters of the menu bar's menus.
QMap<int, QStringList> menu_harfleri(QMenuBar* cubuk) {
  QMap<int, QStringList> harfler;
  for (QAction* a : cubuk->actions()) {
    const QKeySequence tus = QKeySequence::mnemonic(a->text());
    // Menu titles are collected the same way as dialog controls, with no visibility check.
    if (!tus.isEmpty()) harfler[tus[0].toCombined()] << a->text();
  }
  return harfler;
}

// No two controls of one dialog share an Alt letter in either language: a shared letter only
// moves the focus between them, so Alt+N would not choose OR in the filter.
TEST_F(Cerceve, KisayolHarfleriHerPenceredeTek) {
  const QStringList adlar{"a", "b"};
  const std::vector<turler::Tur> turler_{turler::Tur::metin, turler::Tur::sayi_tr};
  // Numeric statistics of the `sayi_tr` kind, so the statistics dialog is checked with content
  // rather than empty.
  const sorgu::Istatistik sayi{{"satir", std::int64_t{4}},
                               {"dolu", std::int64_t{3}},
                               {"bos", std::int64_t{1}},
                               {"benzersiz", std::int64_t{3}},
                               {"en_kucuk", 1.5},
                               {"en_buyuk", 9.0},
                               {"toplam", 12.0},
                               {"ortalama", 4.0},
                               {"sayi_olmayan", std::int64_t{0}}};
  const struct {
    const char* ad;
    std::function<QDialog*()> yap;
    int en_az_harf;  // letters the dialog has at least, so that a lost widget does not pass
  } durumlar[] = {
      {"disari_csv",
       [] { return new disari_penceresi::DisariPenceresi(disari_penceresi::Tur::csv, QString("2"), "3", ";"); }, 6},
      {"disari_excel",
       [] { return new disari_penceresi::DisariPenceresi(disari_penceresi::Tur::excel, QString("2"), "3", ";"); }, 3},
      {"donustur",
       [] { return new disari_penceresi::DisariPenceresi(disari_penceresi::Tur::donustur, std::nullopt, "3", ";"); },
       4},
      {"bol", [&] { return new disari_penceresi::BolPenceresi(adlar, 0, ";", "/tmp", "parca"); }, 9},
      {"filtre", [&] { return new filtre_penceresi::FiltrePenceresi(adlar, turler_, 0, std::nullopt); }, 4},
      {"coklu_filtre",
       [&] { return new coklu_filtre_penceresi::CokluFiltrePenceresi(adlar, turler_, 0, std::nullopt); }, 4},
      {"istatistik", [&] { return new istatistik_penceresi::IstatistikPenceresi("b", turler::Tur::sayi_tr, sayi); }, 1},
      {"ayarlar", [] { return new ayarlar_penceresi::AyarlarPenceresi; }, 2},
      {"hakkinda", [] { return new hakkinda::HakkindaPenceresi; }, 0},
      {"birlestir", [] { return new birlestir_penceresi::BirlestirPenceresi; }, 10},
      {"yardim", [] { return new yardim_penceresi::YardimPenceresi("sql"); }, 0},
  };
  // Both languages are checked because each translation places its own `&` markers and can clash
  // where the other does not.
  for (const char* dil : {"en", "tr"}) {
    diller::ayarla_dil(dil);
    for (const auto& d : durumlar) {
      std::unique_ptr<QDialog> dlg(d.yap());
      dlg->show();
      const auto harfler = kisayol_harfleri(dlg.get());
      // The minimum count fails a dialog that lost its controls, which would otherwise pass with
      // no clashes. The about and help dialogs expect 0.
      EXPECT_GE(harfler.size(), d.en_az_harf) << dil << " " << d.ad;
      for (auto it = harfler.begin(); it != harfler.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << dil << " " << d.ad << ": "
                                        << it.value().join(QStringLiteral(" | ")).toStdString();
    }

    // The main window: its menus beside the search bar (a file open) and beside the empty
    // page's button (no file open).
    ana_pencere::AnaPencere p;
    const auto menuler = menu_harfleri(p.menuBar());
    // The main window has six menus, each with its own letter; fewer would mean two menus share
    // one.
    EXPECT_EQ(menuler.size(), 6) << dil;
    // The search bar and the empty page are checked separately against the menus, each as the
    // place that holds controls beside the menus in one of the two states.
    for (QWidget* yer : std::initializer_list<QWidget*>{p.findChild<arama_cubugu::AramaCubugu*>(),
                                                        p.findChild<bos_durum::BosDurum*>()}) {
      ASSERT_NE(yer, nullptr);
      // Copies the menu letters so that each place is checked against the menus alone, never
      // against the other place.
      auto harfler = menuler;
      const auto ekle = [&](const QString& metin) {
        const QKeySequence tus = QKeySequence::mnemonic(metin);
        if (!tus.isEmpty()) harfler[tus[0].toCombined()] << metin;
      };
      // Unlike `kisayol_harfleri`, this pass does not skip hidden widgets, so a control not shown
      // at that moment is still counted.
      for (auto* b : yer->findChildren<QAbstractButton*>()) ekle(b->text());
      for (auto* e : yer->findChildren<QLabel*>())
        if (e->buddy()) ekle(e->text());
      // At least one letter beyond the menus confirms that the place's controls were actually
      // found.
      EXPECT_GT(harfler.size(), menuler.size()) << dil << " " << yer->metaObject()->className();
      for (auto it = harfler.begin(); it != harfler.end(); ++it)
        EXPECT_EQ(it.value().size(), 1) << dil << " " << yer->metaObject()->className() << ": "
                                        << it.value().join(QStringLiteral(" | ")).toStdString();
    }
  }
}

}  // namespace
