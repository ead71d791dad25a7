/*
 * Checks the readers in the turler header. sayi reads a number in Turkish notation (dot groups,
 * comma decimal) or English notation, and yields nullopt when the text fits neither. tarih reads a
 * day.month.year or ISO date with an optional time. kirp trims the whitespace set that bosluk_mu
 * accepts. sutun_turu picks one Tur for a column of optional cells, based on the share of
 * non-blank cells one reading accepts. tur_metni and tur_oku map each tag to its exact spelling
 * and back. Most tests are tables of inputs with expected results, checked in a loop that streams
 * the failing text.
 */
#include "orvantis/cekirdek/turler.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace t = orvantis::turler;

namespace {

// Short name for "this reading rejects the text", so each table row stays on one line.
constexpr auto YOK = std::nullopt;

// One input with its expected value under the Turkish reading (tr) and the English reading (en).
struct SayiDurumu {
  std::string metin;
  std::optional<double> tr;
  std::optional<double> en;
};

// The table pins the grouping rule. A separator followed by exactly three digits may be a group,
// so "1.234" is 1234 in Turkish but 1.234 in English, while "1.23" and "1.2345" are only English
// decimals. A group also needs a lead of one to three digits ("1234.567" is no Turkish number).
// Several kinds of Unicode space are trimmed, and decimal digits of other scripts count.
// Exponents, inf, nan, percent signs and inner spaces are refused in both readings.
TEST(Sayi, BicimTablosu) {
  const std::vector<SayiDurumu> durumlar = {
      {"1.234", 1234, 1.234},
      {"1,234", 1.234, 1234},
      {"1.234,5", 1234.5, YOK},
      {"1,234.5", YOK, 1234.5},
      {"1.234.567", 1234567, YOK},
      {"1,234,567.25", YOK, 1234567.25},
      {"1.234.567,25", 1234567.25, YOK},
      {"1234,5", 1234.5, YOK},
      {"1234.5", YOK, 1234.5},
      {"1.23", YOK, 1.23},
      {"1234.567", YOK, 1234.567},
      {"1234,567", 1234.567, YOK},
      {"1.2345", YOK, 1.2345},
      {"12.345.67", YOK, YOK},
      {"1234.567,5", YOK, YOK},
      {"+0,5", 0.5, YOK},
      {"+12", 12, 12},
      {"-7", -7, -7},
      {"0012", 12, 12},
      {"-1.234,56", -1234.56, YOK},
      {" 42 ", 42, 42},
      {"\u00a042\u00a0", 42, 42},
      {"\t\u3000 42\u2029\u001c", 42, 42},
      {"\u0661\u0662", 12, 12},                    // Arabic-Indic digits
      {"\u0967.\u0968\u0969\u096a", 1234, 1.234},  // Devanagari digits with a Turkish group
      {"\uff11,\uff15", 1.5, YOK},
      {",5", YOK, YOK},
      {"1.", YOK, YOK},
      {"1,", YOK, YOK},
      {"1 234", YOK, YOK},
      {"1e3", YOK, YOK},
      {"", YOK, YOK},
      {"   ", YOK, YOK},
      {"-", YOK, YOK},
      {"+-1", YOK, YOK},
      {"\u22121", YOK, YOK},  // minus sign U+2212 is no sign here
      {"1\u00a0234", YOK, YOK},
      {"12%", YOK, YOK},
      {"\u00b2", YOK, YOK},  // superscript two is no decimal digit
      {"inf", YOK, YOK},
      {"nan", YOK, YOK},
      {"1,2,3", YOK, YOK},
  };
  // Each row is read both ways; the streamed text names the row when either expectation fails.
  for (const auto& d : durumlar) {
    EXPECT_EQ(t::sayi(d.metin, t::Tur::sayi_tr), d.tr) << d.metin;
    EXPECT_EQ(t::sayi(d.metin, t::Tur::sayi_en), d.en) << d.metin;
  }
}

// Zero keeps its sign, overflow gives an infinity rather than nullopt, and underflow gives a zero
// with the input's sign.
TEST(Sayi, IsaretSifirVeTasma) {
  const auto eksi_sifir = t::sayi("-0", t::Tur::sayi_tr);
  ASSERT_TRUE(eksi_sifir);
  EXPECT_EQ(*eksi_sifir, 0.0);
  EXPECT_TRUE(std::signbit(*eksi_sifir));
  EXPECT_FALSE(std::signbit(*t::sayi("+0", t::Tur::sayi_en)));

  // A one followed by 400 zeros is 1e400, beyond the largest double (about 1.8e308), so the result
  // is infinity rather than a rejection.
  const std::string buyuk = "1" + std::string(400, '0');
  EXPECT_EQ(t::sayi(buyuk, t::Tur::sayi_tr), std::numeric_limits<double>::infinity());
  EXPECT_EQ(t::sayi("-" + buyuk, t::Tur::sayi_en), -std::numeric_limits<double>::infinity());
  // "0," followed by 400 zeros and a 1 is 1e-401, below the smallest subnormal, so it rounds to
  // zero; with a leading minus that zero is negative.
  const std::string kucuk = "0," + std::string(400, '0') + "1";
  const auto s = t::sayi(kucuk, t::Tur::sayi_tr);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, 0.0);
  EXPECT_TRUE(std::signbit(*t::sayi("-" + kucuk, t::Tur::sayi_tr)));
  // Long enough to spill over the stack buffer.
  const std::string uzun = std::string(600, '0') + "5,25";
  // The 600 leading zeros add nothing to the value, so the result must still be exactly 5.25.
  EXPECT_EQ(t::sayi(uzun, t::Tur::sayi_tr), 5.25);
}

