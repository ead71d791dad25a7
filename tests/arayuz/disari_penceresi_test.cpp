/*
 * These tests cover the export/convert dialog, its CSV format picker, the split dialog, and the
 * free helpers that pick a target, confirm overwriting and word the finished message. Each test
 * runs with the English texts from the source tree and the English locale, so counts appear with
 * comma grouping. Modal boxes and file dialogs opened by the code under test are answered ahead of
 * time by the test helpers (modal_cevapla, dosya_cevapla, kutu_cevapla), which close them and
 * record what they showed. Some results then go through the real export engine to check the bytes
 * written. The file ends with screenshots of four dialogs in both color schemes.
 */
#include "orvantis/arayuz/disari_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "ortak/modal_cevap.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/diller.h"
#include "orvantis/sistem/disari.h"

namespace {

using namespace orvantis;
using namespace orvantis::disari_penceresi;
using test::GeciciKlasor;
using test::T;
namespace fs = std::filesystem;

// SetUp sets both the texts' language and QLocale's default to English. TearDown clears the
// language folder with std::nullopt before resetting, so a temporary folder set inside a test does
// not outlive it.
class Dil : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    diller::ayarla_dil("en");
    QLocale::setDefault(QLocale("en"));
  }
  void TearDown() override {
    diller::klasor_ayarla(std::nullopt);
    diller::sifirla();
  }
  // Turns a filesystem path into the QString the dialogs and helpers take.
  static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
  // The kind whose name in the texts' keys is `ad`.
  static Tur turu(std::string_view ad) {
    // Any name other than "excel" or "donustur" maps to csv.
    return ad == "excel" ? Tur::excel : ad == "donustur" ? Tur::donustur : Tur::csv;
  }
};

// ---- Format picker and frame --------------------------------------------------------------

TEST_F(Dil, BicimSeciciAyracOnSecimi) {
  // The four known delimiters select entries 0 to 3. An unknown ":" and both an empty and a null
  // QString fall back to entry 0, the semicolon.
  const std::vector<std::pair<QString, int>> durumlar{{";", 0}, {",", 1}, {"\t", 2},     {"|", 3},
                                                      {":", 0}, {"", 0},  {QString(), 0}};
  for (const auto& [ayrac, sira] : durumlar) {
    BicimSecici s(ayrac);
    EXPECT_EQ(s.ayrac->currentIndex(), sira) << ayrac.toStdString();
  }
}

TEST_F(Dil, BicimSeciciBicimi) {
  BicimSecici sekme("\t");
  EXPECT_EQ(sekme.bicim(), (disari::CsvBicimi{"utf-8-sig", "\t", std::nullopt}));
  BicimSecici s(",");
  // Encoding entry 3 gives cp1252 and entry 2 gives cp1254. Line-ending entry 2 gives "\n" and
  // entry 1 gives "\r\n". Delimiter entry 3 gives "|".
  s.kodlama->setCurrentIndex(3);
  s.satir_sonu->setCurrentIndex(2);
  EXPECT_EQ(s.bicim(), (disari::CsvBicimi{"cp1252", ",", "\n"}));
  s.kodlama->setCurrentIndex(2);
  s.satir_sonu->setCurrentIndex(1);
  s.ayrac->setCurrentIndex(3);
  EXPECT_EQ(s.bicim(), (disari::CsvBicimi{"cp1254", "|", "\r\n"}));

  // Entries in the tables' order, each with its text; labels lead to their combo boxes.
  ASSERT_EQ(s.kodlama->count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.kodlama->itemData(i).toString().toStdString(), disari::KODLAMALAR[static_cast<std::size_t>(i)]);
    EXPECT_EQ(s.kodlama->itemText(i), T(KODLAMA_ADLARI[static_cast<std::size_t>(i)].anahtar));
  }
  EXPECT_FALSE(s.satir_sonu->itemData(0).isValid());
  // Exactly three labels must have one of the three combo boxes as buddy. A missing or doubled
  // buddy changes the count.
  int eslesen = 0;
  for (auto* etiket : s.findChildren<QLabel*>())
    eslesen += etiket->buddy() == s.kodlama || etiket->buddy() == s.ayrac || etiket->buddy() == s.satir_sonu;
  EXPECT_EQ(eslesen, 3);
}

