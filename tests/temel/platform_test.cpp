#include "orvantis/platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include "ortak/gecici_klasor.h"
#include "ortak/kopya_cagrisi.h"
#include "ortak/wine.h"
#include "ortak/ortam.h"

namespace orvantis::platform {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

// Keeps an environment variable as it was for the rest of the process.
class OrtamSakla {
 public:
  explicit OrtamSakla(const char* ad) : ad_(ad) {
    if (const char* d = std::getenv(ad)) eski_ = d;
  }
  ~OrtamSakla() {
    if (eski_)
      setenv(ad_, eski_->c_str(), 1);
    else
      unsetenv(ad_);
  }

 private:
  const char* ad_;
  std::optional<std::string> eski_;
};

TEST(Platform, YerelUygulamaVerisi) {
  OrtamSakla a("LOCALAPPDATA"), b("XDG_DATA_HOME"), c("HOME");
  setenv("HOME", "/ev/kullanici", 1);
  setenv("LOCALAPPDATA", "/veri/yerel", 1);
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(yerel_uygulama_verisi(), fs::path("/veri/yerel"));
  setenv("LOCALAPPDATA", "", 1);
#ifndef _WIN32
  EXPECT_EQ(yerel_uygulama_verisi(), fs::path("/xdg"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("LOCALAPPDATA");
  EXPECT_EQ(yerel_uygulama_verisi(), fs::path("/ev/kullanici/.local/share"));
#endif
}

TEST(Platform, ArayuzDiliVeAnsiKodSayfasi) {
#ifndef _WIN32
  OrtamSakla a("LC_ALL"), b("LC_MESSAGES"), c("LANG");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  struct Durum {
    const char* lang;
    const char* dil;
    int kod_sayfasi;
  };
  for (Durum d : {Durum{"tr_TR.UTF-8", "tr", 1254}, Durum{"TR", "tr", 1254}, Durum{"de_DE", "en", 1252},
                  Durum{"C", "en", 1252}, Durum{"", "en", 1252}}) {
    setenv("LANG", d.lang, 1);
    EXPECT_EQ(arayuz_dili(), d.dil) << d.lang;
    EXPECT_EQ(ansi_kod_sayfasi(), d.kod_sayfasi) << d.lang;
  }
  // The first variable that is set decides.
  setenv("LC_MESSAGES", "tr_TR", 1);
  EXPECT_EQ(arayuz_dili(), "tr");
  setenv("LC_ALL", "en_GB", 1);
  EXPECT_EQ(arayuz_dili(), "en");
#else
  // The user's interface language and the ANSI code page, as Windows names them another way.
  wchar_t ad[16] = {};
  ASSERT_GT(GetLocaleInfoW(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SISO639LANGNAME, ad, 16), 0);
  EXPECT_EQ(arayuz_dili(), fs::path(ad).string());
  EXPECT_EQ(ansi_kod_sayfasi(), static_cast<int>(GetACP()));
#endif
  arayuz_dili_sabitle("tr");
  EXPECT_EQ(arayuz_dili(), "tr");
  arayuz_dili_sabitle(std::nullopt);
  ansi_kod_sayfasi_sabitle(1250);
  EXPECT_EQ(ansi_kod_sayfasi(), 1250);
  ansi_kod_sayfasi_sabitle(std::nullopt);
}

TEST(Platform, UuidHex) {
  std::set<std::string> gorulen;
  for (int i = 0; i < 1000; ++i) {
    std::string u = uuid_hex();
    ASSERT_EQ(u.size(), 32u);
    for (char c : u) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << u;
    EXPECT_EQ(u[12], '4');                                          // version 4
    EXPECT_NE(std::string("89ab").find(u[16]), std::string::npos);  // variant 10
    gorulen.insert(u);
  }
  EXPECT_EQ(gorulen.size(), 1000u);
}

TEST(Platform, DiskeYazVeYerineKoy) {
  GeciciKlasor k;
  auto a = k.yaz("a.tmp", "yeni");
  auto b = k.yaz("b", "eski");
  EXPECT_NO_THROW(diske_yaz(a));
  EXPECT_NO_THROW(klasoru_diske_yaz(k.yol()));
  yerine_koy(a, b);
  EXPECT_EQ(GeciciKlasor::oku(b), "yeni");
  EXPECT_FALSE(fs::exists(a));
  try {
    yerine_koy(k / "yok", b);
    ADD_FAILURE();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_THROW(diske_yaz(k / "yok"), std::system_error);
}

TEST(Platform, AyniDosya) {
  WINE_ALTINDA_ATLA("no symbolic links");
  GeciciKlasor k;
  auto a = k.yaz("a", "x");
  k.yaz("b", "x");
  fs::create_symlink(a, k / "bag");
  EXPECT_TRUE(ayni_dosya(a, k / "bag"));
  EXPECT_TRUE(ayni_dosya(a, k / "." / "a"));
  EXPECT_FALSE(ayni_dosya(a, k / "b"));
  EXPECT_TRUE(ayni_dosya(k / "yok", k / "x" / ".." / "yok"));  // missing: lexical comparison
  EXPECT_FALSE(ayni_dosya(k / "yok", a));
}

TEST(Platform, IslemciVeDosyaSiniri) {
  EXPECT_GE(mantiksal_islemci(), 1);
  EXPECT_GE(acik_dosya_sinirini_yukselt(), 64u);
  EXPECT_TRUE(fs::is_directory(program_klasoru()));
}

// The checks before a file is opened give the generic codes the caller tells apart on every
// system: missing (the file or a folder of its path), a folder, and a readable file's size.
TEST(Platform, DosyaYokla) {
  GeciciKlasor k;
  k.yaz("veri.csv", "a,b\n1,2\n");
  k.yaz("bos.csv", "");
  fs::create_directories(k / "klasor");
  EXPECT_EQ(dosya_yokla(k / "veri.csv"), 8);
  EXPECT_EQ(dosya_yokla(k / "bos.csv"), 0);
  const std::pair<fs::path, int> hatalar[] = {
      {k / "yok.csv", ENOENT}, {k / "yok" / "veri.csv", ENOENT}, {k / "klasor", EISDIR}};
  for (const auto& [yol, kod] : hatalar) {
    try {
      dosya_yokla(yol);
      ADD_FAILURE() << yol;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::error_code(kod, std::generic_category())) << yol << ": " << e.code().message();
    }
  }
  // Below a file: ENOTDIR where the system says so, ENOENT where it says the path is missing.
  try {
    dosya_yokla(k / "veri.csv" / "alt");
    ADD_FAILURE();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().category(), std::generic_category());
    EXPECT_TRUE(e.code().value() == ENOTDIR || e.code().value() == ENOENT) << e.code().message();
  }
}

// A file being read stays the user's: while it is open, others may rename and delete it, and the
// open handle still reads the bytes it opened.
TEST(Platform, OkunanDosyaKilitlenmez) {
  GeciciKlasor k;
  const auto yol = k.yaz("veri.csv", "ilk icerik");
  OkumaDosyasi f(yol);
  fs::rename(yol, k / "yeni_ad.csv");
  EXPECT_FALSE(fs::exists(yol));
  fs::remove(k / "yeni_ad.csv");
  char tampon[32];
  EXPECT_EQ(f.tam_oku(tampon, sizeof tampon, 0), 10);
  EXPECT_EQ(std::string(tampon, 10), "ilk icerik");
  f.kapat();
  EXPECT_FALSE(fs::exists(k / "yeni_ad.csv"));
  try {
    OkumaDosyasi yok(k / "yok.csv");
    ADD_FAILURE();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::error_code(ENOENT, std::generic_category()));
  }
}

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

#define KISIT_GEREKIR()      \
  if (!bellek_kisiti_olur()) \
  GTEST_SKIP() << "no memory cap under AddressSanitizer, whose allocator ends the process on a refused allocation"

// Whether one allocation of n bytes succeeds, asked from a thread of its own.
bool ayrilir(std::uint64_t n) {
  bool oldu = false;
  std::thread([&] {
    void* volatile p = std::malloc(n);
    oldu = p != nullptr;
    std::free(p);
  }).join();
  return oldu;
}

// A cap refuses an allocation past its allowance at once, from any thread. Overlapping caps keep
// the highest ceiling alive in force, whichever ends first, and the process's own limit comes
// back exactly when the last one ends.
TEST(Platform, BellekKisiti) {
  KISIT_GEREKIR();
  WINE_ALTINDA_ATLA("a job object's memory limit is not enforced");
  const auto once = bellek_kisiti();
  for (bool kucuk_once_biter : {true, false}) {
    auto kucuk = std::make_unique<BellekKisiti>(GiB);
    ASSERT_TRUE(kucuk->etkin());
    const auto kucuk_tavan = bellek_kisiti();
    ASSERT_TRUE(kucuk_tavan);
    EXPECT_FALSE(ayrilir(2 * GiB));
    EXPECT_TRUE(ayrilir(64 << 20));
    auto buyuk = std::make_unique<BellekKisiti>(4 * GiB);
    const auto buyuk_tavan = bellek_kisiti();
    ASSERT_TRUE(buyuk_tavan);
    EXPECT_GT(*buyuk_tavan, *kucuk_tavan);
    EXPECT_TRUE(ayrilir(2 * GiB));
    (kucuk_once_biter ? kucuk : buyuk).reset();
    EXPECT_EQ(bellek_kisiti(), kucuk_once_biter ? buyuk_tavan : kucuk_tavan);
    EXPECT_EQ(ayrilir(2 * GiB), kucuk_once_biter);
    (kucuk_once_biter ? buyuk : kucuk).reset();
    EXPECT_EQ(bellek_kisiti(), once);
  }
  EXPECT_TRUE(ayrilir(2 * GiB));
}

#ifndef _WIN32
// A lower limit of the process's own is never raised and comes back as it was.
TEST(Platform, BellekKisitiDusukSiniriKorur) {
  KISIT_GEREKIR();
  std::uint64_t veri = 0;
  {
    std::ifstream f("/proc/self/status");
    for (std::string satir; std::getline(f, satir);)
      if (satir.rfind("VmData:", 0) == 0) veri = std::stoull(satir.substr(7)) * 1024;
  }
  ASSERT_GT(veri, 0u);
  rlimit ozgun{};
  ASSERT_EQ(getrlimit(RLIMIT_DATA, &ozgun), 0);
  const rlimit dusuk{static_cast<rlim_t>(veri + 2 * GiB), ozgun.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &dusuk), 0);
  {
    BellekKisiti k(4 * GiB);
    EXPECT_EQ(bellek_kisiti(), dusuk.rlim_cur);
  }
  EXPECT_EQ(bellek_kisiti(), dusuk.rlim_cur);
  {
    BellekKisiti k(GiB);
    EXPECT_LT(bellek_kisiti(), dusuk.rlim_cur);
  }
  EXPECT_EQ(bellek_kisiti(), dusuk.rlim_cur);
  ASSERT_EQ(setrlimit(RLIMIT_DATA, &ozgun), 0);
}
#endif

