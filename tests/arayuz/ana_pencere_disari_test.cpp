// The main window's export, conversion, split and merge commands driven as a user drives them:
// a real window over real files, the document's real jobs, every dialog, save dialog and
// question answered through the active modal widget.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <fstream>
#include <functional>
#include <set>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/filtre_gir.h"
#include "ortak/gecici_klasor.h"
#include "ortak/modal_cevap.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/birlestir_penceresi.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/sql_penceresi.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;
using ana_pencere::AnaPencere;
using ana_pencere::IsDurumu;
using disari_penceresi::BolPenceresi;
using disari_penceresi::DisariPenceresi;
using test::T;
namespace fs = std::filesystem;

struct Ortam : ::testing::Environment {
  void SetUp() override {
    // A data folder of its own: other test programs running alongside count the UTF-8 copies
    // in the shared temporary folder.
    const QByteArray veri = qgetenv("LOCALAPPDATA");
    if (!veri.isEmpty()) qputenv("LOCALAPPDATA", veri + "/ana_pencere_disari");
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(QString(ORVANTIS_BIN) + "/arayuz/tessarwind_tema/simgeler");
    diller::klasor_ayarla(fs::path(ORVANTIS_BIN) / "diller");
  }
};
[[maybe_unused]] const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

using test::bekle;

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

QPushButton* birincil(QWidget* w) {
  for (auto* b : w->findChildren<QPushButton*>())
    if (b->isDefault()) return b;
  return nullptr;
}

// Answers the next dialog of type D: `ayarla` makes the user's choices, then the primary
// button is clicked (or the dialog is cancelled with Escape).
template <class D>
void dialog_cevapla(std::function<void(D*)> ayarla, bool kabul = true, bool* goruldu = nullptr) {
  test::modal_cevapla([ayarla, kabul, goruldu](QWidget* w) {
    auto* d = qobject_cast<D*>(w);
    if (!d) return false;
    if (goruldu) *goruldu = true;
    if (ayarla) ayarla(d);
    if (kabul)
      QTest::mouseClick(birincil(d), Qt::LeftButton);
    else
      QTest::keyClick(d, Qt::Key_Escape);
    return true;
  });
}

// Every file dialog or message box shown while it lives: a second answerer that never answers.
struct Gozcu {
  QStringList gorulen;
  QTimer t;
  Gozcu() {
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [this] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        const QString ad = QString::fromLatin1(w->metaObject()->className());
        if (gorulen.isEmpty() || gorulen.back() != ad) gorulen << ad;
      }
    });
    t.start();
  }
};

std::string son_gunluk_satiri(const std::string& icerir) {
  std::ifstream f(yollar::gunluk_klasoru() / "orvantis.log");
  std::string satir, son;
  while (std::getline(f, satir))
    if (satir.find(icerir) != std::string::npos) son = satir;
  return son;
}

class AnaPencereDisari : public ::testing::Test {
 protected:
  void SetUp() override {
    diller::ayarla_dil("en");
    std::error_code e;
    fs::remove(yollar::ayarlar_dosyasi(), e);
    ayar::sifirla();
    ayar::yukle();
    diller::ayarla_dil("en");
    p_.show();
  }
  void TearDown() override { p_.dosyayi_kapat(); }

