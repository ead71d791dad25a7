/*
 * Exercises the Belge document object on real files: its index pass, closing, background jobs,
 * exports and search. Each test builds a Belge on a file in one shared temporary folder and
 * attaches an Alici that records every signal the interface thread receives. It then starts the
 * index pass with dizini_baslat and waits with bekle for dizin_bitti before asking for jobs. Jobs
 * report through is_bitti or is_hatasi in the order they were requested, and searches report
 * through arama_bitti. Tests end with kapat, after which signals already posted but not yet
 * delivered are expected never to reach the receiver.
 */
#include "orvantis/arayuz/belge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ortak/belge_verisi.h"
#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/cekirdek/arama.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/yollar.h"

namespace orvantis::belge {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

using test::buyuk_dosya;
using test::gecici_girdiler;
using test::gunluk_metni;
using test::veri_klasoru;

using test::bekle;
using test::olaylari_isle;

// Converts to QString so error codes and details can be compared with Qt strings in the hatalar
// tuples.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Every signal of one document, received on the interface thread as the main window gets them.
struct Alici {
  // Context object for every connection. The lambdas run on the thread that owns it, which is the
  // test thread and so the interface thread. Qt drops the connections when the Alici is destroyed,
  // so a late signal cannot reach a freed receiver.
  QObject baglam;
  std::vector<std::pair<qint64, qint64>> ilerlemeler;
  std::vector<bool> dizin_sonu;
  std::vector<std::pair<QString, IsSonucu>> bitenler;
  std::vector<std::tuple<QString, QString, QString>> hatalar;
  std::vector<std::optional<Hucre>> aramalar;
  // Counts signals of every kind. Tests that require nothing to arrive after kapat compare it with
  // zero.
  int toplam = 0;
  // Holds the document number carried by each signal, in arrival order, so a test can check that
  // every one matches b.no().
  std::vector<quint64> numaralar;