// A field of a /proc status text: at the start of a line, its whole name, the figure in bytes
// when given in kB.
TEST(Platform, DurumAlani) {
  const std::string durum =
      "Name:\tbench\nVmPeak:\t 9000 kB\nVmHWMx:\t 5 kB\nVmHWM:\t   1234 kB\n"
      "VmRSS:\t 1000 kB\nThreads:\t12\n xVmData: 1 kB\nVmStk:\t kB\nVmExe:\t7 kB";
  const struct {
    std::string_view alan;
    std::optional<std::uint64_t> beklenen;
  } durumlar[] = {
      {"VmHWM", 1234 * 1024}, {"VmPeak", 9000 * 1024},  {"VmRSS", 1000 * 1024},  {"Threads", 12},
      {"VmExe", 7 * 1024},    {"VmData", std::nullopt}, {"VmStk", std::nullopt}, {"VmSwap", std::nullopt},
      {"VmHW", std::nullopt}, {"Name", std::nullopt},
  };
  for (const auto& d : durumlar) EXPECT_EQ(durum_alani(durum, d.alan), d.beklenen) << d.alan;
  EXPECT_EQ(durum_alani("", "VmHWM"), std::nullopt);
}

// The peak covers memory touched and given back since, and is never below what is resident.
TEST(Platform, TepeYerlesikBellek) {
  constexpr std::size_t BOYUT = std::size_t{128} << 20;
  const std::uint64_t once = yerlesik_bellek();
  ASSERT_GT(once, 0u);
  {
    std::unique_ptr<char[]> blok(new char[BOYUT]);
    volatile char* sayfa = blok.get();  // every page written, which no optimizer may leave out
    for (std::size_t i = 0; i < BOYUT; i += 4096) sayfa[i] = 1;
  }
  // The resident size first: a page touched between the two readings raises both.
  const std::uint64_t simdi = yerlesik_bellek();
  const std::uint64_t tepe = tepe_yerlesik_bellek();
  EXPECT_GE(tepe, once + BOYUT * 9 / 10);
  EXPECT_GE(tepe, simdi);
#ifdef __linux__
  // Against the kernel's text read plainly.
  std::uint64_t hwm = 0;
  std::ifstream f("/proc/self/status");
  for (std::string satir; std::getline(f, satir);)
    if (satir.rfind("VmHWM:", 0) == 0) hwm = std::stoull(satir.substr(6)) * 1024;
  EXPECT_GE(hwm, tepe);
  EXPECT_LT(hwm - tepe, std::uint64_t{64} << 20);
#endif
}

