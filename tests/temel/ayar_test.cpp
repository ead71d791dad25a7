/*
 * Checks how settings are read from the data folder's Orvantis/ayarlar.json, validated key by key
 * against their defaults, written back in a fixed JSON layout, and how the recent-files list is
 * kept. Each test starts in a fresh temporary folder that LOCALAPPDATA points to, with the log
 * closed, Turkish as the system language, and a language folder holding tr and en. Module state is
 * reset before and after each test. Warnings are checked by scanning the log that gunluk writes
 * under the same data folder, so the log must be closed whenever that folder is rebuilt.
 */
#include "orvantis/ayar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/sistem_dili.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"

namespace orvantis::ayar {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;
using Liste = std::vector<std::string>;

class AyarTest : public ::testing::Test {
 protected:
  // The log is closed first so its next line opens under the new LOCALAPPDATA. The language files
  // exist before both resets so that the "dil" setting can be checked against them.
  void SetUp() override {
    gunluk::kapat();
    setenv("LOCALAPPDATA", veri.yol().c_str(), 1);
    test::sistem_dilini_ayarla("tr_TR.UTF-8", "tr");
    fs::create_directories(dil_klasoru);
    veri.yaz("diller/tr.json", R"({"dil.ad": "Türkçe"})");
    veri.yaz("diller/en.json", R"({"dil.ad": "English"})");
    diller::klasor_ayarla(dil_klasoru);
    diller::sifirla();
    sifirla();
  }
  // Undoes SetUp: the language folder and system language overrides are cleared and the log is
  // closed, so nothing carries over to the next test or holds the temporary folder open.
  void TearDown() override {
    sifirla();
    diller::klasor_ayarla(std::nullopt);
    diller::sifirla();
    test::sistem_dilini_birak();
    gunluk::kapat();
  }

  // Writes raw text as the settings file without resetting the module. This works because tests
  // call it after a reset and before the first query, which is when the file is read.
  void dosya(std::string_view icerik) {
    fs::create_directories(veri / "Orvantis");
    veri.yaz("Orvantis/ayarlar.json", icerik);
  }
  std::string dosya_metni() const { return GeciciKlasor::oku(ayarlar); }

  // The messages of the log's WARNING lines so far.
  std::vector<std::string> uyarilar() const {
    std::vector<std::string> v;
    std::istringstream s(GeciciKlasor::oku(veri / "Orvantis" / "gunluk" / "orvantis.log"));
    const std::string isaret = " WARNING orvantis: ";
    for (std::string l; std::getline(s, l);) {
#ifdef _WIN32
      // The log's lines end in CR LF there.
      if (!l.empty() && l.back() == '\r') l.pop_back();
#endif
      // For a line ending in " WARNING orvantis: ayar gecersiz, varsayilan kullanildi: tema", the
      // part kept is "ayar gecersiz, varsayilan kullanildi: tema".
      if (auto k = l.find(isaret); k != std::string::npos) v.push_back(l.substr(k + isaret.size()));
    }
    return v;
  }

