/*
 * Exercises merging at two levels. First the job function birlestirme_isi is run directly through
 * kos, which turns each done/total report into a percentage, passes a cancel predicate, and
 * catches DisariHatasi or system_error into a Kosu. Progress comes in two halves: indexing the
 * inputs up to 50 by bytes, then writing records up to 100. Then the BirlestirPenceresi dialog is
 * driven through its list order, save dialog, start, cancel, progress bar, protected targets,
 * closing during a job, F1 help and screenshots. The Dil fixture points the translations at the
 * source tree in English and resets them afterwards.
 */
#include "orvantis/arayuz/birlestir_penceresi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ortak/gecici_klasor.h"
#include "ortak/modal_cevap.h"
#include "ortak/yardim_konusu.h"
#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/diller.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/yollar.h"

namespace {

using namespace orvantis;
using birlestir_penceresi::BirlestirPenceresi;
using disari::birlestirme_isi;
using test::GeciciKlasor;
using test::T;
namespace fs = std::filesystem;

// The format used by the job tests. With inputs already in it, the output equals the input bytes
// and the result is marked ham.
const disari::CsvBicimi AYNI{"utf-8", ";", std::nullopt};

class Dil : public ::testing::Test {
 protected:
  void SetUp() override {
    // Translations are read from the source tree. TearDown clears the folder and resets the
    // language so later tests start unaffected.
    diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    diller::ayarla_dil("en");
  }
  void TearDown() override {
    diller::klasor_ayarla(std::nullopt);
    diller::sifirla();
  }
};

#ifdef _WIN32
// Files of `klasor` that a handle still holds: Windows refuses them an open that shares nothing.
std::vector<std::string> tutulan_dosyalar(const fs::path& klasor) {
  std::vector<std::string> adlar;
  for (const auto& g : fs::directory_iterator(klasor)) {
    // Share mode 0 makes the open fail while any other handle holds the file, so every name that
    // fails is one still held.
    const HANDLE h =
        CreateFileW(g.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      adlar.push_back(g.path().filename().string());
    else
      CloseHandle(h);
  }
  return adlar;
}
#else
int acik_dosya_sayisi() {
  int n = 0;
  // Each entry in /proc/self/fd is one open descriptor of this process. The iterator holds one of
  // its own, equally in both counts, so before/after comparisons still hold.
  for ([[maybe_unused]] const auto& g : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
#endif

std::vector<std::string> icerik(const fs::path& klasor) {
  std::vector<std::string> adlar;
  for (const auto& g : fs::directory_iterator(klasor)) adlar.push_back(g.path().filename().string());
  // Sorted so that before/after comparisons do not depend on directory order.
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

// A file of exactly `bayt` bytes: the header "a;b" and records padded to fill it.
std::string dolgu(std::size_t bayt) {
  std::string s = "a;b\n";
  while (s.size() + 6 <= bayt) s += "1;xyz\n";
  if (s.size() < bayt) s += std::string(bayt - s.size() - 1, 'q') + "\n";
  return s;
}

std::string kayitlar(int n, const std::string& ek = "") {
  std::string s = "no;ad\n";
  // kayitlar(3) gives "no;ad\n0;0\n1;1\n2;2\n". The second field cycles through i % 7, preceded by
  // ek.
  for (int i = 0; i < n; ++i) s += std::to_string(i) + ";" + ek + std::to_string(i % 7) + "\n";
  return s;
}

struct Kosu {
  std::vector<double> yuzdeler;
  std::string kod, ayrinti;
  disari::Sonuc sonuc;
  bool sistem_hatasi = false;
};

Kosu kos(const disari::BirlestirmeIslevi& islev, std::function<bool(const Kosu&)> iptal = {}) {
  Kosu k;
  try {
    // The cancel predicate sees the Kosu built so far, so a case can cancel once progress reaches
    // a chosen point. A system_error is only flagged, without code or detail.
    k.sonuc = islev(
        [&](std::int64_t yapilan, std::int64_t toplam) {
          k.yuzdeler.push_back(100.0 * static_cast<double>(yapilan) / static_cast<double>(toplam));
        },
        [&] { return iptal && iptal(k); });
  } catch (const disari::DisariHatasi& e) {
    k.kod = std::string(disari::metin(e.kod())), k.ayrinti = e.ayrinti();
  } catch (const std::system_error&) {
    k.sistem_hatasi = true;
  }
  return k;
}

// ---- The job function -----------------------------------------------------------------------

TEST(BirlestirmeIsi, IndekslemeYarisiBoyutaGore) {
  GeciciKlasor k;
  // The sizes total 1000 bytes, and indexing fills the first half by bytes: after a, 100/1000×50 =
  // 5; after b, 400/1000×50 = 20; after c, 50.
  auto a = k.yaz("a.csv", dolgu(100)), b = k.yaz("b.csv", dolgu(300)), c = k.yaz("c.csv", dolgu(600));
  ASSERT_EQ(fs::file_size(b), 300u);
  auto sonuc = kos(birlestirme_isi({a.string(), b.string(), c.string()}, (k / "t.csv").string(), AYNI, true));
  ASSERT_EQ(sonuc.kod, "");
  std::vector<double> ilk(sonuc.yuzdeler.begin(), sonuc.yuzdeler.begin() + 3);
  EXPECT_EQ(ilk, (std::vector<double>{5, 20, 50}));
  EXPECT_EQ(sonuc.yuzdeler.back(), 100);
  EXPECT_TRUE(sonuc.sonuc.ham);
}

TEST(BirlestirmeIsi, YazmaYarisiKayitSayisinaGore) {
  GeciciKlasor k;
  auto a = k.yaz("a.csv", kayitlar(10000));
  auto sonuc = kos(birlestirme_isi({a.string()}, (k / "t.csv").string(), AYNI, true));
  ASSERT_EQ(sonuc.kod, "");
  const auto& y = sonuc.yuzdeler;
  ASSERT_GE(y.size(), 4u);  // the indexing chunks, then three batches of 4,096 records
  const std::size_t n = y.size();
  EXPECT_EQ(y[n - 4], 50);
  EXPECT_TRUE(std::all_of(y.begin(), y.end() - 3, [](double v) { return v <= 50; }));
  // 10000 records written in batches of 4096: 50 + 50×4096/10000 = 70.48, then 50 + 50×8192/10000
  // = 90.96, then 100.
  EXPECT_NEAR(y[n - 3], 70.48, 1e-9);
  EXPECT_NEAR(y[n - 2], 90.96, 1e-9);
  EXPECT_EQ(y[n - 1], 100);
  EXPECT_EQ(sonuc.sonuc.kayit, 10000);
  // One input in the same format comes out byte for byte.
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), GeciciKlasor::oku(a));
}

TEST(BirlestirmeIsi, BosGirdilerVeTekrarlananYol) {
  GeciciKlasor k;
  auto bos1 = k.yaz("bos1.csv", ""), bos2 = k.yaz("bos2.csv", "");
  auto sonuc = kos(birlestirme_isi({bos1.string(), bos2.string()}, (k / "t.csv").string(), AYNI, true));
  EXPECT_EQ(sonuc.kod, "");
  // Empty inputs have no bytes to index, so no report falls below 50, and no records are written.
  EXPECT_TRUE(std::none_of(sonuc.yuzdeler.begin(), sonuc.yuzdeler.end(), [](double y) { return y < 50; }));
  EXPECT_EQ(sonuc.sonuc.kayit, 0);

  auto a = k.yaz("a.csv", "no;ad\n1;x\n");
  // The same path twice is accepted: the header is written once and the record twice.
  sonuc = kos(birlestirme_isi({a.string(), a.string()}, (k / "iki.csv").string(), AYNI, true));
  EXPECT_EQ(sonuc.kod, "");
  EXPECT_EQ(GeciciKlasor::oku(k / "iki.csv"), "no;ad\n1;x\n1;x\n");
}

// Every refusal and cancel: the code, the detail, no target and no temporary file, every index
// closed (the process holds as many files open as before; on Windows, no file of the folder is
// held open).
TEST(BirlestirmeIsi, HatalarVeIptal) {
  struct Durum {
    const char* ad;
    std::vector<std::string> girdiler;  // file names in the folder; "yok.csv" is missing
    std::string hedef;
    std::vector<std::string> korunan;
    std::function<bool(const Kosu&)> iptal;
    std::string kod, ayrinti;
    bool sistem_hatasi = false;
    double en_az_yuzde = -1;  // the job got this far before its refusal
  };
  // Cancels at the first progress report. yazarken waits until writing has passed 50.
  auto ikinci_dizinde = [](const Kosu& k) { return !k.yuzdeler.empty(); };
  auto yazarken = [](const Kosu& k) { return !k.yuzdeler.empty() && k.yuzdeler.back() > 50; };
  const std::vector<Durum> durumlar{
      {"utf16 ikinci", {"a.csv", "u16.csv", "b.csv"}, "t.csv", {}, {}, "utf16", "u16.csv"},
      {"ikinci girdi dizinlenirken iptal", {"a.csv", "b.csv"}, "t.csv", {}, ikinci_dizinde, "iptal", ""},
      {"yazarken iptal", {"buyuk.csv", "buyuk.csv"}, "t.csv", {}, yazarken, "iptal", ""},
      {"hedef bir girdi", {"a.csv", "b.csv"}, "b.csv", {}, {}, "kaynak_hedef", "b.csv", false, 50},
      {"hedef korunan", {"a.csv", "b.csv"}, "acik.csv", {"acik.csv"}, {}, "kaynak_hedef", "acik.csv", false, 50},
      {"basliklar farkli", {"a.csv", "farkli.csv"}, "t.csv", {}, {}, "baslik_farkli", "farkli.csv"},
      {"eksik girdi", {"a.csv", "yok.csv"}, "t.csv", {}, {}, "", "", true},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GeciciKlasor k;
    k.yaz("a.csv", "no;ad\n1;x\n");
    k.yaz("b.csv", "no;ad\n2;y\n");
    k.yaz("farkli.csv", "no;soyad\n3;z\n");
    k.yaz("acik.csv", "eski");
    k.yaz("u16.csv", std::string("\xFF\xFEn\0o\0", 6));
    k.yaz("buyuk.csv", kayitlar(20000));
    std::vector<std::string> yollar;
    for (const auto& g : d.girdiler) yollar.push_back((k / g).string());
    std::vector<std::string> korunan;
    for (const auto& g : d.korunan) korunan.push_back((k / g).string());
    // The listing taken before the run. After every refusal or cancel it must match, so neither a
    // target nor a temporary file is left.
    const auto once = icerik(k.yol());
#ifndef _WIN32
    const int acik = acik_dosya_sayisi();
#endif

    auto sonuc = kos(birlestirme_isi(yollar, (k / d.hedef).string(), AYNI, true, korunan), d.iptal);

    EXPECT_EQ(sonuc.kod, d.kod);
    EXPECT_EQ(sonuc.ayrinti, d.ayrinti);
    EXPECT_EQ(sonuc.sistem_hatasi, d.sistem_hatasi);
    if (d.sistem_hatasi) {
      EXPECT_TRUE(sonuc.yuzdeler.empty());
    }
    if (d.en_az_yuzde >= 0) {
      EXPECT_GE(sonuc.yuzdeler.back(), d.en_az_yuzde);
    }
    EXPECT_EQ(icerik(k.yol()), once);
    // The protected file's content is never touched.
    EXPECT_EQ(GeciciKlasor::oku(k / "acik.csv"), "eski");
#ifdef _WIN32
    EXPECT_EQ(tutulan_dosyalar(k.yol()), std::vector<std::string>{});
#else
    EXPECT_EQ(acik_dosya_sayisi(), acik);
#endif
  }
}

// ---- The dialog ---------------------------------------------------------------------------

class Pencere : public Dil {
 protected:
  // Runs Start, answering the save dialog with `hedef` (empty: cancel).
  void baslat(BirlestirPenceresi& w, const QString& hedef, test::DosyaDialogu* gorulen = nullptr) {
    // The answer is registered before the click, because the save dialog is modal and opens inside
    // it.
    test::dosya_cevapla(hedef, gorulen);
    w.baslat->click();
  }
  // Waits until the dialog is idle again.
  bool bitene_dek(BirlestirPenceresi& w, int ms = 20000) {
    // The cancel button is hidden exactly when no job runs, so its hiding marks the end of a job.
    return QTest::qWaitFor([&] { return w.iptal->isHidden(); }, ms);
  }
  static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
};

TEST_F(Pencere, KurulusVeDuzen) {
  BirlestirPenceresi w({"/a/x.csv", "/b/y.csv"});
  EXPECT_EQ(w.windowTitle(), T("birlestir.baslik"));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(w.minimumSize(), QSize(560, 480));
  EXPECT_EQ(w.yollar(), (QStringList{"/a/x.csv", "/b/y.csv"}));
  EXPECT_FALSE(w.liste->accessibleName().contains('&'));
  EXPECT_FALSE(w.liste->accessibleName().isEmpty());
  EXPECT_TRUE(w.baslik->isChecked());
  // The dialog's default format is utf-8-sig, unlike AYNI.
  EXPECT_EQ(w.bicim->bicim(), (disari::CsvBicimi{"utf-8-sig", ";", std::nullopt}));
  EXPECT_TRUE(w.iptal->isHidden());
  EXPECT_TRUE(w.cubuk->isHidden());
  EXPECT_TRUE(w.durum->text().isEmpty());
  EXPECT_TRUE(w.baslat->isDefault());
  EXPECT_EQ(w.iptal->text(), T("is.iptal"));
  EXPECT_EQ(w.isi, nullptr);
}

TEST_F(Pencere, Tasima) {
  struct Durum {
    int secili;  // -1: no current row
    int yon;
    QStringList beklenen;
    int sonra_secili;
  };
  const std::vector<Durum> durumlar{
      {0, -1, {"a", "b", "c"}, 0},   {2, +1, {"a", "b", "c"}, 2}, {-1, +1, {"a", "b", "c"}, -1},
      {-1, -1, {"a", "b", "c"}, -1}, {0, +1, {"b", "a", "c"}, 1}, {2, -1, {"a", "c", "b"}, 1},
  };
  for (const auto& d : durumlar) {
    BirlestirPenceresi w({"a", "b", "c"});
    w.liste->setCurrentRow(d.secili);
    (d.yon < 0 ? w.yukari : w.asagi)->click();
    EXPECT_EQ(w.yollar(), d.beklenen);
    EXPECT_EQ(w.liste->currentRow(), d.sonra_secili);
  }
  BirlestirPenceresi w({"a", "b", "c"});
  w.liste->setCurrentRow(2);
  w.yukari->click();
  w.yukari->click();
  // Two moves up carry c to the top, and the selection follows it.
  EXPECT_EQ(w.yollar(), (QStringList{"c", "a", "b"}));
  EXPECT_EQ(w.liste->currentItem()->text(), "c");
}

TEST_F(Pencere, EkleVeKaldir) {
  GeciciKlasor k;
  auto a = k.yaz("a.csv", "x\n");
  BirlestirPenceresi w({q(a)});
  w.show();
  test::DosyaDialogu gorulen;
  test::dosya_cevapla(q(a), &gorulen, &w);
  w.ekle->click();
  EXPECT_EQ(gorulen.baslik, T("birlestir.ekle_baslik"));
  // The same file may be added twice. The second entry is the path in the form the dialog returned
  // it.
  EXPECT_EQ(w.yollar(), (QStringList{q(a), test::qt_yolu(a)}));  // listed twice, as the dialog gave it
  test::dosya_cevapla("", nullptr, &w);
  w.ekle->click();
  EXPECT_EQ(w.yollar().size(), 2);

  // Removing with nothing selected does nothing.
  w.liste->clearSelection();
  w.kaldir->click();
  EXPECT_EQ(w.yollar().size(), 2);
  w.liste->setCurrentRow(1);
  w.kaldir->click();
  EXPECT_EQ(w.yollar(), QStringList{q(a)});
}

TEST_F(Pencere, IkidenAzDosyaUyarir) {
  for (const QStringList& liste : {QStringList{}, QStringList{"/x/a.csv"}}) {
    BirlestirPenceresi w(liste);
    w.show();
    QString metin, baslik;
    test::kutu_cevapla(QMessageBox::Ok, &metin, &baslik, &w);
    w.baslat->click();
    EXPECT_EQ(metin, T("birlestir.az"));
    EXPECT_EQ(baslik, T("disari.hata_baslik"));
    EXPECT_EQ(w.isi, nullptr);
    EXPECT_TRUE(w.durum->text().isEmpty());
  }
}

TEST_F(Pencere, KaydetIptaliBostaBirakir) {
  GeciciKlasor k;
  BirlestirPenceresi w({q(k.yaz("a.csv", "x\n1\n")), q(k.yaz("b.csv", "x\n2\n"))});
  w.show();
  test::DosyaDialogu gorulen;
  baslat(w, "", &gorulen);
  EXPECT_EQ(w.isi, nullptr);
  EXPECT_TRUE(w.durum->text().isEmpty());
  EXPECT_TRUE(w.baslat->isEnabled());
  EXPECT_EQ(gorulen.uzanti, "csv");
  EXPECT_EQ(icerik(k.yol()), (std::vector<std::string>{"a.csv", "b.csv"}));
}

// Three files put in another order, merged in Turkish: the bytes follow the list, the target
// was suggested beside the file on top, the status counts with Turkish digit groups, and the
// dialog stays open for another merge.
TEST_F(Pencere, UcDosyaYenidenSiralanmis) {
  diller::ayarla_dil("tr");
  GeciciKlasor k;
  fs::create_directories(k / "ust");
  auto a = k.yaz("a.csv", kayitlar(600));
  auto b = k.yaz("b.csv", "no;ad\nb1;y\n");
  // c's header has spaces around the separator yet merges as the same header. substr(6) drops the
  // 6-byte "no;ad\n".
  auto c = k.yaz("ust/c.csv", "no ; ad\n" + kayitlar(600).substr(6));
  BirlestirPenceresi w({q(a), q(b), q(c)});
  w.show();
  w.liste->setCurrentRow(2);
  w.yukari->click();
  w.yukari->click();  // c, a, b
  test::DosyaDialogu gorulen;
  baslat(w, q(k / "sonuc"), &gorulen);  // no extension typed: the filter's is added
  EXPECT_EQ(gorulen.klasor, test::qt_yolu(k / "ust"));
  EXPECT_EQ(QFileInfo(gorulen.secili).fileName(), T("birlestir.varsayilan_ad"));
  EXPECT_EQ(gorulen.baslik, T("disari.kaydet_baslik"));
  ASSERT_TRUE(bitene_dek(w));

  const std::string c_metni = GeciciKlasor::oku(c);
  EXPECT_EQ(GeciciKlasor::oku(k / "sonuc.csv"),
            "\xEF\xBB\xBF" + c_metni + GeciciKlasor::oku(a).substr(6) + GeciciKlasor::oku(b).substr(6));
  // 600 + 600 + 1 = 1201 records, shown with a Turkish digit-group separator.
  EXPECT_EQ(w.durum->text(), T("birlestir.tamam", {{"n", "1.201"}, {"ad", "sonuc.csv"}}));
  EXPECT_TRUE(w.baslat->isEnabled());
  EXPECT_TRUE(w.liste->isEnabled());
  EXPECT_TRUE(w.cubuk->isHidden());
  EXPECT_EQ(w.cubuk->value(), 0);
  EXPECT_EQ(w.yollar(), (QStringList{q(c), q(a), q(b)}));
  // The log tells how many files were merged, never which.
  const std::string gunluk_metni = GeciciKlasor::oku(yollar::gunluk_klasoru() / "orvantis.log");
  EXPECT_NE(gunluk_metni.find("birlestirme tamam girdi=3"), std::string::npos);
  EXPECT_EQ(gunluk_metni.find(k.yol().string()), std::string::npos);

  // Again, into a code page that lacks "ş": the replaced characters are told under the result.
  k.yaz("b.csv", "no;ad\nşş;y\n");
  // Entry 3 of the encoding list lacks the character, so the two copies of it are replaced and the
  // count is told under the result.
  w.bicim->kodlama->setCurrentIndex(3);
  baslat(w, q(k / "ikinci.csv"));
  ASSERT_TRUE(bitene_dek(w));
  EXPECT_EQ(w.durum->text(), T("birlestir.tamam", {{"n", "1.201"}, {"ad", "ikinci.csv"}}) + "\n\n" +
                                 T("disari.uyari.karakter", {{"n", "2"}}));
}

TEST_F(Pencere, BaslikFarkliUyariKutusu) {
  GeciciKlasor k;
  BirlestirPenceresi w({q(k.yaz("a.csv", "no;ad\n1;x\n")), q(k.yaz("b.csv", "no;soyad\n2;y\n"))});
  w.show();
  QString metin;
  baslat(w, q(k / "t.csv"));
  test::kutu_cevapla(QMessageBox::Ok, &metin, nullptr, &w);
  // The header check runs inside the job, so the message box appears later; the test waits for its
  // text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !metin.isEmpty(); }, 20000));
  EXPECT_EQ(metin, T("disari.hata.baslik_farkli", {{"ayrinti", "b.csv"}}));
  EXPECT_TRUE(w.durum->text().isEmpty());
  EXPECT_FALSE(fs::exists(k / "t.csv"));
}

// A CSV of `n` MB whose records need decoding on the way to a forced line end, so the writing
// half lasts long enough to be cancelled.
fs::path buyuk(const GeciciKlasor& k, const char* ad, int mb) {
  std::string s = "no;ad;il\n";
  while (s.size() < static_cast<std::size_t>(mb) * 1024 * 1024) s += "12345;\"Ayşe; Yılmaz\";İstanbul\n";
  return k.yaz(ad, s);
}

TEST_F(Pencere, IkiYaridaIptal) {
  GeciciKlasor k;
  auto a = buyuk(k, "a.csv", 16), b = buyuk(k, "b.csv", 16);
  for (bool yazarken : {false, true}) {
    SCOPED_TRACE(yazarken ? "yazarken" : "dizinlerken");
    BirlestirPenceresi w({q(a), q(b)});
    w.show();
    // The forced line end makes the job rewrite every record instead of copying bytes, which keeps
    // the writing half long enough.
    w.bicim->satir_sonu->setCurrentIndex(2);
    baslat(w, q(k / "t.csv"));
    ASSERT_NE(w.isi, nullptr);
    EXPECT_FALSE(w.liste->isEnabled());
    EXPECT_FALSE(w.kapat_dugmesi->isEnabled());
    EXPECT_FALSE(w.baslat->isEnabled());
    // While a job runs, the list, close and start buttons are disabled, but the format controls
    // stay enabled.
    EXPECT_TRUE(w.bicim->isEnabled());
    EXPECT_TRUE(w.baslik->isEnabled());
    EXPECT_TRUE(w.iptal->isVisible());
    EXPECT_EQ(w.durum->text(), T("is.birlestir"));
    if (yazarken) {
      // Waits until writing has begun, past 50, before cancelling.
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.isi->yuzde() > 50; }, 20000));
    }
    QTest::keyClick(&w, Qt::Key_Return);  // no second merge while one runs
    w.iptal->click();
    ASSERT_TRUE(bitene_dek(w));
    EXPECT_EQ(w.durum->text(), T("is.iptal_edildi"));
    EXPECT_TRUE(w.liste->isEnabled());
    EXPECT_TRUE(w.kapat_dugmesi->isEnabled());
    // After a cancel in either half, neither a target nor a temporary file remains.
    EXPECT_EQ(icerik(k.yol()), (std::vector<std::string>{"a.csv", "b.csv"}));
  }
}

