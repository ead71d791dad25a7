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

// The data folder of this test program alone, so that its temporary folder shows only what
// these documents leave.
const fs::path& veri_klasoru() {
  static const fs::path yol = [] {
    static GeciciKlasor k;
    setenv("LOCALAPPDATA", k.yol().c_str(), 1);
    // Set up on this thread, as the program does before any thread logs.
    gunluk::get();
    return k.yol();
  }();
  return yol;
}

class VeriOrtami : public ::testing::Environment {
 public:
  void SetUp() override { veri_klasoru(); }
  // The log stays open for the process: closed here, before its folder goes at exit, since
  // Windows keeps the name of an open file that was deleted until it is closed.
  void TearDown() override { gunluk::kapat(); }
};
[[maybe_unused]] ::testing::Environment* const veri_ortami = ::testing::AddGlobalTestEnvironment(new VeriOrtami);

std::vector<std::string> gecici_girdiler(std::string_view on_ek) {
  std::vector<std::string> adlar;
  std::error_code e;
  for (const auto& g : fs::directory_iterator(yollar::gecici_klasoru(), e)) {
    const std::string ad = g.path().filename().string();
    if (ad.rfind(on_ek, 0) == 0) adlar.push_back(ad);
  }
  return adlar;
}

using test::bekle;
using test::olaylari_isle;

QString q(const std::string& s) { return QString::fromStdString(s); }

// Every signal of one document, received on the interface thread as the main window gets them.
struct Alici {
  QObject baglam;
  std::vector<std::pair<qint64, qint64>> ilerlemeler;
  std::vector<bool> dizin_sonu;
  std::vector<std::pair<QString, IsSonucu>> bitenler;
  std::vector<std::tuple<QString, QString, QString>> hatalar;
  std::vector<std::optional<Hucre>> aramalar;
  int toplam = 0;
  std::vector<quint64> numaralar;

  explicit Alici(Belge& b) {
    QObject::connect(&b, &Belge::dizin_ilerledi, &baglam, [this](quint64 no, qint64 o, qint64 s) {
      numaralar.push_back(no), ++toplam, ilerlemeler.emplace_back(o, s);
    });
    QObject::connect(&b, &Belge::dizin_bitti, &baglam,
                     [this](quint64 no, bool t) { numaralar.push_back(no), ++toplam, dizin_sonu.push_back(t); });
    QObject::connect(&b, &Belge::is_bitti, &baglam, [this](quint64 no, const IsSonucu& v) {
      static constexpr IsTuru TURLER[] = {IsTuru::GORUNUM, IsTuru::ISTATISTIK, IsTuru::HAZIRLIK, IsTuru::DISARI};
      numaralar.push_back(no), ++toplam, bitenler.emplace_back(is_adi(TURLER[v.index()]), v);
    });
    QObject::connect(&b, &Belge::is_hatasi, &baglam, [this](quint64 no, IsTuru tur, const is_sonucu::Hata& h) {
      numaralar.push_back(no), ++toplam, hatalar.emplace_back(is_adi(tur), q(h.kod), q(h.ayrinti));
    });
    QObject::connect(&b, &Belge::arama_bitti, &baglam, [this](quint64 no, const std::optional<Hucre>& h) {
      numaralar.push_back(no), ++toplam, aramalar.push_back(h);
    });
  }
  std::size_t is_sayisi() const { return bitenler.size() + hatalar.size(); }
};

// A document whose index is complete.
std::unique_ptr<Belge> ac(const fs::path& yol, Alici*& alici, std::optional<std::string> kodlama = std::nullopt,
                          bool baslik = true) {
  veri_klasoru();
  auto b = std::make_unique<Belge>(yol, QString("x.csv"), kodlama, std::nullopt, baslik);
  alici = new Alici(*b);
  b->dizini_baslat();
  EXPECT_TRUE(bekle([&] { return !alici->dizin_sonu.empty(); }));
  EXPECT_TRUE(b->dizin_tamam());
  return b;
}