TEST(Sayi, DogruYuvarlama) {
  // Halfway between two doubles and just above it: only an exact decimal reading gets both right.
  EXPECT_EQ(t::sayi("9007199254740993", t::Tur::sayi_en), 9007199254740992.0);
  EXPECT_EQ(t::sayi("9007199254740993.0000000000000001", t::Tur::sayi_en), 9007199254740994.0);
  EXPECT_EQ(t::sayi("0.1", t::Tur::sayi_en), 0.1);
  // The largest double written out in full with Turkish groups of three.
  std::string rakamlar = "179769313486231570" + std::string(291, '0');
  // Builds the grouped form of the digits: a dot goes before each position whose remaining digit
  // count is a multiple of three. With 309 digits the first dot falls after three digits, giving
  // "179.769.313...".
  std::string gruplu;
  for (std::size_t i = 0; i < rakamlar.size(); ++i) {
    if (i > 0 && (rakamlar.size() - i) % 3 == 0) gruplu += '.';
    gruplu += rakamlar[i];
  }
  EXPECT_EQ(t::sayi(gruplu, t::Tur::sayi_tr), std::numeric_limits<double>::max());
  // The ungrouped digits with a ",4" fraction must also round to the maximum rather than overflow
  // to infinity.
  EXPECT_EQ(t::sayi(rakamlar + ",4", t::Tur::sayi_tr), std::numeric_limits<double>::max());
}

// The C locale must not change how sayi reads, even when that locale itself uses a comma as the
// decimal mark.
TEST(Sayi, YerelAyardanBagimsiz) {
  const char* onceki = std::setlocale(LC_ALL, nullptr);
  // setlocale returns storage that the next setlocale call may overwrite, so the old name is
  // copied before switching.
  const std::string eski = onceki ? onceki : "C";
  // Tries a Turkish locale and then a German one. If neither exists, the test is skipped without
  // having changed the locale.
  if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(t::sayi("1.234,5", t::Tur::sayi_tr), 1234.5);
  EXPECT_EQ(t::sayi("1,234.5", t::Tur::sayi_en), 1234.5);
  EXPECT_EQ(t::sayi("I", t::Tur::sayi_en), YOK);
  // The EXPECTs above are non-fatal, so this restore runs even when one of them fails.
  std::setlocale(LC_ALL, eski.c_str());
}

TEST(Sayi, BilinmeyenTur) {
  // Only the two number tags give a reading; text and date tags always yield nullopt.
  EXPECT_EQ(t::sayi("1", t::Tur::metin), YOK);
  EXPECT_EQ(t::sayi("1", t::Tur::tarih_tr), YOK);
  // A text that names no tag is read as text at the boundary, which no number reading takes.
  EXPECT_EQ(t::sayi("1", t::tur_oku("SAYI_TR")), YOK);
}

// One input, the tag to read it with, and the expected date as year, month, day, hour, minute,
// second, or nullopt.
struct TarihDurumu {
  std::string metin;
  t::Tur tur;
  std::optional<t::Tarih> beklenen;
};

