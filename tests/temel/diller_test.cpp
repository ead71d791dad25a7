/*
 * Checks translation lookup from a folder of <code>.json files: the text comes from the active
 * language, then English, then the key itself. It also covers placeholder filling, singular forms,
 * the list of languages, detection of the system language, the strict UTF-8 check, and the shipped
 * language files. The fixture points the folder at a temporary one holding a broad en.json and a
 * partial tr.json, and the tests show a file is read only when its language is needed, with a
 * failed read tried again later.
 */
#include "orvantis/diller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/sistem_dili.h"

namespace orvantis::diller {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

class DillerTest : public ::testing::Test {
 protected:
  // The folder is set before the reset; the files are written afterwards, which works because they
  // are read only on use.
  void SetUp() override {
    klasor_ayarla(k.yol());
    sifirla();
    k.yaz("en.json", R"({"dil.ad": "English", "ortak": "common", "yalniz_en": "only english",
      "bos": "", "yok_deger": "from english", "sayi": 5,
      "iki": "{n} of {ad}", "tek": "name {ad}", "cift": "{{ad}} {ad}", "kapanis": "a } {ad}",
      "acik": "a {ad", "konum": "{0} {ad}", "adsiz": "{} {ad}", "bicimli": "{ad:>5}",
      "sayili": "{n} rows"})");
    k.yaz("tr.json", R"({"dil.ad": "Türkçe", "ortak": "ortak", "yok_deger": null, "bos": ""})");
  }
  void TearDown() override {
    klasor_ayarla(std::nullopt);
    sifirla();
  }
  GeciciKlasor k;
};

TEST_F(DillerTest, GeriDusus) {
  // After a reset the active language is "en" until ayarla_dil changes it.
  EXPECT_EQ(aktif_dil(), "en");
  ayarla_dil("tr");
  EXPECT_EQ(aktif_dil(), "tr");
  EXPECT_EQ(D("ortak"), "ortak");
  EXPECT_EQ(D("yalniz_en"), "only english");
  // A null value or a number counts as absent and falls through to English, while an empty string
  // counts as found. A key found nowhere comes back unfilled.
  EXPECT_EQ(D("yok_deger"), "from english");  // null counts as absent
  EXPECT_EQ(D("bos"), "");                    // an empty text is found
  EXPECT_EQ(D("sayi"), "sayi");               // a number is no text
  EXPECT_EQ(D("hic.yok", {{"n", 1}}), "hic.yok");
}

TEST_F(DillerTest, IngilizceEtkinkenTurkceDosyaHicOkunmaz) {
  // The broken tr.json is never read while English is active. After it is repaired, switching to
  // tr reads it fresh, which shows no earlier read was cached.
  k.yaz("tr.json", "bozuk {");
  EXPECT_EQ(D("hic.yok"), "hic.yok");
  EXPECT_EQ(D("ortak"), "common");
  // Were tr read and cached, a repaired file would not be seen; it is read only now.
  k.yaz("tr.json", R"({"ortak": "ortak"})");
  ayarla_dil("tr");
  EXPECT_EQ(D("ortak"), "ortak");
}

