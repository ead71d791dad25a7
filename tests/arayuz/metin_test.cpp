// The data these windows ship: every text key in both language files with the fields its callers
// fill, and every help topic's page in both languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "orvantis/arayuz/yardim_penceresi.h"

namespace {

// Parses the whole language file for the given code from ORVANTIS_KAYNAK/orvantis/diller. If the
// file is absent, the stream is empty and parse throws, so the test stops here rather than
// comparing against an empty object.
nlohmann::json dil_dosyasi(const char* dil) {
  std::ifstream f(std::filesystem::path(ORVANTIS_KAYNAK) / "orvantis" / "diller" / (std::string(dil) + ".json"));
  return nlohmann::json::parse(f);
}

// Each key is checked in both "en" and "tr". When alan is set, it is the placeholder a caller
// fills, such as "{surum}", and it must appear literally in that language's text.
TEST(Metinler, AnahtarlarIkiDildeVeAlanlariyla) {
  const struct {
    const char* anahtar;
    const char* alan;
  } anahtarlar[] = {
      {"is.iptal", nullptr},
      {"ayarlar.baslik", nullptr},
      {"ayarlar.gorunum", nullptr},
      {"ayarlar.dil", nullptr},
      {"ayarlar.dil_sistem", nullptr},
      {"ayarlar.dil_yeniden", nullptr},
      {"ayarlar.tema", nullptr},
      {"ayarlar.tema_sistem", nullptr},
      {"ayarlar.tema_acik", nullptr},
      {"ayarlar.tema_koyu", nullptr},
      {"dugme.kapat", nullptr},
      {"yardim.baslik", "{ad}"},
      {"yardim.konular", nullptr},
      {"yardim.icerik", nullptr},
      {"hakkinda.baslik", "{ad}"},
      {"uygulama.slogan", nullptr},
      {"hakkinda.surum", "{surum}"},
      {"hakkinda.telif", "{yil}"},
      {"hakkinda.destek_erisim", "{eposta}"},
      {"hakkinda.gizlilik", nullptr},
      {"hakkinda.lisanslar", nullptr},
      {"hakkinda.gizlilik_cumle", nullptr},
      {"hakkinda.log_ac", nullptr},
  };
  for (const char* dil : {"en", "tr"}) {
    const auto j = dil_dosyasi(dil);
    for (const auto& a : anahtarlar) {
      // This must be an ASSERT: j is const, and reading a missing key through operator[] on a
      // const json is undefined, so the lookup below cannot run for an absent key.
      ASSERT_TRUE(j.contains(a.anahtar)) << dil << " " << a.anahtar;
      // Converting to std::string throws if a translator left a number, array or object as the
      // value, so a wrong type fails the test as well.
      const std::string metin = j[a.anahtar];
      EXPECT_FALSE(metin.empty()) << dil << " " << a.anahtar;
      if (a.alan) {
        EXPECT_NE(metin.find(a.alan), std::string::npos) << dil << " " << a.anahtar;
      }
    }
    // Topic title keys come from the same KONULAR table the help window reads, so a topic added
    // without its text in a language fails here.
    for (const auto& k : orvantis::yardim_penceresi::KONULAR)
      EXPECT_TRUE(j.contains(std::string(k.baslik_anahtari))) << dil << " " << k.baslik_anahtari;
  }
}

// A singular form stands beside its text and fills no field the text lacks.
TEST(Metinler, TekilBicimlerinMetniVar) {
  // Collects every "{...}" span of a text: "{n} rows in {ad}" gives the set {"{n}", "{ad}"}, and a
  // field used twice counts once.
  const auto alanlar = [](const std::string& metin) {
    std::set<std::string> o;
    for (std::size_t i = metin.find('{'); i != std::string::npos; i = metin.find('{', i + 1))
      o.insert(metin.substr(i, metin.find('}', i) - i + 1));
    return o;
  };
  int tekil = 0;
  for (const char* dil : {"en", "tr"}) {
    const auto j = dil_dosyasi(dil);
    for (const auto& [anahtar, deger] : j.items()) {
      // A singular form is a key ending in ".tek". Its base key is the name minus those four
      // characters, e.g. "sql.sonuc.tek" becomes "sql.sonuc".
      if (!anahtar.ends_with(".tek")) continue;
      ++tekil;
      const std::string taban = anahtar.substr(0, anahtar.size() - 4);
      ASSERT_TRUE(j.contains(taban)) << dil << " " << anahtar;
      const auto fazla = alanlar(deger.get<std::string>());
      const auto var = alanlar(j[taban].get<std::string>());
      // The check runs one way only: every field of the singular must also be in the base text,
      // while the base may use fields the singular leaves out.
      for (const auto& a : fazla) EXPECT_TRUE(var.count(a)) << dil << " " << anahtar << " " << a;
    }
  }
  // The count spans both languages, so the test fails when no singular form exists at all instead
  // of passing with nothing checked.
  EXPECT_GT(tekil, 0);
}

TEST(Metinler, HerKonununIkiDildeSayfasiVar) {
  const auto kok = std::filesystem::path(ORVANTIS_KAYNAK) / "orvantis" / "yardim";
  for (const char* dil : {"en", "tr"})
    for (const auto& k : orvantis::yardim_penceresi::KONULAR) {
      // A topic's page is yardim/<dil>/<kok>.md. Its first line must be a level-one Markdown
      // heading; an empty file leaves ilk empty and fails starts_with.
      const auto yol = kok / dil / (std::string(k.kok) + ".md");
      ASSERT_TRUE(std::filesystem::exists(yol)) << yol;
      std::ifstream f(yol);
      std::string ilk;
      std::getline(f, ilk);
      EXPECT_TRUE(ilk.starts_with("# ")) << yol;
    }
}

}  // namespace