// Texts from a language folder of the test's own: mnemonic markers leave the delimiter names,
// other names stay as D gives them, a missing key shows the key itself.
TEST_F(Dil, MenuMetniVeEksikAnahtar) {
  GeciciKlasor k;
  // The file holds only three keys, so every other text falls back to its key. In "&&Com&ma" both
  // the doubled and the single marker are removed for a delimiter name. The encoding name "UTF-&8"
  // is shown as written.
  k.yaz("en.json", R"({"dil.ad": "English", "ayrac.secim.virgul": "&&Com&ma", "disari.kodlama.utf8": "UTF-&8"})");
  diller::klasor_ayarla(k.yol());
  BicimSecici s(",");
  EXPECT_EQ(s.ayrac->itemText(1), "Comma");
  EXPECT_EQ(metinler::menu_metni("ayrac.secim.virgul"), "Comma");
  EXPECT_EQ(s.kodlama->itemText(1), "UTF-&8");
  EXPECT_EQ(s.ayrac->itemText(0), "ayrac.secim.noktali_virgul");
  EXPECT_EQ(s.satir_sonu->itemText(2), "disari.satir_sonu.lf");
}

TEST_F(Dil, F1YardimAcar) {
  DisariPenceresi dlg(Tur::csv, std::nullopt, "3", ";");
  dlg.show();
  // Runs twice to show that F1 leaves the dialog open and works again. Each pass waits up to 5
  // seconds for the help topic to arrive.
  for (int i = 0; i < 2; ++i) {
    QString konu;
    test::yardim_konusunu_al(konu, &dlg);
    ASSERT_TRUE(test::etkinlestir(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !konu.isEmpty(); }, 5000));
    EXPECT_EQ(konu, "disari_aktarma");
    EXPECT_TRUE(dlg.isVisible());
  }
}

// ---- Export and convert dialog ------------------------------------------------------------

TEST_F(Dil, DisariPenceresiTurleri) {
  struct Durum {
    const char* tur;
    std::optional<QString> gorunum_satir;
    bool kapsam_gorunur, gorunum_etkin;
    belge::Kapsam kapsam;
    bool bicim_var;
    const char* ipucu_anahtari;
    const char* gorunum_n;
  };
  // Without a view row count the view radio is disabled, the scope is DOSYA and the view text
  // shows "0". With a count, even "0", the view scope is enabled and chosen. Excel has no format
  // picker. donustur hides both scope radios and stays on DOSYA even when a count is given.
  const std::vector<Durum> durumlar{
      {"csv", std::nullopt, true, false, belge::Kapsam::DOSYA, true, "disari.ipucu.ham", "0"},
      {"csv", QString("0"), true, true, belge::Kapsam::GORUNUM, true, "disari.ipucu.ham", "0"},
      {"csv", QString("1,234"), true, true, belge::Kapsam::GORUNUM, true, "disari.ipucu.ham", "1,234"},
      {"excel", QString("12"), true, true, belge::Kapsam::GORUNUM, false, "disari.ipucu.excel", "12"},
      {"excel", std::nullopt, true, false, belge::Kapsam::DOSYA, false, "disari.ipucu.excel", "0"},
      {"donustur", QString("12"), false, true, belge::Kapsam::DOSYA, true, "disari.ipucu.ham", "12"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.tur) + " " + (d.gorunum_satir ? d.gorunum_satir->toStdString() : "yok"));
    DisariPenceresi dlg(turu(d.tur), d.gorunum_satir, "5,000", ",");
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), T(std::string("disari.baslik.") + d.tur));
    EXPECT_EQ(dlg.gorunum->isVisible(), d.kapsam_gorunur);
    EXPECT_EQ(dlg.dosya->isVisible(), d.kapsam_gorunur);
    EXPECT_EQ(dlg.gorunum->isEnabled(), d.gorunum_etkin);
    EXPECT_EQ(dlg.kapsam(), d.kapsam);
    EXPECT_EQ(dlg.gorunum->text(), T("disari.kapsam.gorunum", {{"n", d.gorunum_n}}));
    // The file radio's text always carries the record count passed in, here "5,000".
    EXPECT_EQ(dlg.dosya->text(), T("disari.kapsam.dosya", {{"n", "5,000"}}));
    EXPECT_EQ(dlg.bicim != nullptr, d.bicim_var);
    if (dlg.bicim) {
      EXPECT_EQ(dlg.bicim->bicim().ayrac, ",");
    }
    bool ipucu_var = false;
    for (auto* l : dlg.findChildren<QLabel*>()) ipucu_var |= l->isVisible() && l->text() == T(d.ipucu_anahtari);
    EXPECT_TRUE(ipucu_var);
    EXPECT_EQ(dlg.kapsam_grubu->id(dlg.gorunum), 0);
    EXPECT_EQ(dlg.kapsam_grubu->id(dlg.dosya), 1);
  }
  // Checking the file radio switches kapsam() from the preselected view scope to DOSYA.
  DisariPenceresi dlg(Tur::csv, QString("7"), "9", ";");
  dlg.dosya->setChecked(true);
  EXPECT_EQ(dlg.kapsam(), belge::Kapsam::DOSYA);
}