  void ac(const fs::path& f) {
    ASSERT_TRUE(p_.dosya_ac(q(f)));
    ASSERT_TRUE(bekle([&] { return p_.belge() && p_.belge()->dizin_tamam() && p_.is_durumu() == IsDurumu::YOK; }));
  }
  bool is_bitti() {
    return bekle([&] { return p_.is_durumu() == IsDurumu::YOK; }, 60000);
  }
  // The view of the filter `f` and the sort `s`, set through the Data menu's commands as the
  // user sets them.
  void gorunum(std::optional<ana_pencere::Filtre> f, std::optional<sorgu::Siralama> s) {
    if (!f && p_.filtre()) {
      p_.filtreyi_kaldir();
      ASSERT_TRUE(is_bitti());
    }
    if (!s && p_.siralama()) {
      p_.siralamayi_kaldir();
      ASSERT_TRUE(is_bitti());
    }
    if (f) {
      ASSERT_TRUE(test::filtre_gir(p_, f->kosullar, f->baglac));
    }
    if (s) {
      p_.sirala(s->artan, static_cast<int>(s->sutun));
      ASSERT_TRUE(is_bitti());
    }
    ASSERT_TRUE(p_.model()->gorunum_var());
    EXPECT_EQ(p_.filtre().has_value(), f.has_value());
    EXPECT_EQ(p_.siralama().has_value(), s.has_value());
  }
  // Nothing was started and nothing written: the fixtures alone are in the folder.
  void hicbir_sey_olmadi(const std::set<std::string>& dosyalar) {
    QApplication::processEvents();
    EXPECT_EQ(p_.is_durumu(), IsDurumu::YOK);
    EXPECT_TRUE(test::gostergesi(p_)->isHidden());
    if (p_.belge()) {
      // The worker marks itself idle just after its job has posted the result, which may have
      // arrived here first.
      EXPECT_TRUE(bekle([&] { return !p_.belge()->calisan_is().has_value(); }, 5000));
    }
    std::set<std::string> var;
    for (const auto& g : fs::recursive_directory_iterator(k_.yol()))
      if (g.is_regular_file()) var.insert(fs::relative(g.path(), k_.yol()).generic_string());
    EXPECT_EQ(var, dosyalar);
  }

  test::GeciciKlasor k_;
  AnaPencere p_;
};

const std::string VERI = "ad;yas\nc;3\na;1\nb;2\n";
const std::string BOM = "\xEF\xBB\xBF";

