#include "orvantis/gunluk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ortak/cocuk_surec.h"
#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/wine.h"
#include "orvantis/platform/adli_hata.h"

namespace orvantis::gunluk {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

class TestHatasi : public std::runtime_error, public platform::AdliHata {
 public:
  TestHatasi() : std::runtime_error("/home/kullanici/gizli.csv") {}
  const char* ad() const noexcept override { return "TestHatasi"; }
};

// The platform's text line end: CR LF on Windows.
#ifdef _WIN32
constexpr std::string_view SATIR_SONU = "\r\n";
#else
constexpr std::string_view SATIR_SONU = "\n";
#endif

// The file's lines without their line ends; each line must end in the platform's line end.
std::vector<std::string> satirlar(const fs::path& p) {
  std::vector<std::string> v;
  const std::string metin = GeciciKlasor::oku(p);
  std::size_t bas = 0;
  for (std::size_t son; (son = metin.find(SATIR_SONU, bas)) != std::string::npos; bas = son + SATIR_SONU.size())
    v.push_back(metin.substr(bas, son - bas));
  EXPECT_EQ(bas, metin.size()) << "a line without the platform's line end in " << p;
  for (const auto& l : v) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "a stray line end in " << l;
  return v;
}

// Each test gets its own data folder and a log that is not set up.
class GunlukTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kapat();
    setenv("LOCALAPPDATA", veri.yol().c_str(), 1);
  }
  void TearDown() override { kapat(); }

  fs::path log() const { return klasor / "orvantis.log"; }

  GeciciKlasor veri;
  fs::path klasor = veri / "gunluk";
};

// Length of a line for the message `m` as the rotation counts it: the line end counted as one.
std::uintmax_t satir_uzunlugu(std::string_view m) {
  return std::string_view("2025-03-07 14:05:09,042 INFO orvantis: ").size() + m.size() + 1;
}
// What the line adds to the file: the platform's line end (two bytes on Windows).
std::uintmax_t satir_bayti(std::string_view m) { return satir_uzunlugu(m) - 1 + SATIR_SONU.size(); }

TEST(Bicimle, Tablo) {
  struct Durum {
    std::optional<std::string> sonuc;
    std::optional<std::string> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {bicimle("cikis sebep=%s", {"atexit"}), "cikis sebep=atexit"},
      {bicimle("sayi=%d", {42}), "sayi=42"},
      {bicimle("a=%s b=%d", {std::string("x"), -7}), "a=x b=-7"},
      {bicimle("u=%s", {std::uint64_t{18446744073709551615ULL}}), "u=18446744073709551615"},
      {bicimle("d=%d", {2.9}), "d=2"},
      {bicimle("b=%s %d", {true, false}), "b=True 0"},
      {bicimle("s=%s", {1.0}), "s=1.0"},
      {bicimle("f=%.1f", {12.04}), "f=12.0"},
      {bicimle("%% %s", {1}), "% 1"},
      {bicimle("100% bitti", {}), "100% bitti"},  // no arguments: the text as it stands
      {bicimle("%s %s", {1}), std::nullopt},      // too few
      {bicimle("%s", {1, 2}), std::nullopt},      // too many
      {bicimle("%d", {"metin"}), std::nullopt},   // not a number
      {bicimle("%q", {1}), std::nullopt},         // unknown conversion
      {bicimle("son %", {1}), std::nullopt},
  };
  for (std::size_t i = 0; i < durumlar.size(); ++i) EXPECT_EQ(durumlar[i].sonuc, durumlar[i].beklenen) << i;
}

TEST(OndalikMetni, PythonGibi) {
  const std::vector<std::pair<double, std::string>> durumlar = {{1.0, "1.0"},
                                                                {1000000.0, "1000000.0"},
                                                                {0.1, "0.1"},
                                                                {1e-05, "1e-05"},
                                                                {0.0001, "0.0001"},
                                                                {1.5e16, "1.5e+16"},
                                                                {1e15, "1000000000000000.0"},
                                                                {-2.5, "-2.5"},
                                                                {123.456, "123.456"},
                                                                {1e100, "1e+100"},
                                                                {0.1f, "0.10000000149011612"}};
  for (auto& [d, beklenen] : durumlar) EXPECT_EQ(detay::ondalik_metni(d), beklenen) << beklenen;
}

