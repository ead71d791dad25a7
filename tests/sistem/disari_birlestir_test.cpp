/*
 * Tests for birlestir, which merges indexed CSV inputs into one target. When a header is expected,
 * it is written once, taken from the first input that has records. Each later header is compared
 * field by field with that one, and the first input that differs is named in the error. Records
 * are copied byte for byte when every input already matches the requested format (the result
 * reports ham), and re-encoded otherwise. A target that is an input, a hard link to one, or a
 * protected path is refused. A cancel or a lack of space leaves the target and the folder as they
 * were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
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
using Dizinler = std::vector<std::shared_ptr<dizin::Dizin>>;

const std::string BOM = "\xEF\xBB\xBF";
// UTF-8 with ";" and no line-end override; the tests expect inputs of this same format to be
// copied byte for byte, with ham true.
const CsvBicimi AYNI{"utf-8", ";", std::nullopt};

// EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros can only be used in functions
// returning void; a failed build is reported and the test goes on.
std::shared_ptr<dizin::Dizin> dizin_ac(const fs::path& yol, std::optional<std::string> kodlama = std::nullopt,
                                       char ayrac = ';') {
  auto d = std::make_shared<dizin::Dizin>(yol, dizin::BLOK, kodlama, ayrac);
  EXPECT_TRUE(d->olustur());
  return d;
}

// Sorting makes the comparisons independent of the order directory_iterator yields entries in.
std::vector<std::string> dosyalar(const fs::path& klasor) {
  std::vector<std::string> adlar;
  for (const auto& g : fs::directory_iterator(klasor)) adlar.push_back(yol_metni(g.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

// Returns "" when the merge succeeds, otherwise the text of the DisariHatasi code; any other
// exception type is not caught and fails the calling test.
std::string hata_kodu(const Dizinler& d, const std::string& hedef, std::string* ayrinti = nullptr,
                      const CsvBicimi& bicim = AYNI, bool baslik_var = true) {
  try {
    birlestir(d, hedef, bicim, baslik_var);
  } catch (const DisariHatasi& e) {
    if (ayrinti) *ayrinti = e.ayrinti();
    return std::string(metin(e.kod()));
  }
  return "";
}

// c.csv holds only a header, so it adds nothing: progress is expected after a (2 of 3 records) and
// after b (3 of 3), with no call for c.
TEST(Birlestir, BaslikBirKezVeriSirayla) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv", "ad;il\n1;x\n2;y\n")), dizin_ac(k.yaz("b.csv", "ad;il\n3;z\n")),
             dizin_ac(k.yaz("c.csv", "ad;il\n"))};
  std::vector<std::pair<std::int64_t, std::int64_t>> ilerleme;
  auto s = birlestir(d, yol_metni(k / "t.csv"), AYNI, true, {},
                     [&](std::int64_t y, std::int64_t t) { ilerleme.emplace_back(y, t); });
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), "ad;il\n1;x\n2;y\n3;z\n");
  EXPECT_EQ(s.dosyalar, std::vector<std::string>{yol_metni(k / "t.csv")});
  EXPECT_EQ(s.kayit, 3);
  // All three inputs already match AYNI, so the result must report a raw copy with nothing
  // replaced.
  EXPECT_TRUE(s.ham);
  EXPECT_EQ(s.degistirilen_karakter, 0);
  EXPECT_EQ(ilerleme, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 3}, {3, 3}}));
}

// The second input is read as cp1254 with "," and CRLF, so its header has to be decoded before
// comparing it with the first input's header.
TEST(Birlestir, FarkliAyracVeKodlama) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv",
                            "ad;\xC5\x9F"
                            "ehir\n1;\xC4\xB0zmir\n")),
             dizin_ac(k.yaz("b.csv",
                            "ad,\xFE"
                            "ehir\r\n2,I\xF0"
                            "d\xFDr\r\n"),
                      "cp1254", ',')};
  auto s = birlestir(d, yol_metni(k / "t.csv"), CsvBicimi{"utf-8-sig", ";", std::nullopt}, true);
  // One BOM at the start, b's bytes re-encoded to UTF-8 and its delimiter turned to ";", and b's
  // CRLF kept because the format gives no line end.
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), BOM +
                                                "ad;\xC5\x9F"
                                                "ehir\n1;\xC4\xB0zmir\n2;I\xC4\x9F"
                                                "d\xC4\xB1r\r\n");
  // Re-encoding the second input means the output is no longer a raw copy.
  EXPECT_FALSE(s.ham);
  EXPECT_EQ(s.kayit, 2);
}

// Each case pairs the header "ad;il" with a second header; esit says whether the merge must accept
// it.
TEST(Birlestir, BaslikKarsilastirma) {
  struct Durum {
    std::string ikinci;
    bool esit;
  } durumlar[] = {
      {"\"ad\";il\n", true},  // quoted and bare are the same field
      {" ad ;\til\n", true},  // white space around a name does not count
      {"ad;il\r\n", true},    // nor the carriage return of a CRLF line
      {"Ad;il\n", false},     // letter case counts
      {"ad;i l\n", false},    // inner white space counts
      {"ad;il;\n", false},    // one more field, even an empty one
      {"ad\n", false},
  };
  for (const auto& du : durumlar) {
    // A fresh folder per case, so the file list checked after a refusal holds only that case's
    // inputs.
    GeciciKlasor k;
    Dizinler d{dizin_ac(k.yaz("a.csv", "ad;il\n1;x\n")), dizin_ac(k.yaz("b.csv", du.ikinci + "2;y\n"))};
    std::string ayrinti;
    // On a mismatch the detail is the differing input's file name only, not its full path.
    EXPECT_EQ(hata_kodu(d, yol_metni(k / "t.csv"), &ayrinti), du.esit ? "" : "baslik_farkli") << du.ikinci;
    if (!du.esit) {
      EXPECT_EQ(ayrinti, "b.csv");
      // A refused merge leaves neither the target nor any other new file behind.
      EXPECT_FALSE(fs::exists(k / "t.csv"));
      EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"a.csv", "b.csv"}));
    } else {
      // The output's header is the first input's record, untouched.
      EXPECT_EQ(GeciciKlasor::oku(k / "t.csv").substr(0, 6), "ad;il\n");
    }
  }
}

// Both b and c differ from a; only the first one in input order is reported.
TEST(Birlestir, IlkFarkliGirdiAdlandirilir) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv", "ad;il\n")), dizin_ac(k.yaz("b.csv", "ad;x\n")),
             dizin_ac(k.yaz("c.csv", "ad;y\n"))};
  std::string ayrinti;
  EXPECT_EQ(hata_kodu(d, yol_metni(k / "t.csv"), &ayrinti), "baslik_farkli");
  EXPECT_EQ(ayrinti, "b.csv");
}

// Empty inputs are skipped: the header comes from a.csv, and b's header is compared with it and
// dropped.
TEST(Birlestir, IlkGirdiBossaBaslikIlkKayitliGirdiden) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("bos.csv", "")), dizin_ac(k.yaz("a.csv", "ad;il\n1;x\n")), dizin_ac(k.yaz("bos2.csv", "")),
             dizin_ac(k.yaz("b.csv", "ad;il\n2;y\n"))};
  auto s = birlestir(d, yol_metni(k / "t.csv"), CsvBicimi{"utf-8-sig", ";", std::nullopt}, true);
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), BOM + "ad;il\n1;x\n2;y\n");
  EXPECT_EQ(s.kayit, 2);
  // The comparison starts from that input too: a later different header is still refused.
  Dizinler farkli{d[0], d[1], dizin_ac(k.yaz("c.csv", "ad;x\n3;z\n"))};
  std::string ayrinti;
  EXPECT_EQ(hata_kodu(farkli, yol_metni(k / "t2.csv"), &ayrinti), "baslik_farkli");
  EXPECT_EQ(ayrinti, "c.csv");
}

// With every input empty, the output is just the BOM and the count is zero; an empty input list is
// rejected before any file is made.
TEST(Birlestir, HepsiBos) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv", "")), dizin_ac(k.yaz("b.csv", ""))};
  auto s = birlestir(d, yol_metni(k / "t.csv"), CsvBicimi{"utf-8-sig", ";", std::nullopt}, true);
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), BOM);
  EXPECT_EQ(s.kayit, 0);
  EXPECT_THROW(birlestir({}, yol_metni(k / "t2.csv"), AYNI, true), std::invalid_argument);
  EXPECT_FALSE(fs::exists(k / "t2.csv"));
}

// With baslik_var false, nothing is compared or dropped, so b's first line is copied as data.
TEST(Birlestir, BaslikYok) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv", "1;x\n2;y\n")), dizin_ac(k.yaz("b.csv", "farkli;baslik;degil\n"))};
  auto s = birlestir(d, yol_metni(k / "t.csv"), AYNI, false);
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), "1;x\n2;y\nfarkli;baslik;degil\n");
  EXPECT_EQ(s.kayit, 3);
}

TEST(Birlestir, SonSatirSonuYoksaSonrakiKendiSatirinda) {
  GeciciKlasor k;
  // Both inputs start with a BOM, a ends without a line end, and b uses CRLF.
  Dizinler d{dizin_ac(k.yaz("a.csv", BOM + "h;i\n1;x")), dizin_ac(k.yaz("b.csv", BOM + "h;i\r\n2;y\r\n"))};
  auto s = birlestir(d, yol_metni(k / "t.csv"), CsvBicimi{"utf-8-sig", ";", std::nullopt}, true);
  // One mark at the start, line ends kept as each input has them.
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), BOM + "h;i\n1;x\n2;y\r\n");
  // The added LF and the dropped BOMs still count as a raw copy here.
  EXPECT_TRUE(s.ham);
  // An explicit "\n" line end rewrites every record to end in LF, so the copy is no longer raw.
  auto s2 = birlestir(d, yol_metni(k / "t2.csv"), CsvBicimi{"utf-8", ";", "\n"}, true);
  EXPECT_EQ(GeciciKlasor::oku(k / "t2.csv"), "h;i\n1;x\n2;y\n");
  EXPECT_FALSE(s2.ham);
}

TEST(Birlestir, HedefGirdilerdenBiriyse) {
  GeciciKlasor k;
  const std::string a = "h\n1\n", b = "h\n2\n";
  Dizinler d{dizin_ac(k.yaz("a.csv", a)), dizin_ac(k.yaz("b.csv", b))};
  // The second path reaches a.csv through a folder x that does not exist; it must still be seen as
  // the input itself.
  for (std::string hedef : {yol_metni(k / "b.csv"), yol_metni(k / "." / "x" / ".." / "a.csv")}) {
    std::string ayrinti;
    EXPECT_EQ(hata_kodu(d, hedef, &ayrinti), "kaynak_hedef") << hedef;
    // The detail is the file name of the target as given.
    EXPECT_EQ(ayrinti, yol_metni(yol_yap(hedef).filename()));
  }
  // A hard link to an input is the same file.
  fs::create_hard_link(k / "a.csv", k / "bag.csv");
  EXPECT_EQ(hata_kodu(d, yol_metni(k / "bag.csv")), "kaynak_hedef");
  // A path the caller protects.
  EXPECT_THROW(birlestir(d, yol_metni(k / "k.csv"), AYNI, true, {yol_metni(k / "k.csv")}), DisariHatasi);
  EXPECT_EQ(GeciciKlasor::oku(k / "a.csv"), a);
  EXPECT_EQ(GeciciKlasor::oku(k / "b.csv"), b);
  // None of the refusals wrote anything, and the inputs keep their bytes.
  EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"a.csv", "b.csv", "bag.csv"}));
}

TEST(Birlestir, AyniDosyaIkiKez) {
  GeciciKlasor k;
  const std::string a = "h;i\n1;x\n";
  auto d = dizin_ac(k.yaz("a.csv", a));
  // The same index object twice plus a second index on the same file: all three are read, and the
  // header is written once.
  auto s = birlestir({d, d, dizin_ac(k / "a.csv")}, yol_metni(k / "t.csv"), AYNI, true);
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), "h;i\n1;x\n1;x\n1;x\n");
  EXPECT_EQ(s.kayit, 3);
  EXPECT_EQ(GeciciKlasor::oku(k / "a.csv"), a);
}

// Two inputs of 5000 records each, so the cancel callback is asked several times before the merge
// ends.
TEST(Birlestir, IptalHedefiDegistirmez) {
  GeciciKlasor k;
  std::string icerik = "h;i\n";
  for (int i = 0; i < 5000; ++i) icerik += std::to_string(i) + ";x\n";
  Dizinler d{dizin_ac(k.yaz("a.csv", icerik)), dizin_ac(k.yaz("b.csv", icerik))};
  k.yaz("t.csv", "eski");
  int soru = 0;
  std::string ayrinti;
  try {
    // Cancels on the third question; the old target must survive, and no extra file may remain.
    birlestir(d, yol_metni(k / "t.csv"), AYNI, true, {}, {}, [&] { return ++soru == 3; });
    FAIL();
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::iptal);
  }
  EXPECT_EQ(soru, 3);
  EXPECT_EQ(GeciciKlasor::oku(k / "t.csv"), "eski");
  EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"a.csv", "b.csv", "t.csv"}));
}

TEST(Birlestir, YerYoksaHicbirSeyYazilmaz) {
  GeciciKlasor k;
  Dizinler d{dizin_ac(k.yaz("a.csv", "h\n1\n"))};
  // The free-space query is replaced to report exactly YER_PAYI, which the merge must treat as too
  // little room.
  bos_yer_sorgusunu_sabitle([](const fs::path&) -> std::int64_t { return YER_PAYI; });
  EXPECT_EQ(hata_kodu(d, yol_metni(k / "t.csv")), "yer");
  // Restores the real query; the hook outlives this test, so leaving it set would affect later
  // tests.
  bos_yer_sorgusunu_sabitle({});
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"a.csv"});
}

}  // namespace
