/*
 * Tests for guvenli_ad, which turns a value into a safe file name, and for the two ways of
 * splitting a file. bol_satir splits by a fixed count of records per part and bol_sutun splits by
 * the value of one column. The checks cover part names and number width, the header repeated in
 * each part, a BOM per part, names that cannot leave the target folder or exceed the length limit,
 * and targets that clash with the source or a protected path. They also cover a cancel that leaves
 * earlier files untouched, the 1000-file limit, and byte-exact agreement with parts built from the
 * exact decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace {

using namespace orvantis::disari;
namespace dizin = orvantis::dizin;
namespace fs = std::filesystem;
using orvantis::test::GeciciKlasor;

const std::string BOM = "\xEF\xBB\xBF";
const CsvBicimi AYNI{"utf-8", ";", std::nullopt};  // a UTF-8 ";" source copied byte for byte

// The index is built with no encoding given and ";" as delimiter; a failed build is reported
// without stopping the test.
std::shared_ptr<dizin::Dizin> dizin_ac(const fs::path& yol) {
  auto d = std::make_shared<dizin::Dizin>(yol, dizin::BLOK, std::nullopt, ';');
  EXPECT_TRUE(d->olustur());
  return d;
}

// The names of the files in a folder, sorted.
std::vector<std::string> dosyalar(const fs::path& klasor) {
  std::vector<std::string> adlar;
  for (const auto& g : fs::directory_iterator(klasor)) adlar.push_back(yol_metni(g.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

// Data records "r<i>;x\n" for i in [bas, son); satirlar(0, 2) gives "r0;x\nr1;x\n".
std::string satirlar(int bas, int son, const std::string& on = "r") {
  std::string s;
  for (int i = bas; i < son; ++i) s += on + std::to_string(i) + ";x\n";
  return s;
}

// True when the last byte is not a UTF-8 lead byte (11xxxxxx), so the string does not end on the
// start of a multi-byte character: "\xC5" fails, "\xC5\x9F" passes; an empty string passes.
bool utf8_sinirinda(const std::string& s) { return s.empty() || (static_cast<unsigned char>(s.back()) & 0xC0) != 0xC0; }

// ---------------------------------------------------------------------------------------------
// guvenli_ad

TEST(GuvenliAd, Kurallar) {
  // 60 characters is the cut the cases expect, counted in characters, not bytes.
  const std::string a60(60, 'a');
  struct Durum {
    // The cases expect the following. White space, including Unicode spaces, is trimmed, and
    // control and path characters become "_". Trailing dots and spaces are dropped. Windows device
    // names get a leading "_", with or without an extension. Names are cut to 60 characters, and
    // invalid UTF-8 becomes U+FFFD. An empty result takes bos_adi through the same rules, and "_"
    // is used when that is empty too.
    std::string deger, bos_adi, beklenen;
  } durumlar[] = {
      {"Ankara", "bos", "Ankara"},
      {"  Ankara\t", "bos", "Ankara"},
      {"\xC2\xA0\xE3\x80\x80x\x1C", "bos", "x"},  // no-break space, ideographic space, U+001C
      {"a/b", "bos", "a_b"},
      {"a\\b:c*d?e\"f<g>h|i", "bos", "a_b_c_d_e_f_g_h_i"},
      {"a\x01"
       "b\x1F"
       "c",
       "bos", "a_b_c"},
      {"x...", "bos", "x"},
      {"x. . ", "bos", "x"},
      {".x", "bos", ".x"},
      {"", "bos", "bos"},
      {" \t ", "bos", "bos"},
      {"...", "bos", "bos"},
      {"..", "bos", "bos"},
      {"../kacak", "bos", ".._kacak"},
      {"con", "bos", "_con"},
      {"Com1.txt", "bos", "_Com1.txt"},
      {"LPT9", "bos", "_LPT9"},
      {"nul.tar.gz", "bos", "_nul.tar.gz"},
      {"aux. ", "bos", "_aux"},
      {"CONSOLE", "bos", "CONSOLE"},
      {"COM0", "bos", "COM0"},
      {"LPT10", "bos", "LPT10"},
      {a60 + "bbb", "bos", a60},
      {std::string(59, 'a') + " b", "bos", std::string(59, 'a') + " "},               // cut after trimming
      {"\xC5\x9F" + std::string(70, 'x'), "bos", "\xC5\x9F" + std::string(59, 'x')},  // characters, not bytes
      // The name for empty values comes from a translation and goes through the same rules.
      {"", "../bo\xC5\x9F", ".._bo\xC5\x9F"},
      {"", "prn", "_prn"},
      {"", "..", "_"},
      {"", "", "_"},
      {"\xFF", "bos", "\xEF\xBF\xBD"},
  };
  // Each case prints its value and empty-name on failure, since many values are invisible
  // characters.
  for (const auto& d : durumlar) EXPECT_EQ(guvenli_ad(d.deger, d.bos_adi), d.beklenen) << d.deger << " | " << d.bos_adi;
}

// ---------------------------------------------------------------------------------------------
// Split by row count

struct Bolum {
  // Count of data records after the "no;ad" header.
  int veri;
  // Records per part; the INT64_MAX case must not overflow when computing part ends.
  std::int64_t parca_satir;
  std::vector<std::string> adlar;
  // Each part repeats the header, followed by the data records in this range.
  std::vector<std::pair<int, int>> araliklar;  // data records of each part, [bas, son)
};

TEST(BolSatir, ParcaSinirlari) {
  // Exact multiple, one over, a partial last part, no data (one header-only part), a huge limit,
  // and a part of 4097 that spans more than one 4096-record batch.
  const Bolum bolumler[] = {
      {2000, 1000, {"parca_001.csv", "parca_002.csv"}, {{0, 1000}, {1000, 2000}}},
      {2001, 1000, {"parca_001.csv", "parca_002.csv", "parca_003.csv"}, {{0, 1000}, {1000, 2000}, {2000, 2001}}},
      {2500, 1000, {"parca_001.csv", "parca_002.csv", "parca_003.csv"}, {{0, 1000}, {1000, 2000}, {2000, 2500}}},
      {0, 5, {"parca_001.csv"}, {{0, 0}}},
      {3, INT64_MAX, {"parca_001.csv"}, {{0, 3}}},
      {5000, 4097, {"parca_001.csv", "parca_002.csv"}, {{0, 4097}, {4097, 5000}}},
  };
  for (const auto& b : bolumler) {
    GeciciKlasor k;
    fs::create_directory(k / "cikti");
    auto d = dizin_ac(k.yaz("kaynak.csv", "no;ad\n" + satirlar(0, b.veri)));
    // The last argument 1 makes the first record a header repeated in every part;
    // BaslikYokVeBosKayitlar passes 0.
    auto s = bol_satir(*d, yol_metni(k / "cikti"), "parca", AYNI, b.parca_satir, 1);
    EXPECT_EQ(dosyalar(k / "cikti"), b.adlar) << b.veri;
    ASSERT_EQ(s.dosyalar.size(), b.adlar.size());
    for (std::size_t i = 0; i < b.adlar.size(); ++i) {
      EXPECT_EQ(s.dosyalar[i], yol_metni(k / "cikti" / b.adlar[i]));
      EXPECT_EQ(GeciciKlasor::oku(k / "cikti" / b.adlar[i]),
                "no;ad\n" + satirlar(b.araliklar[i].first, b.araliklar[i].second))
          << b.veri << " " << i;
    }
    // The count covers data records only, never the header.
    EXPECT_EQ(s.kayit, b.veri);
    EXPECT_TRUE(s.ham);
  }
}

// The number width grows with the part count: 999 parts still use three digits, 1000 parts use
// four.
TEST(BolSatir, HaneGenisligi) {
  struct Durum {
    int veri;
    std::string ilk, son;
  } durumlar[] = {{999, "p_001.csv", "p_999.csv"}, {1000, "p_0001.csv", "p_1000.csv"}};
  for (const auto& d : durumlar) {
    GeciciKlasor k;
    fs::create_directory(k / "c");
    auto dz = dizin_ac(k.yaz("kaynak.csv", "h\n" + satirlar(0, d.veri)));
    // One record per part, so the part count equals the data count.
    auto s = bol_satir(*dz, yol_metni(k / "c"), "p", AYNI, 1, 1);
    auto adlar = dosyalar(k / "c");
    ASSERT_EQ(adlar.size(), static_cast<std::size_t>(d.veri));
    EXPECT_EQ(adlar.front(), d.ilk);
    EXPECT_EQ(adlar.back(), d.son);
    EXPECT_EQ(GeciciKlasor::oku(k / "c" / d.son), "h\n" + satirlar(d.veri - 1, d.veri));
  }
}

TEST(BolSatir, BaslikYokVeBosKayitlar) {
  GeciciKlasor k;
  // No header: the blank records count as data (5 records), and each record keeps its own LF or
  // CRLF.
  auto d = dizin_ac(k.yaz("kaynak.csv", "a;1\n\nb;2\r\n\r\nc;3"));
  auto s = bol_satir(*d, yol_metni(k.yol()), "p", AYNI, 2, 0);
  EXPECT_EQ(s.kayit, 5);
  EXPECT_EQ(GeciciKlasor::oku(k / "p_001.csv"), "a;1\n\n");
  EXPECT_EQ(GeciciKlasor::oku(k / "p_002.csv"), "b;2\r\n\r\n");
  // The last record had no line end, so one LF is added.
  EXPECT_EQ(GeciciKlasor::oku(k / "p_003.csv"), "c;3\n");  // the last record gets its line end
}

TEST(BolSatir, BosDosyaBaslikYokkenTekBosParca) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  auto d = dizin_ac(k.yaz("kaynak.csv", ""));
  int ilerleme = 0;
  // An empty file with no header still gives one part holding only the BOM, and progress is never
  // reported.
  auto s = bol_satir(*d, yol_metni(k / "c"), "p", CsvBicimi{"utf-8-sig", ";", std::nullopt}, 10, 0, {},
                     [&](std::int64_t, std::int64_t) { ++ilerleme; });
  EXPECT_EQ(dosyalar(k / "c"), std::vector<std::string>{"p_001.csv"});
  EXPECT_EQ(GeciciKlasor::oku(k / "c" / "p_001.csv"), BOM);
  EXPECT_EQ(s.kayit, 0);
  EXPECT_EQ(ilerleme, 0);
}

TEST(BolSatir, BomHerParcada) {
  for (std::string kodlama : {"utf-8-sig", "utf-8", "cp1254", "cp1252"}) {
    GeciciKlasor k;
    auto d = dizin_ac(k.yaz("kaynak.csv", "h;i\n1;2\n3;4\n"));
    bol_satir(*d, yol_metni(k.yol()), "p", CsvBicimi{kodlama, ";", std::nullopt}, 1, 1);
    for (auto ad : {"p_001.csv", "p_002.csv"}) {
      const std::string icerik = GeciciKlasor::oku(k / ad);
      // A BOM only for utf-8-sig; the find from offset 1 checks that no second BOM appears inside
      // a part.
      EXPECT_EQ(icerik.rfind(BOM, 0) == 0, kodlama == "utf-8-sig") << kodlama;
      EXPECT_EQ(icerik.find(BOM, 1), std::string::npos);
    }
  }
}

TEST(BolSatir, SifirVeNegatifParcaReddedilir) {
  // INT64_MIN is included so that negating or counting parts cannot hide a bad value.
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
    GeciciKlasor k;
    fs::create_directory(k / "c");
    auto d = dizin_ac(k.yaz("kaynak.csv", "h\n1\n"));
    EXPECT_THROW(bol_satir(*d, yol_metni(k / "c"), "p", AYNI, n, 1), std::invalid_argument) << n;
    // The refusal comes before any part file is made.
    EXPECT_TRUE(dosyalar(k / "c").empty());
  }
}

TEST(BolSatir, AdlarKlasordenCikamaz) {
  struct Durum {
    std::string ad, beklenen;
  } durumlar[] = {
      {"../kacak", ".._kacak_001.csv"}, {"a/b\\c", "a_b_c_001.csv"}, {"con", "_con_001.csv"},
      {"rapor. ", "rapor_001.csv"},     {"  ", "parca_001.csv"},     {"..", "parca_001.csv"},
  };
  for (const auto& d : durumlar) {
    GeciciKlasor k;
    fs::create_directory(k / "ic");
    auto dz = dizin_ac(k.yaz("kaynak.csv", "h\n1\n"));
    auto s = bol_satir(*dz, yol_metni(k / "ic"), d.ad, AYNI, 10, 1);
    EXPECT_EQ(dosyalar(k / "ic"), std::vector<std::string>{d.beklenen}) << d.ad;
    // Nothing may appear in the parent folder, whatever the prefix holds.
    EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"ic", "kaynak.csv"})) << d.ad;
    ASSERT_EQ(s.dosyalar.size(), 1u);
  }
}

TEST(BolSatir, UzunAdGeciciAdlaSigar) {
  GeciciKlasor k;
  std::string emoji;
  // A prefix of 60 four-byte characters, longer than a file name may be once the suffix is added.
  for (int i = 0; i < 60; ++i) emoji += "\xF0\x9F\x98\x80";  // 240 bytes
  auto d = dizin_ac(k.yaz("kaynak.csv", "h\n1\n2\n"));
  auto s = bol_satir(*d, yol_metni(k.yol()), emoji, AYNI, 1, 1);
  ASSERT_EQ(s.dosyalar.size(), 2u);
  for (const auto& yol : s.dosyalar) {
    const std::string ad = yol_metni(yol_yap(yol).filename());
    // The name must leave at least 20 bytes under the 255-byte limit.
    EXPECT_LE(ad.size() + 20, 255u);
    EXPECT_TRUE(ad.ends_with("_001.csv") || ad.ends_with("_002.csv"));
    // Dropping "_001.csv" (8 bytes) leaves the shortened prefix, which must end on a character
    // boundary.
    EXPECT_TRUE(utf8_sinirinda(ad.substr(0, ad.size() - 8)));
    EXPECT_EQ(GeciciKlasor::oku(yol_yap(yol)).substr(0, 2), "h\n");
  }
}

TEST(BolSatir, KorunanHedef) {
  GeciciKlasor k;
  // The open file itself has a part's name: refused even with no protected paths given.
  auto d = dizin_ac(k.yaz("parca_002.csv", "h\n1\n2\n3\n"));
  try {
    bol_satir(*d, yol_metni(k.yol()), "parca", AYNI, 1, 1);
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(e.ayrinti(), "parca_002.csv");
  }
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"parca_002.csv"});
  // The user's file behind a converted copy, passed by the caller.
  const std::string kullanici = yol_metni(k / "parca_003.csv");
  try {
    // Two records per part gives two parts; the protected parca_003 is not among them, but
    // parca_002 still clashes with the source.
    bol_satir(*d, yol_metni(k.yol()), "parca", AYNI, 2, 1, {kullanici});
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(e.ayrinti(), "parca_002.csv");
  }
  // A protected list holding an empty entry and the user's path is also refused.
  EXPECT_THROW(bol_satir(*d, yol_metni(k.yol()), "parca", AYNI, 1, 1, {"", kullanici}), DisariHatasi);
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"parca_002.csv"});
}

TEST(BolSatir, IptalHicbirParcaBirakmaz) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  auto d = dizin_ac(k.yaz("kaynak.csv", "h;x\n" + satirlar(0, 15000)));
  // An old file at the first part's name must keep its bytes when the job is cancelled.
  k.yaz("c/p_001.csv", "eski");
  int soru = 0;
  std::vector<std::int64_t> ilerlemeler;
  try {
    // Part 1 takes batches of 4096 and 904 records; the fourth question comes inside part 2.
    bol_satir(
        *d, yol_metni(k / "c"), "p", AYNI, 5000, 1, {},
        [&](std::int64_t y, std::int64_t t) {
          ilerlemeler.push_back(y);
          EXPECT_EQ(t, 15000);
        },
        [&] { return ++soru == 4; });
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::iptal);
  }
  // Progress is cumulative: 4096, then 904 more closing part 1 at 5000, then 4096 in part 2; the
  // fourth question cancels before more is reported.
  EXPECT_EQ(ilerlemeler, (std::vector<std::int64_t>{4096, 5000, 9096}));
  // Even the finished part 1 never replaced the old file, and no other part file remains.
  EXPECT_EQ(dosyalar(k / "c"), std::vector<std::string>{"p_001.csv"});
  EXPECT_EQ(GeciciKlasor::oku(k / "c" / "p_001.csv"), "eski");
}

// ---------------------------------------------------------------------------------------------
// Split by column value

TEST(BolSutun, OrnekAdlandirma) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  // Ankara and ANKARA share one file, "a/b" and "a_b" both become "a_b", the empty value goes to
  // "bos", and "con" gets a leading "_".
  auto d = dizin_ac(k.yaz("kaynak.csv", "no;il\n1;Ankara\n2;izmir\n3;ANKARA\n4;a/b\n5;\n6;a_b\n7;con\n"));
  auto s = bol_sutun(*d, yol_metni(k / "c"), "parca", AYNI, 1, 1, "bos");
  // Sorted by bytes, not in order of first appearance, which would be Ankara, izmir, a_b, bos,
  // _con.
  std::vector<std::string> beklenen = {"parca_Ankara.csv", "parca__con.csv", "parca_a_b.csv", "parca_bos.csv",
                                       "parca_izmir.csv"};
  EXPECT_EQ(dosyalar(k / "c"), beklenen);
  ASSERT_EQ(s.dosyalar.size(), beklenen.size());
  for (std::size_t i = 0; i < beklenen.size(); ++i) EXPECT_EQ(s.dosyalar[i], yol_metni(k / "c" / beklenen[i]));
  // The file keeps the first spelling of a case-folded name and the records in file order.
  EXPECT_EQ(GeciciKlasor::oku(k / "c/parca_Ankara.csv"), "no;il\n1;Ankara\n3;ANKARA\n");
  EXPECT_EQ(GeciciKlasor::oku(k / "c/parca_a_b.csv"), "no;il\n4;a/b\n6;a_b\n");
  EXPECT_EQ(GeciciKlasor::oku(k / "c/parca_bos.csv"), "no;il\n5;\n");
  EXPECT_EQ(s.kayit, 7);
  EXPECT_TRUE(s.ham);
}

TEST(BolSutun, AyniAdaDusenDegerler) {
  GeciciKlasor k;
  const std::string uzun(60, 'u');
  auto d = dizin_ac(k.yaz(
      "kaynak.csv", "no;d\n1;x\n2;x..\n3;x  \n4; x\n5;\"x\"\n6;\n7;   \n8\n\n9;" + uzun + "1\n10;" + uzun + "2\n"));
  auto s = bol_sutun(*d, yol_metni(k.yol()), "p", AYNI, 1, 1, "bos");
  EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"kaynak.csv", "p_bos.csv", "p_" + uzun + ".csv", "p_x.csv"}));
  EXPECT_EQ(GeciciKlasor::oku(k / "p_x.csv"), "no;d\n1;x\n2;x..\n3;x  \n4; x\n5;\"x\"\n");
  // An empty value, white space only, a short record and a blank record.
  EXPECT_EQ(GeciciKlasor::oku(k / "p_bos.csv"), "no;d\n6;\n7;   \n8\n\n");
  EXPECT_EQ(GeciciKlasor::oku(k / ("p_" + uzun + ".csv")), "no;d\n9;" + uzun + "1\n10;" + uzun + "2\n");
  // Eleven data records, the blank record included.
  EXPECT_EQ(s.kayit, 11);
}

// Values are read straight from records that need no quote rule; every other record is decoded
// exactly. Whatever the records hold, the files must be those the exact decoder gives.
TEST(BolSutun, DegerlerKesinCozumleAyni) {
  // Quoted delimiters, doubled quotes, a quoted CRLF, a lone CR, bytes that are not UTF-8, a stray
  // quote and multi-byte characters.
  const std::vector<std::string> parcalar = {
      "a",    "A",        "\xC4\xB0zmir", "izmir", "\"q;x\"", "\"q\"\"y\"", "\"sat\r\nir\"", " b ",         "",
      "x\ry", "\xFE\xF0", "c\"d",         "\"\"",  "con",     "e.",         "\"e\"",         "\xE2\x82\xAC"};
  for (const auto& [kodlama, sutun] :
       std::vector<std::pair<std::string, std::size_t>>{{"utf-8", 1}, {"cp1254", 1}, {"utf-8", 2}, {"cp1254", 2}}) {
    // A fixed seed, so every run and both encodings get the same records.
    std::mt19937 rastgele(42);
    std::string icerik = "no;d;z\n";
    for (int i = 0; i < 3000; ++i) {
      // Zero to three fields after the number, so the chosen column is often missing and falls to
      // "bos".
      const int alan = static_cast<int>(rastgele() % 4);
      std::string kayit = std::to_string(i);
      for (int a = 0; a < alan; ++a) kayit += ";" + parcalar[rastgele() % parcalar.size()];
      icerik += kayit + (rastgele() % 3 == 0 ? "\r\n" : "\n");
    }
    GeciciKlasor k;
    fs::create_directory(k / "c");
    auto d = std::make_shared<dizin::Dizin>(k.yaz("kaynak.csv", icerik), dizin::BLOK, kodlama, ';');
    ASSERT_TRUE(d->olustur());
    CsvBicimi bicim{kodlama == "utf-8" ? "utf-8" : "cp1254", ";", std::nullopt};
    auto s = bol_sutun(*d, yol_metni(k / "c"), "p", bicim, static_cast<std::int64_t>(sutun), 1, "bos");
    // The UTF-8 file holds Windows-1254 records, which are re-encoded; the code page is copied.
    EXPECT_EQ(s.ham, kodlama == "cp1254");
    // Expected bytes of a record: as read when copied raw, otherwise turned to UTF-8 by
    // kayit_metni; each record gets one LF.
    auto yazilan = [&](const std::string& kayit) {
      return (s.ham ? kayit : dizin::kayit_metni(kayit, "utf-8")) + "\n";
    };

    auto kayitlar = d->kayitlar(1, *d->kayit() - 1);
    auto satirlar = dizin::coz(kayitlar, d->kodlama(), d->ayrac());
    std::map<std::string, std::string> ad_of;     // key -> first file name
    std::map<std::string, std::string> beklenen;  // file name -> contents
    const std::string baslik = yazilan(d->kayitlar(0, 1).front());
    for (std::size_t r = 0; r < kayitlar.size(); ++r) {
      const std::string deger = satirlar[r].size() > sutun ? satirlar[r][sutun] : "";
      const std::string ad = "p_" + guvenli_ad(deger, "bos") + ".csv";
      // The case-folded name is the key, so values differing only in letter case share the first
      // spelling's file.
      const std::string anahtar = kucuk_yol(ad);
      if (!ad_of.count(anahtar)) ad_of[anahtar] = ad, beklenen[ad] = baslik;
      beklenen[ad_of[anahtar]] += yazilan(kayitlar[r]);
    }
    std::map<std::string, std::string> bulunan;
    for (const auto& ad : dosyalar(k / "c")) bulunan[ad] = GeciciKlasor::oku(k / "c" / yol_yap(ad));
    EXPECT_EQ(bulunan.size(), beklenen.size()) << kodlama << " " << sutun;
    EXPECT_TRUE(bulunan == beklenen) << kodlama << " " << sutun;
  }
}

TEST(BolSutun, AyrilmisAdlar) {
  GeciciKlasor k;
  // Device names, also with an extension, get a leading "_"; CONSOLE and COM0 are not device names
  // and are kept.
  auto d = dizin_ac(k.yaz("kaynak.csv", "d\ncon\nCom1.txt\nLPT9\nCONSOLE\nCOM0\n"));
  bol_sutun(*d, yol_metni(k.yol()), "p", AYNI, 0, 1, "bos");
  const std::set<std::string> adlar = [&] {
    auto v = dosyalar(k.yol());
    return std::set<std::string>(v.begin(), v.end());
  }();
  EXPECT_EQ(adlar, (std::set<std::string>{"kaynak.csv", "p__con.csv", "p__Com1.txt.csv", "p__LPT9.csv", "p_CONSOLE.csv",
                                          "p_COM0.csv"}));
}

TEST(BolSutun, AltmisDortDosyadanFazlaIceIce) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  // 100 values, each met once per round, across three batches: files are closed and reopened.
  std::string icerik = "no;d\n";
  // Expected contents per value: the record of every round, in round order.
  std::map<int, std::string> beklenen;
  for (int tur = 0; tur < 100; ++tur) {
    for (int v = 0; v < 100; ++v) {
      std::string kayit = std::to_string(tur) + ";v" + std::to_string(v) + "\n";
      icerik += kayit;
      beklenen[v] += kayit;
    }
  }
  auto d = dizin_ac(k.yaz("kaynak.csv", icerik));
  // utf-8-sig: each file must start with a single BOM even after being closed and reopened.
  auto s = bol_sutun(*d, yol_metni(k / "c"), "p", CsvBicimi{"utf-8-sig", ";", std::nullopt}, 1, 1, "bos");
  EXPECT_EQ(s.dosyalar.size(), 100u);
  EXPECT_EQ(dosyalar(k / "c").size(), 100u);
  for (const auto& [v, metin] : beklenen)
    EXPECT_EQ(GeciciKlasor::oku(k / "c" / ("p_v" + std::to_string(v) + ".csv")), BOM + "no;d\n" + metin) << v;
  EXPECT_EQ(s.kayit, 10000);
}

TEST(BolSutun, CozKipindeSatirSonu) {
  GeciciKlasor k;
  auto d = dizin_ac(k.yaz("kaynak.csv", "a;b\n1;\"x\"\n2;y\n3;\"x\"\n"));
  // A different delimiter and line end force decoding, so needless quotes are dropped and every
  // record ends in CRLF.
  auto s = bol_sutun(*d, yol_metni(k.yol()), "p", CsvBicimi{"utf-8", ",", "\r\n"}, 1, 1, "bos");
  EXPECT_FALSE(s.ham);
  EXPECT_EQ(GeciciKlasor::oku(k / "p_x.csv"), "a,b\r\n1,x\r\n3,x\r\n");
  EXPECT_EQ(GeciciKlasor::oku(k / "p_y.csv"), "a,b\r\n2,y\r\n");
}

TEST(BolSutun, BinDosyaSiniri) {
  // 1000 distinct values are allowed; 1001 fail with cok_parca, the detail giving the limit, and
  // write no file.
  for (int n : {1000, 1001}) {
    GeciciKlasor k;
    fs::create_directory(k / "c");
    std::string icerik = "d\n";
    for (int i = 0; i < n; ++i) icerik += "v" + std::to_string(i) + "\n";
    auto d = dizin_ac(k.yaz("kaynak.csv", icerik));
    if (n == 1000) {
      auto s = bol_sutun(*d, yol_metni(k / "c"), "p", AYNI, 0, 1, "bos");
      EXPECT_EQ(s.dosyalar.size(), 1000u);
      EXPECT_EQ(dosyalar(k / "c").size(), 1000u);
    } else {
      try {
        bol_sutun(*d, yol_metni(k / "c"), "p", AYNI, 0, 1, "bos");
        FAIL();
      } catch (const DisariHatasi& e) {
        EXPECT_EQ(e.kod(), HataKodu::cok_parca);
        EXPECT_EQ(e.ayrinti(), "1000");
      }
      EXPECT_TRUE(dosyalar(k / "c").empty());
    }
  }
}

TEST(BolSutun, AdOnbellegiBosaltilincaAyniCikti) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  // More distinct values than the name cache holds, all falling on two file names.
  const std::string a(60, 'a'), b(60, 'b');
  std::string icerik = "d\n", ea, eb;
  for (int i = 0; i < 100100; ++i) {
    std::string kayit = (i % 2 ? b : a) + std::to_string(i) + "\n";
    icerik += kayit;
    (i % 2 ? eb : ea) += kayit;
  }
  auto d = dizin_ac(k.yaz("kaynak.csv", icerik));
  auto s = bol_sutun(*d, yol_metni(k / "c"), "p", AYNI, 0, 1, "bos");
  EXPECT_EQ(s.dosyalar.size(), 2u);
  EXPECT_EQ(GeciciKlasor::oku(k / "c" / ("p_" + a + ".csv")), "d\n" + ea);
  EXPECT_EQ(GeciciKlasor::oku(k / "c" / ("p_" + b + ".csv")), "d\n" + eb);
}

TEST(BolSutun, VeriYoksaDosyaYok) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  // Only a header: no part file is made and the result lists none.
  auto d = dizin_ac(k.yaz("kaynak.csv", "a;b\n"));
  auto s = bol_sutun(*d, yol_metni(k / "c"), "p", AYNI, 0, 1, "bos");
  EXPECT_TRUE(s.dosyalar.empty());
  EXPECT_EQ(s.kayit, 0);
  EXPECT_TRUE(dosyalar(k / "c").empty());
}

TEST(BolSutun, KorunanHedefVeNegatifSutun) {
  GeciciKlasor k;
  // The source is named p_x.csv, the name the value x in column 1 would produce.
  auto d = dizin_ac(k.yaz("p_x.csv", "a;b\n1;y\n2;x\n"));
  try {
    bol_sutun(*d, yol_metni(k.yol()), "p", AYNI, 1, 1, "bos");
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(e.ayrinti(), "p_x.csv");
  }
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"p_x.csv"});
  // A negative column is rejected, and the source keeps its bytes.
  EXPECT_THROW(bol_sutun(*d, yol_metni(k.yol()), "p", AYNI, -1, 1, "bos"), std::invalid_argument);
  EXPECT_EQ(GeciciKlasor::oku(k / "p_x.csv"), "a;b\n1;y\n2;x\n");
}

TEST(BolSutun, UzunAdlarGeciciAdlaSigar) {
  GeciciKlasor k;
  std::string emoji;
  for (int i = 0; i < 60; ++i) emoji += "\xF0\x9F\x98\x80";
  // Two values of 60 characters, the second with an extra "x", so the 60-character cut gives both
  // one name.
  auto d = dizin_ac(k.yaz("kaynak.csv", "a;b\n1;" + emoji + "\n2;" + emoji + "x\n"));
  auto s = bol_sutun(*d, yol_metni(k.yol()), emoji, AYNI, 1, 1, "bos");
  ASSERT_EQ(s.dosyalar.size(), 1u);  // the cut keeps the first 60 characters of both values
  const std::string ad = yol_metni(yol_yap(s.dosyalar[0]).filename());
  EXPECT_LE(ad.size() + 20, 255u);
  // Dropping ".csv" leaves the shortened name, which must end on a character boundary.
  EXPECT_TRUE(utf8_sinirinda(ad.substr(0, ad.size() - 4)));
  EXPECT_EQ(GeciciKlasor::oku(yol_yap(s.dosyalar[0])), "a;b\n1;" + emoji + "\n2;" + emoji + "x\n");
}

TEST(BolSutun, IptalHicbirDosyaBirakmaz) {
  GeciciKlasor k;
  fs::create_directory(k / "c");
  std::string icerik = "no;d\n";
  for (int i = 0; i < 10000; ++i) icerik += std::to_string(i) + ";v" + std::to_string(i % 7) + "\n";
  auto d = dizin_ac(k.yaz("kaynak.csv", icerik));
  // An old file at one value's name must survive the cancel unchanged.
  k.yaz("c/p_v1.csv", "eski");
  int soru = 0;
  try {
    // Cancels on the second question; no part file may appear besides the old one.
    bol_sutun(*d, yol_metni(k / "c"), "p", AYNI, 1, 1, "bos", {}, {}, [&] { return ++soru == 2; });
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::iptal);
  }
  EXPECT_EQ(dosyalar(k / "c"), std::vector<std::string>{"p_v1.csv"});
  EXPECT_EQ(GeciciKlasor::oku(k / "c" / "p_v1.csv"), "eski");
}

}  // namespace