  explicit Alici(Belge& b) {
    QObject::connect(&b, &Belge::dizin_ilerledi, &baglam, [this](quint64 no, qint64 o, qint64 s) {
      numaralar.push_back(no), ++toplam, ilerlemeler.emplace_back(o, s);
    });
    QObject::connect(&b, &Belge::dizin_bitti, &baglam,
                     [this](quint64 no, bool t) { numaralar.push_back(no), ++toplam, dizin_sonu.push_back(t); });
    QObject::connect(&b, &Belge::is_bitti, &baglam, [this](quint64 no, const IsSonucu& v, IsTuru tur) {
      numaralar.push_back(no), ++toplam, bitenler.emplace_back(is_adi(tur), v);
    });
    // The error code is stored as its text from kod_metni, so expected errors read like
    // {"istatistik", "diger", ""}.
    QObject::connect(&b, &Belge::is_hatasi, &baglam, [this](quint64 no, IsTuru tur, const is_sonucu::Hata& h) {
      numaralar.push_back(no), ++toplam,
          hatalar.emplace_back(is_adi(tur), q(std::string(orvantis::hata::kod_metni(h.kod))), q(h.ayrinti));
    });
    QObject::connect(&b, &Belge::arama_bitti, &baglam, [this](quint64 no, const std::optional<Hucre>& h) {
      numaralar.push_back(no), ++toplam, aramalar.push_back(h);
    });
  }
  // Counts every finished job, whether it succeeded or failed. Tests wait on it when a batch mixes
  // both outcomes.
  std::size_t is_sayisi() const { return bitenler.size() + hatalar.size(); }
};

// A document whose index is complete.
std::unique_ptr<Belge> ac(const fs::path& yol, Alici*& alici, std::optional<std::string> kodlama = std::nullopt,
                          bool baslik = true) {
  veri_klasoru();
  auto b = std::make_unique<Belge>(yol, QString("x.csv"), kodlama, std::nullopt, baslik);
  // Created before dizini_baslat so that no early signal is missed. The caller takes ownership,
  // usually into a unique_ptr named sil.
  alici = new Alici(*b);
  b->dizini_baslat();
  // EXPECT rather than ASSERT, because gtest's ASSERT only works in functions returning void. A
  // failed wait lets the test go on with an unfinished index.
  EXPECT_TRUE(bekle([&] { return !alici->dizin_sonu.empty(); }));
  EXPECT_TRUE(b->dizin_tamam());
  return b;
}

GeciciKlasor& klasor() {
  // A function-local static, so every test in the file shares one folder, made on first use. Tests
  // that write the same file name overwrite each other's file.
  static GeciciKlasor k;
  return k;
}

// --- Column description ---------------------------------------------------------------------

// The column description and widths are the session's (belge_oturumu_test); the document shows
// them and numbers itself.
TEST(BelgeSutun, OturumunTanimiVeAyriNumaralar) {
  veri_klasoru();
  // The separator ';' is passed explicitly to the constructor. The value "1,5" uses a comma inside
  // a field, so the comma must not split columns.
  const auto yol = klasor().yaz("gen.csv", "a;b;c\n1,5;x;y\n");
  Belge b(yol, QString("gen.csv"), std::nullopt, ';');
  // This document also gets a temporary-copy path and a path for the original, and korunanlar
  // lists exactly these two.
  Belge kopya(yol, QString("gen.csv"), std::nullopt, ';', true, std::nullopt, fs::path("/kullanici/asil.csv"));
  EXPECT_EQ(b.sutun_sayisi(), 3);
  EXPECT_EQ(b.basliklar(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b.sutun_turleri(), b.oturum()->sutun_turleri());
  EXPECT_EQ(kopya.korunanlar(), (std::vector<std::string>{yol.string(), "/kullanici/asil.csv"}));
  // Two documents on the same file still get distinct numbers, which is what the numaralar checks
  // rely on.
  EXPECT_NE(b.no(), kopya.no());
}

// --- Index pass --------------------------------------------------------------------------------

TEST(BelgeDizin, TamamlananGecisSonIlerlemeDosyaBoyuyla) {
  veri_klasoru();
  const auto yol = buyuk_dosya();
  Belge b(yol, QString("b"));
  Alici a(b);
  // Before any index pass, asking for a view throws runtime_error.
  EXPECT_THROW(b.gorunum_iste(), std::runtime_error);
  b.dizini_baslat();
  ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
  EXPECT_EQ(a.dizin_sonu, std::vector<bool>{true});
  EXPECT_EQ(b.dizin_sonu(), DizinSonu::TAMAM);
  ASSERT_FALSE(a.ilerlemeler.empty());
  // Both fields of the last progress pair equal the file size, so a progress display ends exactly
  // at full.
  EXPECT_EQ(a.ilerlemeler.back().first, static_cast<qint64>(fs::file_size(yol)));
  EXPECT_EQ(a.ilerlemeler.back().second, static_cast<qint64>(fs::file_size(yol)));
  EXPECT_TRUE(b.dizin_tamam());
  for (auto no : a.numaralar) EXPECT_EQ(no, b.no());
  b.kapat();
}

TEST(BelgeDizin, BosDosyaIlerlemesizBiter) {
  veri_klasoru();
  // An empty file and a file holding only the three leading bytes shown both finish complete
  // without a single progress signal.
  for (std::string icerik : {std::string(), std::string("\xEF\xBB\xBF")}) {
    Belge b(klasor().yaz("bos.csv", icerik), QString("b"));
    Alici a(b);
    b.dizini_baslat();
    ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
    EXPECT_EQ(a.dizin_sonu, std::vector<bool>{true});
    EXPECT_TRUE(a.ilerlemeler.empty());
    b.kapat();
  }
}

TEST(BelgeDizin, IptalEdilenGecisTamamlanmaz) {
  veri_klasoru();
  Belge b(buyuk_dosya(), QString("b"));
  Alici a(b);
  b.dizini_iptal_et();  // the flag is never cleared: the pass stops before its first chunk
  b.dizini_baslat();
  ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
  EXPECT_EQ(a.dizin_sonu, std::vector<bool>{false});
  EXPECT_EQ(b.dizin_sonu(), DizinSonu::IPTAL);
  EXPECT_FALSE(b.dizin_tamam());
  // An incomplete index also refuses statistics, by throwing.
  EXPECT_THROW(b.istatistik_iste(0), std::runtime_error);
  b.kapat();
}

// A file that grows, shrinks or is replaced while the pass reads it: the pass ends incomplete
// and says why, though it may have read to the end of what it measured.
TEST(BelgeDizin, DegisenDosyaGecisiNedeniyleBiter) {
  veri_klasoru();
  const std::string icerik = GeciciKlasor::oku(buyuk_dosya());
  // Three kinds of change: a record appended, the file truncated to half its size, or a new file
  // of the same content renamed over it.
  const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> degisimler = {
      {"uzadi", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "1;a;2\n"; }},
      {"kisaldi", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"yerine baskasi",
       [&](const fs::path& p) {
         const auto yeni = klasor().yaz("yeni.csv", icerik);
#ifdef _WIN32
         // Windows refuses to rename over a file that a handle holds open, even one shared for
         // deletion; a program saving there moves the old file aside first.
         fs::rename(p, klasor() / "degisen_eski.csv");
#endif
         fs::rename(yeni, p);
       }},
  };
  for (const auto& [ad, degistir] : degisimler) {
    SCOPED_TRACE(ad);
    // Every case rewrites the same name, so the previous case's file or renamed replacement is
    // overwritten.
    const auto yol = klasor().yaz("degisen.csv", icerik);
    Belge b(yol, QString("b"));
    Alici a(b);
    EXPECT_EQ(b.dizin_sonu(), DizinSonu::SURUYOR);
    // The interface thread stays busy, so the pass gives way at every chunk: the file changes
    // while the pass is still near its start.
    QThread::msleep(80);
    b.dizini_baslat();
    QThread::msleep(150);
    degistir(yol);
    ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
    ASSERT_FALSE(a.ilerlemeler.empty());
    // The first progress report is below the original size, which shows the change landed while
    // the pass was still partway through.
    EXPECT_LT(a.ilerlemeler.front().first, static_cast<qint64>(icerik.size()));
    EXPECT_EQ(a.dizin_sonu, std::vector<bool>{false});
    EXPECT_EQ(b.dizin_sonu(), DizinSonu::KAYNAK_DEGISTI);
    EXPECT_FALSE(b.dizin_tamam());
    b.kapat();
  }
  // Checked once after all three cases: the log holds the warning naming kaynak_degisti as the
  // reason.
  EXPECT_NE(gunluk_metni().find("WARNING orvantis: dizin durdu kaynak_degisti"), std::string::npos);
}

// --- Closing -----------------------------------------------------------------------------------

TEST(BelgeKapat, KurulumdanHemenSonra) {
  veri_klasoru();
  const auto kopya = klasor().yaz("kopya.csv", "a;b\n1;2\n");
  const auto devredilen = klasor().yaz("devredilen.csv", "a;b\n1;2\n");
  {
    // The sixth argument names the temporary copy. Here it is the file being read, so kapat
    // deletes it.
    Belge b(kopya, QString("asil.csv"), std::nullopt, std::nullopt, true, kopya);
    b.kapat();
    EXPECT_TRUE(b.kapali());
  }
  EXPECT_FALSE(fs::exists(kopya));
  Belge b(devredilen, QString("asil.csv"), std::nullopt, std::nullopt, true, devredilen);
  // Clearing the temporary-copy path hands the file back, so kapat leaves it on disk.
  b.gecici_kopya_ayarla(std::nullopt);
  b.kapat();
  EXPECT_TRUE(fs::exists(devredilen));
}

TEST(BelgeKapat, SilinemeyenKopyaUyariVerirDigeriSilinir) {
  Alici* a = nullptr;
  // A cp1254 file, so the preparation job builds a separate query copy (sorgu_) besides the
  // unremovable folder.
  const auto yol = klasor().yaz("kucuk_1254.csv", "id;ad\n1;\xFD\n");
  // Linux deletes open files, and tests may run as root: a non-empty folder cannot be deleted.
  const auto kopya = klasor() / "silinemez";
  fs::create_directories(kopya / "ic");
  Belge b(yol, QString("x"), std::string("cp1254"), std::nullopt, true, kopya);
  a = new Alici(b);
  std::unique_ptr<Alici> sil(a);
  b.dizini_baslat();
  ASSERT_TRUE(bekle([&] { return !a->dizin_sonu.empty(); }));
  b.hazirlik_iste();
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 1; }));
  // kapat must delete this query copy even though removing kopya fails and only logs a warning.
  const auto sorgu_kopyasi = b.sorgu_kaynagi();
  ASSERT_TRUE(sorgu_kopyasi && fs::exists(*sorgu_kopyasi));
  b.kapat();
  EXPECT_TRUE(fs::exists(kopya));
  EXPECT_FALSE(fs::exists(*sorgu_kopyasi));
