// Temporary UTF-8 copies: UTF-16/32 to UTF-8, and the record-for-record query copy.
#include "orvantis/sistem/donustur.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/gunluk.h"

using namespace orvantis;
using namespace orvantis::donustur;
using Cagri = std::vector<std::pair<std::int64_t, std::int64_t>>;

namespace {

std::string utf16(std::u16string_view s, bool buyuk, bool bom = true) {
  std::string o;
  auto ekle = [&](char16_t u) {
    const char a = static_cast<char>(u >> 8), b = static_cast<char>(u & 0xFF);
    if (buyuk) {
      o += a;
      o += b;
    } else {
      o += b;
      o += a;
    }
  };
  if (bom) ekle(0xFEFF);
  for (char16_t u : s) ekle(u);
  return o;
}

std::string utf32(std::u32string_view s, bool buyuk) {
  std::string o;
  auto ekle = [&](char32_t u) {
    for (int k = 0; k < 4; ++k) {
      const int kaydir = buyuk ? 24 - 8 * k : 8 * k;
      o += static_cast<char>((u >> kaydir) & 0xFF);
    }
  };
  ekle(0xFEFF);
  for (char32_t u : s) ekle(u);
  return o;
}

}  // namespace

TEST(Donustur, KodlamaBom) {
  test::GeciciKlasor k;
  struct {
    std::string bayt;
    std::optional<std::string> beklenen;
  } tablo[] = {
      {std::string("\xFF\xFE\x00\x00", 4), "utf-32"},
      {std::string("\x00\x00\xFE\xFF", 4), "utf-32"},
      {"\xFF\xFE", "utf-16"},
      {"\xFE\xFF\x00\x41", "utf-16"},
      {"\xEF\xBB\xBF\x61", std::nullopt},
      {"", std::nullopt},
      {"a,b", std::nullopt},
  };
  for (const auto& t : tablo) {
    EXPECT_EQ(kodlama_bom(k.yaz("f", t.bayt)), t.beklenen);
  }
  EXPECT_THROW(kodlama_bom(k / "yok"), std::system_error);
}

TEST(Donustur, Utf8KopyaCozme) {
  test::GeciciKlasor k;
  struct {
    std::string ad, girdi, beklenen;
  } tablo[] = {
      {"16le", utf16(u"a;ş\nİ;\U0001F600", false), "a;ş\nİ;\U0001F600"},
      {"16be", utf16(u"a;ş\nİ;\U0001F600", true), "a;ş\nİ;\U0001F600"},
      {"32le", utf32(U"a;ş\n\U0001F600", false), "a;ş\n\U0001F600"},
      {"32be", utf32(U"a;ş\n\U0001F600", true), "a;ş\n\U0001F600"},
      // A lone high surrogate before "A", a lone low surrogate, an odd last byte.
      {"yalniz", utf16(u"x", false) + std::string("\x00\xD8\x41\x00\x00\xDC", 6) + "Z", "x\uFFFDA\uFFFD\uFFFD"},
      // A high surrogate at the very end.
      {"sonda", utf16(u"x", true) + std::string("\xD8\x00", 2), "x\uFFFD"},
      // A later U+FEFF is a character of the text.
      {"feff", utf16(u"a\uFEFFb", false), "a\uFEFFb"},
      // UTF-32: a unit beyond U+10FFFF, a surrogate, and 3 bytes left over.
      {"32bozuk", utf32(U"a", false) + std::string("\x00\x00\x11\x00\x00\xD8\x00\x00", 8) + "xyz",
       "a\uFFFD\uFFFD\uFFFD"},
      // FF FE 00 00 is UTF-32 even when it was meant as UTF-16 starting with U+0000.
      {"belirsiz", std::string("\xFF\xFE\x00\x00", 4) + std::string("\x41\x00\x00\x00", 4), "A"},
  };
  for (const auto& t : tablo) {
    const auto hedef = k / (t.ad + ".utf8");
    ASSERT_TRUE(utf8_kopya(k.yaz(t.ad, t.girdi), hedef)) << t.ad;
    EXPECT_EQ(test::GeciciKlasor::oku(hedef), t.beklenen) << t.ad;
  }
}