// What each kind of opening does to a file already there (a working file is emptied like a new one).
TEST(Platform, YazmaDosyasiKipleri) {
  GeciciKlasor k;
  const fs::path yol = k / "dosya.bin";
  const std::pair<platform::YazmaDosyasi::Kip, std::string> durumlar[] = {
      {platform::YazmaDosyasi::Kip::yeni, "x"},
      {platform::YazmaDosyasi::Kip::ekle, "eskix"},
      {platform::YazmaDosyasi::Kip::kisa_omurlu, "x"},
  };
  for (const auto& [kip, beklenen] : durumlar) {
    { std::ofstream(yol, std::ios::binary) << "eski"; }
    platform::YazmaDosyasi f(yol, kip);
    f.yaz("x");
    f.kapat();
    EXPECT_EQ(GeciciKlasor::oku(yol), beklenen) << static_cast<int>(kip);
  }
  fs::remove(yol);
  platform::YazmaDosyasi f(yol, platform::YazmaDosyasi::Kip::kisa_omurlu);
  f.kapat();
  EXPECT_TRUE(fs::exists(yol));
}

// A copy of a file's bytes through the kernel, through reading and writing, and through a
// kernel that refuses or stops midway: the same bytes after what was written, a short count
// where the source ends, and a target opened for appending (which the kernel refuses) copied
// all the same.
TEST(Platform, Kopyala) {
  GeciciKlasor k;
  std::string kaynak_metni;
  for (int i = 0; i < 300000; ++i) kaynak_metni += static_cast<char>('a' + i % 26);
  const fs::path kaynak = k / "kaynak.bin";
  { std::ofstream(kaynak, std::ios::binary) << kaynak_metni; }
  for (auto kopya_kipi : test::KOPYA_KIPLERI) {
    for (auto kip : {platform::YazmaDosyasi::Kip::yeni, platform::YazmaDosyasi::Kip::ekle,
                     platform::YazmaDosyasi::Kip::kisa_omurlu}) {
      test::KopyaCagrisi cagri(kopya_kipi, 1000);
      const fs::path hedef = k / "hedef.bin";
      fs::remove(hedef);
      platform::OkumaDosyasi f(kaynak);
      {
        platform::YazmaDosyasi h(hedef, kip);
        h.yaz("ilk");
        EXPECT_EQ(platform::kopyala(f, 10, h, 250000), 250000);
        h.yaz("|");
        EXPECT_EQ(platform::kopyala(f, 299990, h, 100), 10);
        EXPECT_EQ(platform::kopyala(f, 400000, h, 5), 0);
        EXPECT_EQ(platform::kopyala(f, 0, h, 0), 0);
        h.diske_gonder();
        h.kapat();
      }
      EXPECT_EQ(GeciciKlasor::oku(hedef), "ilk" + kaynak_metni.substr(10, 250000) + "|" + kaynak_metni.substr(299990))
          << test::KopyaCagrisi::ad(kopya_kipi) << " " << static_cast<int>(kip);
#ifdef __linux__
      // A refusal is remembered for the target: the kernel is not asked again.
      if (kopya_kipi != test::KopyaCagrisi::Kip::gercek) {
        EXPECT_LE(cagri.sayi(), 2) << test::KopyaCagrisi::ad(kopya_kipi);
      }
#endif
    }
  }
}

}  // namespace
}  // namespace orvantis::platform