// About 24 MB of "id;ad;tutar" records, names in Windows-1254 (ı is FD), generated once.
const fs::path& buyuk_dosya() {
  static GeciciKlasor k;
  static const fs::path yol = [] {
    std::string s = "id;ad;tutar\n";
    s.reserve(25'000'000);
    std::uint32_t x = 12345;
    for (int i = 1; i <= 600'000; ++i) {
      x = x * 1103515245u + 12345u;
      s += std::to_string(i);
      s += ";isim\xFD_";
      s += std::to_string(x % 1000003);
      s += "_uzunca_bir_metin;";
      s += std::to_string(x % 10007);
      s += ",5\n";
    }
    return k.yaz("buyuk.csv", s);
  }();
  return yol;
}

GeciciKlasor& klasor() {
  static GeciciKlasor k;
  return k;
}

std::string gunluk_metni() { return GeciciKlasor::oku(yollar::gunluk_klasoru() / "orvantis.log"); }

// --- Column description ---------------------------------------------------------------------

TEST(BelgeSutun, IlkKayitlardanSutunTanimi) {
  veri_klasoru();
  std::string bin = "a;b\n";
  for (int i = 0; i < 1000; ++i) bin += "1;2\n";
  bin += "1;2;3;4\n";
  struct Durum {
    const char* ad;
    std::string icerik;
    bool baslik;
    std::int64_t sutun;
    std::vector<std::string> basliklar;
    std::vector<turler::Tur> turler;
    std::size_t ornek;
  };
  const std::vector<Durum> durumlar = {
      {"bos", "", true, 1, {}, {turler::Tur::metin}, 0},
      {"yalniz baslik", "ad;yas\n", true, 2, {"ad", "yas"}, {turler::Tur::metin, turler::Tur::metin}, 0},
      {"basliksiz", "1;2\n3;4\n", false, 2, {}, {turler::Tur::sayi_tr, turler::Tur::sayi_tr}, 2},
      {"duzensiz",
       "a;b\n1;x\n2;y;3,5\n4\n",
       true,
       3,
       {"a", "b"},
       {turler::Tur::sayi_tr, turler::Tur::metin, turler::Tur::sayi_tr},
       3},
      {"turler",
       "s;t\n1,5;01.02.2024\n2,25;03.04.2024\n",
       true,
       2,
       {"s", "t"},
       {turler::Tur::sayi_tr, turler::Tur::tarih_tr},
       2},
      {"bin kayittan sonrasi sayilmaz", bin, true, 2, {"a", "b"}, {turler::Tur::sayi_tr, turler::Tur::sayi_tr}, 50},
      {"noktali sayilar", "x\n1.5\n2.25\n", true, 1, {"x"}, {turler::Tur::sayi_en}, 2},
  };
  for (const auto& d : durumlar) {
    const auto yol = klasor().yaz("sutun.csv", d.icerik);
    Belge b(yol, QString("sutun.csv"), std::nullopt, ';', d.baslik);
    EXPECT_EQ(b.sutun_sayisi(), d.sutun) << d.ad;
    EXPECT_EQ(b.basliklar(), d.basliklar) << d.ad;
    EXPECT_EQ(b.sutun_turleri(), d.turler) << d.ad;
    EXPECT_EQ(b.ornek().size(), d.ornek) << d.ad;
    EXPECT_EQ(b.ilk_veri(), d.baslik ? 1 : 0) << d.ad;
    b.kapat();
  }
  Belge b(klasor().yaz("sutun.csv", "1;2\n"), QString("s"), std::nullopt, ';', false);
  EXPECT_EQ(b.ornek().at(0), (dizin::Satir{"1", "2"}));
}

TEST(BelgeSutun, Utf16DosyaAcilmaz) {
  veri_klasoru();
  const auto yol = klasor().yaz("u16.csv", std::string("\xFF\xFE"
                                                       "a\0;\0b\0",
                                                       8));
  EXPECT_THROW(Belge(yol, QString("u16.csv")), dizin::DesteklenmeyenKodlama);
  EXPECT_THROW(Belge(yol, QString("u16.csv"), std::string("cp1254")), dizin::DesteklenmeyenKodlama);
}