TEST_F(Pencere, IlerlemeCubugu) {
  GeciciKlasor k;
  auto a = buyuk(k, "a.csv", 32), b = buyuk(k, "b.csv", 32);
  BirlestirPenceresi w({q(a), q(b)});
  w.show();
  w.bicim->satir_sonu->setCurrentIndex(2);
  baslat(w, q(k / "t.csv"));
  EXPECT_EQ(w.cubuk->value(), 0);
  std::vector<int> gorulen;
  while (!w.iptal->isHidden()) {
    // The bar is sampled every 20 ms while a job runs. Its values never go down, and it is hidden
    // and reset to 0 once the job ends.
    gorulen.push_back(w.cubuk->value());
    QTest::qWait(20);
  }
  ASSERT_FALSE(gorulen.empty());
  EXPECT_TRUE(std::is_sorted(gorulen.begin(), gorulen.end()));
  EXPECT_GT(gorulen.back(), 0);
  EXPECT_TRUE(w.cubuk->isHidden());
  EXPECT_EQ(w.cubuk->value(), 0);
}

// The open document's files are refused as the target when Start is pressed, before any job.
TEST_F(Pencere, KorunanHedefReddedilir) {
  GeciciKlasor k;
  auto acik = k.yaz("acik.csv", "eski");
  int soruldu = 0;
  // The protected-target callback is asked only when Start is pressed, once. Its empty entry sits
  // beside the real path.
  BirlestirPenceresi w({q(k.yaz("a.csv", "x\n1\n")), q(k.yaz("b.csv", "x\n2\n"))}, nullptr, [&] {
    ++soruldu;
    return std::vector<std::string>{"", acik.string()};
  });
  w.show();
  EXPECT_EQ(soruldu, 0);
  QString metin;
  test::modal_cevapla(
      [&](QWidget* s) {
        // The refusal comes first: nothing asks whether to replace the existing file.
        test::kutu_cevapla(QMessageBox::Ok, &metin, nullptr, &w);
        // Other modal windows are passed over. Only the file dialog is answered, with the
        // protected path.
        auto* d = qobject_cast<QFileDialog*>(s);
        if (!d) return false;
        test::dosya_yaz(d, q(acik));
        static_cast<QDialog*>(d)->accept();
        return true;
      },
      &w);
  w.baslat->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !metin.isEmpty(); }, 5000));
  EXPECT_EQ(soruldu, 1);
  EXPECT_EQ(metin, T("disari.hata.kaynak_hedef", {{"ayrinti", "acik.csv"}}));
  EXPECT_EQ(w.isi, nullptr);
  EXPECT_EQ(GeciciKlasor::oku(acik), "eski");
}