// The choices of a conversion dialog, handed to the export engine, give the bytes asked for.
TEST_F(Dil, DonusturmeSecimiBaytlari) {
  GeciciKlasor k;
  // The source has semicolon delimiters, CRLF line ends and one quoted field that contains a
  // semicolon.
  auto kaynak = k.yaz("kaynak.csv", "ad;şehir\r\nAyşe;\"İz;mir\"\r\nAli;Muğla\r\n");
  auto dlg = std::make_unique<DisariPenceresi>(Tur::donustur, std::nullopt, "2", ";");
  dlg->bicim->kodlama->setCurrentIndex(2);
  dlg->bicim->ayrac->setCurrentIndex(2);
  dlg->bicim->satir_sonu->setCurrentIndex(2);
  dlg->open();
  // Return accepts the open dialog through its default button, so the choices are read as the user
  // left them.
  QTest::keyClick(dlg.get(), Qt::Key_Return);
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  ASSERT_EQ(dlg->kapsam(), belge::Kapsam::DOSYA);
  auto d = std::make_shared<dizin::Dizin>(kaynak);
  ASSERT_TRUE(d->olustur());
  disari::KayitKaynagi kk(d, disari::dosya_sirasi(d, 1), *d->kayit() - 1, 0);
  disari::csv_aktar(kk, (k / "t.csv").string(), dlg->bicim->bicim());
  // Expected output: tabs between fields, bare \n line ends, and the quotes gone from the field
  // holding a semicolon, since that field no longer contains the delimiter.
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"),
            "ad\x09\xFE"
            "ehir\nAy\xFE"
            "e\x09\xDDz;mir\nAli\x09Mu\xF0la\n");
}