TEST(BelgeSutun, XlsxGenislikleriOrnektenKodNoktasiyla) {
  veri_klasoru();
  const std::string uzun(58, 'x');
  std::string ii;
  for (int i = 0; i < 12; ++i) ii += "\xC4\xB1";  // 12 characters, 24 bytes
  const auto yol = klasor().yaz("gen.csv", "a;b;c;d\nkisa;" + uzun + ";" + ii + "\n");
  Belge b(yol, QString("gen.csv"), std::nullopt, ';');
  EXPECT_EQ(b.sutun_genislikleri(), (std::vector<double>{10, 60, 14, 10}));
  EXPECT_EQ(b.korunanlar(), (std::vector<std::string>{yol.string()}));
  Belge kopya(yol, QString("gen.csv"), std::nullopt, ';', true, std::nullopt, fs::path("/kullanici/asil.csv"));
  EXPECT_EQ(kopya.korunanlar(), (std::vector<std::string>{yol.string(), "/kullanici/asil.csv"}));
  EXPECT_NE(b.no(), kopya.no());
}

// --- Index pass --------------------------------------------------------------------------------

TEST(BelgeDizin, TamamlananGecisSonIlerlemeDosyaBoyuyla) {
  veri_klasoru();
  const auto yol = buyuk_dosya();
  Belge b(yol, QString("b"));
  Alici a(b);
  EXPECT_THROW(b.gorunum_iste(), std::runtime_error);
  b.dizini_baslat();
  ASSERT_TRUE(bekle([&] { return !a.dizin_sonu.empty(); }));
  EXPECT_EQ(a.dizin_sonu, std::vector<bool>{true});
  EXPECT_EQ(b.dizin_sonu(), DizinSonu::TAMAM);
  ASSERT_FALSE(a.ilerlemeler.empty());
  EXPECT_EQ(a.ilerlemeler.back().first, static_cast<qint64>(fs::file_size(yol)));
  EXPECT_EQ(a.ilerlemeler.back().second, static_cast<qint64>(fs::file_size(yol)));
  EXPECT_TRUE(b.dizin_tamam());
  for (auto no : a.numaralar) EXPECT_EQ(no, b.no());
  b.kapat();
}

TEST(BelgeDizin, BosDosyaIlerlemesizBiter) {
  veri_klasoru();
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
  EXPECT_THROW(b.istatistik_iste(0), std::runtime_error);
  b.kapat();
}

// A file that grows, shrinks or is replaced while the pass reads it: the pass ends incomplete
// and says why, though it may have read to the end of what it measured.
TEST(BelgeDizin, DegisenDosyaGecisiNedeniyleBiter) {
  veri_klasoru();
  const std::string icerik = GeciciKlasor::oku(buyuk_dosya());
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
    EXPECT_LT(a.ilerlemeler.front().first, static_cast<qint64>(icerik.size()));
    EXPECT_EQ(a.dizin_sonu, std::vector<bool>{false});
    EXPECT_EQ(b.dizin_sonu(), DizinSonu::KAYNAK_DEGISTI);
    EXPECT_FALSE(b.dizin_tamam());
    b.kapat();
  }
  EXPECT_NE(gunluk_metni().find("WARNING orvantis: dizin durdu kaynak_degisti"), std::string::npos);
}

// --- Closing -----------------------------------------------------------------------------------

TEST(BelgeKapat, KurulumdanHemenSonra) {
  veri_klasoru();
  const auto kopya = klasor().yaz("kopya.csv", "a;b\n1;2\n");
  const auto devredilen = klasor().yaz("devredilen.csv", "a;b\n1;2\n");
  {
    Belge b(kopya, QString("asil.csv"), std::nullopt, std::nullopt, true, kopya);
    b.kapat();
    EXPECT_TRUE(b.kapali());
  }
  EXPECT_FALSE(fs::exists(kopya));
  Belge b(devredilen, QString("asil.csv"), std::nullopt, std::nullopt, true, devredilen);
  b.gecici_kopya_ayarla(std::nullopt);
  b.kapat();
  EXPECT_TRUE(fs::exists(devredilen));
}