// Export of the file, of a filtered and of a sorted view: the scope the window hands over, the
// suggested name beside the file, the bytes, the completion text and the log line.
TEST_F(AnaPencereDisari, CsvOfFileFilteredAndSortedView) {
  const auto f = k_.yaz("veri.csv", VERI);
  ac(f);
  struct Durum {
    const char* ad;
    std::optional<ana_pencere::Filtre> filtre;
    std::optional<sorgu::Siralama> siralama;
    const char* oneri;
    std::string beklenen;
  };
  const Durum durumlar[] = {
      {"dosya", std::nullopt, std::nullopt, "veri_kopya.csv", BOM + VERI},
      {"filtre",
       ana_pencere::Filtre{{sorgu::Kosul{1, sorgu::Islem::esit_degil, "2", turler::Tur::sayi_tr}}, sorgu::Baglac::ve},
       std::nullopt, "veri_gorunum.csv", BOM + "ad;yas\nc;3\na;1\n"},
      {"sirali", std::nullopt, sorgu::Siralama{0, true, turler::Tur::metin}, "veri_gorunum.csv",
       BOM + "ad;yas\na;1\nb;2\nc;3\n"},
      {"filtre_sirali",
       ana_pencere::Filtre{{sorgu::Kosul{1, sorgu::Islem::esit_degil, "2", turler::Tur::sayi_tr}}, sorgu::Baglac::ve},
       sorgu::Siralama{1, false, turler::Tur::sayi_tr}, "veri_gorunum.csv", BOM + "ad;yas\nc;3\na;1\n"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    if (d.filtre || d.siralama) gorunum(d.filtre, d.siralama);
    const auto hedef = k_ / (std::string(d.ad) + "_hedef.csv");
    bool goruldu = false;
    dialog_cevapla<DisariPenceresi>(
        [&](DisariPenceresi* dlg) {
          // With a view the view is offered and chosen; without one only the file.
          EXPECT_EQ(dlg->gorunum->isEnabled(), d.filtre || d.siralama);
          EXPECT_EQ(dlg->gorunum->isChecked(), d.filtre || d.siralama);
        },
        true, &goruldu);
    test::DosyaDialogu kayit;
    test::dosya_cevapla(q(hedef), &kayit);
    test::eylem(p_, "disari_csv_eylemi")->trigger();
    EXPECT_TRUE(goruldu);
    EXPECT_EQ(fs::path(kayit.secili.toStdString()), k_ / d.oneri);
    EXPECT_EQ(kayit.uzanti, "csv");
    ASSERT_EQ(p_.is_durumu(), IsDurumu::SORGU);
    EXPECT_FALSE(test::eylem(p_, "disari_csv_eylemi")->isEnabled());
    ASSERT_TRUE(is_bitti());
    EXPECT_EQ(test::GeciciKlasor::oku(hedef), d.beklenen);
    const auto kayit_sayisi = std::count(d.beklenen.begin(), d.beklenen.end(), '\n') - 1;
    EXPECT_EQ(p_.statusBar()->currentMessage(),
              T("disari.tamam", {{"n", std::to_string(kayit_sayisi)}, {"ad", hedef.filename().string()}}));
    EXPECT_NE(son_gunluk_satiri("disari tamam").find("disari tamam dosya=1 ham=True"), std::string::npos);
  }
  EXPECT_EQ(test::GeciciKlasor::oku(f), VERI);
}

// Conversion: always the whole file (even with a view), in the chosen format; a character the
// target encoding lacks is counted and reported once in an information box.
TEST_F(AnaPencereDisari, ConversionToCp1254TabLf) {
  const auto f = k_.yaz("kisi.csv", "ad;sehir\r\nAli;\xC4\xB0zmir\r\n\xD0\x96\xD0\xBE;Mu\xC4\x9Fla\r\n");
  ac(f);
  gorunum(ana_pencere::Filtre{{sorgu::Kosul{0, sorgu::Islem::esit, "Ali", turler::Tur::metin}}, sorgu::Baglac::ve},
          std::nullopt);
  dialog_cevapla<DisariPenceresi>([](DisariPenceresi* dlg) {
    EXPECT_TRUE(dlg->gorunum->isHidden());
    ASSERT_NE(dlg->bicim, nullptr);
    dlg->bicim->kodlama->setCurrentIndex(dlg->bicim->kodlama->findData(QStringLiteral("cp1254")));
    dlg->bicim->ayrac->setCurrentIndex(dlg->bicim->ayrac->findData(QStringLiteral("\t")));
    dlg->bicim->satir_sonu->setCurrentIndex(dlg->bicim->satir_sonu->findData(QStringLiteral("\n")));
  });
  test::DosyaDialogu kayit;
  const auto hedef = k_ / "cevrilmis.csv";
  test::dosya_cevapla(q(hedef), &kayit);
  QString kutu, baslik;
  test::kutu_cevapla(QMessageBox::Ok, &kutu, &baslik);
  test::eylem(p_, "donustur_eylemi")->trigger();
  EXPECT_EQ(fs::path(kayit.secili.toStdString()), k_ / "kisi_donusturulmus.csv");
  ASSERT_TRUE(is_bitti());
  ASSERT_TRUE(bekle([&] { return !kutu.isEmpty(); }));
  EXPECT_EQ(test::GeciciKlasor::oku(hedef), "ad\tsehir\nAli\t\xDDzmir\n??\tMu\xF0la\n");
  EXPECT_EQ(baslik, T("disari.uyari_baslik"));
  EXPECT_EQ(kutu, T("disari.uyari.karakter", {{"n", "2"}}));
  EXPECT_EQ(p_.statusBar()->currentMessage(), T("disari.tamam", {{"n", "2"}, {"ad", "cevrilmis.csv"}}));
  EXPECT_NE(son_gunluk_satiri("disari tamam").find("disari tamam dosya=1 ham=False"), std::string::npos);
}

TEST_F(AnaPencereDisari, Workbook) {
  const auto f = k_.yaz("tablo.csv", VERI);
  ac(f);
  dialog_cevapla<DisariPenceresi>([](DisariPenceresi* dlg) { EXPECT_EQ(dlg->bicim, nullptr); });
  test::DosyaDialogu kayit;
  test::dosya_cevapla(q(k_ / "kitap"), &kayit);  // typed without an extension
  Gozcu gozcu;
  test::eylem(p_, "disari_excel_eylemi")->trigger();
  EXPECT_EQ(fs::path(kayit.secili.toStdString()), k_ / "tablo.xlsx");
  EXPECT_EQ(kayit.uzanti, "xlsx");
  ASSERT_TRUE(is_bitti());
  const std::string kitap = test::GeciciKlasor::oku(k_ / "kitap.xlsx");
  ASSERT_GE(kitap.size(), 4u);
  EXPECT_EQ(kitap.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(kitap.find("tablo.csv"), std::string::npos);  // the sheet is named after the stem
  EXPECT_EQ(p_.statusBar()->currentMessage(), T("disari.tamam", {{"n", "3"}, {"ad", "kitap.xlsx"}}));
  EXPECT_FALSE(gozcu.gorulen.contains("QMessageBox"));
}

// The message of a finished export goes when the next job starts: it does not stand beside
// the running one as if that had finished too.
TEST_F(AnaPencereDisari, ANewJobTakesTheLastOnesMessageAway) {
  ac(k_.yaz("tablo.csv", VERI));
  for (const char* ad : {"tum", "tum2"}) {
    SCOPED_TRACE(ad);
    dialog_cevapla<DisariPenceresi>(nullptr);
    test::dosya_cevapla(q(k_ / ad));
    test::eylem(p_, "disari_excel_eylemi")->trigger();
    EXPECT_EQ(p_.is_durumu(), IsDurumu::SORGU);
    EXPECT_EQ(p_.statusBar()->currentMessage(), QString());
    ASSERT_TRUE(is_bitti());
    EXPECT_EQ(p_.statusBar()->currentMessage(), T("disari.tamam", {{"n", "3"}, {"ad", std::string(ad) + ".xlsx"}}));
  }
}

// Each job names itself while it runs and in its error boxes: an export, a conversion, a split.
TEST_F(AnaPencereDisari, EachJobNamesItselfInItsLabelAndErrors) {
  std::string icerik = "ad;grup\n";
  for (int i = 0; i <= disari::AZAMI_PARCA_DOSYA; ++i) icerik += "x;g" + std::to_string(i) + "\n";
  const auto kaynak = k_.yaz("veri.csv", icerik);
  ac(kaynak);
  const struct {
    const char* ad;
    QAction* eylem;
    const char* etiket;
    const char* baslik;
  } durumlar[] = {
      {"csv", test::eylem(p_, "disari_csv_eylemi"), "is.disari", "disari.hata_baslik"},
      {"donustur", test::eylem(p_, "donustur_eylemi"), "is.donustur", "disari.hata_baslik.donustur"},
      {"bol", test::eylem(p_, "bol_eylemi"), "is.bol", "bol.hata_baslik"},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    const bool bol = d.eylem == test::eylem(p_, "bol_eylemi");
    // A job that runs: its label.
    if (bol) {
      dialog_cevapla<BolPenceresi>([](BolPenceresi* dlg) { dlg->parca->setValue(600); });
    } else {
      dialog_cevapla<DisariPenceresi>(nullptr);
      test::dosya_cevapla(q(k_ / (std::string(d.ad) + ".csv")));
    }
    d.eylem->trigger();
    EXPECT_EQ(p_.is_durumu(), IsDurumu::SORGU);
    EXPECT_EQ(test::gostergesi(p_)->etiket->text(), T(d.etiket));
    ASSERT_TRUE(is_bitti());
    // A job that fails (the split: one value more than a split may make files), or is refused
    // before it starts (the target is the open file): its error box.
    if (bol) {
      dialog_cevapla<BolPenceresi>([](BolPenceresi* dlg) {
        QTest::mouseClick(dlg->sutun_kip, Qt::LeftButton);
        dlg->sutun->setCurrentIndex(1);
      });
      test::kutu_cevapla(QMessageBox::Yes);  // parts of the first split may be replaced
    } else {
      dialog_cevapla<DisariPenceresi>(nullptr);
      test::dosya_cevapla(q(kaynak));
    }
    QString baslik;
    test::kutu_cevapla(QMessageBox::Ok, nullptr, &baslik);
    d.eylem->trigger();
    ASSERT_TRUE(is_bitti());
    ASSERT_TRUE(bekle([&] { return !baslik.isEmpty(); }));
    EXPECT_EQ(baslik, T(d.baslik));
  }
}

// Cancel at every step before the job leaves nothing behind: no file, no job state.
TEST_F(AnaPencereDisari, CancelAtEveryStep) {
  const auto f = k_.yaz("veri.csv", VERI);
  ac(f);
  std::set<std::string> dosyalar{"veri.csv"};

  dialog_cevapla<DisariPenceresi>({}, false);
  test::eylem(p_, "disari_csv_eylemi")->trigger();
  hicbir_sey_olmadi(dosyalar);

  dialog_cevapla<DisariPenceresi>({});
  test::dosya_cevapla({});
  test::eylem(p_, "disari_csv_eylemi")->trigger();
  hicbir_sey_olmadi(dosyalar);

  dialog_cevapla<BolPenceresi>({}, false);
  test::eylem(p_, "bol_eylemi")->trigger();
  hicbir_sey_olmadi(dosyalar);

  // The split's question answered No.
  k_.yaz("veri_007.csv", "x\n");
  dosyalar.insert("veri_007.csv");
  dialog_cevapla<BolPenceresi>([](BolPenceresi* dlg) { dlg->parca->setValue(1); });
  QString soru;
  test::kutu_cevapla(QMessageBox::No, &soru);
  test::eylem(p_, "bol_eylemi")->trigger();
  EXPECT_EQ(soru, T("bol.ustune", {{"ad", "veri"}}));
  hicbir_sey_olmadi(dosyalar);
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / "veri_007.csv"), "x\n");
}

