#pragma once
// What the tests of an open document share: a data folder of the test program's own (so that
// its temporary folder shows only what these documents leave), the entries left there, the log
// and a large file in Windows-1254, generated once.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "orvantis/gunluk.h"
#include "orvantis/yollar.h"

namespace orvantis::test {

inline const std::filesystem::path& veri_klasoru() {
  static const std::filesystem::path yol = [] {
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
[[maybe_unused]] inline ::testing::Environment* const veri_ortami =
    ::testing::AddGlobalTestEnvironment(new VeriOrtami);

// The names in the temporary folder that begin with `on_ek`.
inline std::vector<std::string> gecici_girdiler(std::string_view on_ek) {
  std::vector<std::string> adlar;
  std::error_code e;
  for (const auto& g : std::filesystem::directory_iterator(yollar::gecici_klasoru(), e)) {
    const std::string ad = g.path().filename().string();
    if (ad.rfind(on_ek, 0) == 0) adlar.push_back(ad);
  }
  return adlar;
}

inline std::string gunluk_metni() { return GeciciKlasor::oku(yollar::gunluk_klasoru() / "orvantis.log"); }

// About 24 MB of "id;ad;tutar" records, names in Windows-1254 (ı is FD), generated once.
inline const std::filesystem::path& buyuk_dosya() {
  static GeciciKlasor k;
  static const std::filesystem::path yol = [] {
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

// The small file most cases read: a blank record among four.
inline constexpr const char* KUCUK = "id;ad;tutar\n1;elma;3\n2;armut;1\n\n3;kiraz;2\n4;elma;5\n";
// The file of the search cases.
inline constexpr const char* ARAMA = "id;a;b\n1;x;y\n2;x;y\n3;x;hedef\n4;x;y\n5;hedef;y\n6;x;y\n";

}  // namespace orvantis::test