#ifdef _WIN32
  // The standard library, refused by RemoveDirectoryW, tries the folder as a file: access denied.
  const std::string dolu = "5";
#else
  const std::string dolu = "39";  // ENOTEMPTY
#endif
  // The warning carries errno, which differs by platform as the two dolu values show.
  EXPECT_NE(gunluk_metni().find("WARNING orvantis: gecici kopya silinemedi errno=" + dolu), std::string::npos)
      << gunluk_metni();
}

TEST(BelgeKapat, GecisSirasindaBitisSinyaliGelmez) {
  veri_klasoru();
  Belge b(buyuk_dosya(), QString("b"));
  Alici a(b);
  // The interface thread stays busy, so its heartbeat is late and the pass gives way 100 ms
  // at every chunk: kapat meets it inside a pacing wait.
  QThread::msleep(80);
  b.dizini_baslat();
  QThread::msleep(250);
  QElapsedTimer t;
  t.start();
  b.kapat();
  // kapat returns within a second although the pass is in a pacing wait. After that, no
  // dizin_bitti is delivered, and only the few progress reports sent before closing got through.
  EXPECT_LT(t.elapsed(), 1000);
  olaylari_isle(200);
  EXPECT_TRUE(a.dizin_sonu.empty());
  EXPECT_LE(a.ilerlemeler.size(), 5u);
  EXPECT_FALSE(b.dizin_tamam());
}