TEST(IstisnaOzeti, CerceveliVeCercevesiz) {
  std::vector<Cerceve> iz = {{"/kaynak/main.cpp", 12, "main"}, {"C:/a/ana_pencere.cpp", 40, "ac"}};
  EXPECT_EQ(istisna_ozeti("SorguHatasi", &iz), "SorguHatasi @ main.cpp:12 main > ana_pencere.cpp:40 ac");
  EXPECT_EQ(istisna_ozeti("SorguHatasi"), "SorguHatasi");
  std::vector<Cerceve> bos;
  EXPECT_EQ(istisna_ozeti("SorguHatasi", &bos), "SorguHatasi");
}

TEST(TurAdi, SabitAdlar) {
  EXPECT_STREQ(tur_adi(TestHatasi()), "TestHatasi");
  EXPECT_STREQ(tur_adi(std::system_error(std::make_error_code(std::errc::io_error))), "system_error");
  EXPECT_STREQ(tur_adi(fs::filesystem_error("x", std::make_error_code(std::errc::io_error))), "filesystem_error");
  EXPECT_STREQ(tur_adi(std::bad_alloc()), "bad_alloc");
  EXPECT_STREQ(tur_adi(std::out_of_range("x")), "out_of_range");
  EXPECT_STREQ(tur_adi(std::runtime_error("x")), "runtime_error");
  struct Baska : std::exception {};
  EXPECT_STREQ(tur_adi(Baska()), "exception");
  EXPECT_STREQ(tur_adi(std::make_exception_ptr(7)), "bilinmeyen");
  EXPECT_STREQ(tur_adi(std::make_exception_ptr(TestHatasi())), "TestHatasi");
}

TEST_F(GunlukTest, SatirBicimi) {
  kur(klasor).warning("ayar gecersiz, varsayilan kullanildi: %s", "tema");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      v[0],
      std::regex(
          R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} WARNING orvantis: ayar gecersiz, varsayilan kullanildi: tema)")))
      << v[0];
  EXPECT_TRUE(fs::exists(klasor / "cokme.log"));
}

TEST_F(GunlukTest, CokmeDosyasiAcilamazsaTekUyariGunlukCalisir) {
  fs::create_directories(klasor / "cokme.log");  // a folder in its place
  kur(klasor).info("sonra");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 2u);
#ifdef _WIN32
  const int klasor_hatasi = EACCES;  // what the C runtime of Windows says for a folder
#else
  const int klasor_hatasi = EISDIR;
#endif
  EXPECT_TRUE(v[0].ends_with("WARNING orvantis: faulthandler acilamadi errno=" + std::to_string(klasor_hatasi)))
      << v[0];
  EXPECT_TRUE(v[1].ends_with("INFO orvantis: sonra")) << v[1];
}

TEST_F(GunlukTest, VarsayilanKlasorVeriKlasorununGunlukKlasoru) {
  get().info("merhaba");
  EXPECT_EQ(satirlar(veri / "Orvantis" / "gunluk" / "orvantis.log").size(), 1u);
}

TEST_F(GunlukTest, IkinciKurIlkGunlukcuyuVerirBaskaKlasoreDokunmaz) {
  Gunlukcu& a = kur(klasor);
  Gunlukcu& b = kur(veri / "baska");
  EXPECT_EQ(&a, &b);
  b.info("x");
  EXPECT_FALSE(fs::exists(veri / "baska"));
  EXPECT_EQ(satirlar(log()).size(), 1u);
}

TEST_F(GunlukTest, ArgumanlarUymayanSatirKaybolurCagiranDevamEder) {
  kur(klasor).info("sayi=%d", "metin");
  get().info("sonra");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("sonra"), std::string::npos);
}