TEST_F(DillerTest, Doldurma) {
  struct Durum {
    const char* anahtar;
    Alanlar alanlar;
    std::string beklenen;
  };
  // Placeholders are filled only when every {name} in the text has a field; extra fields are
  // ignored, and "{{" and "}}" become single braces. A stray "}", an unclosed "{", positional or
  // empty braces, or a format spec make D return the text unchanged, even when a field named "0"
  // is given.
  const std::vector<Durum> durumlar = {
      {"tek", {}, "name {ad}"},
      {"tek", {{"ad", "x"}}, "name x"},
      {"tek", {{"ad", "x"}, {"fazla", 3}}, "name x"},
      {"iki", {{"ad", "x"}}, "{n} of {ad}"},  // one field missing: nothing is filled
      {"iki", {{"ad", "x"}, {"n", -12}}, "-12 of x"},
      {"cift", {}, "{{ad}} {ad}"},
      {"cift", {{"ad", "x"}}, "{ad} x"},
      {"kapanis", {{"ad", "x"}}, "a } {ad}"},
      {"acik", {{"ad", "x"}}, "a {ad"},
      {"konum", {{"ad", "x"}, {"0", "y"}}, "{0} {ad}"},
      {"adsiz", {{"ad", "x"}}, "{} {ad}"},
      {"bicimli", {{"ad", "x"}}, "{ad:>5}"},
      {"sayili", {{"n", std::uint64_t{1234567}}}, "1234567 rows"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(D(d.anahtar, d.alanlar), d.beklenen) << d.anahtar;
}

// The singular form comes only from the language that gives the text.
TEST_F(DillerTest, SayiliMetinTekilBicimi) {
  // When n is 1, D_sayili uses key + ".tek" from the same language that gave the base text.
  // Turkish lacks "satir.tek", so it gives "1 satır", and it lacks "kayit", so English gives both
  // forms. Counts of 0, 2 and -1 use the plural.
  k.yaz("en.json", R"({"satir": "{n} rows", "satir.tek": "{n} row", "kayit": "{n} records in {ad}",
      "kayit.tek": "one record in {ad}"})");
  k.yaz("tr.json", R"({"satir": "{n} satır"})");
  const struct {
    const char* dil;
    const char* anahtar;
    std::int64_t n;
    const char* beklenen;
  } durumlar[] = {
      {"en", "satir", 1, "1 row"},           {"en", "satir", 0, "0 rows"},
      {"en", "satir", 2, "2 rows"},          {"en", "satir", -1, "-1 rows"},
      {"en", "kayit", 1, "one record in a"}, {"en", "kayit", 11, "11 records in a"},
      {"tr", "satir", 1, "1 satır"},         {"tr", "satir", 3, "3 satır"},
      {"tr", "kayit", 1, "one record in a"},  // English gives the text, so its singular too
      {"en", "hic.yok", 1, "hic.yok"},
  };
  for (const auto& d : durumlar) {
    ayarla_dil(d.dil);
    EXPECT_EQ(D_sayili(d.anahtar, d.n, {{"n", d.n}, {"ad", "a"}}), d.beklenen) << d.dil << " " << d.n;
  }
}

TEST_F(DillerTest, AyarlaDil) {
  // A code is accepted only as the exact lowercase name of an existing file. Anything else
  // switches to "en" instead of keeping the previous "tr".
  for (const char* dil : {"de", "TR", "Tr", "", "tr "}) {
    ayarla_dil("tr");
    ayarla_dil(dil);
    EXPECT_EQ(aktif_dil(), "en") << dil;
  }
}

TEST_F(DillerTest, MevcutDillerVeDilAdi) {
  // Listed codes are the stems of .json files, sorted, including the dotted stem "a.b". "de.JSON"
  // is listed only on Windows, and not.txt never is. dil_adi reads "dil.ad" and falls back to the
  // code.
  k.yaz("de.JSON", "{}");
  k.yaz("not.txt", "{}");
  k.yaz("a.b.json", "{}");
#ifdef _WIN32
  EXPECT_EQ(mevcut_diller(), (std::vector<std::string>{"a.b", "de", "en", "tr"}));
#else
  EXPECT_EQ(mevcut_diller(), (std::vector<std::string>{"a.b", "en", "tr"}));
#endif
  EXPECT_EQ(dil_adi("tr"), "Türkçe");
  EXPECT_EQ(dil_adi("en"), "English");
  EXPECT_EQ(dil_adi("xx"), "xx");
  EXPECT_EQ(dil_adi("a.b"), "a.b");
  // With a missing folder the list is empty, tr cannot be chosen, and D returns the key.
  klasor_ayarla(k / "yok");
  EXPECT_TRUE(mevcut_diller().empty());
  ayarla_dil("tr");
  EXPECT_EQ(aktif_dil(), "en");
  EXPECT_EQ(D("ortak"), "ortak");  // no files at all: the key
}

TEST_F(DillerTest, KullanilamayanDosyaYokSayilirVeYenidenDenenir) {
  // A BOM, a non-object, invalid UTF-8 and truncated JSON each make the file unusable, so lookups
  // fall back to English. The next lookup reads the file again and sees the repair without a
  // reset.
  for (std::string bozuk : {std::string("\xEF\xBB\xBF{\"ortak\": \"bom\"}"), std::string("[1]"),
                            std::string("{\"ortak\": \"\xC0\x80\"}"), std::string("{\"ortak\": ")}) {
    sifirla();
    k.yaz("tr.json", bozuk);
    ayarla_dil("tr");
    EXPECT_EQ(D("ortak"), "common");
    k.yaz("tr.json", R"({"ortak": "onarildi"})");
    EXPECT_EQ(D("ortak"), "onarildi");
  }
}

TEST_F(DillerTest, KlasorOlanDilDosyasiYokSayilir) {
  fs::remove(k / "tr.json");
  // A folder named tr.json is skipped like a missing file: the text comes from English and the
  // name is the code.
  fs::create_directories(k / "tr.json");
  ayarla_dil("tr");
  EXPECT_EQ(D("ortak"), "common");
  EXPECT_EQ(dil_adi("tr"), "tr");
}

TEST_F(DillerTest, SistemDili) {
  struct Durum {
    const char* yerel;    // the locale on Linux
    const char* windows;  // the user's interface language on Windows
    const char* beklenen;
  };
  // The detected system language is used only if its file exists; German, Japanese and the C
  // locale give "en".
  for (Durum d : {Durum{"tr_TR.UTF-8", "tr", "tr"}, Durum{"de_DE.UTF-8", "de", "en"},
                  Durum{"en_US.UTF-8", "en", "en"}, Durum{"C", "ja", "en"}}) {
    test::sistem_dilini_ayarla(d.yerel, d.windows);
    EXPECT_EQ(sistem_dili(), d.beklenen) << d.yerel;
  }
  // Without tr.json even a Turkish system falls back to "en".
  fs::remove(k / "tr.json");
  test::sistem_dilini_ayarla("tr_TR.UTF-8", "tr");
  EXPECT_EQ(sistem_dili(), "en");
  test::sistem_dilini_birak();
}

TEST(Utf8, Kesin) {
  // A table of well-formed and malformed byte sequences checked against utf8_gecerli, with the
  // empty string counted as valid.
  const std::vector<std::pair<std::string, bool>> durumlar = {{"", true},
                                                              {"abc", true},
                                                              {"ç\xC4\xB1", true},
                                                              {"\xF0\x9F\x98\x80", true},
                                                              {"\xC0\x80", false},
                                                              {"\xC1\xBF", false},
                                                              {"\xE0\x80\x80", false},
                                                              {"\xED\xA0\x80", false},
                                                              {"\xF0\x80\x80\x80", false},
                                                              {"\xF4\x90\x80\x80", false},
                                                              {"\xF5\x80\x80\x80", false},
                                                              {"\xE2\x82", false},
                                                              {"\xE2\x82\x41", false},
                                                              {"\x80", false},
                                                              {"\xEF\xBF\xBF", true}};
  for (auto& [b, beklenen] : durumlar) EXPECT_EQ(utf8_gecerli(b), beklenen) << testing::PrintToString(b);
}

// The shipped language files: valid, English and Turkish with exactly the same keys.
TEST(DilDosyalari, TurkceVeIngilizceAyniAnahtarlar) {
  // ORVANTIS_KAYNAK is the source root, so the files checked are the shipped ones rather than
  // temporary ones.
  const fs::path kaynak = fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller";
  std::map<std::string, std::set<std::string>> anahtarlar;
  for (const char* dil : {"tr", "en"}) {
    std::string b = GeciciKlasor::oku(kaynak / (std::string(dil) + ".json"));
    ASSERT_TRUE(utf8_gecerli(b)) << dil;
    ASSERT_FALSE(b.starts_with("\xEF\xBB\xBF")) << dil;
    auto j = nlohmann::json::parse(b);
    ASSERT_TRUE(j.is_object());
    for (auto& [a, v] : j.items()) {
      EXPECT_TRUE(v.is_string()) << dil << " " << a;
      // Keys may use only lowercase ASCII letters, digits, dots and underscores.
      for (char c : a) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_') << a;
      anahtarlar[dil].insert(a);
    }
  }
  EXPECT_EQ(anahtarlar["tr"], anahtarlar["en"]);
  // Other languages may lack keys but add none.
  for (auto& e : fs::directory_iterator(kaynak)) {
    if (e.path().extension() != ".json") continue;
    auto j = nlohmann::json::parse(GeciciKlasor::oku(e.path()));
    for (auto& [a, v] : j.items()) EXPECT_TRUE(anahtarlar["en"].count(a)) << e.path().filename() << " " << a;
  }
  // dil_adi is checked against the shipped folder, then the override is cleared so later tests
  // fall back to the default folder.
  klasor_ayarla(kaynak);
  EXPECT_EQ(dil_adi("tr"), "Türkçe");
  EXPECT_EQ(dil_adi("en"), "English");
  klasor_ayarla(std::nullopt);
}

}  // namespace
}  // namespace orvantis::diller