// A workbook too big for one sheet: the question names the existing numbered part, what will be
// written, not the typed name, which no part replaces; No starts nothing.
TEST_F(AnaPencereDisari, WorkbookPartsQuestionNo) {
  std::string icerik = "a\n";
  for (int i = 0; i < 1048576; ++i) icerik += "1\n";
  const auto f = k_.yaz("buyuk.csv", icerik);
  ac(f);
  k_.yaz("cikti.xlsx", "eski");
  k_.yaz("cikti_2.xlsx", "eski");
  dialog_cevapla<DisariPenceresi>({});
  test::dosya_cevapla(q(k_ / "cikti.xlsx"));
  QString soru;
  test::kutu_cevapla(QMessageBox::No, &soru);
  test::eylem(p_, "disari_excel_eylemi")->trigger();
  EXPECT_EQ(soru, T("disari.ustune_parca.tek", {{"ad", "cikti_2.xlsx"}}));
  hicbir_sey_olmadi({"buyuk.csv", "cikti.xlsx", "cikti_2.xlsx"});
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / "cikti_2.xlsx"), "eski");
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / "cikti.xlsx"), "eski");
}

// The job's own Cancel: the status says so and no target or temporary file is left.
TEST_F(AnaPencereDisari, JobCancelLeavesNoFile) {
  std::string icerik = "a;b;c\n";
  for (int i = 0; i < 1500000; ++i) icerik += "alfa;beta;gama" + std::to_string(i) + "\n";
  const auto f = k_.yaz("uzun.csv", icerik);
  ac(f);
  dialog_cevapla<DisariPenceresi>([](DisariPenceresi* dlg) {
    dlg->bicim->kodlama->setCurrentIndex(dlg->bicim->kodlama->findData(QStringLiteral("cp1252")));
    dlg->bicim->satir_sonu->setCurrentIndex(dlg->bicim->satir_sonu->findData(QStringLiteral("\r\n")));
  });
  test::dosya_cevapla(q(k_ / "kopya.csv"));
  test::eylem(p_, "donustur_eylemi")->trigger();
  ASSERT_EQ(p_.is_durumu(), IsDurumu::SORGU);
  // A cancel reaches the running job only: wait until the worker has taken it up.
  ASSERT_TRUE(bekle([&] { return p_.belge()->calisan_is().has_value(); }));
  QTest::mouseClick(test::gostergesi(p_)->iptal, Qt::LeftButton);
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(p_.statusBar()->currentMessage(), T("is.iptal_edildi"));
  hicbir_sey_olmadi({"uzun.csv"});
}