TEST_F(GunlukTest, DondurmeSiniri) {
  const std::string m = "x";
  const std::uintmax_t L = satir_uzunlugu(m);
  struct Durum {
    std::uintmax_t boyut;
    bool dondurulur;
  };
  for (Durum d : {Durum{MAX_BAYT - L, true}, Durum{MAX_BAYT - L - 1, false}, Durum{MAX_BAYT + 5, true}}) {
    kapat();
    fs::remove_all(klasor);
    fs::create_directories(klasor);
    veri.yaz("gunluk/orvantis.log", std::string(d.boyut, 'a'));
    kur(klasor).info("%s", m);
    if (d.dondurulur) {
      EXPECT_EQ(fs::file_size(klasor / "orvantis.log.1"), d.boyut);
      EXPECT_EQ(fs::file_size(log()), satir_bayti(m));
    } else {
      EXPECT_FALSE(fs::exists(klasor / "orvantis.log.1"));
      EXPECT_EQ(fs::file_size(log()), d.boyut + satir_bayti(m));
    }
  }
}

TEST_F(GunlukTest, BosGunlukHicDondurulmez) {
  fs::create_directories(klasor);
  veri.yaz("gunluk/orvantis.log", "");
  kur(klasor).info("%s", std::string(MAX_BAYT + 100, 'u'));
  EXPECT_FALSE(fs::exists(klasor / "orvantis.log.1"));
  EXPECT_GT(fs::file_size(log()), MAX_BAYT);
  // The next line rotates that one away.
  get().info("sonraki");
  EXPECT_GT(fs::file_size(klasor / "orvantis.log.1"), MAX_BAYT);
  EXPECT_EQ(satirlar(log()).size(), 1u);
}

TEST_F(GunlukTest, DondurmeEnEskiYedegiAtar) {
  fs::create_directories(klasor);
  veri.yaz("gunluk/orvantis.log", std::string(MAX_BAYT, 'g'));
  veri.yaz("gunluk/orvantis.log.1", "bir");
  veri.yaz("gunluk/orvantis.log.2", "iki");
  veri.yaz("gunluk/orvantis.log.3", "uc");
  kur(klasor).info("yeni");
  EXPECT_EQ(GeciciKlasor::oku(klasor / "orvantis.log.3"), "iki");
  EXPECT_EQ(GeciciKlasor::oku(klasor / "orvantis.log.2"), "bir");
  EXPECT_EQ(fs::file_size(klasor / "orvantis.log.1"), MAX_BAYT);
  EXPECT_FALSE(fs::exists(klasor / "orvantis.log.4"));
  EXPECT_EQ(satirlar(log()).size(), 1u);
}

TEST_F(GunlukTest, DondurulemeyenSatirKaybolurSonrakiDener) {
  fs::create_directories(klasor);
  veri.yaz("gunluk/orvantis.log", std::string(MAX_BAYT, 'g'));
  // A full folder where the oldest backup lies cannot be deleted: the rotation fails.
  veri.yaz("gunluk/orvantis.log.2", "iki");
  fs::create_directories(klasor / "orvantis.log.3" / "dolu");
  kur(klasor).info("kayip");
  EXPECT_EQ(fs::file_size(log()), MAX_BAYT);
  fs::remove_all(klasor / "orvantis.log.3");
  get().info("ikinci");
  EXPECT_EQ(fs::file_size(klasor / "orvantis.log.1"), MAX_BAYT);
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("ikinci"), std::string::npos);
}

TEST_F(GunlukTest, CikisIlkSebepKazanir) {
  kur(klasor);
  cikis("pencere_menusu");
  cikis("pencere_kapat");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("INFO orvantis: cikis sebep=pencere_menusu"), std::string::npos);
}

TEST_F(GunlukTest, BilinmeyenSebepVeKapattanSonraYeniden) {
  kur(klasor);
  cikis("xyz");
  kapat();
  cikis("hata");  // sets the log up again, in the default folder
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NE(v[0].find("cikis sebep=bilinmeyen"), std::string::npos);
  auto w = satirlar(veri / "Orvantis" / "gunluk" / "orvantis.log");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("cikis sebep=hata"), std::string::npos);
}

