#include "orvantis/platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "ortak/gecici_klasor.h"
#include "ortak/kopya_cagrisi.h"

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
#endif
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
    for (auto kip : {platform::YazmaDosyasi::Kip::yeni, platform::YazmaDosyasi::Kip::ekle}) {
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