TEST(BelgeKapat, GorunumIsiSirasindaKopyalarVeTasmaKlasoruSilinir) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a, "cp1254");
  std::unique_ptr<Alici> sil(a);
  const auto hedef = klasor() / "kapat_hedef.csv";
  // A sorted view on the large cp1254 file runs long, and the CSV export queues behind it.
  b->gorunum_iste({}, sorgu::Siralama{1, false, turler::Tur::metin});
  b->csv_aktar_iste(Kapsam::DOSYA, hedef.string(), {});
  // Waits until the view is the running job, so kapat meets one running job and one queued job.
  ASSERT_TRUE(bekle([&] { return b->calisan_is() == std::optional<std::string>("gorunum"); }));
  b->kapat();
  olaylari_isle(300);
  // Subtracting the index signals that ac already received, nothing else arrived: neither job
  // produced a result or an error.
  EXPECT_EQ(a->toplam - static_cast<int>(a->ilerlemeler.size()) - static_cast<int>(a->dizin_sonu.size()), 0);
  // The queued export never ran, so its target does not exist, and no sorgu_ or duckdb_ temporary
  // entries remain.
  EXPECT_FALSE(fs::exists(hedef));
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  EXPECT_TRUE(gecici_girdiler("duckdb_").empty());
}

TEST(BelgeKapat, SinirAsilincaIsciSorguyuKendiKapatir) {
  // Counted before the document: its index thread may still be ending after its last signal.
  const int once = is_parcacigi::canli_sayisi();
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a);
  std::unique_ptr<Alici> sil(a);
  b->gorunum_iste({}, sorgu::Siralama{1, true, turler::Tur::metin});
  ASSERT_TRUE(bekle([&] { return b->calisan_is().has_value(); }));
  // All three limits are zero, so kapat stops waiting at once and the still-running worker has to
  // end its query on its own.
  b->kapat(Sinirlar{std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  b.reset();  // the late worker must not need the document
  // The worker thread has ended once the live count is back at the level measured before the
  // document was built.
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() <= once; }));
  olaylari_isle(100);
  EXPECT_TRUE(a->bitenler.empty());
  EXPECT_TRUE(a->hatalar.empty());
  // The worker's own shutdown left no duckdb_ entries behind.
  EXPECT_TRUE(gecici_girdiler("duckdb_").empty());
}