TEST_F(GunlukTest, SebeplerinHepsiOldugiGibiYazilir) {
  for (std::string_view s : SEBEPLER) {
    kapat();
    fs::remove_all(klasor);
    kur(klasor);
    cikis(s);
    auto v = satirlar(log());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].ends_with("cikis sebep=" + std::string(s))) << v[0];
  }
}

TEST_F(GunlukTest, KlasorKurulamazsaDosyasizCalisir) {
  veri.yaz("dosya", "x");
  EXPECT_THROW(kur(veri / "dosya" / "gunluk"), std::system_error);
  EXPECT_TRUE(dosyasiz());
  EXPECT_TRUE(dosyasiz_hatasi());
  // get() tries the default folder, which works here; it never throws.
  veri.yaz("Orvantis", "bir dosya");
  EXPECT_NO_THROW(get().info("dosyasiz"));
  EXPECT_TRUE(dosyasiz());
  fs::remove(veri / "Orvantis");
  get().info("simdi dosyali");
  EXPECT_FALSE(dosyasiz());
  EXPECT_EQ(satirlar(veri / "Orvantis" / "gunluk" / "orvantis.log").size(), 1u);
}

TEST_F(GunlukTest, ThreadlerSatirlariKaristirmaz) {
  kur(klasor);
  const int THREAD = 8, SATIR = 2500;
  const std::string dolgu(40, 'd');
  std::vector<std::thread> t;
  for (int i = 0; i < THREAD; ++i)
    t.emplace_back([&, i] {
      for (int j = 0; j < SATIR; ++j) get().info("thread=%d satir=%d %s", i, j, dolgu);
    });
  for (auto& x : t) x.join();
  // About two megabytes in all: at least one rotation happened in between (two with the longer
  // line end of Windows), and every backup is read.
  ASSERT_TRUE(fs::exists(klasor / "orvantis.log.1"));
  ASSERT_FALSE(fs::exists(klasor / "orvantis.log.3"));
  const std::regex bicim(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO orvantis: thread=\d satir=\d+ d{40})");
  std::size_t toplam = 0;
  for (const char* ad : {"orvantis.log", "orvantis.log.1", "orvantis.log.2"}) {
    if (!fs::exists(klasor / ad)) continue;
#ifdef _WIN32
    // The rule counts a line end as one character; CR LF is two bytes, so a file may reach the
    // size exactly.
    EXPECT_LE(fs::file_size(klasor / ad), MAX_BAYT);
#else
    EXPECT_LT(fs::file_size(klasor / ad), MAX_BAYT);
#endif
    for (auto& l : satirlar(klasor / ad)) {
      ++toplam;
      EXPECT_TRUE(std::regex_match(l, bicim)) << l;
    }
  }
  EXPECT_EQ(toplam, static_cast<std::size_t>(THREAD * SATIR));
}

// Two processes on one log, as a second instance beside the running one: the other process is
// this test program started again (tests/ortak/cocuk_surec.h). It sets the log up in
// <folder>/gunluk, says so with the file "hazir", and once the file "basla" holds a number
// appends that many lines.
constexpr char IKINCI_SUREC[] = "ORVANTIS_GUNLUK_IKINCI_SUREC";
const std::string DOLGU(40, 'd');

[[maybe_unused]] const bool ikinci_surec = [] {
  const auto veri = test::cocuk_degiskeni(IKINCI_SUREC);
  if (!veri) return false;
  kur(*veri / "gunluk");
  std::ofstream(*veri / "hazir").put('1');
  int n = -1;
  test::bekle_ki([&] { return static_cast<bool>(std::ifstream(*veri / "basla") >> n); }, 60000);
  for (int j = 0; j < n; ++j) get().info("surec=cocuk satir=%d %s", j, DOLGU);
  // No exit line: the lines counted are only these.
  std::_Exit(n >= 0 ? 0 : 2);
}();