TEST(BelgeKapat, SilinemeyenKopyaUyariVerirDigeriSilinir) {
  Alici* a = nullptr;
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
  b->gorunum_iste({}, sorgu::Siralama{1, false, turler::Tur::metin});
  b->csv_aktar_iste(Kapsam::DOSYA, hedef.string(), {});
  ASSERT_TRUE(bekle([&] { return b->calisan_is() == std::optional<std::string>("gorunum"); }));
  b->kapat();
  olaylari_isle(300);
  EXPECT_EQ(a->toplam - static_cast<int>(a->ilerlemeler.size()) - static_cast<int>(a->dizin_sonu.size()), 0);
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
  sinirlari_sabitle(Sinirlar{std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  b->kapat();
  sinirlari_sabitle(std::nullopt);
  b.reset();  // the late worker must not need the document
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() <= once; }));
  olaylari_isle(100);
  EXPECT_TRUE(a->bitenler.empty());
  EXPECT_TRUE(a->hatalar.empty());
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
  ASSERT_TRUE(bitene_dek());
  ASSERT_TRUE(b.dizin_tamam());
  b.ara("armut", false, true, 0, 0, false);
  ASSERT_TRUE(bitene_dek());
  b.kapat();
  olaylari_isle(100);
  EXPECT_EQ(a.toplam, 0);
}

// --- Jobs --------------------------------------------------------------------------------------

const char* KUCUK = "id;ad;tutar\n1;elma;3\n2;armut;1\n\n3;kiraz;2\n4;elma;5\n";

TEST(BelgeIs, GorunumIstatistikHazirlikVeOkumalar) {
  Alici* a = nullptr;
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto b = ac(yol, a);
  std::unique_ptr<Alici> sil(a);
  EXPECT_EQ(b->is_ilerlemesi(), -1.0);
  EXPECT_TRUE(b->sayfa(0, 1024).empty());
  EXPECT_EQ(b->gorunum_konumu(5), std::nullopt);
  EXPECT_EQ(b->sorgu_kaynagi(), std::optional<fs::path>(yol));

  b->isi_iptal_et();  // nothing runs: the next job is not touched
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
  EXPECT_TRUE(b->sayfa(0, 1024).empty());
  b->gorunum_iste({{1, sorgu::Islem::esit, "elma", turler::Tur::metin}});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 5; }));
  EXPECT_EQ(b->sayfa(0, 1024), (std::vector<std::int64_t>{1, 5}));
  EXPECT_EQ(b->sayfa(1, 10), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(1));
  EXPECT_EQ(b->gorunum_konumu(0), std::nullopt);
  EXPECT_EQ(b->gorunum_konumu(2), std::nullopt);
  b->kapat();
}

// A view and statistics over the records report how far their scan has come: the figure moves
// between 0 and 100 and never goes back within the job.
TEST(BelgeIs, GorunumVeIstatistikIlerlemesiIlerler) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a, "cp1254");
  std::unique_ptr<Alici> sil(a);
  for (int tur = 0; tur < 2; ++tur) {
    SCOPED_TRACE(tur == 0 ? "gorunum" : "istatistik");
    const std::size_t once = a->is_sayisi();
    if (tur == 0)
      b->gorunum_iste({}, sorgu::Siralama{1, false, turler::Tur::metin});
    else
      b->istatistik_iste(1);
    std::set<int> gorulen;
    double son = 0;
    bool geri = false;
    while (a->is_sayisi() == once) {
      const double y = b->is_ilerlemesi();
      if (y > 0 && y < 100) {
        gorulen.insert(static_cast<int>(y));
        geri = geri || y < son;
        son = y;
      }
      olaylari_isle(1);
    }
    ASSERT_EQ(a->hatalar.size(), 0u);
    EXPECT_GE(gorulen.size(), 3u);
    EXPECT_FALSE(geri);
  }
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
  EXPECT_FALSE(b->calisan_is().has_value());
  ASSERT_EQ(a->bitenler.size(), 1u);
  EXPECT_EQ(b->sayfa(0, 10), (std::vector<std::int64_t>{1, 5}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(1));
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 2; }));
  EXPECT_EQ(b->sayfa(0, 10), (std::vector<std::int64_t>{5, 4, 2, 1}));
  EXPECT_EQ(b->gorunum_konumu(5), std::optional<std::int64_t>(0));
  b->kapat();
}

TEST(BelgeIs, IkiBelgeAyriKlasorlereTasar) {
  Alici *a1 = nullptr, *a2 = nullptr;
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto b1 = ac(yol, a1);
  auto b2 = ac(yol, a2);
  std::unique_ptr<Alici> s1(a1), s2(a2);
  b1->gorunum_iste();
  b2->gorunum_iste();
  ASSERT_TRUE(bekle([&] { return a1->bitenler.size() == 1 && a2->bitenler.size() == 1; }));
  EXPECT_EQ(gecici_girdiler("duckdb_").size(), 2u);
  b1->kapat();
  EXPECT_EQ(gecici_girdiler("duckdb_").size(), 1u);
  b2->kapat();
  EXPECT_TRUE(gecici_girdiler("duckdb_").empty());
}