TEST_F(Dil, HedefSecSuzgecVeUzanti) {
  struct Durum {
    const char* tur;
    const char* suzgec;
    const char* uzanti;
  };
  for (const auto& d : {Durum{"csv", "disari.suzgec.csv", "csv"}, Durum{"donustur", "disari.suzgec.csv", "csv"},
                        Durum{"excel", "disari.suzgec.excel", "xlsx"}}) {
    SCOPED_TRACE(d.tur);
    GeciciKlasor k;
    test::DosyaDialogu gorulen;
    // The save dialog is answered with "rapor" without an extension. gorulen records the filter,
    // folder, preselected file and title the dialog was shown with.
    test::dosya_cevapla(q(k / "rapor"), &gorulen);
    const QString secilen = hedef_sec(nullptr, turu(d.tur), q(k / "veri_kopya.csv"));
    // The extension comes from the kind: csv for both csv and donustur, xlsx for excel.
    EXPECT_EQ(secilen, test::qt_yolu(k / (std::string("rapor.") + d.uzanti)));
    EXPECT_EQ(gorulen.suzgecler, QStringList{T(d.suzgec)});
    // The dialog opens in the suggested file's folder with that file's name preselected.
    EXPECT_EQ(gorulen.klasor, test::qt_yolu(k.yol()));
    EXPECT_EQ(QFileInfo(gorulen.secili).fileName(), "veri_kopya.csv");
    EXPECT_EQ(gorulen.baslik, T("disari.kaydet_baslik"));
    // A typed name gets the chosen extension unless it already ends in it, whatever dots it holds;
    // an existing target brings no question here.
    k.yaz(std::string("var.") + d.uzanti, "x");
    // "satis.2024_gorunum" and "rapor.txt" get the extension appended despite their dots. An
    // uppercase extension counts as already present and is kept. The existing "var." file is
    // returned as typed, with no question asked.
    for (const auto& [yazilan, secilen] : std::vector<std::pair<std::string, std::string>>{
             {"satis.2024_gorunum", std::string("satis.2024_gorunum.") + d.uzanti},
             {"rapor.txt", std::string("rapor.txt.") + d.uzanti},
             {std::string("RAPOR.") + QString(d.uzanti).toUpper().toStdString(),
              std::string("RAPOR.") + QString(d.uzanti).toUpper().toStdString()},
             {std::string("var.") + d.uzanti, std::string("var.") + d.uzanti}}) {
      bool soruldu = false;
      // The watcher records any message box and closes it. It is deleted through QPointer after
      // each case, which is safe even if it is already gone.
      QPointer<QTimer> bekci = test::modal_cevapla([&](QWidget* w) {
        auto* kutu = qobject_cast<QMessageBox*>(w);
        if (!kutu) return false;
        soruldu = true;
        kutu->close();
        return true;
      });
      test::dosya_cevapla(q(k / yazilan));
      EXPECT_EQ(hedef_sec(nullptr, turu(d.tur), q(k / "x.csv")), test::qt_yolu(k / secilen));
      EXPECT_FALSE(soruldu) << yazilan;
      delete bekci.data();
    }
    // With var.* removed, cancelling (an empty answer) gives an empty path. The folder left empty
    // shows that hedef_sec wrote no file in any case.
    fs::remove(k / (std::string("var.") + d.uzanti));
    test::dosya_cevapla("");
    EXPECT_TRUE(hedef_sec(nullptr, turu(d.tur), q(k / "x.csv")).isEmpty());
    EXPECT_TRUE(fs::is_empty(k.yol()));
  }
}

TEST_F(Dil, UstuneOnayi) {
  GeciciKlasor k;
  auto ad = [&](const char* n) { return (k / n).string(); };
  k.yaz("r.xlsx", "x");
  k.yaz("r_1.xlsx", "x");
  k.yaz("r_3.xlsx", "x");
  // Of these three parts, r_1 and r_3 exist and r_2 does not.
  const std::vector<std::string> uc{ad("r_1.xlsx"), ad("r_2.xlsx"), ad("r_3.xlsx")};

  // No question at all: no name, or names none of which exists.
  for (const auto& adlar : {std::vector<std::string>{ad("y.xlsx")}, std::vector<std::string>{},
                            std::vector<std::string>{ad("y_1.xlsx"), ad("y_2.xlsx")}}) {
    bool soruldu = false;
    QPointer<QTimer> bekci = test::modal_cevapla([&](QWidget* w) {
      soruldu = true;
      w->close();
      return true;
    });
    EXPECT_TRUE(ustune_onayi(nullptr, adlar));
    // Waits 30 ms so a stray box would have time to appear and be recorded.
    QTest::qWait(30);
    EXPECT_FALSE(soruldu);
    delete bekci.data();
  }

  // The question names what will be written: the one existing target, or the existing parts.
  const std::vector<std::string> tek{ad("r.xlsx")};
  // One existing target is named in the question. For parts, the question gives how many exist (2
  // of the three) and the first existing one, r_1.xlsx.
  for (const auto& [adlar, soru] : {std::pair{tek, T("disari.ustune_tek", {{"ad", "r.xlsx"}})},
                                    std::pair{uc, T("disari.ustune_parca", {{"n", "2"}, {"ad", "r_1.xlsx"}})}}) {
    // No gives false and Yes gives true. The same text and title are checked both times.
    for (auto [cevap, beklenen] : {std::pair{QMessageBox::No, false}, std::pair{QMessageBox::Yes, true}}) {
      QString metin, baslik;
      test::kutu_cevapla(cevap, &metin, &baslik);
      EXPECT_EQ(ustune_onayi(nullptr, adlar), beklenen);
      EXPECT_EQ(metin, soru);
      EXPECT_EQ(baslik, T("disari.ustune_baslik"));
    }
  }
  // No is the default: Escape declines.
  test::modal_cevapla([](QWidget* w) {
    auto* k = qobject_cast<QMessageBox*>(w);
    if (!k) return false;
    EXPECT_EQ(k->defaultButton(), k->button(QMessageBox::No));
    QTest::keyClick(k, Qt::Key_Escape);
    return true;
  });
  EXPECT_FALSE(ustune_onayi(nullptr, uc));
}