TEST(Donustur, Utf8KopyaIlerlemeVeParcaSinirlari) {
  test::GeciciKlasor k;
  Cagri c;
  auto kaydet = [&](std::int64_t a, std::int64_t b) { c.emplace_back(a, b); };
  ASSERT_TRUE(utf8_kopya(k.yaz("bos", "\xFF\xFE"), k / "bos.out", kaydet));
  EXPECT_EQ(test::GeciciKlasor::oku(k / "bos.out"), "");
  EXPECT_EQ(c, (Cagri{{2, 2}, {2, 2}}));

  // Exactly 2 MiB: three reads. The surrogate pair straddles the first 1 MiB boundary.
  std::string girdi = utf16(u"", false);
  while (girdi.size() < static_cast<std::size_t>(PARCA) - 2) girdi += std::string("a\0", 2);
  girdi += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600 as D83D DE00, cut by the boundary
  while (girdi.size() < static_cast<std::size_t>(2 * PARCA)) girdi += std::string("b\0", 2);
  ASSERT_EQ(girdi.size(), static_cast<std::size_t>(2 * PARCA));
  c.clear();
  ASSERT_TRUE(utf8_kopya(k.yaz("iki", girdi), k / "iki.out", kaydet));
  EXPECT_EQ(c, (Cagri{{PARCA, 2 * PARCA}, {2 * PARCA, 2 * PARCA}, {2 * PARCA, 2 * PARCA}}));
  const std::string cikti = test::GeciciKlasor::oku(k / "iki.out");
  EXPECT_NE(cikti.find("a\U0001F600b"), std::string::npos);
  EXPECT_EQ(cikti.find("\uFFFD"), std::string::npos);
}

TEST(Donustur, Utf8KopyaIptalVeBomYok) {
  test::GeciciKlasor k;
  EXPECT_FALSE(utf8_kopya(k.yaz("a", utf16(u"abc", false)), k / "a.out", {}, [] { return true; }));
  EXPECT_FALSE(std::filesystem::exists(k / "a.out"));
  try {
    utf8_kopya(k.yaz("b", "abc"), k / "b.out");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "BOM yok");
  }
  EXPECT_FALSE(std::filesystem::exists(k / "b.out"));
  // A target that cannot be created: the OS error reaches the caller.
  EXPECT_THROW(utf8_kopya(k / "a", k / "yok" / "c.out"), std::system_error);
}

namespace {

std::shared_ptr<dizin::Dizin> dizinle(const std::filesystem::path& yol, std::int64_t blok = dizin::BLOK) {
  auto d = std::make_shared<dizin::Dizin>(yol, blok);
  EXPECT_TRUE(d->olustur());
  return d;
}

}  // namespace

TEST(Donustur, SorguKopyasiKodSayfasi) {
  test::GeciciKlasor k;
  // 0x80 is the euro sign in Windows-1254, 0x81 is undefined there.
  const std::string girdi = "ad;tutar\r\n\xDE\x65hir;\x80\x35\r\n\r\n\"\xFDzmir\n\x81\";2\n";
  auto d = dizinle(k.yaz("cp.csv", girdi), 8);
  ASSERT_EQ(d->kodlama(), "cp1254");
  Cagri c;
  ASSERT_TRUE(sorgu_kopyasi(*d, k / "kopya.csv", [&](auto a, auto b) { c.emplace_back(a, b); }));
  EXPECT_EQ(test::GeciciKlasor::oku(k / "kopya.csv"),
            "ad;tutar\r\n\u015Eehir;\u20AC5\r\n\r\n\"\u0131zmir\n\uFFFD\";2\n");
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), (std::pair<std::int64_t, std::int64_t>{d->boyut(), d->boyut()}));
}

TEST(Donustur, SorguKopyasiUtf8) {
  test::GeciciKlasor k;
  // With a byte-order mark: the copy starts with the first record.
  auto bom = dizinle(k.yaz("bom.csv", "\xEF\xBB\xBF\x61;b\n1;\xC5\x9F\n"));
  ASSERT_TRUE(sorgu_kopyasi(*bom, k / "bom.out"));
  EXPECT_EQ(test::GeciciKlasor::oku(k / "bom.out"), "a;b\n1;\xC5\x9F\n");

  // One invalid record among valid ones, in small blocks so that steps hold several blocks.
  std::string girdi = "a;b\r\n";
  for (int i = 0; i < 100; ++i) girdi += "sat\xC4\xB1r" + std::to_string(i) + ";\"x\ny\"\r\n";
  girdi += "\xFDzmir;\xDE\r\n\n";
  for (int i = 0; i < 100; ++i) girdi += "son" + std::to_string(i) + ";\xC3\xA7\n";
  girdi += "yok;sonu";
  auto d = dizinle(k.yaz("u.csv", girdi), 16);
  ASSERT_EQ(d->kodlama(), "utf-8");
  ASSERT_TRUE(d->utf8_gecersiz());
  ASSERT_GT(d->blok_sayisi(), 64);
  Cagri c;
  ASSERT_TRUE(sorgu_kopyasi(*d, k / "u.out", [&](auto a, auto b) { c.emplace_back(a, b); }));
  std::string beklenen = girdi;
  const std::string bozuk = "\xFDzmir;\xDE";
  beklenen.replace(beklenen.find(bozuk), bozuk.size(), dizin::kayit_metni(bozuk, "utf-8"));
  EXPECT_EQ(beklenen.find("\xFDzmir"), std::string::npos);
  EXPECT_EQ(test::GeciciKlasor::oku(k / "u.out"), beklenen);
  // One progress call per 32 blocks, the last at the file's end.
  EXPECT_EQ(static_cast<std::int64_t>(c.size()), (d->ofset_sayisi() + 31) / 32);
  EXPECT_EQ(c.back().first, d->boyut());
}