// Closed while its save dialog was open: the choice made afterwards starts nothing.
TEST_F(Pencere, KaydetSirasindaKapananPencereBaslatmaz) {
  GeciciKlasor k;
  BirlestirPenceresi w({q(k.yaz("a.csv", "x\n1\n")), q(k.yaz("b.csv", "x\n2\n"))});
  w.show();
  test::modal_cevapla(
      [&](QWidget* s) {
        auto* d = qobject_cast<QFileDialog*>(s);
        if (!d) return false;
        // The dialog is rejected while its save dialog is still open, and only then is a file
        // chosen.
        w.reject();
        test::dosya_yaz(d, q(k / "t.csv"));
        static_cast<QDialog*>(d)->accept();
        return true;
      },
      &w);
  w.baslat->click();
  // Nothing starts, and shortly after, no target file exists either.
  EXPECT_EQ(w.isi, nullptr);
  QTest::qWait(50);
  EXPECT_FALSE(fs::exists(k / "t.csv"));
}

// Closing while a merge runs cancels it; with a wait shorter than the job, the dialog goes at
// once and the job lives on alone until it stops, leaving no file behind and no crash.
TEST_F(Pencere, CalisirkenKapatma) {
  GeciciKlasor k;
  auto a = buyuk(k, "a.csv", 16), b = buyuk(k, "b.csv", 16);
  for (bool sil : {false, true}) {
    SCOPED_TRACE(sil ? "silinerek" : "kapatilarak");
    auto* w = new BirlestirPenceresi({q(a), q(b)});
    // A zero wait makes closing drop the dialog at once instead of waiting for the job.
    w->bekleme_suresi = 0;
    w->show();
    w->bicim->satir_sonu->setCurrentIndex(2);
    const int once = is_parcacigi::canli_sayisi();
    baslat(*w, q(k / "t.csv"));
    ASSERT_NE(w->isi, nullptr);
    // The job must have made progress first, so the close meets it mid-run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isi->yuzde() > 0; }, 20000));
    if (sil) {
      delete w;
    } else {
      QTest::keyClick(w, Qt::Key_Escape);
      EXPECT_FALSE(w->isVisible());
      delete w;
    }
    // The job's thread runs on alone until it stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return is_parcacigi::canli_sayisi() == once; }, 20000));
    EXPECT_EQ(icerik(k.yol()), (std::vector<std::string>{"a.csv", "b.csv"}));
  }
}