TEST_F(Dil, TamamMetni) {
  auto sonuc = [](std::vector<std::string> dosyalar, std::int64_t kayit) {
    disari::Sonuc s;
    s.dosyalar = std::move(dosyalar);
    s.kayit = kayit;
    return s;
  };
  std::vector<std::string> oniki;
  for (int i = 1; i <= 12; ++i) oniki.push_back("/k/r_" + std::to_string(i) + ".xlsx");
  // Only the file name is shown, not its folder, and the count is grouped by the English locale.
  EXPECT_EQ(tamam_metni(sonuc({"/k/rapor.csv"}, 1234567)),
            T("disari.tamam", {{"n", "1,234,567"}, {"ad", "rapor.csv"}}));
  // With twelve parts the message gives the file count and the first part's name.
  EXPECT_EQ(tamam_metni(sonuc(oniki, 12000000)),
            T("disari.tamam_parcali", {{"n", "12,000,000"}, {"dosya", "12"}, {"ad", "r_1.xlsx"}}));
  // An empty file list still gives the single-file text with an empty name.
  EXPECT_EQ(tamam_metni(sonuc({}, 0)), T("disari.tamam", {{"n", "0"}, {"ad", ""}}));
  // Switching the texts' language to tr changes the grouping to dots, although QLocale's default
  // stays English.
  diller::ayarla_dil("tr");
  EXPECT_EQ(tamam_metni(sonuc({"/k/rapor.csv"}, 1234567)),
            T("disari.tamam", {{"n", "1.234.567"}, {"ad", "rapor.csv"}}));
}

// ---- Split dialog -------------------------------------------------------------------------

TEST_F(Dil, BolPenceresiKurulus) {
  // Split by rows is preselected, which enables the row count and disables the column box. The
  // count spans 1 to 1048575 and starts at 1,000,000, shown with grouping. The folder is shown
  // with native separators.
  BolPenceresi dlg({"no", "ad", "il"}, 1, "|", "/veri/klasor", "satislar");
  EXPECT_EQ(dlg.windowTitle(), T("bol.baslik"));
  EXPECT_TRUE(dlg.satir->isChecked());
  EXPECT_TRUE(dlg.parca->isEnabled());
  EXPECT_FALSE(dlg.sutun->isEnabled());
  EXPECT_EQ(dlg.parca->minimum(), 1);
  EXPECT_EQ(dlg.parca->maximum(), 1048575);
  EXPECT_EQ(dlg.parca->value(), 1000000);
  EXPECT_EQ(dlg.parca->text(), "1,000,000");
  EXPECT_EQ(dlg.sutun->currentIndex(), 1);
  EXPECT_EQ(dlg.klasor->text(), QDir::toNativeSeparators("/veri/klasor"));
  EXPECT_EQ(dlg.ad->text(), "satislar");
  EXPECT_EQ(dlg.bicim->bicim().ayrac, "|");

  // A selected column past the end clamps to the last (5 to 2), and -1 clamps to 0.
  for (auto [secili, beklenen] : {std::pair{5, 2}, std::pair{-1, 0}, std::pair{2, 2}}) {
    BolPenceresi b({"no", "ad", "il"}, secili, ";", "/", "x");
    EXPECT_EQ(b.sutun->currentIndex(), beklenen) << secili;
  }
}