TEST(BelgeIs, IptalYalnizCalisanIsiDurdururKopyaYenidenYapilir) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a, "cp1254");
  std::unique_ptr<Alici> sil(a);
  EXPECT_EQ(b->sorgu_kaynagi(), std::nullopt);
  b->hazirlik_iste();
  b->istatistik_iste(0);
  while (!b->calisan_is()) QThread::yieldCurrentThread();
  b->isi_iptal_et();
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 2; }));
  using H = std::tuple<QString, QString, QString>;
  EXPECT_EQ(a->hatalar, (std::vector<H>{{"hazirlik", "iptal", ""}}));
  ASSERT_EQ(a->bitenler.size(), 1u);
  EXPECT_EQ(a->bitenler[0].first, "istatistik");
  // Statistics read the cp1254 records through the index: no copy for them.
  EXPECT_EQ(b->sorgu_kaynagi(), std::nullopt);
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  b->hazirlik_iste();
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 3; }));
  EXPECT_EQ(gecici_girdiler("sorgu_").size(), 1u);
  ASSERT_TRUE(b->sorgu_kaynagi().has_value());
  EXPECT_EQ(b->sorgu_kaynagi()->filename().string().rfind("sorgu_", 0), 0u);
  EXPECT_TRUE(fs::exists(*b->sorgu_kaynagi()));
  const auto kopya = *b->sorgu_kaynagi();
  b->kapat();
  EXPECT_FALSE(fs::exists(kopya));
}

TEST(BelgeIs, KopyaIptalindeKopyaKalmaz) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a, "cp1254");
  std::unique_ptr<Alici> sil(a);
  b->hazirlik_iste();
  while (!b->calisan_is()) QThread::yieldCurrentThread();
  b->isi_iptal_et();
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 1; }));
  ASSERT_EQ(a->hatalar.size(), 1u);
  EXPECT_EQ(std::get<1>(a->hatalar[0]), "iptal");
  EXPECT_EQ(b->sorgu_kaynagi(), std::nullopt);
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  b->kapat();
}

TEST(BelgeIs, AsamaTablosu) {
  using K = Asama::Kaynak;
  struct Durum {
    const char* ad;
    K kaynak;
    double bas, son;
    std::optional<std::pair<std::int64_t, std::int64_t>> ilerleme;
    double duckdb;
    double beklenen;
  };
  for (const Durum& d : {
           Durum{"kendi 0-40 yarisi", K::KENDI, 0, 40, std::pair<std::int64_t, std::int64_t>{500, 1000}, -1, 20.0},
           Durum{"kendi 0-40 toplam 0", K::KENDI, 0, 40, std::pair<std::int64_t, std::int64_t>{0, 0}, -1, 40.0},
           Durum{"kendi 50-100 baslangic", K::KENDI, 50, 100, std::nullopt, -1, 50.0},
           Durum{"duckdb 40-100 50", K::DUCKDB, 40, 100, std::nullopt, 50, 70.0},
           Durum{"duckdb 40-100 0", K::DUCKDB, 40, 100, std::nullopt, 0, 40.0},
           Durum{"duckdb 40-100 100", K::DUCKDB, 40, 100, std::nullopt, 100, 100.0},
           Durum{"duckdb 40-100 yok", K::DUCKDB, 40, 100, std::nullopt, -1, -1.0},
           Durum{"duckdb 0-100 kesirli", K::DUCKDB, 0, 100, std::nullopt, 37.5, 37.5},
           Durum{"duckdb asamasinda kendi ilerlemesi", K::DUCKDB, 0, 100, std::pair<std::int64_t, std::int64_t>{1, 2},
                 10, 10.0},
       }) {
    Asama a = Asama::basla(d.kaynak, d.bas, d.son);
    if (d.ilerleme) a.ilerle(d.ilerleme->first, d.ilerleme->second);
    EXPECT_DOUBLE_EQ(a.oku(d.duckdb), d.beklenen) << d.ad;
  }
}