// What the threads posted before kapat() and the interface thread has not yet run never
// arrives: the index pass's progress and end, and a search's result.
TEST(BelgeKapat, YoldakiSinyallerKapanincaGelmez) {
  veri_klasoru();
  const int once = is_parcacigi::canli_sayisi();
  // Waits for the threads without running the interface thread's events.
  auto bitene_dek = [&] {
    for (int i = 0; i < 20000 && is_parcacigi::canli_sayisi() > once; ++i) QThread::msleep(1);
    return is_parcacigi::canli_sayisi() <= once;
  };
  Belge b(klasor().yaz("yolda.csv", "id;ad\n1;elma\n2;armut\n"), QString("b"));
  Alici a(b);
  b.dizini_baslat();
  // By now the pass has ended and posted its progress and end signals, but no events have run, so
  // none has been delivered.
  ASSERT_TRUE(bitene_dek());
  ASSERT_TRUE(b.dizin_tamam());
  b.ara("armut", false, true, 0, 0, false);
  ASSERT_TRUE(bitene_dek());
  // kapat discards the queued index and search signals, so toplam stays zero once events run.
  b.kapat();
  olaylari_isle(100);
  EXPECT_EQ(a.toplam, 0);
}

// --- Jobs --------------------------------------------------------------------------------------

using test::KUCUK;

TEST(BelgeIs, GorunumIstatistikHazirlikVeOkumalar) {
  Alici* a = nullptr;
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto b = ac(yol, a);
  std::unique_ptr<Alici> sil(a);
  // With no job run yet: progress is -1, the page is empty, no record has a position, and the
  // query source is the file itself.
  EXPECT_EQ(b->is_ilerlemesi(), -1.0);
  EXPECT_TRUE(b->sayfa(0, 1024).empty());
  EXPECT_EQ(b->gorunum_konumu(5), std::nullopt);
  EXPECT_EQ(b->sorgu_kaynagi(), std::optional<fs::path>(yol));

  b->isi_iptal_et();  // nothing runs: the next job is not touched
  // Six requests queued at once. Results come back in request order. The statistics requests for
  // columns -1 and 3 fail with "diger" and an empty detail, while the others succeed.
  b->gorunum_iste({{1, sorgu::Islem::esit, "elma", turler::Tur::metin}});
  b->istatistik_iste(2);
  b->istatistik_iste(-1);
  b->istatistik_iste(3);
  b->hazirlik_iste();
  b->gorunum_iste({{1, sorgu::Islem::esit, "yok", turler::Tur::metin}});
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 6; }));
  ASSERT_EQ(a->bitenler.size(), 4u);
  EXPECT_EQ(a->bitenler[0].first, "gorunum");
  EXPECT_EQ(std::get<GorunumSonucu>(a->bitenler[0].second).satir, 2);
  EXPECT_EQ(a->bitenler[1].first, "istatistik");
  EXPECT_EQ(std::get<IstatistikSonucu>(a->bitenler[1].second).sutun, 2);
  EXPECT_EQ(a->bitenler[2].first, "hazirlik");
  EXPECT_EQ(std::get<HazirlikSonucu>(a->bitenler[2].second).kaynak, std::optional<fs::path>(yol));
  EXPECT_EQ(std::get<GorunumSonucu>(a->bitenler[3].second).satir, 0);
  using H = std::tuple<QString, QString, QString>;
  EXPECT_EQ(a->hatalar, (std::vector<H>{{"istatistik", "diger", ""}, {"istatistik", "diger", ""}}));
  // The latest view ("yok") has zero rows, so the page is empty again.
  EXPECT_TRUE(b->sayfa(0, 1024).empty());
  b->gorunum_iste({{1, sorgu::Islem::esit, "elma", turler::Tur::metin}});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 5; }));
  // sayfa(start, count) returns record numbers of the current view. With rows {1, 5}, starting at
  // 1 gives {5}, and gorunum_konumu(5) is row 1.
  EXPECT_EQ(b->sayfa(0, 1024), (std::vector<std::int64_t>{1, 5}));
  EXPECT_EQ(b->sayfa(1, 10), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(1));
  EXPECT_EQ(b->gorunum_konumu(0), std::nullopt);
  EXPECT_EQ(b->gorunum_konumu(2), std::nullopt);
  b->kapat();
}