TEST_F(Dil, BolSecimi) {
  struct Durum {
    QString ad;
    QString beklenen;
  };
  // The part name is trimmed of all whitespace, including a no-break space and an ideographic
  // space. An empty or blank name becomes "parca".
  for (const auto& d : {Durum{"", "parca"}, Durum{"  \t ", "parca"}, Durum{"  rapor 2024 ", "rapor 2024"},
                        Durum{"\u00A0x\u3000", "x"}}) {
    BolPenceresi dlg({"no", "ad"}, 0, ";", "  /yok/klasor ", "x");
    dlg.ad->setText(d.ad);
    EXPECT_EQ(dlg.secim().ad, d.beklenen);
    // The folder is not trimmed; only its separators are made native.
    EXPECT_EQ(dlg.secim().klasor, QDir::toNativeSeparators("  /yok/klasor "));
  }

  // Switching modes swaps which field is enabled. secim() fills only the active mode's field and
  // leaves the other std::nullopt. Switching back keeps the values already set.
  BolPenceresi dlg({"no", "ad", "il"}, 0, ";", "/k", "x");
  dlg.parca->setValue(250);
  dlg.sutun_kip->setChecked(true);
  EXPECT_FALSE(dlg.parca->isEnabled());
  EXPECT_TRUE(dlg.sutun->isEnabled());
  dlg.sutun->setCurrentIndex(2);
  auto s = dlg.secim();
  EXPECT_EQ(s.parca_satir, std::nullopt);
  EXPECT_EQ(s.sutun, 2);
  dlg.satir->setChecked(true);
  s = dlg.secim();
  EXPECT_EQ(s.parca_satir, 250);
  EXPECT_EQ(s.sutun, std::nullopt);
  dlg.sutun_kip->setChecked(true);
  EXPECT_EQ(dlg.sutun->currentIndex(), 2);
  EXPECT_EQ(dlg.parca->value(), 250);

  // A value set from code is clamped: 5000000 becomes 1048575 and 0 becomes 1.
  dlg.parca->setValue(5000000);
  EXPECT_EQ(dlg.parca->value(), 1048575);
  dlg.parca->setValue(0);
  EXPECT_EQ(dlg.parca->value(), 1);
}

// A number typed into the rows-per-part box is never changed behind the user's back: above the
// maximum every digit stays, and starting (the button, or Enter in the box) says so and does not
// close the dialog; a number within the range starts.
TEST_F(Dil, BolParcaSiniriYazilanSayi) {
  struct Durum {
    const char* yazilan;
    bool enter;  // started with Enter in the box, else with the button
    bool kabul;  // the dialog closes, accepted
    qlonglong deger;
  } durumlar[] = {
      {"2000000", false, false, 0},      {"2000000", true, false, 0}, {"1048576", false, false, 0},
      {"1048575", false, true, 1048575}, {"2000", true, true, 2000},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(std::string(d.yazilan) + (d.enter ? " enter" : " dugme"));
    BolPenceresi dlg({"no"}, 0, ";", "/k", "x");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    dlg.parca->setFocus();
    dlg.parca->selectAll();
    QTest::keyClicks(dlg.parca, d.yazilan);
    // The box holds every typed digit, even above the maximum. Only the grouping commas differ
    // from what was typed.
    EXPECT_EQ(dlg.parca->text().remove(','), d.yazilan);
    QString uyari;
    QPointer<QTimer> bekci = test::modal_cevapla([&](QWidget* w) {
      auto* kutu = qobject_cast<QMessageBox*>(w);
      if (!kutu) return false;
      uyari = kutu->text();
      kutu->close();
      return true;
    });
    if (d.enter) {
      QTest::keyClick(dlg.parca, Qt::Key_Return);
    } else {
      // The start button is found as the dialog's default push button.
      QPushButton* baslat = nullptr;
      for (auto* b : dlg.findChildren<QPushButton*>())
        if (b->isDefault()) baslat = b;
      ASSERT_NE(baslat, nullptr);
      QTest::mouseClick(baslat, Qt::LeftButton);
    }
    if (d.kabul) {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_TRUE(uyari.isEmpty());
      EXPECT_EQ(dlg.secim().parca_satir, d.deger);
    } else {
      // Waits up to 5 seconds for the warning. Its number is the typed value with English
      // grouping, for example "2000000" becomes "2,000,000".
      ASSERT_TRUE(QTest::qWaitFor([&] { return !uyari.isEmpty(); }, 5000));
      const std::string n = QLocale(QLocale::English).toString(QString(d.yazilan).toLongLong()).toStdString();
      EXPECT_EQ(uyari, T("bol.parca_siniri", {{"n", n}, {"azami", "1,048,575"}}));
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_NE(dlg.result(), QDialog::Accepted);
      EXPECT_EQ(dlg.parca->text().remove(','), d.yazilan);
    }
    delete bekci.data();
  }
}