TEST_F(Pencere, BitmisIsKapanistaBeklemez) {
  GeciciKlasor k;
  BirlestirPenceresi w({q(k.yaz("a.csv", "x\n1\n")), q(k.yaz("b.csv", "x\n2\n"))});
  w.show();
  baslat(w, q(k / "t.csv"));
  ASSERT_TRUE(bitene_dek(w));
  QElapsedTimer t;
  t.start();
  w.kapat_dugmesi->click();
  // Once the job has finished, closing does not wait for it.
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(fs::exists(k / "t.csv"));
}

TEST_F(Pencere, F1Yardim) {
  BirlestirPenceresi w;
  w.show();
  // Pressed twice, so help works more than once in a row.
  for (int i = 0; i < 2; ++i) {
    QString konu;
    test::yardim_konusunu_al(konu, &w);
    // The window must be active for the F1 key to reach it.
    ASSERT_TRUE(test::etkinlestir(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !konu.isEmpty(); }, 5000));
    EXPECT_EQ(konu, "bol_birlestir");
  }
}

TEST_F(Pencere, Goruntuler) {
  // Screenshots in both colour schemes are saved to the folder. Passing nullopt afterwards
  // restores the scheme.
  fs::create_directories(ORVANTIS_GORUNTULER);
  tessarwind_tema::tema::uygula(*qApp);
  for (const char* sema : {"acik", "koyu"}) {
    gorunum::renk_semasi_uygula(*qApp, std::string(sema));
    BirlestirPenceresi w({"C:/Veriler/satislar_2023.csv", "C:/Veriler/satislar_2024.csv"});
    w.liste->setCurrentRow(0);
    w.show();
    QTest::qWait(20);
    const QString yol = QString(ORVANTIS_GORUNTULER) + "/birlestir_" + sema + ".png";
    EXPECT_TRUE(w.grab().save(yol));
  }
  gorunum::renk_semasi_uygula(*qApp, std::nullopt);
}

}  // namespace