TEST(BelgeIs, SayfalarArayuzunAldigiGorunumuOkur) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("kucuk.csv", KUCUK), a);
  std::unique_ptr<Alici> sil(a);
  b->gorunum_iste({{1, sorgu::Islem::esit, "elma", turler::Tur::metin}});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 1; }));
  b->gorunum_iste({}, sorgu::Siralama{0, false, turler::Tur::sayi_en});
  // The newer view is built on the worker (a few milliseconds on this file), but without an
  // event loop its result has not reached the interface yet.
  QThread::msleep(500);
  // The worker has already finished, yet pages still serve the older view until its is_bitti is
  // handled on the interface thread.
  EXPECT_FALSE(b->calisan_is().has_value());
  ASSERT_EQ(a->bitenler.size(), 1u);
  EXPECT_EQ(b->sayfa(0, 10), (std::vector<std::int64_t>{1, 5}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(1));
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 2; }));
  // Sorted descending on column 0, record 5 moves to the top, row 0.
  EXPECT_EQ(b->sayfa(0, 10), (std::vector<std::int64_t>{5, 4, 2, 1}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(0));
  b->kapat();
}

TEST(BelgeIs, IptalYalnizCalisanIsiDurdururKopyaYenidenYapilir) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a, "cp1254");
  std::unique_ptr<Alici> sil(a);
  // A cp1254 file has no query source until preparation builds one.
  EXPECT_EQ(b->sorgu_kaynagi(), std::nullopt);
  b->hazirlik_iste();
  b->istatistik_iste(0);
  while (!b->calisan_is()) QThread::yieldCurrentThread();
  b->isi_iptal_et();
  // Cancel stops only the running preparation, which reports "iptal". The statistics job queued
  // after it still finishes.
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 2; }));
  using H = std::tuple<QString, QString, QString>;
  EXPECT_EQ(a->hatalar, (std::vector<H>{{"hazirlik", "iptal", ""}}));
  ASSERT_EQ(a->bitenler.size(), 1u);
  EXPECT_EQ(a->bitenler[0].first, "istatistik");
  // Statistics read the cp1254 records through the index: no copy for them.
  EXPECT_EQ(b->sorgu_kaynagi(), std::nullopt);
  // The cancelled preparation left no sorgu_ copy behind.
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  b->hazirlik_iste();
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 3; }));
  EXPECT_EQ(gecici_girdiler("sorgu_").size(), 1u);
  ASSERT_TRUE(b->sorgu_kaynagi().has_value());
  // rfind with position 0 returning 0 is a prefix test on the copy's name.
  EXPECT_EQ(b->sorgu_kaynagi()->filename().string().rfind("sorgu_", 0), 0u);
  EXPECT_TRUE(fs::exists(*b->sorgu_kaynagi()));
  const auto kopya = *b->sorgu_kaynagi();
  b->kapat();
  EXPECT_FALSE(fs::exists(kopya));
}

// --- Exports -------------------------------------------------------------------------------------

// Each export kind's results are the session's (belge_oturumu_test); the document's signals carry
// which kind ran, so the window names a failed split, conversion or export by its own title.
TEST(BelgeDisari, SinyallerIsinTurunuTasir) {
  Alici* a = nullptr;
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto b = ac(yol, a);
  std::unique_ptr<Alici> sil(a);
  std::vector<IsTuru> turler;
  // Extra connections record the IsTuru of every result or error, in arrival order.
  QObject::connect(b.get(), &Belge::is_bitti, &a->baglam,
                   [&](quint64, const IsSonucu&, IsTuru tur) { turler.push_back(tur); });
  QObject::connect(b.get(), &Belge::is_hatasi, &a->baglam,
                   [&](quint64, IsTuru tur, const is_sonucu::Hata&) { turler.push_back(tur); });
  const auto k = klasor() / "turler";
  fs::create_directories(k);
  b->csv_aktar_iste(Kapsam::DOSYA, (k / "a.csv").string(), {});
  b->excel_aktar_iste(Kapsam::DOSYA, (k / "a.xlsx").string(), "a");
  b->donustur_iste((k / "d.csv").string(), {});
  b->bol_iste(k.string(), "p", {}, 2);
  b->bol_iste(k.string(), "x", {});
  b->donustur_iste(yol.string(), {});
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 6; }));
  EXPECT_EQ(turler, (std::vector<IsTuru>{IsTuru::CSV, IsTuru::EXCEL, IsTuru::DONUSTURME, IsTuru::BOLME, IsTuru::BOLME,
                                         IsTuru::DONUSTURME}));
  using H = std::tuple<QString, QString, QString>;
  // Two jobs fail: one with "diger", and the conversion whose target is the document's own file
  // with kaynak_hedef naming it.
  EXPECT_EQ(a->hatalar, (std::vector<H>{{"disari", "diger", ""}, {"disari", "kaynak_hedef", "kucuk.csv"}}));
  // is_adi gives "disari" for every export kind, so only the IsTuru argument tells a split,
  // conversion or export apart.
  for (const auto& [ad, sonuc] : a->bitenler) EXPECT_EQ(ad, "disari");
  // The first result is the CSV export of the whole file: five records.
  EXPECT_EQ(std::get<disari::Sonuc>(a->bitenler[0].second).kayit, 5);
  b->kapat();
}