// The open file is never a target, and is refused before anything is asked: no question whether
// to replace it comes first.
TEST_F(AnaPencereDisari, OpenFileAsTargetIsRefused) {
  const auto f = k_.yaz("veri.csv", VERI);
  ac(f);
  dialog_cevapla<DisariPenceresi>({});
  test::dosya_cevapla(q(f));
  QString soru;
  QPointer<QTimer> bekci = test::modal_cevapla([&](QWidget* w) {
    auto* kutu = qobject_cast<QMessageBox*>(w);
    if (!kutu || !kutu->button(QMessageBox::No)) return false;
    soru = kutu->text();
    kutu->button(QMessageBox::No)->click();
    return true;
  });
  QString uyari, baslik;
  test::kutu_cevapla(QMessageBox::Ok, &uyari, &baslik);
  test::eylem(p_, "disari_csv_eylemi")->trigger();
  ASSERT_TRUE(is_bitti());
  ASSERT_TRUE(bekle([&] { return !uyari.isEmpty(); }));
  EXPECT_EQ(baslik, T("disari.hata_baslik"));
  EXPECT_EQ(uyari, T("disari.hata.kaynak_hedef", {{"ayrinti", "veri.csv"}}));
  EXPECT_TRUE(soru.isEmpty()) << soru.toStdString();
  delete bekci.data();
  hicbir_sey_olmadi({"veri.csv"});
  EXPECT_EQ(test::GeciciKlasor::oku(f), VERI);
}