// Leap years follow the Gregorian rule, so 2100 has no 29 February and 2000 has one. The Turkish
// form takes one-digit days, months and hours, but needs a four-digit year, two-digit minutes and
// seconds, and a single space before the time. The ISO form needs two-digit fields and an
// upper-case T or a space, and drops a fractional second. It rejects zone suffixes and a dot with
// no digits. Year 0 is rejected in both forms, and neither reader accepts the other's layout.
TEST(Tarih, Tablo) {
  const std::vector<TarihDurumu> durumlar = {
      {"29.02.2024", t::Tur::tarih_tr, t::Tarih{2024, 2, 29, 0, 0, 0}},
      {"29.02.2023", t::Tur::tarih_tr, YOK},
      {"29.02.2100", t::Tur::tarih_tr, YOK},
      {"29.02.2000", t::Tur::tarih_tr, t::Tarih{2000, 2, 29, 0, 0, 0}},
      {"31.02.2026", t::Tur::tarih_tr, YOK},
      {"31.04.2026", t::Tur::tarih_tr, YOK},
      {"31.12.2025", t::Tur::tarih_tr, t::Tarih{2025, 12, 31, 0, 0, 0}},
      {"1.2.2026", t::Tur::tarih_tr, t::Tarih{2026, 2, 1, 0, 0, 0}},
      {"01.02.2026 9:05", t::Tur::tarih_tr, t::Tarih{2026, 2, 1, 9, 5, 0}},
      {" 01.02.2026 09:05:07\u00a0", t::Tur::tarih_tr, t::Tarih{2026, 2, 1, 9, 5, 7}},
      {"01.02.26", t::Tur::tarih_tr, YOK},
      {"01.02.2026T09:05", t::Tur::tarih_tr, YOK},
      {"01.02.2026  09:05", t::Tur::tarih_tr, YOK},
      {"01.02.2026 09:5", t::Tur::tarih_tr, YOK},
      {"01.02.2026 09:05:07.5", t::Tur::tarih_tr, YOK},
      {"01.02.2026 09", t::Tur::tarih_tr, YOK},
      {"001.02.2026", t::Tur::tarih_tr, YOK},
      {"00.01.2026", t::Tur::tarih_tr, YOK},
      {"01.13.2026", t::Tur::tarih_tr, YOK},
      {"01.01.0000", t::Tur::tarih_tr, YOK},
      {"01.01.2026 24:00", t::Tur::tarih_tr, YOK},
      {"01.01.2026 23:60", t::Tur::tarih_tr, YOK},
      {"01.01.2026 23:59:60", t::Tur::tarih_tr, YOK},
      {"01.01.0001", t::Tur::tarih_tr, t::Tarih{1, 1, 1, 0, 0, 0}},
      {"31.12.9999 23:59:59", t::Tur::tarih_tr, t::Tarih{9999, 12, 31, 23, 59, 59}},
      {"\u0660\u0661.\u0660\u0662.\u0662\u0660\u0662\u0666", t::Tur::tarih_tr, t::Tarih{2026, 2, 1, 0, 0, 0}},
      {"2026-02-01", t::Tur::tarih_tr, YOK},
      {"2026-02-01", t::Tur::tarih_iso, t::Tarih{2026, 2, 1, 0, 0, 0}},
      {"2026-02-01T09:05", t::Tur::tarih_iso, t::Tarih{2026, 2, 1, 9, 5, 0}},
      {"2026-02-01 09:05", t::Tur::tarih_iso, t::Tarih{2026, 2, 1, 9, 5, 0}},
      {"2026-02-01 09:05:07.999999999", t::Tur::tarih_iso, t::Tarih{2026, 2, 1, 9, 5, 7}},
      {"2024-02-29T23:59:59", t::Tur::tarih_iso, t::Tarih{2024, 2, 29, 23, 59, 59}},
      {"2026-02-01T09:05:07Z", t::Tur::tarih_iso, YOK},
      {"2026-02-01T09:05:07+03:00", t::Tur::tarih_iso, YOK},
      {"2026-02-01T09:05:07.", t::Tur::tarih_iso, YOK},
      {"2026-2-1", t::Tur::tarih_iso, YOK},
      {"2026-02-01t09:05", t::Tur::tarih_iso, YOK},
      {"2026-02-01T9:05", t::Tur::tarih_iso, YOK},
      {"2026-02-01T09:05.5", t::Tur::tarih_iso, YOK},
      {"2026-02-01T", t::Tur::tarih_iso, YOK},
      {"0000-01-01", t::Tur::tarih_iso, YOK},
      {"2023-02-29", t::Tur::tarih_iso, YOK},
      {"01.02.2026", t::Tur::tarih_iso, YOK},
      {"", t::Tur::tarih_iso, YOK},
      {"2026-02-01", t::Tur::sayi_tr, YOK},
  };
  // tur_metni puts the tag's name next to the failing text.
  for (const auto& d : durumlar)
    EXPECT_EQ(t::tarih(d.metin, d.tur), d.beklenen) << d.metin << " " << t::tur_metni(d.tur);
}

