// Folding, skeletons, the safety check and how a search sets itself up.
#include <gtest/gtest.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include <memory>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/arama.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/platform/platform.h"

namespace a = orvantis::arama;
namespace dz = orvantis::dizin;

namespace {

TEST(Katla, Tablo) {
  const std::vector<std::pair<std::string, std::string>> durumlar = {
      {"INFO", "info"},
      {"Info", "info"},
      {"KIRŞEHİR", "kirşehir"},
      {"kırşehir", "kirşehir"},
      {"İSTANBUL", "istanbul"},
      {"ıstanbul", "istanbul"},
      {"İ", "i"},  // never i with a combining dot above
      {"ŞĞÇÖÜ", "şğçöü"},
      {"ß", "ß"},
      {"ΟΔΟΣ", "οδος"},    // final sigma
      {"ΣΟΦΙΑ", "σοφια"},  // sigma at the start
      {"ΟΔΟΣ.", "οδος."},  // final sigma before punctuation
      {"МОСКВА", "москва"},
      {"ǅ", "ǆ"},
      {"", ""},
      {"a\xC4", "a\xC4"},  // a cut character survives
  };
  for (const auto& [girdi, beklenen] : durumlar) EXPECT_EQ(a::katla(girdi), beklenen) << girdi;
}

// The reference: İ, I and ı replaced, then ICU's whole-string root lower case.
std::string referans(const std::string& s) {
  std::string r;
  // The Turkish letters are swapped before ICU runs, so root lower case never turns İ into i plus
  // a combining dot.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 2, "\xC4\xB0") == 0 || s.compare(i, 2, "\xC4\xB1") == 0) {
      r += 'i';
      // Skips the second byte of the pair just replaced.
      ++i;
    } else {
      r += s[i] == 'I' ? 'i' : s[i];
    }
  }
  std::string o;
  icu::StringByteSink<std::string> hedef(&o);
  UErrorCode hata = U_ZERO_ERROR;
  // The empty locale selects root rules, and the whole string is mapped at once, so final-sigma
  // context is applied.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(r.data(), static_cast<int32_t>(r.size())), hedef, nullptr, hata);
  return o;
}

std::string utf8(char32_t c) {
  std::string o;
  orvantis::utf8::ekle(o, c);
  return o;
}

TEST(Katla, HerKarakterIcuIleAyni) {
  int farkli = 0;
  // Every Unicode scalar value is checked; surrogates are skipped because UTF-8 cannot encode
  // them.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // The leading x puts each character after a letter, so the trailing capital sigma depends on
    // whether that character ends a word.
    const std::string s = "x" + utf8(c) + "\xCE\xA3";  // a sigma after it tests its casing too
    // Because of short-circuit evaluation, farkli counts every mismatch but only the first nine
    // are reported, in hex.
    if (a::katla(s) != referans(s) && ++farkli < 10) ADD_FAILURE() << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(farkli, 0);
}

TEST(Katla, SonSigmaBaglami) {
  for (const char* s : {"Σ", "ΑΣ", "ΑΣΑ", "Α.Σ", "Α'Σ", "ΑΣ'Α", "ΑΣ'", "ΑΣ\u0301", "ΑΣ\u0301Β", "'Σ", "1Σ", "ΑΣ Σ",
                        "ΣΑΣ", "İΣ", "ıΣ", "IΣ", "ΑΣ\u00adΒ", "ǅΣ", "ΑΣΣ"})
    EXPECT_EQ(a::katla(s), referans(s)) << s;
}

// The UTF-8 table lowers ASCII capitals and leaves other ASCII bytes unchanged; the high-byte
// entries are fixed by these cases.
TEST(Iskelet, Utf8Tablosu) {
  const auto& t = a::tablo("utf-8");
  EXPECT_EQ(t['A'], 'a');
  EXPECT_EQ(t['Z'], 'z');
  EXPECT_EQ(t['a'], 'a');
  EXPECT_EQ(t['@'], '@');
  EXPECT_EQ(t['['], '[');
  EXPECT_EQ(t[0x80], 0x80);
  EXPECT_EQ(t[0xA1], 0x80);
  EXPECT_EQ(t[0xBF], 0x9E);
  EXPECT_EQ(t[0xC3], 0xC3);
  EXPECT_EQ(t[0xFF], 0xFF);
  // Skeletons equate case forms of Turkish letters but keep ş apart from s.
  EXPECT_EQ(a::iskelet("KIRŞEHİR", "utf-8"), a::iskelet("kırşehir", "utf-8"));
  EXPECT_EQ(a::iskelet("İı", "utf-8"), "ii");
  EXPECT_EQ(a::iskelet("ÇÖÜ", "utf-8"), a::iskelet("çöü", "utf-8"));
  EXPECT_NE(a::iskelet("ş", "utf-8"), a::iskelet("s", "utf-8"));
}