// A document closed or replaced while a dialog was open: the command stops without a word.
TEST_F(AnaPencereDisari, DocumentReplacedUnderTheDialogStopsTheCommand) {
  const auto a = k_.yaz("a.csv", VERI);
  const auto b = k_.yaz("b.csv", VERI);
  ac(a);
  for (const bool kapat : {false, true}) {
    SCOPED_TRACE(kapat);
    Gozcu gozcu;
    dialog_cevapla<DisariPenceresi>([&](DisariPenceresi*) {
      if (kapat)
        p_.dosyayi_kapat();
      else
        p_.dosya_ac(q(b));
    });
    test::eylem(p_, "disari_csv_eylemi")->trigger();
    EXPECT_EQ(gozcu.gorulen, QStringList{"orvantis::disari_penceresi::DisariPenceresi"});
    if (!kapat) {
      ASSERT_TRUE(bekle([&] { return p_.belge()->dizin_tamam() && p_.is_durumu() == IsDurumu::YOK; }));
      EXPECT_EQ(p_.belge()->gorunen_ad(), QString("b.csv"));
    }
    hicbir_sey_olmadi({"a.csv", "b.csv"});
  }
}

// A UTF-8 copy of the user's UTF-16 file: suggestions beside the user's file under its stem, the
// user's file refused as a target, the merge list empty.
TEST_F(AnaPencereDisari, Utf16FileThroughItsCopy) {
  std::string icerik = "\xFF\xFE";
  for (char c : VERI) icerik += std::string{c, '\0'};
  const auto f = k_.yaz("genis.csv", icerik);
  test::kutu_cevapla(QMessageBox::Yes);
  p_.dosya_ac(q(f));
  ASSERT_TRUE(bekle([&] { return p_.belge() && p_.belge()->dizin_tamam() && p_.is_durumu() == IsDurumu::YOK; }));
  ASSERT_TRUE(p_.belge()->gecici_kopya());

  dialog_cevapla<DisariPenceresi>({});
  test::DosyaDialogu kayit;
  test::dosya_cevapla(q(f), &kayit);
  QString uyari;
  test::kutu_cevapla(QMessageBox::Ok, &uyari);
  test::eylem(p_, "disari_csv_eylemi")->trigger();
  EXPECT_EQ(fs::path(kayit.secili.toStdString()), k_ / "genis_kopya.csv");
  ASSERT_TRUE(is_bitti());
  ASSERT_TRUE(bekle([&] { return !uyari.isEmpty(); }));
  EXPECT_EQ(uyari, T("disari.hata.kaynak_hedef", {{"ayrinti", "genis.csv"}}));
  EXPECT_EQ(test::GeciciKlasor::oku(f), icerik);

  dialog_cevapla<BolPenceresi>(
      [&](BolPenceresi* dlg) {
        EXPECT_EQ(fs::path(dlg->klasor->text().toStdString()), k_.yol());
        EXPECT_EQ(dlg->ad->text(), "genis");
      },
      false);
  test::eylem(p_, "bol_eylemi")->trigger();

  int liste = -1;
  test::modal_cevapla([&](QWidget* w) {
    auto* b = qobject_cast<birlestir_penceresi::BirlestirPenceresi*>(w);
    if (!b) return false;
    liste = b->liste->count();
    b->reject();
    return true;
  });
  test::eylem(p_, "birlestir_eylemi")->trigger();
  EXPECT_EQ(liste, 0);
}