// The first list is every code point bosluk_mu must accept. The second lists neighbours it must
// reject, such as U+200B and U+FEFF, which are format characters rather than spaces.
TEST(Kirp, BoslukListesi) {
  for (char32_t c : {0x09, 0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,  0x85,
                     0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(t::bosluk_mu(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {0x00, 0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x3001})
    EXPECT_FALSE(t::bosluk_mu(c)) << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(t::kirp(" \t a b \u3000\u00a0"), "a b");
  // Trimming stops at the first character that is not a listed space, so the leading U+200B
  // shields the space after it.
  EXPECT_EQ(t::kirp("\u200b x"), "\u200b x");
  EXPECT_EQ(t::kirp("\u2028\u2029"), "");
  EXPECT_EQ(t::kirp(""), "");
  EXPECT_EQ(t::kirp("\xc2"), "\xc2");      // a cut character is kept, never read past
  EXPECT_EQ(t::kirp("x \xa0"), "x \xa0");  // a stray continuation byte is no space
  // The leading complete sequence is U+2000, a listed space, and is trimmed. The cut sequence
  // after it is no space and is kept byte for byte.
  EXPECT_EQ(t::kirp("\xe2\x80\x80\xe2\x80"), "\xe2\x80");
}

using Hucreler = std::vector<std::optional<std::string>>;

// Short wrapper so each case reads tur({...}).
t::Tur tur(const Hucreler& h) { return t::sutun_turu(h); }

// Expands (count, value) pairs in order; for example {{19, "1,5"}, {1, "x"}} gives a column of 20
// cells.
Hucreler tekrar(std::initializer_list<std::pair<int, std::string>> parcalar) {
  Hucreler h;
  for (const auto& [n, v] : parcalar)
    for (int i = 0; i < n; ++i) h.push_back(v);
  return h;
}

// Null, empty and blank cells are left out, so an empty or all-blank column is metin and the
// column in the "2024" case counts 2 of 2. When every value reads both ways, as "1.234" or "1,234"
// do, Turkish wins. Mixing date forms, or one invalid date out of two, leaves no reading at the
// threshold, so the result is metin.
TEST(SutunTuru, Cikarim) {
  EXPECT_EQ(tur({}), t::Tur::metin);
  EXPECT_EQ(tur({std::nullopt, "", "  ", "\u00a0"}), t::Tur::metin);
  EXPECT_EQ(tur({"1", "2", "300"}), t::Tur::sayi_tr);
  EXPECT_EQ(tur({"1.234", "5.678"}), t::Tur::sayi_tr);
  EXPECT_EQ(tur({"1,234", "12,345"}), t::Tur::sayi_tr);
  EXPECT_EQ(tur({"1.5", "2.25", "3"}), t::Tur::sayi_en);
  EXPECT_EQ(tur({"2024", "1999", std::nullopt, ""}), t::Tur::sayi_tr);
  EXPECT_EQ(tur({"01.02.2026", "31.12.2025 10:00"}), t::Tur::tarih_tr);
  EXPECT_EQ(tur({"01.02.2026", "2026-02-01"}), t::Tur::metin);
  EXPECT_EQ(tur({"31.02.2026", "01.01.2026"}), t::Tur::metin);
  EXPECT_EQ(tur(tekrar({{5, "2026-02-01T10:00:00.5"}})), t::Tur::tarih_iso);
  EXPECT_EQ(tur({"abc"}), t::Tur::metin);
}

TEST(SutunTuru, YuzdeDoksanBesSiniri) {
  EXPECT_EQ(tur(tekrar({{19, "1,5"}, {1, "x"}})), t::Tur::sayi_tr);          // 19 of 20
  EXPECT_EQ(tur(tekrar({{18, "1,5"}, {2, "x"}})), t::Tur::metin);            // 18 of 20
  EXPECT_EQ(tur(tekrar({{20, "7"}, {1, "x"}})), t::Tur::sayi_tr);            // 20 of 21
  EXPECT_EQ(tur(tekrar({{19, "7"}, {2, "x"}})), t::Tur::metin);              // 19 of 21
  EXPECT_EQ(tur(tekrar({{18, "7"}, {1, "x"}})), t::Tur::metin);              // 18 of 19
  EXPECT_EQ(tur(tekrar({{950, "1,5"}, {50, "x"}})), t::Tur::sayi_tr);        // 950 of 1,000
  EXPECT_EQ(tur(tekrar({{949, "1,5"}, {51, "x"}})), t::Tur::metin);          // 949 of 1,000
  EXPECT_EQ(tur(tekrar({{1, "x"}, {48, "3"}, {1, "y"}})), t::Tur::sayi_tr);  // 48 of 50, failures first
  EXPECT_EQ(tur(tekrar({{2, "x"}, {47, "3"}, {1, "y"}})), t::Tur::metin);    // 47 of 50
  EXPECT_EQ(tur(tekrar({{19, "01.02.2026"}, {1, "x"}})), t::Tur::tarih_tr);  // dates share the rule
  EXPECT_EQ(tur(tekrar({{18, "2026-02-01"}, {2, "x"}})), t::Tur::metin);
}

// When both readings pass the threshold, the one that accepts more cells wins, and Turkish wins a
// tie. In the third case each reading accepts 98 of 100. In the last case Turkish accepts only 1
// of 20, so English is chosen.
TEST(SutunTuru, GosterimSecimi) {
  EXPECT_EQ(tur(tekrar({{97, "1.234"}, {3, "1,5"}})), t::Tur::sayi_tr);
  EXPECT_EQ(tur(tekrar({{97, "1.234"}, {3, "1.5"}})), t::Tur::sayi_en);
  EXPECT_EQ(tur(tekrar({{96, "1.234"}, {2, "1,5"}, {2, "1.5"}})), t::Tur::sayi_tr);  // tie 2 to 2
  EXPECT_EQ(tur(tekrar({{19, "1.5"}, {1, "1.234,5"}})), t::Tur::sayi_en);            // only English reaches 95 %
}

// sutun_turu also takes plain strings and optional string views; the padded date shows that each
// value is trimmed before it is read.
TEST(SutunTuru, DigerGirdiBicimleri) {
  const std::vector<std::string> metinler = {"1,5", "2,5"};
  EXPECT_EQ(t::sutun_turu(metinler), t::Tur::sayi_tr);
  const std::vector<std::optional<std::string_view>> gorunumler = {std::nullopt, "2026-02-01", " 2026-02-02 "};
  EXPECT_EQ(t::sutun_turu(gorunumler), t::Tur::tarih_iso);
}

}  // namespace

// Every text in TURLER must survive tur_oku followed by tur_metni unchanged; unknown or empty text
// falls back to metin.
TEST(Turler, EtiketMetinleri) {
  for (std::string_view m : orvantis::turler::TURLER)
    EXPECT_EQ(orvantis::turler::tur_metni(orvantis::turler::tur_oku(m)), m);
  EXPECT_EQ(orvantis::turler::tur_oku("bilinmeyen"), orvantis::turler::Tur::metin);
  EXPECT_EQ(orvantis::turler::tur_oku(""), orvantis::turler::Tur::metin);
  // The texts are a format (logs, SQL, language keys): each tag keeps its exact spelling.
  using orvantis::turler::Tur;
  const std::pair<Tur, std::string_view> yazimlar[] = {{Tur::metin, "metin"},
                                                       {Tur::sayi_tr, "sayi_tr"},
                                                       {Tur::sayi_en, "sayi_en"},
                                                       {Tur::tarih_tr, "tarih_tr"},
                                                       {Tur::tarih_iso, "tarih_iso"}};
  for (const auto& [tur, metin] : yazimlar) {
    EXPECT_EQ(orvantis::turler::tur_metni(tur), metin);
    EXPECT_EQ(orvantis::turler::tur_oku(metin), tur) << metin;
  }
  EXPECT_EQ(orvantis::turler::tur_oku("SAYI_TR"), Tur::metin);  // the spelling is exact
}