// --- Search --------------------------------------------------------------------------------------

using test::ARAMA;

TEST(BelgeArama, SuzulmusVeSiraliGorunumde) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("arama.csv", ARAMA), a);
  std::unique_ptr<Alici> sil(a);
  b->gorunum_iste({{1, sorgu::Islem::esit, "hedef", turler::Tur::metin}});  // record 3 is filtered out
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 1; }));
  // The hit is given in view coordinates: row 0 of the filtered view.
  b->ara("hedef", false, true, 0, 0, true);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == 1; }));
  EXPECT_EQ(a->aramalar.back(), (Hucre{0, 1}));
  b->gorunum_iste({}, sorgu::Siralama{0, false, turler::Tur::sayi_en});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 2; }));
  b->ara("hedef", false, true, 0, 0, true);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == 2; }));
  // After sorting descending on column 0, the same record sits fourth, so the hit is reported in
  // row 3.
  EXPECT_EQ(a->aramalar.back(), (Hucre{3, 2}));  // record 3, fourth from the top
  b->kapat();
}

TEST(BelgeArama, YeniAramaEskisiniSusturur) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a);
  std::unique_ptr<Alici> sil(a);
  b->ara("bulunmayan metin", false, true, 0, 0, false);
  // Started before the first search ends, this one silences it. Processing events for a further
  // 300 ms gives the first search time to report if it still could, yet only one result arrives.
  b->ara("isim", false, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return !a->aramalar.empty(); }));
  olaylari_isle(300);
  ASSERT_EQ(a->aramalar.size(), 1u);
  EXPECT_EQ(a->aramalar[0], (Hucre{0, 1}));
  // Cancelling when no search is running, twice in a row, is accepted before kapat.
  b->aramayi_iptal_et();
  b->aramayi_iptal_et();
  b->kapat();
}

TEST(BelgeArama, BeklenmeyenHataDaSonSinyaliVerir) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("arama.csv", ARAMA), a);
  std::unique_ptr<Alici> sil(a);
  // An empty search text raises an exception inside the search thread. The search still ends with
  // arama_bitti carrying nullopt, and the log records the thread exception.
  b->ara("", false, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == 1; }));
  EXPECT_EQ(a->aramalar[0], std::nullopt);
  EXPECT_NE(gunluk_metni().find("thread istisnasi"), std::string::npos);
  b->kapat();
}

TEST(BelgeArama, GecisSirasindaBilinenKayitlarda) {
  veri_klasoru();
  Belge b(buyuk_dosya(), QString("b"));
  Alici a(b);
  b.dizini_baslat();
  // A search while the pass runs sees only the records indexed so far, so it may find nothing yet.
  // After the pass, the same search finds the first hit.
  b.ara("isim", false, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return a.aramalar.size() == 1; }));
  EXPECT_TRUE(a.aramalar[0] == std::nullopt || a.aramalar[0] == (Hucre{0, 1}));
  ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
  b.ara("isim", false, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return a.aramalar.size() == 2; }));
  EXPECT_EQ(a.aramalar[1], (Hucre{0, 1}));
  b.kapat();
}

}  // namespace
}  // namespace orvantis::belge