// The UTF-8 skeleton one byte at a time: İ and ı (C4 B0, C4 B1) become i, every other byte
// goes through the table.
std::string tek_tek_iskelet(const std::string& girdi) {
  const auto& t = a::tablo("utf-8");
  std::string beklenen;
  // A C4 byte that ends the input or is followed by some other byte goes through the table like
  // any other byte.
  for (std::size_t i = 0; i < girdi.size(); ++i) {
    const auto b = static_cast<unsigned char>(girdi[i]);
    if (b == 0xC4 && i + 1 < girdi.size() && (girdi[i + 1] == '\xB0' || girdi[i + 1] == '\xB1')) {
      beklenen += 'i';
      ++i;
    } else {
      beklenen += static_cast<char>(t[b]);
    }
  }
  return beklenen;
}

TEST(Iskelet, VektorVeTekTekAyni) {
  // Long inputs go sixteen bytes at a time; İ/ı at every offset, also cut across a boundary.
  std::string temel = "Ab\xC4\xB0z\xC4\xB1Q\xC3\x87\xC3\xA7\xC5\x9E-\xE2\x82\xAC\xC4\xB2\xC4";
  // Prefixes of 0 to 19 X's shift every byte of temel through each offset of a 16-byte block. The
  // three copies make a lone trailing C4 meet the next copy's first byte.
  for (std::size_t bas = 0; bas < 20; ++bas) {
    std::string girdi = std::string(bas, 'X') + temel + temel + temel;
    const std::string beklenen = tek_tek_iskelet(girdi);
    EXPECT_EQ(a::iskelet(girdi, "utf-8"), beklenen) << bas;
  }
}

TEST(Iskelet, RastgeleBaytlardaTabloIleAyni) {
  // Bytes chosen to put İ/ı pairs, lone C4 and stray continuation bytes at every vector offset.
  const unsigned char harfler[] = {'A', 'z', 'I', 'i', 0xC4, 0xB0, 0xB1, 0x9F, 0xC5, 0x80, 0xBF, 0xFF, 0xC3};
  // A linear congruential generator with a fixed seed makes the 2000 inputs the same on every run;
  // each input is 0 to 79 bytes long.
  std::uint32_t tohum = 99;
  for (int deneme = 0; deneme < 2000; ++deneme) {
    std::string girdi;
    tohum = tohum * 1664525u + 1013904223u;
    for (std::uint32_t n = (tohum >> 8) % 80; n > 0; --n) {
      tohum = tohum * 1664525u + 1013904223u;
      girdi += static_cast<char>(harfler[(tohum >> 8) % sizeof harfler]);
    }
    const std::string beklenen = tek_tek_iskelet(girdi);
    // ASSERT stops at the first mismatch, and the failure message names the trial number.
    ASSERT_EQ(a::iskelet(girdi, "utf-8"), beklenen) << deneme;
  }
}

TEST(Iskelet, Cp1254Tablosu) {
  const auto& t = a::tablo("cp1254");
  EXPECT_EQ(t['I'], 'i');
  EXPECT_EQ(t[0xDD], 'i');   // İ
  EXPECT_EQ(t[0xFD], 'i');   // ı
  EXPECT_EQ(t[0xDE], 0xFE);  // Ş -> ş
  EXPECT_EQ(t[0xD0], 0xF0);  // Ğ -> ğ
  EXPECT_EQ(t[0x8A], 0x9A);  // Š -> š
  EXPECT_EQ(t[0xC7], 0xE7);  // Ç -> ç
  EXPECT_EQ(t[0xFE], 0xFE);
  EXPECT_EQ(t[0x81], 0x81);  // undefined byte stays
  EXPECT_EQ(t['s'], 's');
  EXPECT_EQ(&a::tablo("cp1254"), &t);  // built once
  EXPECT_EQ(a::tablo("cp1252")[0xC0], 0xE0);
  EXPECT_EQ(a::tablo("cp1252")['I'], 'i');
}

TEST(Iskelet, Guvenlik) {
  // Each text in the first list must be reported true and each in the second list false for UTF-8;
  // the last three cases check single-byte code pages.
  for (const char* s : {"info", "İıŞşĞğÇçÖöÜü", "ß", "αβγδεζηθικλμνξο", "абвгдежзийклмноп", "a\"b"})
    EXPECT_TRUE(a::iskelet_guvenli(s, "utf-8")) << s;
  for (const char* s : {"р", "я", "ё", "москва", "π", "ω", "σ", "ς", "ÿ", "µ"})
    EXPECT_FALSE(a::iskelet_guvenli(s, "utf-8")) << s;
  EXPECT_TRUE(a::iskelet_guvenli("şeker ıİ", "cp1254"));
  EXPECT_FALSE(a::iskelet_guvenli("µ", "cp1252"));  // capital Μ has no byte
  EXPECT_FALSE(a::iskelet_guvenli("ж", "cp1254"));
}

