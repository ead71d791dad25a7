/*
 * Tests the data paths derived from LOCALAPPDATA or the home folder, the creation of a folder tree
 * and the clearing of the temporary folder. The fixture points LOCALAPPDATA at a fresh temporary
 * folder for each test, so every path lands inside it. gecici_temizle empties the temporary folder
 * but keeps the folder itself and returns a count of entries left behind. When given an error code
 * pointer, it reports a failure to list the folder there instead of throwing.
 */
#include "orvantis/yollar.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/wine.h"

namespace orvantis::yollar {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

class YollarTest : public ::testing::Test {
 protected:
  // Runs before each test, so every path function reads the temporary folder set here.
  void SetUp() override { setenv("LOCALAPPDATA", veri.yol().c_str(), 1); }
  GeciciKlasor veri;
  // Depends on veri, which is declared first and so is initialised first.
  fs::path gecici = veri / "Orvantis" / "gecici";
};

TEST_F(YollarTest, YollarVeriKlasorundenHesaplanirHicbirSeyYaratilmaz) {
  EXPECT_EQ(veri_klasoru(), veri / "Orvantis");
  EXPECT_EQ(gunluk_klasoru(), veri / "Orvantis" / "gunluk");
  EXPECT_EQ(ayarlar_dosyasi(), veri / "Orvantis" / "ayarlar.json");
  EXPECT_EQ(gecici_klasoru(), gecici);
  // Computing the paths must not create any of them.
  EXPECT_FALSE(fs::exists(veri / "Orvantis"));
}

TEST_F(YollarTest, YerelVeriBosVeyaYoksaEvKlasoru) {
#ifdef _WIN32
  const wchar_t* deger = _wgetenv(L"USERPROFILE");
#else
  const char* deger = std::getenv("HOME");
#endif
  ASSERT_NE(deger, nullptr);
  // Copied at once: changing the environment may move the text the pointer shows.
  const fs::path ev(deger);
  // An empty LOCALAPPDATA and an unset one, with XDG_DATA_HOME also unset, must both fall back to
  // the platform's data folder under home.
  for (bool bos : {true, false}) {
    if (bos)
      setenv("LOCALAPPDATA", "", 1);
    else
      unsetenv("LOCALAPPDATA");
    unsetenv("XDG_DATA_HOME");
#ifdef _WIN32
    EXPECT_EQ(veri_klasoru(), ev / "AppData" / "Local" / "Orvantis");
#else
    EXPECT_EQ(veri_klasoru(), ev / ".local" / "share" / "Orvantis");
#endif
  }
}

TEST_F(YollarTest, Hazirla) {
  const fs::path derin = veri / "a" / "b" / "c";
  EXPECT_EQ(hazirla(derin), derin);
  EXPECT_TRUE(fs::is_directory(derin));
  EXPECT_EQ(hazirla(derin), derin);  // existing: no error
  veri.yaz("dosya", "x");
  // A path that is a file, or that lies below a file, cannot be made a folder and throws.
  EXPECT_THROW(hazirla(veri / "dosya"), std::system_error);
  EXPECT_THROW(hazirla(veri / "dosya" / "alt"), std::system_error);
}

TEST_F(YollarTest, GeciciYoksaVeyaBossaSifir) {
  // A missing temporary folder counts as nothing to clear and is not created.
  EXPECT_EQ(gecici_temizle(), 0);
  EXPECT_FALSE(fs::exists(gecici));
  fs::create_directories(gecici);
  EXPECT_EQ(gecici_temizle(), 0);
  EXPECT_TRUE(fs::is_directory(gecici));
}

TEST_F(YollarTest, GeciciHerSeyiSilerKlasorKalir) {
  fs::create_directories(gecici / "kova_1" / "alt");
  veri.yaz("Orvantis/gecici/utf8_a.csv", "x");
  veri.yaz("Orvantis/gecici/.gizli", "x");
  veri.yaz("Orvantis/gecici/kova_1/alt/p", "x");
  EXPECT_EQ(gecici_temizle(), 0);
  EXPECT_TRUE(fs::is_directory(gecici));
  EXPECT_TRUE(fs::is_empty(gecici));
}

TEST_F(YollarTest, BaglantilarIzlenmez) {
  WINE_ALTINDA_ATLA("no symbolic links");
  fs::create_directories(gecici);
  fs::create_directories(veri / "disarida" / "klasor");
  veri.yaz("disarida/dosya", "korunur");
  veri.yaz("disarida/klasor/ic", "korunur");
  fs::create_symlink(veri / "disarida" / "dosya", gecici / "dosyaya");
  fs::create_directory_symlink(veri / "disarida" / "klasor", gecici / "klasore");
  fs::create_directories(gecici / "alt");
  fs::create_directory_symlink(veri / "disarida" / "klasor", gecici / "alt" / "icteki");
  fs::create_symlink(veri / "yok", gecici / "kopuk");
  // A link to a folder stays and counts; other links go as links alone.
  EXPECT_EQ(gecici_temizle(), 1);
  EXPECT_TRUE(fs::is_symlink(gecici / "klasore"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(gecici / "dosyaya")));
  // A folder link nested in a subfolder is removed along with that subfolder; only the top-level
  // folder link is left and counted.
  EXPECT_FALSE(fs::exists(gecici / "alt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(gecici / "kopuk")));
  // The targets of every link are left untouched.
  EXPECT_EQ(GeciciKlasor::oku(veri / "disarida" / "dosya"), "korunur");
  EXPECT_EQ(GeciciKlasor::oku(veri / "disarida" / "klasor" / "ic"), "korunur");
}

TEST_F(YollarTest, GeciciListelenemezseSayilirAmaFirlatmaz) {
  fs::create_directories(veri / "Orvantis");
  veri.yaz("Orvantis/gecici", "bir dosya");
  std::error_code hata;
  int kalan = -1;
  // The temporary path is a file here: the failure is reported through hata and counted as one
  // without throwing, and the file is left in place.
  EXPECT_NO_THROW(kalan = gecici_temizle(&hata));
  EXPECT_EQ(kalan, 1);
  EXPECT_TRUE(hata);
  EXPECT_TRUE(fs::exists(veri / "Orvantis" / "gecici"));
}

TEST_F(YollarTest, SilinemeyenlerSayilir) {
#ifndef _WIN32
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
#endif
  fs::create_directories(gecici / "kilitli" / "ic");
  fs::create_directories(gecici / "kilitli_alt");
  veri.yaz("Orvantis/gecici/kilitli/ic/a", "x");
  veri.yaz("Orvantis/gecici/kilitli/b", "x");
  veri.yaz("Orvantis/gecici/silinir", "x");
  // a cannot go, so neither can ic; kilitli stays, partly emptied. Linux: no write permission
  // on ic. Windows: a is open (the C runtime does not share deletion), as another instance's
  // working file would be.
#ifdef _WIN32
  std::ifstream acik(gecici / "kilitli" / "ic" / "a");
  ASSERT_TRUE(acik.is_open());
#else
  fs::permissions(gecici / "kilitli" / "ic", fs::perms::owner_read | fs::perms::owner_exec);
#endif
  // Only kilitli remains and is counted once; its deletable b, silinir and the empty kilitli_alt
  // are removed.
  EXPECT_EQ(gecici_temizle(), 1);
  EXPECT_TRUE(fs::exists(gecici / "kilitli" / "ic" / "a"));
  EXPECT_FALSE(fs::exists(gecici / "kilitli" / "b"));
  EXPECT_FALSE(fs::exists(gecici / "silinir"));
  EXPECT_FALSE(fs::exists(gecici / "kilitli_alt"));
#ifndef _WIN32
  // Restores write permission so the temporary folder can be removed after the test.
  fs::permissions(gecici / "kilitli" / "ic", fs::perms::owner_all);
#endif
}

}  // namespace
}  // namespace orvantis::yollar