// A file that grew or shrank since it was indexed is no longer the one the index describes: the
// copy says so and leaves nothing behind.
TEST(Donustur, SorguKopyasiDegisenDosyayiBildirir) {
  for (bool buyudu : {true, false}) {
    test::GeciciKlasor k;
    const auto yol = k.yaz("cp.csv", "a;b\n\xFD;1\n");
    auto d = dizinle(yol);
    if (buyudu) {
      std::ofstream f(yol, std::ios::binary | std::ios::app);
      f << "sonradan;2\n";
    } else {
      std::filesystem::resize_file(yol, 5);
    }
    EXPECT_THROW(sorgu_kopyasi(*d, k / "k.csv"), dizin::KaynakDegisti) << buyudu;
    EXPECT_FALSE(std::filesystem::exists(k / "k.csv"));
  }
}

// Cut by another thread while the copy runs: the copy stops with KaynakDegisti and is deleted.
TEST(Donustur, SorguKopyasiSirasindaKisalanDosya) {
  test::GeciciKlasor k;
  std::string v = "a;b\n";
  for (int i = 0; i < 3000; ++i) v += "\xFD;" + std::to_string(i) + "\n";
  const auto yol = k.yaz("cp.csv", v);
  auto d = dizinle(yol, 64);
  bool yapildi = false;
  EXPECT_THROW(sorgu_kopyasi(*d, k / "k.csv",
                             [&](auto, auto) {
                               if (yapildi) return;
                               yapildi = true;
                               std::thread([&] { std::filesystem::resize_file(yol, 100); }).join();
                             }),
               dizin::KaynakDegisti);
  EXPECT_TRUE(yapildi);
  EXPECT_FALSE(std::filesystem::exists(k / "k.csv"));
}

TEST(Donustur, SorguKopyasiIptal) {
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("cp.csv", "a;b\n\xFD;1\n"));
  EXPECT_FALSE(sorgu_kopyasi(*d, k / "k.csv", {}, [] { return true; }));
  EXPECT_FALSE(std::filesystem::exists(k / "k.csv"));
  EXPECT_THROW(sorgu_kopyasi(*d, k / "yok" / "k.csv"), std::system_error);
}

TEST(Donustur, KarisikBlok) {
  EXPECT_EQ(detay::karisik_blok("a;\xFD\r\n\xC3\xA7\n", ';'), "a;\u0131\r\n\u00e7\n");
  EXPECT_EQ(detay::karisik_blok("\"x\n\xFE\"\n", ';'), "\"x\n\u015F\"\n");
  EXPECT_EQ(detay::karisik_blok("", ';'), "");
}

TEST(Donustur, YarimSilYokDosya) {
  test::GeciciKlasor k;
  detay::yarim_sil(k / "yok");  // nothing to delete, nothing logged, no error
  k.yaz("var", "x");
  detay::yarim_sil(k / "var");
  EXPECT_FALSE(std::filesystem::exists(k / "var"));
}

// A half-written copy that cannot be deleted leaves one warning with its error number and no
// error; one that is already gone leaves no line at all.
TEST(Donustur, YarimSilinemezseUyari) {
  test::GeciciKlasor k;
  gunluk::kapat();
  gunluk::kur(k / "gunluk");
  detay::yarim_sil(k / "yok");
  std::filesystem::create_directories(k / "dolu");
  k.yaz("dolu/x", "x");
  detay::yarim_sil(k / "dolu");  // a folder that is not empty cannot be removed
  gunluk::kapat();
  const std::string log = test::GeciciKlasor::oku(k / "gunluk" / "orvantis.log");
  const std::string satir = "yarim kopya silinemedi errno=";
  const auto ilk = log.find(satir);
  ASSERT_NE(ilk, std::string::npos) << log;
  EXPECT_EQ(ilk, log.rfind("yarim kopya"));
#ifndef _WIN32
  EXPECT_EQ(log.substr(ilk + satir.size(), std::to_string(ENOTEMPTY).size() + 1), std::to_string(ENOTEMPTY) + "\n");
#endif
  EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
}