class IkiSurecTest : public GunlukTest {
 protected:
  void SetUp() override {
    GunlukTest::SetUp();
    cocuk = std::make_unique<test::CocukSurec>(IKINCI_SUREC, veri.yol());
    ASSERT_TRUE(cocuk->calisiyor());
    ASSERT_TRUE(test::bekle_ki([&] { return fs::exists(veri / "hazir"); }, 60000));
  }
  void basla(int n) {
    veri.yaz("basla.yeni", std::to_string(n));
    fs::rename(veri / "basla.yeni", veri / "basla");
  }
  // Every line of the log and its backups, each whole; (process, line number) pairs.
  std::set<std::pair<std::string, int>> yazilanlar() {
    const std::regex bicim(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO orvantis: surec=(ana|cocuk) satir=(\d+) d{40})");
    std::set<std::pair<std::string, int>> v;
    for (const char* ad : {"orvantis.log", "orvantis.log.1", "orvantis.log.2", "orvantis.log.3"}) {
      if (!fs::exists(klasor / ad)) continue;
      for (auto& l : satirlar(klasor / ad)) {
        std::smatch m;
        if (!std::regex_match(l, m, bicim)) {
          ADD_FAILURE() << "a broken line in " << ad << ": " << l;
          continue;
        }
        EXPECT_TRUE(v.emplace(m[1], std::stoi(m[2])).second) << "twice: " << l;
      }
    }
    return v;
  }
  static std::set<std::pair<std::string, int>> beklenen(int ana, int cocuk) {
    std::set<std::pair<std::string, int>> v;
    for (int j = 0; j < ana; ++j) v.emplace("ana", j);
    for (int j = 0; j < cocuk; ++j) v.emplace("cocuk", j);
    return v;
  }
  std::unique_ptr<test::CocukSurec> cocuk;
};

// Both append at the same time: every line lands whole at the end, none over another.
TEST_F(IkiSurecTest, AyniAndaEklenenSatirlarKaybolmaz) {
  WINE_ALTINDA_ATLA("a handle that may only append is written at the end it finds, not in one step");
  const int SATIR = 4000;  // under a megabyte together: no rotation
  kur(klasor);
  basla(SATIR);
  for (int j = 0; j < SATIR; ++j) get().info("surec=ana satir=%d %s", j, DOLGU);
  EXPECT_EQ(cocuk->bekle(), 0);
  EXPECT_FALSE(fs::exists(klasor / "orvantis.log.1"));
  EXPECT_EQ(yazilanlar(), beklenen(SATIR, SATIR));
}

// The log rotates while the other process holds it open; that process's next line still lands.
TEST_F(IkiSurecTest, BaskaSurecAcikTutarkenDondurulur) {
  const int SATIR = 12000;  // over a megabyte
  kur(klasor);
  for (int j = 0; j < SATIR; ++j) get().info("surec=ana satir=%d %s", j, DOLGU);
  EXPECT_TRUE(fs::exists(klasor / "orvantis.log.1"));
  basla(1);
  EXPECT_EQ(cocuk->bekle(), 0);
  EXPECT_EQ(yazilanlar(), beklenen(SATIR, 1));
}

TEST_F(GunlukTest, ThreadGovdesindenKacanHataTurAdiylaYazilir) {
  kur(klasor);
  bool sonuc = true;
  std::thread t([&] { sonuc = korumali([] { throw TestHatasi(); }); });
  t.join();
  EXPECT_FALSE(sonuc);
  get().info("devam");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[0].ends_with("ERROR orvantis: thread istisnasi TestHatasi")) << v[0];
  EXPECT_EQ(GeciciKlasor::oku(log()).find("gizli"), std::string::npos);
}

// The death tests run their statement in a forked child; the log is not set up before it. On
// Windows the child is a new process that builds the fixture again: it takes the parent's
// folder from the environment.
class GunlukOlumTest : public GunlukTest {
 protected:
  void SetUp() override {
    GunlukTest::SetUp();
#ifdef _WIN32
    if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
      if (const wchar_t* k = _wgetenv(L"ORVANTIS_OLUM_KLASORU")) klasor = fs::path(k);
    } else {
      setenv("ORVANTIS_OLUM_KLASORU", klasor.c_str(), 1);
    }
#endif
  }
};