// Fixing the ANSI code page at 1252 keeps the expected encoding lists the same on every machine;
// TearDown removes the override.
class Kurulum : public ::testing::Test {
 protected:
  void SetUp() override { orvantis::platform::ansi_kod_sayfasi_sabitle(1252); }
  void TearDown() override { orvantis::platform::ansi_kod_sayfasi_sabitle(std::nullopt); }

  // Writes f.csv with a ';' delimiter and an optional encoding. The index is not built here,
  // because setup alone needs no records.
  std::shared_ptr<dz::Dizin> dizin(std::string_view icerik, std::optional<std::string> kodlama = std::nullopt) {
    return std::make_shared<dz::Dizin>(k_.yaz("f.csv", icerik), dz::BLOK, kodlama, ';');
  }

  orvantis::test::GeciciKlasor k_;
};

TEST_F(Kurulum, BosAramaReddedilir) {
  auto d = dizin("a;b\n");
  // FAIL is reached only if the constructor does not throw; the catch also checks the exact
  // message.
  try {
    a::Arama(d, "");
    FAIL() << "empty text accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "bos arama");
  }
}

TEST_F(Kurulum, KodlamalarVeIgneler) {
  auto d = dizin("a;b\n");
  // An ASCII text gets a single UTF-8 encoding and a single folded needle.
  const a::Arama ascii(d, "Info");
  EXPECT_EQ(ascii.kodlamalar(), std::vector<std::string>{"utf-8"});
  EXPECT_EQ(ascii.igneler(), (std::vector<a::Igne>{{"utf-8", "info"}}));
  EXPECT_EQ(ascii.karsilastir(), "info");
  EXPECT_TRUE(ascii.hizli());

  const a::Arama tr(d, "Şeker");
  EXPECT_EQ(tr.kodlamalar(), (std::vector<std::string>{"utf-8", "cp1252", "cp1254"}));
  // Ş has no byte in Windows-1252, so that encoding gives no needle.
  EXPECT_EQ(tr.igneler(), (std::vector<a::Igne>{{"utf-8", a::iskelet("şeker", "utf-8")},
                                                {"cp1254",
                                                 "\xFE"
                                                 "eker"}}));

  // Case-sensitive needles come in pairs, the text as given and with each quote doubled as a
  // quoted cell stores it. karsilastir keeps the original case.
  const a::Arama duyarli(d, "Şe\"k", true);
  EXPECT_EQ(duyarli.igneler(), (std::vector<a::Igne>{{"utf-8", "Şe\"k"},
                                                     {"utf-8", "Şe\"\"k"},
                                                     {"cp1254",
                                                      "\xDE"
                                                      "e\"k"},
                                                     {"cp1254",
                                                      "\xDE"
                                                      "e\"\"k"}}));
  EXPECT_EQ(duyarli.karsilastir(), "Şe\"k");

  // Folded Cyrillic is not hizli, while the same text with case kept is.
  EXPECT_FALSE(a::Arama(d, "москва").hizli());
  EXPECT_TRUE(a::Arama(d, "москва", true).hizli());
}

// In a cp1254 file a text with no bytes in that code page gets no needles, so aday_mi rejects even
// the text itself.
TEST_F(Kurulum, TekBaytDosyadaKodlanamayanMetin) {
  auto d = dizin("a;b\n", "cp1254");
  const a::Arama s(d, "москва");
  EXPECT_EQ(s.kodlamalar(), std::vector<std::string>{"cp1254"});
  EXPECT_TRUE(s.igneler().empty());
  EXPECT_TRUE(s.hizli());
  EXPECT_FALSE(s.aday_mi("москва"));
}

TEST_F(Kurulum, AdayVeHucre) {
  auto d = dizin("a;b\n");
  const a::Arama s(d, "istanbul");
  EXPECT_TRUE(s.aday_mi("x;İSTANBUL"));
  EXPECT_TRUE(s.aday_mi("ıstanbul"));
  EXPECT_FALSE(s.aday_mi("ankara"));
  // hucre tries the columns in the order given and returns the first that matches; with {2, 1},
  // ıstanbul in column 2 is checked first.
  EXPECT_EQ(s.hucre({"a", "İstanbul", "ıstanbul"}, {0, 1, 2}), 1);
  EXPECT_EQ(s.hucre({"a", "İstanbul", "ıstanbul"}, {2, 1}), 2);
  // Indices outside the record (-1 and 5) are skipped, and column 0 holds "a", so nothing matches.
  EXPECT_EQ(s.hucre({"a", "İstanbul"}, {-1, 5, 0}), std::nullopt);
  const a::Arama ss(d, "ş");
  // ş matches only Ş, never s or S.
  EXPECT_EQ(ss.hucre({"s", "S", "Ş"}, {0, 1, 2}), 2);
  const a::Arama duyarli(d, "INFO", true);
  EXPECT_EQ(duyarli.hucre({"info", "Info", "INFO"}, {0, 1, 2}), 2);
  EXPECT_FALSE(duyarli.aday_mi("info"));
}

}  // namespace