TEST_F(Dil, BolKlasorSecimi) {
  GeciciKlasor k;
  fs::create_directories(k / "alt");
  BolPenceresi dlg({"no"}, 0, ";", q(k.yol()), "x");
  dlg.show();
  QPushButton* sec = nullptr;
  for (auto* b : dlg.findChildren<QPushButton*>())
    if (b->text() == T("bol.klasor_sec")) sec = b;
  ASSERT_NE(sec, nullptr);

  // A cancelled folder dialog leaves the folder text unchanged.
  test::dosya_cevapla("", nullptr, &dlg);
  sec->click();
  EXPECT_EQ(dlg.klasor->text(), q(k.yol()));

  // The accepted folder dialog opens on the current folder, is moved to "alt", and its path
  // becomes the folder text.
  test::modal_cevapla(
      [&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), T("bol.klasor"));
        EXPECT_EQ(d->directory().absolutePath(), test::qt_yolu(k.yol()));
        d->setDirectory(q(k / "alt"));
        static_cast<QDialog*>(d)->accept();
        return true;
      },
      &dlg);
  sec->click();
  EXPECT_EQ(dlg.klasor->text(), q(k / "alt"));
}

TEST_F(Dil, BolPenceresiKabulVeRet) {
  for (auto [tus, beklenen] :
       {std::pair{Qt::Key_Return, QDialog::Accepted}, std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
    // Even with an empty folder and an empty name, Return accepts and Escape rejects.
    BolPenceresi dlg({"no"}, 0, ";", "", "");
    dlg.open();
    QTest::keyClick(&dlg, tus);
    EXPECT_EQ(dlg.result(), beklenen);
  }
}

// ---- Screenshots ---------------------------------------------------------------------------

TEST_F(Dil, Goruntuler) {
  fs::create_directories(ORVANTIS_GORUNTULER);
  tessarwind_tema::tema::uygula(*qApp);
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    std::vector<std::pair<std::string, std::unique_ptr<QDialog>>> pencereler;
    // Four dialogs are shot in each scheme: csv with a view count, excel and donustur without one,
    // and the split dialog.
    pencereler.emplace_back("disari_csv",
                            std::make_unique<DisariPenceresi>(Tur::csv, QString("48,213"), "1,250,000", ";"));
    pencereler.emplace_back("disari_excel",
                            std::make_unique<DisariPenceresi>(Tur::excel, std::nullopt, "1,250,000", ";"));
    pencereler.emplace_back("disari_donustur",
                            std::make_unique<DisariPenceresi>(Tur::donustur, std::nullopt, "1,250,000", ","));
    pencereler.emplace_back("bol", std::make_unique<BolPenceresi>(QStringList{"no", "ad", "soyad", "sehir", "tutar"}, 3,
                                                                  ";", "C:/Veriler", "satislar_2024"));
    for (auto& [ad, p] : pencereler) {
      p->show();
      // Waits 20 ms after show before grabbing each picture.
      QTest::qWait(20);
      EXPECT_TRUE(
          p->grab().save(QString::fromStdString(std::string(ORVANTIS_GORUNTULER) + "/" + ad + "_" + sema + ".png")));
    }
  }
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