  // Declared before the two paths below because their initializers read it.
  GeciciKlasor veri;
  fs::path dil_klasoru = veri / "diller";
  fs::path ayarlar = veri / "Orvantis" / "ayarlar.json";
};

// With no file, every key takes its default and an unknown key gives an empty Deger. Loading also
// applies the system language, and reading never creates the file.
TEST_F(AyarTest, DosyaYoksaVarsayilanlarUyarisizVeSistemDili) {
  EXPECT_EQ(get("tema"), Deger(std::string("sistem")));
  EXPECT_EQ(get("son_dosyalar"), Deger(Liste{}));
  EXPECT_EQ(get("dil"), Deger());
  EXPECT_EQ(get("pencere"), Deger());
  EXPECT_EQ(get("baska"), Deger());
  EXPECT_TRUE(uyarilar().empty());
  EXPECT_EQ(diller::aktif_dil(), "tr");
  EXPECT_FALSE(fs::exists(ayarlar));
}

TEST_F(AyarTest, OkunamayanDosyaTekUyari) {
  const std::vector<std::pair<std::string, std::string>> durumlar = {
      {"[1, 2]", "type_error"},
      {"\xEF\xBB\xBF{\"tema\": \"koyu\"}", "parse_error"},
      {"{\"tema\": \"koyu\", \"pencere\": \"\xFF\"}", "encoding_error"},
      {"{\"tema\": ", "parse_error"},
      {"", "parse_error"},
      {"", "system_error"},  // the name is a folder
  };
  // Each case closes the log, removes the folder and resets, so exactly one warning per unreadable
  // form is expected. The cases show that a leading BOM is a parse_error and an empty file is too.
  for (auto& [icerik, tur] : durumlar) {
    gunluk::kapat();
    fs::remove_all(veri / "Orvantis");
    sifirla();
    // A folder at the file's path makes the read itself fail, which gives system_error rather than
    // a parse error.
    if (tur == "system_error")
      fs::create_directories(ayarlar);
    else
      dosya(icerik);
    EXPECT_EQ(metin("tema"), "sistem");
    EXPECT_EQ(uyarilar(), Liste{"ayar dosyasi okunamadi (" + tur + "), varsayilana donuldu"}) << icerik;
    if (tur != "system_error") {
      EXPECT_EQ(dosya_metni(), icerik);  // untouched until the next change
    }
  }
}

TEST_F(AyarTest, GecersizDegerlerSiraylaUyarilir) {
  // The file lists son_dosyalar first, yet warnings come in the order tema, pencere, son_dosyalar.
  // The "KOYU" case shows values are case-sensitive, and a null dil is valid and gives no warning.
  dosya(R"({"son_dosyalar": ["a", 5], "pencere": 5, "tema": "KOYU", "dil": null})");
  EXPECT_EQ(metin("tema"), "sistem");
  EXPECT_EQ(get("pencere"), Deger());
  EXPECT_EQ(get("dil"), Deger());
  EXPECT_EQ(liste("son_dosyalar"), Liste{});
  EXPECT_EQ(uyarilar(),
            (Liste{"ayar gecersiz, varsayilan kullanildi: tema", "ayar gecersiz, varsayilan kullanildi: pencere",
                   "ayar gecersiz, varsayilan kullanildi: son_dosyalar"}));
}

TEST_F(AyarTest, DokuzDosyaButunuyleReddedilir) {
  // Nine entries are over the limit of eight seen in SonDosyaEkle, so the whole list is dropped
  // rather than cut short, while pencere is kept.
  dosya(R"({"son_dosyalar": ["1","2","3","4","5","6","7","8","9"], "pencere": "QUJD"})");
  EXPECT_EQ(liste("son_dosyalar"), Liste{});
  EXPECT_EQ(metin("pencere"), "QUJD");
  EXPECT_EQ(uyarilar(), Liste{"ayar gecersiz, varsayilan kullanildi: son_dosyalar"});
}

TEST_F(AyarTest, DosyasiOlmayanDilReddedilirSistemDiliKullanilir) {
  // No de.json exists in the language folder, so "de" is rejected with a warning and the system
  // language "tr" stays active.
  dosya(R"({"dil": "de"})");
  EXPECT_EQ(get("dil"), Deger());
  EXPECT_EQ(uyarilar(), Liste{"ayar gecersiz, varsayilan kullanildi: dil"});
  EXPECT_EQ(diller::aktif_dil(), "tr");
}

TEST_F(AyarTest, KayitliDilEtkinOlur) {
  dosya(R"({"dil": "en", "dil": "tr"})");  // a repeated member counts with its last value
  EXPECT_EQ(metin("dil"), "tr");
  // After the system language is switched to English, a reset followed by yukle still activates
  // the saved "tr": a saved language wins over the system one.
  test::sistem_dilini_ayarla("en_US.UTF-8", "en");
  sifirla();
  yukle();
  EXPECT_EQ(diller::aktif_dil(), "tr");
  EXPECT_TRUE(uyarilar().empty());
}

TEST_F(AyarTest, FazlaUyeUyarisizOkunurYazimdaAtilir) {
  // An unknown member is read without warning, but the next write rebuilds the file from the known
  // keys only, so it is lost.
  dosya(R"({"tema": "koyu", "fazla": {"x": 1}})");
  EXPECT_EQ(metin("tema"), "koyu");
  EXPECT_TRUE(uyarilar().empty());
  ayarla("pencere", std::string("QUJD"));
  EXPECT_EQ(dosya_metni().find("fazla"), std::string::npos);
}

// The settings file's text as written here: its lines end in the platform's line end.
std::string satirlar(std::string metin) {
#ifdef _WIN32
  // Inserts CR before each LF and resumes two places on, past the CR and LF. Example: "{\n}" finds
  // LF at 1, becomes "{\r\n}", and searching resumes at 3.
  for (std::size_t i = metin.find('\n'); i != std::string::npos; i = metin.find('\n', i + 2)) metin.insert(i, "\r");
#endif
  return metin;
}

TEST_F(AyarTest, YazimBicimi) {
  // One change writes all four keys in the fixed order dil, tema, pencere, son_dosyalar, with
  // unset ones as null. Lines are indented by two spaces and there is no final line end.
  ayarla("tema", std::string("koyu"));
  EXPECT_EQ(dosya_metni(), satirlar("{\n"
                                    "  \"dil\": null,\n"
                                    "  \"tema\": \"koyu\",\n"
                                    "  \"pencere\": null,\n"
                                    "  \"son_dosyalar\": []\n"
                                    "}"));
  ayarla("son_dosyalar", Liste{"C:\\Veri\\ağaç \"1\".csv", "/tmp/a\tb\x01.csv"});
  ayarla("dil", std::string("en"));
  EXPECT_EQ(dosya_metni(), satirlar("{\n"
                                    "  \"dil\": \"en\",\n"
                                    "  \"tema\": \"koyu\",\n"
                                    "  \"pencere\": null,\n"
                                    "  \"son_dosyalar\": [\n"
                                    "    \"C:\\\\Veri\\\\ağaç \\\"1\\\".csv\",\n"
                                    "    \"/tmp/a\\tb\\u0001.csv\"\n"
                                    "  ]\n"
                                    "}"));
  // A successful write leaves no temporary file behind.
  EXPECT_FALSE(fs::exists(veri / "Orvantis" / "ayarlar.tmp"));
  // What was written reads back the same.
  sifirla();
  EXPECT_EQ(liste("son_dosyalar"), (Liste{"C:\\Veri\\ağaç \"1\".csv", "/tmp/a\tb\x01.csv"}));
  EXPECT_TRUE(uyarilar().empty());
}

TEST_F(AyarTest, JsonMetniSatirSonu) {
  // json_metni writes only the keys of the map it is given, using the line end it is passed. A
  // non-empty list spreads over lines, while an empty one stays as "[]".
  Harita h = {{"dil", std::monostate{}}, {"son_dosyalar", Liste{"a"}}};
  EXPECT_EQ(json_metni(h, "\r\n"), "{\r\n  \"dil\": null,\r\n  \"son_dosyalar\": [\r\n    \"a\"\r\n  ]\r\n}");
}

TEST_F(AyarTest, SonDosyaEkle) {
  ayarla("son_dosyalar", Liste{"C:\\a.csv", "C:\\b.csv", "C:\\Veri\\Ağaç.CSV", "C:\\d.csv"});
  son_dosya_ekle("c:/veri/ağaç.csv");
  EXPECT_EQ(liste("son_dosyalar"), (Liste{"c:/veri/ağaç.csv", "C:\\a.csv", "C:\\b.csv", "C:\\d.csv"}));

  Liste dolu;
  for (int i = 1; i <= 8; ++i) dolu.push_back("f" + std::to_string(i));
  ayarla("son_dosyalar", dolu);
  // On a full list of eight, a new path drops the last entry (f8).
  son_dosya_ekle("yeni");
  Liste beklenen{"yeni"};
  beklenen.insert(beklenen.end(), dolu.begin(), dolu.end() - 1);
  EXPECT_EQ(liste("son_dosyalar"), beklenen);
  sifirla();
  EXPECT_EQ(liste("son_dosyalar"), beklenen);  // saved

  // Opening a file of a full list again moves it to the front and drops nothing else.
  son_dosya_ekle("F7");
  EXPECT_EQ(liste("son_dosyalar"), (Liste{"F7", "yeni", "f1", "f2", "f3", "f4", "f5", "f6"}));
}

// Each rejected ayarla throws GecersizAyar naming the key, and leaves both the in-memory value and
// the file untouched. The cases cover unknown or wrongly cased languages, wrong types, a null
// tema, nine files, invalid UTF-8 and an unknown key.
TEST_F(AyarTest, GecersizAyarlaFirlatirHicbirSeyDegismez) {
  ayarla("tema", std::string("acik"));
  const std::string once = dosya_metni();
  struct Durum {
    std::string anahtar;
    Deger deger;
  };
  const std::vector<Durum> durumlar = {
      {"dil", std::string("xx")},         {"dil", std::string("TR")},      {"dil", Liste{}},
      {"tema", std::string("Koyu")},      {"tema", std::monostate{}},      {"pencere", Liste{}},
      {"son_dosyalar", std::string("a")}, {"son_dosyalar", Liste(9, "a")}, {"son_dosyalar", Liste{"\xC3"}},
      {"baska", std::string("x")}};
  for (const auto& d : durumlar) {
    try {
      ayarla(d.anahtar, d.deger);
      ADD_FAILURE() << d.anahtar;
    } catch (const GecersizAyar& e) {
      EXPECT_STREQ(e.what(), ("gecersiz ayar: " + d.anahtar).c_str());
      EXPECT_STREQ(gunluk::tur_adi(e), "GecersizAyar");
    }
  }
  EXPECT_EQ(metin("tema"), "acik");
  EXPECT_EQ(dosya_metni(), once);
}

TEST_F(AyarTest, YeniDilSonrakiYuklemedeEtkinOlur) {
  // Before any load the active language is still "en". The saved or system language is applied
  // only by loading, either through yukle or through the first query.
  EXPECT_EQ(diller::aktif_dil(), "en");
  yukle();
  EXPECT_EQ(diller::aktif_dil(), "tr");
  // Setting "dil" saves it but does not switch the active language. That happens on the next load
  // after a reset.
  ayarla("dil", std::string("en"));
  EXPECT_EQ(diller::aktif_dil(), "tr");
  sifirla();
  EXPECT_EQ(metin("dil"), "en");
  EXPECT_EQ(diller::aktif_dil(), "en");
}

// When the write fails, ayarla does not throw: the new value stays in memory and a warning carries
// the errno. The three cases break the data folder, the temporary file and the target in turn.
TEST_F(AyarTest, YazilamazsaBellekteKalirUyariErrnoIle) {
  struct Durum {
    const char* ad;
    std::function<void()> boz;
  };
  const std::vector<Durum> durumlar = {
      {"veri klasoru bir dosya", [&] { veri.yaz("Orvantis", "x"); }},
      {"gecici dosya bir klasor", [&] { fs::create_directories(veri / "Orvantis" / "ayarlar.tmp"); }},
      {"hedef dolu bir klasor", [&] { fs::create_directories(veri / "Orvantis" / "ayarlar.json" / "ic"); }},
  };
  for (const auto& d : durumlar) {
    gunluk::kapat();
    fs::remove_all(veri / "Orvantis");
    sifirla();
    // The log lives elsewhere here, so that a broken data folder does not hide it.
    gunluk::kur(veri / "log");
    d.boz();
    EXPECT_NO_THROW(ayarla("tema", std::string("koyu"))) << d.ad;
    EXPECT_EQ(metin("tema"), "koyu") << d.ad;
    const std::string log = GeciciKlasor::oku(veri / "log" / "orvantis.log");
    EXPECT_NE(log.find("WARNING orvantis: ayar dosyasi yazilamadi errno="), std::string::npos) << d.ad << log;
    gunluk::kapat();  // a folder whose files are open cannot be removed on Windows
    fs::remove_all(veri / "log");
  }
}

// Writing goes to ayarlar.tmp and replaces the file only at the end, so a failed write leaves the
// old text intact. The value kept in memory (koyu) is saved by the next write, which overwrites a
// stale 5000-byte temporary file.
TEST_F(AyarTest, YazimEskiDosyayiAncakSondaDegistirir) {
  ayarla("tema", std::string("acik"));
  const std::string once = dosya_metni();
  gunluk::kapat();
  gunluk::kur(veri / "log");
  fs::create_directories(veri / "Orvantis" / "ayarlar.tmp");
  ayarla("tema", std::string("koyu"));
  EXPECT_EQ(dosya_metni(), once);
  fs::remove(veri / "Orvantis" / "ayarlar.tmp");
  // A stale temporary file is simply overwritten by the next write.
  veri.yaz("Orvantis/ayarlar.tmp", std::string(5000, 'x'));
  ayarla("pencere", std::string("QUJD"));
  sifirla();
  EXPECT_EQ(metin("tema"), "koyu");
  EXPECT_EQ(metin("pencere"), "QUJD");
}

}  // namespace
}  // namespace orvantis::ayar