// Split by rows from the menu: the existing-parts question matches the names the split will
// write (the safe base name, literally, letter case ignored).
TEST_F(AnaPencereDisari, SplitQuestionMatchesTheNamesWritten) {
  const auto f = k_.yaz("veri.csv", VERI);
  ac(f);
  struct Durum {
    const char* var;  // a file already in the target folder
    const char* ad;   // the base name typed
    const char* soru_ad;
  };
  const Durum durumlar[] = {
      {"RAPOR_2024_009.csv", "rapor:2024", "rapor_2024"},
      {"rapor_2024.csv", "rapor:2024", nullptr},
      {"rapor_2024_1.txt", "rapor:2024", nullptr},
      {"parca_001.csv", "  ", "parca"},
      {"a1_x.csv", "a[1]", nullptr},
      {"A[1]_.csv", "a[1]", "a[1]"},
  };
  int n = 0;
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.var);
    const fs::path klasor = k_ / ("bol" + std::to_string(n++));
    fs::create_directories(klasor);
    std::ofstream(klasor / d.var) << "x\n";
    dialog_cevapla<BolPenceresi>([&](BolPenceresi* dlg) {
      EXPECT_TRUE(dlg->satir->isChecked());
      dlg->parca->setValue(2);
      dlg->klasor->setText(q(klasor));
      dlg->ad->setText(QString::fromUtf8(d.ad));
    });
    QString soru;
    auto* t = test::modal_cevapla([&](QWidget* w) {
      auto* k = qobject_cast<QMessageBox*>(w);
      if (!k) return false;
      soru = k->text();
      EXPECT_EQ(k->defaultButton(), k->button(QMessageBox::No));
      k->button(QMessageBox::No)->click();
      return true;
    });
    test::eylem(p_, "bol_eylemi")->trigger();
    if (d.soru_ad) {
      EXPECT_EQ(soru, T("bol.ustune", {{"ad", d.soru_ad}}));
      EXPECT_EQ(p_.is_durumu(), IsDurumu::YOK);
      EXPECT_EQ(std::distance(fs::directory_iterator(klasor), fs::directory_iterator()), 1);
    } else {
      delete t;
      EXPECT_TRUE(soru.isEmpty());
      ASSERT_TRUE(is_bitti());
      const std::string govde = disari::guvenli_ad(d.ad, "parca");
      EXPECT_EQ(test::GeciciKlasor::oku(klasor / (govde + "_001.csv")), BOM + "ad;yas\nc;3\na;1\n");
      EXPECT_EQ(test::GeciciKlasor::oku(klasor / (govde + "_002.csv")), BOM + "ad;yas\nb;2\n");
      EXPECT_EQ(p_.statusBar()->currentMessage(),
                T("disari.tamam_parcali", {{"n", "3"}, {"dosya", "2"}, {"ad", govde + "_001.csv"}}));
    }
  }
}

// Yes to the question, a split by a column's values, and a folder that is missing or blank.
TEST_F(AnaPencereDisari, SplitByValueAndMissingFolder) {
  const auto f = k_.yaz("veri.csv", "ad;grup\nx;A\ny;\nz;A\n");
  ac(f);
  k_.yaz("veri_A.csv", "eski\n");
  dialog_cevapla<BolPenceresi>([](BolPenceresi* dlg) {
    QTest::mouseClick(dlg->sutun_kip, Qt::LeftButton);
    dlg->sutun->setCurrentIndex(1);
  });
  test::kutu_cevapla(QMessageBox::Yes);
  test::eylem(p_, "bol_eylemi")->trigger();
  ASSERT_TRUE(is_bitti());
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / "veri_A.csv"), BOM + "ad;grup\nx;A\nz;A\n");
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / ("veri_" + diller::D("bol.bos_deger") + ".csv")), BOM + "ad;grup\ny;\n");

  for (const QString& klasor : {q(k_ / "yok"), QString()}) {
    dialog_cevapla<BolPenceresi>([&](BolPenceresi* dlg) { dlg->klasor->setText(klasor); });
    QString uyari, baslik;
    test::kutu_cevapla(QMessageBox::Ok, &uyari, &baslik);
    test::eylem(p_, "bol_eylemi")->trigger();
    EXPECT_EQ(baslik, T("bol.hata_baslik"));
    EXPECT_EQ(uyari, T("bol.klasor_yok"));
    EXPECT_EQ(p_.is_durumu(), IsDurumu::YOK);
    EXPECT_FALSE(fs::exists(k_ / "yok"));
  }
}