TEST_F(GunlukOlumTest, CikisYazilmadiysaAtexit) {
  EXPECT_EXIT(
      {
        kur(klasor).info("bir");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[1].ends_with("INFO orvantis: cikis sebep=atexit")) << v[1];
}

TEST_F(GunlukOlumTest, CikisYazildiysaAtexitYok) {
  EXPECT_EXIT(
      {
        kur(klasor);
        cikis("tek_ornek");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(v[0].ends_with("cikis sebep=tek_ornek"));
}

[[gnu::noinline]] void at() { throw TestHatasi(); }

TEST_F(GunlukOlumTest, AnaThreadteYakalanmayanHata) {
  EXPECT_EXIT(
      {
        kur(klasor);
        try {
          at();
        } catch (...) {
          std::terminate();
        }
      },
      ::testing::ExitedWithCode(1), "");
  auto v = satirlar(log());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NE(v[0].find("ERROR orvantis: yakalanmamis istisna TestHatasi"), std::string::npos) << v[0];
  if (v[0].find(" @ ") != std::string::npos) {
    EXPECT_NE(v[0].find("gunluk_test.cpp:"), std::string::npos) << v[0];
  }
  EXPECT_TRUE(v[1].ends_with("cikis sebep=atexit"));
  EXPECT_EQ(GeciciKlasor::oku(log()).find("gizli"), std::string::npos);
}

TEST_F(GunlukOlumTest, ThreaddenKacanHataIzleriyleYazilirVeCokmeDosyasinaGider) {
  EXPECT_DEATH(
      {
        kur(klasor);
        std::thread([] { at(); }).join();
      },
      "");
  auto v = satirlar(log());
  ASSERT_GE(v.size(), 1u);
  EXPECT_NE(v[0].find("ERROR orvantis: thread istisnasi TestHatasi"), std::string::npos) << v[0];
  // A thread's uncaught error reaches the handler before unwinding: the throw site is there.
  if (v[0].find(" @ ") != std::string::npos) {
    EXPECT_NE(v[0].find("gunluk_test.cpp:"), std::string::npos) << v[0];
  }
  EXPECT_EQ(GeciciKlasor::oku(log()).find("gizli"), std::string::npos);
  EXPECT_NE(GeciciKlasor::oku(klasor / "cokme.log").find("Fatal error: Aborted"), std::string::npos);
}

TEST_F(GunlukOlumTest, CokmeDosyasi) {
  fs::create_directories(klasor);
  veri.yaz("gunluk/cokme.log", "eski\n");
  EXPECT_DEATH(
      {
        kur(klasor);
#ifdef _WIN32
        // A fault as the processor raises it (the C runtime's raise() raises no exception).
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
        std::raise(SIGSEGV);
#endif
      },
      "");
  std::string c = GeciciKlasor::oku(klasor / "cokme.log");
  EXPECT_EQ(c.rfind("eski\n", 0), 0u);  // appended
#ifdef _WIN32
  EXPECT_NE(c.find("Windows fatal exception: access violation"), std::string::npos) << c;
  // The frames name their modules: the test program's own among them.
  EXPECT_NE(c.find("gunluk_test.exe+0x"), std::string::npos) << c;
#else
  EXPECT_NE(c.find("Fatal error: Segmentation fault"), std::string::npos) << c;
#endif
  EXPECT_NE(c.find("most recent call first"), std::string::npos);
}

// abort() writes its stack too.
TEST_F(GunlukOlumTest, AbortCokmeDosyasinaYazilir) {
  EXPECT_DEATH(
      {
        kur(klasor);
        std::abort();
      },
      "");
  std::string c = GeciciKlasor::oku(klasor / "cokme.log");
  EXPECT_NE(c.find("Fatal error: Aborted"), std::string::npos) << c;
  EXPECT_NE(c.find("most recent call first"), std::string::npos) << c;
}

}  // namespace
}  // namespace orvantis::gunluk