// --- Exports -------------------------------------------------------------------------------------

TEST(BelgeDisari, KapsamlarBeklenenKayitlariYazar) {
  Alici* a = nullptr;
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto b = ac(yol, a);
  std::unique_ptr<Alici> sil(a);
  disari::CsvBicimi ayni;
  ayni.kodlama = "utf-8";
  const auto dosya = klasor() / "dosya.csv", filtre = klasor() / "filtre.csv", sirali = klasor() / "sirali.csv",
             bos = klasor() / "bos.csv";
  b->csv_aktar_iste(Kapsam::GORUNUM, bos.string(), ayni);  // no view yet: the header only
  b->csv_aktar_iste(Kapsam::DOSYA, dosya.string(), ayni);
  b->gorunum_iste({{1, sorgu::Islem::esit, "elma", turler::Tur::metin}});
  b->csv_aktar_iste(Kapsam::GORUNUM, filtre.string(), ayni);
  b->gorunum_iste({}, sorgu::Siralama{2, false, turler::Tur::sayi_en});
  b->csv_aktar_iste(Kapsam::SIRALI, sirali.string(), ayni);
  b->excel_aktar_iste(Kapsam::SIRALI, (klasor() / "sirali.xlsx").string(), "kucuk");
  b->csv_aktar_iste(Kapsam::DOSYA, yol.string(), ayni);  // the open file itself
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 8; }));
  ASSERT_EQ(a->hatalar.size(), 1u);
  EXPECT_EQ(a->hatalar[0], std::make_tuple(QString("disari"), QString("kaynak_hedef"), QString("kucuk.csv")));
  EXPECT_EQ(GeciciKlasor::oku(bos), "id;ad;tutar\n");
  EXPECT_EQ(GeciciKlasor::oku(dosya), KUCUK);
  EXPECT_EQ(GeciciKlasor::oku(filtre), "id;ad;tutar\n1;elma;3\n4;elma;5\n");
  EXPECT_EQ(GeciciKlasor::oku(sirali), "id;ad;tutar\n4;elma;5\n1;elma;3\n3;kiraz;2\n2;armut;1\n");
  EXPECT_TRUE(fs::exists(klasor() / "sirali.xlsx"));
  EXPECT_EQ(std::get<disari::Sonuc>(a->bitenler[0].second).kayit, 0);
  EXPECT_EQ(std::get<disari::Sonuc>(a->bitenler[5].second).kayit, 4);
  b->kapat();
}

TEST(BelgeDisari, Bolme) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("kucuk.csv", KUCUK), a);
  std::unique_ptr<Alici> sil(a);
  const auto k = klasor() / "parcalar";
  fs::create_directories(k);
  b->bol_iste(k.string(), "p", {}, 2);
  b->bol_iste(k.string(), "s", {}, 0, 1, "bos");
  b->bol_iste(k.string(), "x", {});
  b->bol_iste(k.string(), "y", {}, std::nullopt, -1);
  ASSERT_TRUE(bekle([&] { return a->is_sayisi() == 4; }));
  ASSERT_EQ(a->bitenler.size(), 2u);
  EXPECT_EQ(std::get<disari::Sonuc>(a->bitenler[0].second).dosyalar.size(), 3u);  // the blank record counts
  EXPECT_EQ(std::get<disari::Sonuc>(a->bitenler[1].second).dosyalar.size(), 4u);
  using H = std::tuple<QString, QString, QString>;
  EXPECT_EQ(a->hatalar, (std::vector<H>{{"disari", "diger", ""}, {"disari", "diger", ""}}));
  b->kapat();
}

