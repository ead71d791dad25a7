/*
 * Checks how a path is mapped for the packaged program: without a package there is no family name
 * and paths pass unchanged. A path is split into its parts under a folder by Windows rules,
 * ignoring case and separator style. A path under the local folder is redirected to the package's
 * LocalCache copy only when that copy exists on disk.
 */
#include "orvantis/sistem/paket.h"

#include <gtest/gtest.h>

#include "ortak/gecici_klasor.h"

namespace orvantis::paket {
namespace {

namespace fs = std::filesystem;
using Parcalar = std::optional<std::vector<std::string>>;

// On Windows the body is empty, since the result there depends on how the test itself was started.
TEST(Paket, PaketsizAileAdiYokVeYolAyniKalir) {
#ifndef _WIN32
  EXPECT_EQ(aile_adi(), std::nullopt);
  EXPECT_EQ(disaridan_yol("/a/b"), fs::path("/a/b"));
#endif
}

TEST(Paket, WindowsYolKurallari) {
  const std::string yerel = "C:\\Users\\Ömer\\AppData\\Local";
  struct Durum {
    std::string yol;
    std::string klasor;
    Parcalar beklenen;
  };
  const std::vector<Durum> durumlar = {
      {yerel + "\\Orvantis\\gunluk", yerel, std::vector<std::string>{"Orvantis", "gunluk"}},
      {"c:/users/ömer/appdata/LOCAL/Orvantis", yerel, std::vector<std::string>{"Orvantis"}},
      {"C:\\USERS\\ÖMER\\AppData\\Local\\x", yerel, std::vector<std::string>{"x"}},
      {yerel, yerel, std::vector<std::string>{}},
      {yerel + "\\", yerel, std::vector<std::string>{}},
      {yerel + "\\.\\a", yerel, std::vector<std::string>{"a"}},
      {"D:\\Users\\Ömer\\AppData\\Local\\x", yerel, std::nullopt},
      {"C:\\Users\\Ömer\\AppData\\Localx\\y", yerel, std::nullopt},
      {"C:\\Users\\Ömer", yerel, std::nullopt},
      {"\\\\sunucu\\pay\\Local\\a", "\\\\SUNUCU\\Pay\\local", std::vector<std::string>{"a"}},
      {"\\\\sunucu\\pay2\\Local\\a", "\\\\sunucu\\pay\\Local", std::nullopt},
      {"C:\\x", "", std::nullopt},
      {"\\x", "", std::nullopt},
      {"x\\y", "", std::vector<std::string>{"x", "y"}},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(altindaki_parcalar(d.yol, d.klasor), d.beklenen) << d.yol << " | " << d.klasor;
}

TEST(Paket, IkizVarsaOnuVerir) {
  test::GeciciKlasor k;
  const std::string yerel = k.yol().string();
  const fs::path gunluk = k / "Orvantis" / "gunluk";
  fs::create_directories(gunluk);
  const std::string aile = "Tessarwind.Orvantis_abc123";
  // The twin is the package folder, then LocalCache\Local, then the parts under the local folder:
  // for k/Orvantis/gunluk the parts are {"Orvantis", "gunluk"}.
  const fs::path ikiz = k / "Packages" / aile / "LocalCache" / "Local" / "Orvantis" / "gunluk";

  // No twin (the data folder existed before the package): the input comes back.
  EXPECT_EQ(disaridan_yol(gunluk, aile, yerel), gunluk);
  fs::create_directories(ikiz);
  // Once the twin exists the path is redirected; without a family name or a local folder it never
  // is.
  EXPECT_EQ(disaridan_yol(gunluk, aile, yerel), ikiz);
  EXPECT_EQ(disaridan_yol(gunluk, std::nullopt, yerel), gunluk);
  EXPECT_EQ(disaridan_yol(gunluk, aile, ""), gunluk);
  // The local folder itself has no parts, so it maps to the LocalCache\Local root.
  EXPECT_EQ(disaridan_yol(k.yol(), aile, yerel), k / "Packages" / aile / "LocalCache" / "Local");
  EXPECT_EQ(disaridan_yol("/baska/yer", aile, yerel), fs::path("/baska/yer"));
}

}  // namespace
}  // namespace orvantis::paket
