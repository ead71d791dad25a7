// Encoding detection, code-page tables, strict UTF-8, record text, field splitting, samples and
// delimiter detection.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ortak/cekirdek_secimi.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/platform/platform.h"

namespace d = orvantis::dizin;
using orvantis::platform::ansi_kod_sayfasi_sabitle;

namespace {

struct AnsiSabit {
  explicit AnsiSabit(int kp) { ansi_kod_sayfasi_sabitle(kp); }
  ~AnsiSabit() { ansi_kod_sayfasi_sabitle(std::nullopt); }
};

std::string U(char32_t c) {
  std::string o;
  orvantis::utf8::ekle(o, c);
  return o;
}
const std::string FFFD = U(0xFFFD);

TEST(KodlamaBul, BomVeOrnekler) {
  AnsiSabit a(1252);
  EXPECT_EQ(d::kodlama_bul({"\xEF\xBB\xBF\xFF\xFE"}), (d::KodlamaSonucu{"utf-8", 3}));
  for (std::string bom : {std::string("\xFF\xFE"), std::string("\xFE\xFF"), std::string("\0\0\xFE\xFF", 4),
                          std::string("\xFF\xFE\0\0", 4)}) {
    EXPECT_THROW(d::kodlama_bul({bom + "a,b\n"}), d::DesteklenmeyenKodlama);
  }
  EXPECT_EQ(d::kodlama_bul({""}), (d::KodlamaSonucu{"utf-8", 0}));
  EXPECT_EQ(d::kodlama_bul({}), (d::KodlamaSonucu{"utf-8", 0}));
  EXPECT_EQ(d::kodlama_bul({"a,b\nc,d\n"}), (d::KodlamaSonucu{"utf-8", 0}));
  // A head sample cut inside a character is still valid; a cut overlong or C0 is not.
  std::string bas(static_cast<size_t>(d::ORNEK) - 2, 'a');
  EXPECT_EQ(d::kodlama_bul({bas + "\xE2\x82"}).kodlama, "utf-8");
  EXPECT_EQ(d::kodlama_bul({bas + "\xE0\x80"}).kodlama, "cp1252");
  EXPECT_EQ(d::kodlama_bul({bas + "a\xC0"}).kodlama, "cp1252");
  // Real UTF-8 somewhere beats an invalid byte elsewhere.
  EXPECT_EQ(d::kodlama_bul({"caf\xC3\xA9\n", "x\xFEy\n"}).kodlama, "utf-8");
  // Turkish letters in Windows-1254 without any UTF-8 sequence.
  EXPECT_EQ(d::kodlama_bul({"\xDEi\xFEli,\xC7"
                            "ankaya\n"})
                .kodlama,
            "cp1254");
  EXPECT_EQ(d::kodlama_bul({"caf\xE9,na\xEFve\n"}).kodlama, "cp1252");
}

TEST(KodlamaBul, SistemAnsi) {
  const std::vector<std::pair<int, std::string>> durumlar = {{1252, "cp1252"}, {932, "cp1252"},  {65001, "cp1252"},
                                                             {1251, "cp1251"}, {1254, "cp1254"}, {874, "cp1252"}};
  for (const auto& [kp, ad] : durumlar) {
    AnsiSabit a(kp);
    EXPECT_EQ(d::sistem_ansi(), ad) << kp;
    EXPECT_EQ(d::kodlama_bul({"caf\xE9\n"}).kodlama, ad) << kp;
  }
}

TEST(KodlamaBul, OrnekDurumu) {
  EXPECT_EQ(d::utf8_durumu("abc"), (d::Utf8Durumu{true, false}));
  EXPECT_EQ(d::utf8_durumu("a\xC3\xA9"), (d::Utf8Durumu{true, true}));
  EXPECT_EQ(d::utf8_durumu("a\xC3"), (d::Utf8Durumu{true, false}));
  EXPECT_EQ(d::utf8_durumu("a\xF0\x9F\x98"), (d::Utf8Durumu{true, false}));
  EXPECT_EQ(d::utf8_durumu("a\xF4\x90"), (d::Utf8Durumu{false, false}));
  EXPECT_EQ(d::utf8_durumu("\xFE\xC3\xA9"), (d::Utf8Durumu{false, true}));
  EXPECT_EQ(d::utf8_durumu("\xED\xA0\x80"), (d::Utf8Durumu{false, false}));
}

TEST(KodSayfasi, BilinenBaytlar) {
  const std::vector<std::tuple<int, unsigned char, char32_t>> durumlar = {
      {1254, 0xDD, 0x0130}, {1254, 0xFD, 0x0131}, {1254, 0xD0, 0x011E}, {1254, 0xFE, 0x015F}, {1254, 0x80, 0x20AC},
      {1252, 0x9F, 0x0178}, {1252, 0xE9, 0x00E9}, {1250, 0x8A, 0x0160}, {1251, 0xC0, 0x0410}, {1253, 0xC1, 0x0391},
      {1255, 0xE0, 0x05D0}, {1256, 0x81, 0x067E}, {1256, 0xC7, 0x0627}, {1257, 0xC0, 0x0104}, {1258, 0xC3, 0x0102},
      {1258, 0xFE, 0x20AB}, {1252, 0x41, 0x0041},
  };
  for (auto [kp, b, c] : durumlar) EXPECT_EQ(d::kod_sayfasi_tablosu(kp)[b], c) << kp << " " << int(b);
  EXPECT_THROW(d::kod_sayfasi_tablosu(1249), std::invalid_argument);
}

TEST(KodSayfasi, TanimsizBaytlar) {
  const std::vector<std::pair<int, std::vector<int>>> durumlar = {
      {1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
      {1251, {0x98}},
      {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
      {1253, {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF}},
      {1254, {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}},
      {1255, {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F,
              0xCA, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFF}},
      {1256, {}},
      {1257, {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5}},
      {1258, {0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E}},
  };
  for (const auto& [kp, tanimsiz] : durumlar) {
    std::vector<int> bulunan;
    for (int b = 0; b < 256; ++b) {
      if (d::kod_sayfasi_tablosu(kp)[b] == 0xFFFD) bulunan.push_back(b);
    }
    EXPECT_EQ(bulunan, tanimsiz) << kp;
  }
}

TEST(Metin, KayitMetni) {
  AnsiSabit a(1252);
  EXPECT_EQ(d::kayit_metni("a\r", "utf-8"), "a\r");
  EXPECT_EQ(d::metin("a\r", "utf-8"), "a");
  EXPECT_EQ(d::metin("a\r\r", "utf-8"), "a\r");
  EXPECT_EQ(d::kayit_metni("\x81", "utf-8"), FFFD);
  // An invalid UTF-8 record with a Turkish byte falls back to Windows-1254, alone.
  EXPECT_EQ(d::kayit_metni("\xFE", "utf-8"), U(0x015F));
  EXPECT_EQ(d::kayit_metni("caf\xC3\xA9", "utf-8"), "caf\xC3\xA9");
  EXPECT_EQ(d::kayit_metni("caf\xE9", "utf-8"), "caf\xC3\xA9");
  EXPECT_EQ(d::kayit_metni("\xEF\xBB\xBFx", "utf-8"), "\xEF\xBB\xBFx");
  EXPECT_EQ(d::kayit_metni("\xDD\xFD\x81", "cp1254"), U(0x130) + U(0x131) + FFFD);
  EXPECT_THROW(d::kayit_metni("a", "latin-1"), std::invalid_argument);
}

TEST(Metin, DegistirerekCozEnUzunAltParca) {
  const std::vector<std::pair<std::string, std::string>> durumlar = {
      {"\xE2\x82\x41", FFFD + "A"},
      {"\xC0\x80", FFFD + FFFD},
      {"\xED\xA0\x80", FFFD + FFFD + FFFD},
      {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
      {"\xF0\x9F\x98", FFFD},
      {"a\xF0\x9F\x98\x80", "a" + U(0x1F600)},
      {"\xF5", FFFD},
      {"\xE0\x9F\x80", FFFD + FFFD + FFFD},
  };
  for (const auto& [g, c] : durumlar) EXPECT_EQ(d::degistirerek_coz(g, "utf-8"), c);
}

// Strict validity, byte by byte, as RFC 3629 writes it.
bool ref_gecerli(const std::string& s) {
  size_t i = 0;
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    unsigned char b = p[i];
    int n;
    unsigned char alt = 0x80, ust = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      if (b == 0xE0) alt = 0xA0;
      if (b == 0xED) ust = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      if (b == 0xF0) alt = 0x90;
      if (b == 0xF4) ust = 0x8F;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(n) > s.size()) return false;
    if (p[i + 1] < alt || p[i + 1] > ust) return false;
    for (int k = 2; k < n; ++k) {
      if ((p[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return false;
    }
    i += static_cast<size_t>(n);
  }
  return true;
}

// The validation runs on every kernel variant.
class Utf8Cekirdek : public orvantis::test::CekirdekSecimi {};
ORVANTIS_HER_CEKIRDEKTE(Utf8Cekirdek);

TEST_P(Utf8Cekirdek, GecerliRastgele) {
  std::mt19937 r(5);
  const std::vector<std::string> parcalar = {
      "a",        "b",        "\n",   U(0xE9),        U(0x15F),           U(0x20AC),
      U(0x1F600), U(0xFFFD),  "\xC0", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
      "\xE2\x82", "\xF0\x9F", "\xFF", "\xC3",         "\xEF\xBF\xBF",     U(0x10FFFF)};
  for (int tur = 0; tur < 20000; ++tur) {
    std::string s;
    size_t n = r() % 400;
    bool bozuk = r() % 4 == 0;
    while (s.size() < n) {
      size_t k = bozuk ? r() % parcalar.size() : r() % 8;
      s += parcalar[k];
    }
    // Otherwise valid text with one bad or cut sequence anywhere, also across 32-byte blocks.
    if (!bozuk && r() % 2 == 0) s.insert(r() % (s.size() + 1), parcalar[8 + r() % (parcalar.size() - 8)]);
    ASSERT_EQ(d::utf8_gecerli(s), ref_gecerli(s)) << tur;
  }
}

TEST(Kodla, KodSayfasinaVeUtf8e) {
  std::int64_t deg = 0;
  std::string tr = U(0x11F) + U(0xFC) + U(0x15F) + U(0x130) + U(0x131) + U(0xF6) + U(0xE7) + U(0x20AC);
  EXPECT_EQ(d::kodla(tr, "cp1254", &deg), "\xF0\xFC\xFE\xDD\xFD\xF6\xE7\x80");
  EXPECT_EQ(deg, 0);
  EXPECT_EQ(d::kodla("a" + U(0x65E5) + "b" + U(0x1F600), "cp1252", &deg), "a?b?");
  EXPECT_EQ(deg, 2);
  EXPECT_EQ(d::kodla(U(0x15F), "cp1252", &deg), "?");
  EXPECT_EQ(deg, 3);
  EXPECT_EQ(d::kodla(tr, "utf-8", &deg), tr);
  EXPECT_EQ(d::kodla("a\xFF", "utf-8", &deg), "a" + FFFD);
  EXPECT_EQ(deg, 4);
  EXPECT_FALSE(d::kodla_kesin(U(0x15F), "cp1252").has_value());
  EXPECT_EQ(d::kodla_kesin(U(0x15F), "cp1250"), std::string("\xBA"));
  EXPECT_THROW(d::kodla("a", "cp932"), std::invalid_argument);
  // Every defined byte of every code page encodes back to itself.
  for (int kp = 1250; kp <= 1258; ++kp) {
    const auto& t = d::kod_sayfasi_tablosu(kp);
    for (int b = 0; b < 256; ++b) {
      if (t[b] == 0xFFFD) continue;
      EXPECT_EQ(d::kodla(U(t[b]), "cp" + std::to_string(kp)), std::string(1, static_cast<char>(b))) << kp << " " << b;
    }
  }
}

TEST(Alanlar, Tablo) {
  using S = d::Satir;
  const std::vector<std::pair<std::string, S>> durumlar = {
      {"a,\"b,c\",d", {"a", "b,c", "d"}},
      {"a,", {"a", ""}},
      {"", {}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"x\"y,z", {"x\"y", "z"}},
      {"\"ab\"c,d", {"abc", "d"}},
      {"\"open,x", {"open,x"}},
      {"\"\"", {""}},
      {"a\rb,c", {"a b", "c"}},
      {"\r", {}},
      {"a,\"b\nc\rd\"", {"a", "b\nc\rd"}},
      {"a\r,\"b\rc\"", {"a ", "b c"}},
      {",", {"", ""}},
      {"a,b\r\r", {"a", "b"}},
  };
  for (const auto& [m, beklenen] : durumlar) EXPECT_EQ(d::alanlara_bol(m, ','), beklenen) << m;
}

namespace {
// The quote rule read one byte at a time: the reference for the splitter, which copies runs.
std::optional<d::Satir> ref_bol(std::string_view t, char ayrac, bool cr_bosluk) {
  enum { KB, AB, TS, TL, TT } st = KB;
  d::Satir alanlar;
  std::string alan;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (cr_bosluk && c == '\r') c = ' ';
    const bool son = (c == '\r' || c == '\n') && !(cr_bosluk && c == '\n');
    auto bitir = [&]() -> std::optional<d::Satir> {
      for (std::size_t j = i + 1; j < t.size(); ++j)
        if (t[j] != '\r' && t[j] != '\n') return std::nullopt;
      return alanlar;
    };
    if (st == KB || st == AB) {
      if (c == '"') {
        st = TL;
      } else if (c == ayrac) {
        alanlar.emplace_back();
        st = AB;
      } else if (son) {
        if (st == AB) alanlar.emplace_back();
        return bitir();
      } else {
        alan += c;
        st = TS;
      }
    } else if (st == TS || st == TT) {
      if (st == TT && c == '"') {
        alan += '"';
        st = TL;
      } else if (c == ayrac) {
        alanlar.push_back(std::move(alan));
        alan.clear();
        st = AB;
      } else if (son) {
        alanlar.push_back(std::move(alan));
        return bitir();
      } else {
        alan += c;
        st = TS;
      }
    } else if (c == '"') {
      st = TT;
    } else {
      alan += c;
    }
  }
  if (st != KB) alanlar.push_back(std::move(alan));
  return alanlar;
}
}  // namespace

// Runs of any bytes, NUL included, long and short, split exactly as byte by byte, and decoded
// records split as their text is. Every third record holds no quote, CR or LF, which the
// delimiters alone cut; a few of those are long and dense in delimiters (thousands of fields).
class AlanlarCekirdek : public orvantis::test::CekirdekSecimi {};
ORVANTIS_HER_CEKIRDEKTE(AlanlarCekirdek);

TEST_P(AlanlarCekirdek, RastgeleBaytlarBaytBaytOkumaylaAyni) {
  std::mt19937 r(41);
  const std::string alfabe("\0\0\0xy,\"\r\n\xC5\x9F", 11);
  const std::string duz_alfabe("\0\0xy,,\xC5\x9F", 8);
  const std::string sik_alfabe(",,,,,,,\0", 8);
  for (int tur = 0; tur < 30000; ++tur) {
    const bool duz = tur % 3 == 2, uzun = duz && tur % 600 == 2;
    const std::string& a = uzun ? sik_alfabe : duz ? duz_alfabe : alfabe;
    std::string t;
    const std::size_t n = uzun ? 9000 + r() % 32000 : tur % 50 == 0 ? 300 + r() % 3000 : r() % 40;
    for (std::size_t i = 0; i < n; ++i) t += a[r() % a.size()];
    if (tur % 7 == 0) t.append(r() % 70, '\0');
    auto beklenen = ref_bol(t, ',', false);
    if (!beklenen) beklenen = ref_bol(t, ',', true);
    ASSERT_EQ(d::alanlara_bol(t, ','), *beklenen) << tur;
    ASSERT_EQ(d::coz(std::vector<std::string_view>{t}, "utf-8", ',').front(),
              d::alanlara_bol(d::metin(t, "utf-8"), ','))
        << tur;
  }
}

// The first fields of a record that holds a quote, CR or LF only further on are those of the
// whole split; a record with one among them is refused.
TEST(Alanlar, IlkDuzAlanlarKuralliBolmeyleAyni) {
  std::mt19937 r(53);
  const std::string alfabe("\0x;;y\xC5\x9F\"\r\n", 11);
  int kabul = 0;
  for (int tur = 0; tur < 20000; ++tur) {
    std::string t;
    const std::size_t n = r() % 70;
    // Plain bytes first, then any bytes: the special ones fall before or after the fields asked for.
    const std::size_t duz_kisim = r() % (n + 1);
    for (std::size_t i = 0; i < n; ++i) t += alfabe[r() % (i < duz_kisim ? alfabe.size() - 3 : alfabe.size())];
    const std::size_t istenen = r() % 8;
    std::vector<std::string_view> alanlar(istenen + 1, "-");
    std::size_t son = 0;  // the end of the fields asked for
    for (std::size_t sayi = 0; son < t.size(); ++son)
      if (t[son] == ';' && ++sayi == istenen) break;
    if (istenen == 0) son = 0;
    const bool duz = t.substr(0, son).find_first_of("\"\r\n") == std::string::npos;
    ASSERT_EQ(d::ilk_duz_alanlar(t, ';', istenen, alanlar.data()), duz) << tur;
    EXPECT_EQ(alanlar[istenen], "-") << "wrote past the fields asked for";
    if (!duz) continue;
    ++kabul;
    const d::Satir beklenen = d::alanlara_bol(t, ';');
    for (std::size_t i = 0; i < istenen; ++i)
      ASSERT_EQ(alanlar[i], i < beklenen.size() ? std::string_view(beklenen[i]) : std::string_view()) << tur << " " << i;
  }
  EXPECT_GT(kabul, 5000);
  std::string_view a[1];
  EXPECT_FALSE(d::ilk_duz_alanlar("a\"b", '"', 1, a));  // a delimiter the quote rule owns
}

// A split that may stop after the fields asked for gives them exactly as the whole split does,
// also where a lone CR further on makes the whole record split with CRs as spaces.
TEST(Alanlar, IlkAlanlarTumBolmeyleAyni) {
  std::mt19937 r(47);
  const std::string alfabe("x;;\"\"\r\n\xC5\x9F", 9);
  for (int tur = 0; tur < 20000; ++tur) {
    std::string t;
    const std::size_t n = r() % 60;
    for (std::size_t i = 0; i < n; ++i) t += alfabe[r() % alfabe.size()];
    const d::Satir tum = d::alanlara_bol(t, ';');
    const std::size_t en_az = r() % 8;
    const d::Satir ilk = d::alanlara_bol(t, ';', en_az);
    ASSERT_GE(ilk.size(), std::min(en_az, tum.size())) << tur;
    ASSERT_LE(ilk.size(), tum.size()) << tur;
    for (std::size_t i = 0; i < ilk.size(); ++i) ASSERT_EQ(ilk[i], tum[i]) << tur << " " << i;
  }
}

TEST(Alanlar, Coz) {
  std::vector<std::string> kayitlar = {"a,b\r", "x,\"acik", "c,d", "\r\r", ""};
  auto satirlar = d::coz(kayitlar, "utf-8", ',');
  ASSERT_EQ(satirlar.size(), 5u);
  EXPECT_EQ(satirlar[0], (d::Satir{"a", "b"}));
  EXPECT_EQ(satirlar[1], (d::Satir{"x", "acik"}));
  EXPECT_EQ(satirlar[2], (d::Satir{"c", "d"}));
  EXPECT_EQ(satirlar[3], (d::Satir{}));
  EXPECT_EQ(satirlar[4], (d::Satir{}));
}

std::string tekrar(const std::string& s, int n) {
  std::string o;
  for (int i = 0; i < n; ++i) o += s;
  return o;
}

TEST(Ayrac, Bul) {
  EXPECT_EQ(d::ayrac_bul("", "utf-8"), ',');
  EXPECT_EQ(d::ayrac_bul("tek\nsutun\n", "utf-8"), ',');
  EXPECT_EQ(d::ayrac_bul(tekrar("a;b,c;d\n", 50) + tekrar("a;b;d\n", 150), "utf-8"), ';');
  EXPECT_EQ(d::ayrac_bul(tekrar("a,b;c,d;e\n", 20), "utf-8"), ',');
  EXPECT_EQ(d::ayrac_bul(tekrar("a,b;c;d;e,f\n", 20), "utf-8"), ';');
  EXPECT_EQ(d::ayrac_bul(tekrar("a\tb\tc\n", 20), "utf-8"), '\t');
  EXPECT_EQ(d::ayrac_bul(tekrar("a|b|c\n", 20), "utf-8"), '|');
  // Equally frequent field counts: the smallest is the modal count. Comma 2 and 5, semicolon 3
  // and 4, each half of the rows: the semicolon wins with (0.5, 3) over (0.5, 2).
  EXPECT_EQ(d::ayrac_bul(tekrar("a,b;c;d\na,b,c,d,e;f;g;h\n", 100), "utf-8"), ';');
  // A body whose first line feed lies beyond 64 KiB is examined whole, never cut inside a line.
  EXPECT_EQ(d::ayrac_bul(tekrar("x;", 35000) + "\n" + tekrar("a,b,c\n", 199), "utf-8"), ',');
  // A size in inches in an unquoted field does not merge records under the semicolon.
  EXPECT_EQ(d::ayrac_bul(tekrar("ekran;27\" monitor;12\n", 30), "utf-8"), ';');
  // Only the first 64 KiB (cut at a line end) count.
  std::string govde = tekrar("a;b;c\n", 11000) + tekrar("a,b,c,d\n", 5000);
  EXPECT_EQ(d::ayrac_bul(govde, "utf-8"), ';');
}

TEST(Ornekler, OrtaVeSonPencereler) {
  orvantis::test::GeciciKlasor k;
  std::string satir = "0123456789abcdef0123456789abcde\n";  // 32 bytes
  std::string tam = tekrar(satir, 3 * 1048576 / 32);
  auto p = k.yaz("tam.csv", tam);
  EXPECT_EQ(d::ornekler(p, static_cast<std::int64_t>(tam.size())).size(), 1u);
  std::string fazla = tam + "x";
  p = k.yaz("fazla.csv", fazla);
  auto o = d::ornekler(p, static_cast<std::int64_t>(fazla.size()));
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].size(), static_cast<size_t>(d::ORNEK));
  // Windows at 1,572,864 and 2,883,585, cut to whole lines.
  EXPECT_EQ(o[1], fazla.substr(1572864 + 32, 262144 - 32));
  std::string son = fazla.substr(2883585, 262144);
  EXPECT_EQ(o[2], son.substr(son.find('\n') + 1, son.rfind('\n') - son.find('\n')));
  // One LF in a window gives no sample there.
  std::string az = std::string(1572864, 'a') + "\n" + std::string(1572864, 'b');
  p = k.yaz("az.csv", az);
  EXPECT_EQ(d::ornekler(p, static_cast<std::int64_t>(az.size())).size(), 1u);
}

}  // namespace