TEST(BelgeDisari, SiraliIlkGecisteIptalHedefeDokunmaz) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a);
  std::unique_ptr<Alici> sil(a);
  b->gorunum_iste({}, sorgu::Siralama{0, false, turler::Tur::sayi_en});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 1; }));
  const auto hedef = klasor().yaz("sirali_hedef.csv", "eski");
  b->csv_aktar_iste(Kapsam::SIRALI, hedef.string(), {});
  double en_cok = -1;
  while (!b->calisan_is()) QThread::yieldCurrentThread();
  en_cok = std::max(en_cok, b->is_ilerlemesi());
  b->isi_iptal_et();
  ASSERT_TRUE(bekle([&] {
    en_cok = std::max(en_cok, b->is_ilerlemesi());
    return a->is_sayisi() == 2;
  }));
  EXPECT_LT(en_cok, 50.0);
  ASSERT_EQ(a->hatalar.size(), 1u);
  EXPECT_EQ(a->hatalar[0], std::make_tuple(QString("disari"), QString("iptal"), QString()));
  EXPECT_EQ(GeciciKlasor::oku(hedef), "eski");
  EXPECT_TRUE(gecici_girdiler("kova_").empty());
  b->kapat();
}

// --- Search --------------------------------------------------------------------------------------

const char* ARAMA = "id;a;b\n1;x;y\n2;x;y\n3;x;hedef\n4;x;y\n5;hedef;y\n6;x;y\n";

TEST(BelgeArama, DosyaKipindeSatirVeKenarlar) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("arama.csv", ARAMA), a);
  std::unique_ptr<Alici> sil(a);
  struct Durum {
    std::int64_t kayit, sutun;
    bool ileri;
    std::optional<Hucre> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {3, 2, true, Hucre{4, 1}},  // record 5 is row 4
      {0, arama::SUTUN_SONU, true, Hucre{2, 2}},
      {5, arama::SUTUN_BASI, false, Hucre{2, 2}},
      {6, 2, true, std::nullopt},   // from the last field of the last record
      {1, 0, false, std::nullopt},  // from the first field of the first data record
      {3, 2, false, std::nullopt},
  };
  for (std::size_t i = 0; i < durumlar.size(); ++i) {
    const auto& d = durumlar[i];
    b->ara("hedef", false, d.ileri, d.kayit, d.sutun, false);
    ASSERT_TRUE(bekle([&] { return a->aramalar.size() == i + 1; }));
    EXPECT_EQ(a->aramalar.back(), d.beklenen) << i;
  }
  b->ara("HEDEF", true, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == durumlar.size() + 1; }));
  EXPECT_EQ(a->aramalar.back(), std::nullopt);
  // View mode without a query object searches in file order.
  b->ara("hedef", false, true, 0, 0, true);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == durumlar.size() + 2; }));
  EXPECT_EQ(a->aramalar.back(), (Hucre{2, 2}));
  b->kapat();
}

TEST(BelgeArama, SuzulmusVeSiraliGorunumde) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("arama.csv", ARAMA), a);
  std::unique_ptr<Alici> sil(a);
  b->gorunum_iste({{1, sorgu::Islem::esit, "hedef", turler::Tur::metin}});  // record 3 is filtered out
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 1; }));
  b->ara("hedef", false, true, 0, 0, true);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == 1; }));
  EXPECT_EQ(a->aramalar.back(), (Hucre{0, 1}));
  b->gorunum_iste({}, sorgu::Siralama{0, false, turler::Tur::sayi_en});
  ASSERT_TRUE(bekle([&] { return a->bitenler.size() == 2; }));
  b->ara("hedef", false, true, 0, 0, true);
  ASSERT_TRUE(bekle([&] { return a->aramalar.size() == 2; }));
  EXPECT_EQ(a->aramalar.back(), (Hucre{3, 2}));  // record 3, fourth from the top
  b->kapat();
}

TEST(BelgeArama, YeniAramaEskisiniSusturur) {
  Alici* a = nullptr;
  auto b = ac(buyuk_dosya(), a);
  std::unique_ptr<Alici> sil(a);
  b->ara("bulunmayan metin", false, true, 0, 0, false);
  b->ara("isim", false, true, 0, 0, false);
  ASSERT_TRUE(bekle([&] { return !a->aramalar.empty(); }));
  olaylari_isle(300);
  ASSERT_EQ(a->aramalar.size(), 1u);
  EXPECT_EQ(a->aramalar[0], (Hucre{0, 1}));
  b->aramayi_iptal_et();
  b->aramayi_iptal_et();
  b->kapat();
}

TEST(BelgeArama, BeklenmeyenHataDaSonSinyaliVerir) {
  Alici* a = nullptr;
  auto b = ac(klasor().yaz("arama.csv", ARAMA), a);
  std::unique_ptr<Alici> sil(a);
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