// Merge from the menu: the open file is listed first and refused as the target; another target
// gets both files.
TEST_F(AnaPencereDisari, MergeFromTheMenu) {
  const auto a = k_.yaz("a.csv", "ad;yas\nc;3\n");
  const auto b = k_.yaz("b.csv", "ad;yas\na;1\n");
  const auto c = k_.yaz("c.csv", "ad;yas\nb;2\n");
  ac(a);
  bool bitti = false;
  QString uyari;
  test::modal_cevapla([&](QWidget* w) {
    auto* m = qobject_cast<birlestir_penceresi::BirlestirPenceresi*>(w);
    if (!m) return false;
    EXPECT_EQ(m->yollar(), QStringList{q(a)});
    test::dosya_cevapla(q(b), nullptr, m);
    QTest::mouseClick(m->ekle, Qt::LeftButton);
    EXPECT_EQ(m->yollar(), (QStringList{q(a), test::qt_yolu(b)}));
    // A target that is not an input but is the open document's file.
    m->liste->takeItem(0);
    test::dosya_cevapla(q(c), nullptr, m);
    QTest::mouseClick(m->ekle, Qt::LeftButton);
    test::dosya_cevapla(q(a), nullptr, m);
    test::kutu_cevapla(QMessageBox::Ok, &uyari, nullptr, m);
    QTest::mouseClick(m->baslat, Qt::LeftButton);
    EXPECT_EQ(test::GeciciKlasor::oku(a), "ad;yas\nc;3\n");
    test::dosya_cevapla(q(k_ / "hepsi.csv"), nullptr, m);
    QTest::mouseClick(m->baslat, Qt::LeftButton);
    bitti = bekle([m] { return m->baslat->isEnabled() && !m->isi; });
    m->reject();
    return true;
  });
  test::eylem(p_, "birlestir_eylemi")->trigger();
  EXPECT_EQ(uyari, T("disari.hata.kaynak_hedef", {{"ayrinti", "a.csv"}}));
  EXPECT_TRUE(bitti);
  EXPECT_EQ(test::GeciciKlasor::oku(k_ / "hepsi.csv"), BOM + "ad;yas\na;1\nb;2\n");
  EXPECT_EQ(p_.is_durumu(), IsDurumu::YOK);
}

}  // namespace

namespace {

// SQL on a file in a code page opens at once: the session reads the records through the index,
// decoded, so no preparation job runs and no query copy is made.
TEST_F(AnaPencereDisari, SqlOpensAtOnceOverACodePageFile) {
  const auto f = k_.yaz("kod.csv",
                        "ad;sehir\nAli;\xDDzmir\nAy\xFE"
                        "e;Mu\xF0la\n");
  ac(f);
  int acilan = 0;
  QString sehirler;
  test::modal_cevapla([&](QWidget* w) {
    auto* s = qobject_cast<sql_penceresi::SqlPenceresi*>(w);
    if (!s) return false;
    ++acilan;
    auto* e = s->findChild<QPlainTextEdit*>("editor");
    e->setPlainText("SELECT sehir FROM veri");
    QTest::mouseClick(s->findChild<tessarwind_tema::bilesenler::BirincilDugme*>(), Qt::LeftButton);
    if (QTest::qWaitFor([&] { return !s->calisiyor() && s->model(); }, 30000))
      for (int r = 0; r < s->model()->rowCount(); ++r) sehirler += s->model()->index(r, 0).data().toString() + ";";
    s->reject();
    return true;
  });
  test::eylem(p_, "sql_eylemi")->trigger();
  EXPECT_EQ(acilan, 1);
  EXPECT_EQ(p_.is_durumu(), IsDurumu::YOK);
  EXPECT_EQ(sehirler, QString::fromUtf8("İzmir;Muğla;"));
  EXPECT_FALSE(p_.belge()->sorgu_kaynagi().has_value());
}

}  // namespace
