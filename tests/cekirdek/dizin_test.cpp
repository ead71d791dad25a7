// The record index: construction, the indexing pass, the block table, record access, the block
// cache, closing, and readers running against a pass.
#include "orvantis/cekirdek/dizin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/platform/platform.h"

namespace d = orvantis::dizin;
using V = std::vector<std::int64_t>;

namespace {

class DizinTest : public ::testing::Test {
 protected:
  orvantis::test::GeciciKlasor k;
  std::filesystem::path yaz(const std::string& v) { return k.yaz("f.csv", v); }
};

TEST_F(DizinTest, BosDosya) {
  d::Dizin dz(yaz(""));
  EXPECT_EQ(dz.kodlama(), "utf-8");
  EXPECT_EQ(dz.ayrac(), ',');
  int cagri = 0;
  EXPECT_TRUE(dz.olustur([&](std::int64_t, std::int64_t) { ++cagri; },
                         [&] {
                           ++cagri;
                           return false;
                         }));
  EXPECT_EQ(cagri, 0);
  EXPECT_EQ(dz.kayit(), 0);
  EXPECT_EQ(dz.bilinen(), 0);
  EXPECT_EQ(dz.ofsetler(), V{0});
  EXPECT_EQ(dz.ilkler(), V{0});
  EXPECT_TRUE(dz.ilk_kayitlar().empty());
}

TEST_F(DizinTest, YalnizBom) {
  d::Dizin dz(yaz("\xEF\xBB\xBF"));
  EXPECT_EQ(dz.bom(), 3);
  EXPECT_TRUE(dz.olustur());
  EXPECT_EQ(dz.kayit(), 0);
  EXPECT_EQ(dz.ofsetler(), V{3});
  EXPECT_EQ(dz.ilkler(), V{0});
}

TEST_F(DizinTest, BlokTablosu) {
  struct Durum {
    std::string veri;
    std::int64_t blok;
    V ofset, ilk;
    std::int64_t kayit;
  };
  const std::vector<Durum> durumlar = {
      {"a,b\nc,d\n", d::BLOK, {0}, {0}, 2},
      {"a,b\nc,d", d::BLOK, {0, 4}, {0, 1}, 2},
      {"a,b\nc,d\ne,f\n", 4, {0, 4, 8}, {0, 1, 2}, 3},
      {"\xEF\xBB\xBF"
       "a\nb\n",
       2,
       {3, 5},
       {0, 1},
       2},
      {"uzun-bir-kayit\nx\n", 4, {0, 15}, {0, 1}, 2},
  };
  for (const auto& c : durumlar) {
    d::Dizin dz(yaz(c.veri), c.blok);
    ASSERT_TRUE(dz.olustur());
    EXPECT_EQ(dz.ofsetler(), c.ofset) << c.veri;
    EXPECT_EQ(dz.ilkler(), c.ilk) << c.veri;
    EXPECT_EQ(dz.kayit(), c.kayit) << c.veri;
    EXPECT_EQ(dz.bilinen(), c.kayit) << c.veri;
  }
}

TEST_F(DizinTest, BosKayitlar) {
  const std::vector<std::tuple<std::string, std::int64_t, V>> durumlar = {
      {"x\n\ny\n", d::BLOK, {1}},
      {"x\r\n\r\ny\r\n", d::BLOK, {1}},
      {"\nx\n", d::BLOK, {0}},
      {"x\n\ny\n\n\nz", 2, {1, 3, 4}},
      {"aaaa\n\r\nbbbb\n", 5, {1}},
      // A final record that is a lone CR is blank.
      {"a\n\r", d::BLOK, {1}},
      {"\r", d::BLOK, {0}},
      {"a\n\r", 2, {1}},
      {"\"x\n\n\"\ny\n", d::BLOK, {}},
  };
  for (const auto& [v, blok, beklenen] : durumlar) {
    d::Dizin dz(yaz(v), blok, std::nullopt, ',');
    ASSERT_TRUE(dz.olustur());
    EXPECT_EQ(dz.bos_kayitlar(), beklenen) << v << " blok=" << blok;
  }
}

TEST_F(DizinTest, Bayraklar) {
  {
    d::Dizin dz(yaz("a,\"b\nc\"\nd,e\n"), d::BLOK, std::nullopt, ',');
    dz.olustur();
    EXPECT_TRUE(dz.cok_satirli());
  }
  {
    d::Dizin dz(yaz("a,b\nc,d\n"));
    dz.olustur();
    EXPECT_FALSE(dz.cok_satirli());
  }
  {
    // The bytes left at the end: a quote and as many LFs as records.
    d::Dizin dz(yaz("a,\"b\nc"), d::BLOK, std::nullopt, ',');
    dz.olustur();
    EXPECT_TRUE(dz.cok_satirli());
  }
  // One invalid byte in the fifth block of a UTF-8 file.
  std::string v;
  for (int i = 0; i < 8; ++i)
    v += i == 4 ? "ab\xFF"
                  "cdef\n"
                : "abc\xC5\x9F"
                  "ef\n";
  {
    d::Dizin dz(yaz(v), 8, std::string("utf-8"));
    dz.olustur();
    EXPECT_TRUE(dz.utf8_gecersiz());
  }
  {
    d::Dizin dz(yaz(v), 8, std::string("cp1254"));
    dz.olustur();
    EXPECT_FALSE(dz.utf8_gecersiz());
  }
}

TEST_F(DizinTest, KodlamaVeAyracZorlama) {
  auto p =
      yaz("\xEF\xBB\xBF"
          "a;b\n\xDD;\xFD\n");
  d::Dizin dz(p, d::BLOK, std::string("cp1254"), ';');
  EXPECT_EQ(dz.bom(), 3);
  EXPECT_EQ(dz.kodlama(), "cp1254");
  EXPECT_EQ(dz.ayrac(), ';');
  dz.olustur();
  EXPECT_EQ(dz.satirlar(1, 1), (std::vector<d::Satir>{{"\xC4\xB0", "\xC4\xB1"}}));
  auto u16 = k.yaz("u16.csv", std::string("\xFF\xFE"
                                          "a\0,\0b\0",
                                          8));
  EXPECT_THROW(d::Dizin(u16, d::BLOK, std::string("cp1254")), d::DesteklenmeyenKodlama);
  try {
    d::Dizin yok(k / "yok.csv");
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
  }
  EXPECT_THROW(d::Dizin(p, d::BLOK, std::string("latin1")), std::invalid_argument);
  EXPECT_THROW(d::Dizin(p, 0), std::invalid_argument);
}

TEST_F(DizinTest, IlerlemeVeIptal) {
  std::string v;
  for (int i = 0; i < 100; ++i) v += "satir " + std::to_string(i) + "\n";
  d::Dizin dz(yaz(v), 64);
  EXPECT_FALSE(dz.olustur({}, [] { return true; }));
  EXPECT_EQ(dz.ofsetler(), V{0});
  EXPECT_FALSE(dz.kayit().has_value());
  std::int64_t son_okunan = 0;
  bool kayit_vardi = false;
  EXPECT_TRUE(dz.olustur([&](std::int64_t okunan, std::int64_t boyut) {
    EXPECT_EQ(boyut, static_cast<std::int64_t>(v.size()));
    EXPECT_GT(okunan, son_okunan);
    son_okunan = okunan;
    kayit_vardi = kayit_vardi || dz.kayit().has_value();
  }));
  EXPECT_EQ(son_okunan, static_cast<std::int64_t>(v.size()));
  EXPECT_FALSE(kayit_vardi);
  EXPECT_EQ(dz.kayit(), 100);
  // Cancelled in the middle: the blocks found stay readable.
  int adim = 0;
  EXPECT_FALSE(dz.olustur({}, [&] { return ++adim > 5; }));
  EXPECT_GT(dz.bilinen(), 0);
  EXPECT_EQ(dz.kayitlar(0, 1)[0], "satir 0");
}

TEST_F(DizinTest, UzunIlkKayit) {
  std::string v = std::string(100, 'x') + "\nb\n";
  d::Dizin dz(yaz(v), 16);
  std::vector<std::int64_t> bilinenler;
  dz.olustur([&](std::int64_t okunan, std::int64_t) {
    if (okunan <= 96) bilinenler.push_back(dz.bilinen());
  });
  for (auto b : bilinenler) EXPECT_EQ(b, 0);
  EXPECT_EQ(dz.ilk_kayitlar(5).size(), 2u);
}

TEST_F(DizinTest, KayitErisimi) {
  std::string v;
  for (int i = 0; i < 50; ++i) v += "r" + std::to_string(i) + ",\"q\"\"" + std::to_string(i) + "\"\r\n";
  d::Dizin dz(yaz(v), 32);
  EXPECT_TRUE(dz.kayitlar(0, 10).empty());
  dz.olustur();
  EXPECT_EQ(dz.kayit(), 50);
  EXPECT_TRUE(dz.kayitlar(0, 0).empty());
  EXPECT_TRUE(dz.kayitlar(50, 10).empty());
  try {
    dz.kayitlar(-1, 5);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "negatif kayit no ya da sayi");
  }
  EXPECT_THROW(dz.kayitlar(3, -1), std::invalid_argument);
  EXPECT_THROW(dz.satirlar(-1, 1), std::invalid_argument);
  auto k = dz.kayitlar(7, 30);
  ASSERT_EQ(k.size(), 30u);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(k[i], "r" + std::to_string(i + 7) + ",\"q\"\"" + std::to_string(i + 7) + "\"\r");
  EXPECT_EQ(dz.kayitlar(45, 100).size(), 5u);
  auto s = dz.satirlar(3, 1);
  EXPECT_EQ(s[0], (d::Satir{"r3", "q\"3"}));
  auto ilk = dz.ilk_kayitlar(2);
  ASSERT_EQ(ilk.size(), 2u);
  EXPECT_EQ(ilk[1], (d::Satir{"r1", "q\"1"}));
}

// Readers read the file outside the index's lock: closing the index while they read gives each
// read either its right records or EBADF, never a read through a closed or reused handle.
TEST_F(DizinTest, OkurkenKapat) {
  std::string v;
  std::vector<std::string> beklenen;
  for (int i = 0; i < 5000; ++i) {
    beklenen.push_back("k" + std::to_string(i) + ",x");
    v += beklenen.back() + "\n";
  }
  d::Dizin dz(yaz(v), 256, std::nullopt, ',');
  ASSERT_TRUE(dz.olustur());
  std::atomic<bool> basla{false};
  std::atomic<int> hata{0}, kapali{0};
  std::vector<std::thread> okuyucular;
  for (int t = 0; t < 4; ++t) {
    okuyucular.emplace_back([&, t] {
      std::mt19937 rr(static_cast<unsigned>(t));
      while (!basla.load()) std::this_thread::yield();
      for (int i = 0; i < 2000; ++i) {
        const std::int64_t bas = static_cast<std::int64_t>(rr() % 4900);
        try {
          d::KayitDilimi dilim;
          dz.kayitlar(bas, 100, dilim);
          if (dilim.kayitlar.size() != 100u) ++hata;
          for (std::size_t j = 0; j < dilim.kayitlar.size(); ++j)
            if (dilim.kayitlar[j] != beklenen[static_cast<std::size_t>(bas) + j]) ++hata;
          std::string baytlar;
          if (dz.ham_baytlar(bas, 100, baytlar) != 100) ++hata;
        } catch (const std::system_error& e) {
          if (e.code().value() != EBADF) ++hata;
          ++kapali;
        } catch (...) {
          ++hata;
        }
      }
    });
  }
  basla = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  dz.kapat();
  for (auto& o : okuyucular) o.join();
  EXPECT_EQ(hata.load(), 0);
  EXPECT_GT(kapali.load(), 0);
  EXPECT_TRUE(dz.kapali());
}

TEST_F(DizinTest, OnbellekVeKapat) {
  std::string v;
  for (int i = 0; i < 40; ++i) v += "kayit-" + std::to_string(100 + i) + "\n";  // 10 bytes each
  d::Dizin dz(yaz(v), 10);
  dz.olustur();
  ASSERT_EQ(dz.blok_sayisi(), 40);
  EXPECT_EQ(dz.onbellekteki_blok(), 0);
  for (int i = 0; i < 33; ++i) dz.kayitlar(i, 1);
  EXPECT_EQ(dz.onbellekteki_blok(), 32);
  dz.kapat();
  dz.kapat();
  EXPECT_TRUE(dz.kapali());
  // Block 0 was evicted, block 32 is cached.
  EXPECT_EQ(dz.kayitlar(32, 1)[0], "kayit-132");
  try {
    dz.kayitlar(0, 1);
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EBADF);
  }
  // Whole blocks are read from the file itself, so a closed index refuses them as well.
  std::string baytlar = "once";
  try {
    dz.ham_baytlar(0, 5, baytlar);
    FAIL();
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EBADF);
  }
  EXPECT_EQ(baytlar, "once");
  d::KayitDilimi dilim;
  EXPECT_THROW(dz.kayitlar(0, 1, dilim), std::system_error);
  EXPECT_THROW(dz.ilk_kayitlar(), std::system_error);
  EXPECT_EQ(dz.bilinen(), 40);
  EXPECT_EQ(dz.kayit(), 40);
}

TEST_F(DizinTest, GecisSonundaOnbellekBosalir) {
  std::string v;
  for (int i = 0; i < 40; ++i) v += "kayit-" + std::to_string(100 + i) + "\n";
  d::Dizin dz(yaz(v), 10);
  std::int64_t okunan_blok = 0;
  dz.olustur([&](std::int64_t, std::int64_t) {
    if (dz.bilinen() > 0) {
      EXPECT_EQ(dz.kayitlar(0, 1)[0], "kayit-100");
      okunan_blok = dz.onbellekteki_blok();
    }
  });
  EXPECT_EQ(okunan_blok, 1);
  EXPECT_EQ(dz.onbellekteki_blok(), 0);
}

TEST_F(DizinTest, KuculenDosya) {
  std::string v;
  for (int i = 0; i < 1000; ++i) v += "satir,numara," + std::to_string(i) + "\n";
  auto p = yaz(v);
  d::Dizin dz(p, 512);
  std::filesystem::resize_file(p, v.size() / 2);
  // The pass does not pass off the shorter file as the whole one.
  EXPECT_THROW(dz.olustur(), d::KaynakDegisti);
  EXPECT_FALSE(dz.kayit().has_value());
  // A block that the shorter file no longer holds gives fewer records, never an error.
  EXPECT_NO_THROW(dz.kayitlar(0, 2000));
  // The same in the batch forms, which may read whole blocks straight from the file.
  d::Dizin dz2(p, 512);
  ASSERT_TRUE(dz2.olustur());
  EXPECT_NO_THROW(dz2.degismedi());
  std::filesystem::resize_file(p, v.size() / 4);
  EXPECT_THROW(dz2.degismedi(), d::KaynakDegisti);
  const auto kalan = dz2.kayitlar(0, 2000);
  std::string birlesik;
  for (const auto& k : kalan) birlesik += k + "\n";
  std::string baytlar;
  EXPECT_EQ(dz2.ham_baytlar(0, 2000, baytlar), static_cast<std::int64_t>(kalan.size()));
  EXPECT_EQ(baytlar, birlesik);
  d::KayitDilimi dilim;
  EXPECT_EQ(dz2.kayitlar(0, 2000, dilim), static_cast<std::int64_t>(kalan.size()));
}

// A file cut, grown or replaced by another thread while the pass reads it ends the pass with
// KaynakDegisti instead of a complete index of a file that no longer exists.
TEST_F(DizinTest, GecisSirasindaDegisenDosya) {
  std::string v;
  for (int i = 0; i < 5000; ++i) v += "satir," + std::to_string(i) + "\n";
  for (int degisim = 0; degisim < 3; ++degisim) {
    auto p = yaz(v);
    d::Dizin dz(p, 1024);
    bool yapildi = false;
    auto degistir = [&](std::int64_t, std::int64_t) {
      if (yapildi) return;
      yapildi = true;
      std::thread t([&] {
        if (degisim == 0) {
          std::filesystem::resize_file(p, 3000);
        } else if (degisim == 1) {
          std::ofstream(p, std::ios::binary | std::ios::app) << "ek,1\n";
        } else {
          const auto yeni = k / "yeni.csv";
          std::filesystem::copy_file(p, yeni);
#ifdef _WIN32
          // Windows refuses to rename over a file that a handle holds open, even one shared for
          // deletion; a program saving there moves the old file aside first.
          std::filesystem::rename(p, k / "eski.csv");
#endif
          std::filesystem::rename(yeni, p);
        }
      });
      t.join();
    };
    EXPECT_THROW(dz.olustur(degistir), d::KaynakDegisti) << degisim;
    EXPECT_FALSE(dz.kayit().has_value()) << degisim;
  }
}

// The batch forms agree with kayitlar on random ranges of random files, with tiny blocks (so
// that ranges start, end and run whole through many blocks), a final record with or without
// its line end, blank records and quoted line ends; the views stay valid after the cache moved.
TEST_F(DizinTest, TopluErisimKayitlarlaUyusur) {
  std::mt19937 r(29);
  const std::vector<std::string> parcalar = {"x", "yz", ",", "\n", "\r\n", "\"", "\"a\nb\"", "\xC5\x9F", "\r"};
  for (int tur = 0; tur < 300; ++tur) {
    std::string v;
    const size_t boy = r() % 200;
    while (v.size() < boy) v += parcalar[r() % parcalar.size()];
    const std::int64_t blok = 1 + static_cast<std::int64_t>(r() % 16);
    d::Dizin dz(yaz(v), blok, std::string("utf-8"), ',');
    ASSERT_TRUE(dz.olustur());
    const std::int64_t kayit = *dz.kayit();
    d::KayitDilimi dilim;
    std::vector<std::vector<std::string>> onceki;  // what the views of earlier calls showed
    for (int deneme = 0; deneme < 12; ++deneme) {
      const std::int64_t bas = static_cast<std::int64_t>(r() % static_cast<unsigned>(kayit + 2));
      const std::int64_t n = static_cast<std::int64_t>(r() % static_cast<unsigned>(kayit + 3));
      const auto beklenen = dz.kayitlar(bas, n);
      std::string birlesik;
      for (const auto& k : beklenen) birlesik += k + "\n";
      std::string baytlar = "on";
      ASSERT_EQ(dz.ham_baytlar(bas, n, baytlar), static_cast<std::int64_t>(beklenen.size())) << v;
      ASSERT_EQ(baytlar, "on" + birlesik) << v << " blok=" << blok << " bas=" << bas << " n=" << n;
      if (deneme % 4 == 0) dilim.temizle();
      const size_t once = dilim.kayitlar.size();
      ASSERT_EQ(dz.kayitlar(bas, n, dilim), static_cast<std::int64_t>(beklenen.size()));
      ASSERT_EQ(
          std::vector<std::string>(dilim.kayitlar.begin() + static_cast<std::ptrdiff_t>(once), dilim.kayitlar.end()),
          beklenen)
          << v << " blok=" << blok << " bas=" << bas << " n=" << n;
      // Earlier views of the same batch object still show their records.
      if (deneme % 4 == 0) onceki.clear();
      onceki.push_back(beklenen);
      std::vector<std::string> hepsi;
      for (const auto& o : onceki) hepsi.insert(hepsi.end(), o.begin(), o.end());
      ASSERT_EQ(std::vector<std::string>(dilim.kayitlar.begin(), dilim.kayitlar.end()), hepsi);
    }
    EXPECT_THROW(dz.kayitlar(-1, 1, dilim), std::invalid_argument);
    std::string s;
    EXPECT_THROW(dz.ham_baytlar(0, -1, s), std::invalid_argument);
    // A count up to the largest integer reads to the end (no overflow past the known records).
    std::string son;
    const std::int64_t k = std::min<std::int64_t>(3, dz.bilinen());
    dz.ham_baytlar(k, std::numeric_limits<std::int64_t>::max(), son);
    std::string beklenen_son;
    dz.ham_baytlar(k, dz.bilinen(), beklenen_son);
    EXPECT_EQ(son, beklenen_son);
  }
}

// A record longer than the carry limit with no end is cut by force, never inside a character.
TEST_F(DizinTest, ZorlaKesimUtf8Bolmez) {
  const std::int64_t blok = 1 << 20;
  const std::int64_t kesim = d::AZAMI_TASIMA + blok;  // the first carry longer than the limit
  std::string v = "\"";
  v.reserve(static_cast<size_t>(kesim + 64));
  while (static_cast<std::int64_t>(v.size()) < kesim - 1) v += "ab\n";
  v.resize(static_cast<size_t>(kesim - 1), 'a');
  v += "\xC5\x9F"
       "x\ny\n";  // ş straddles the cut
  d::Dizin dz(yaz(v), blok, std::string("utf-8"), ',');
  EXPECT_TRUE(dz.olustur());
  EXPECT_FALSE(dz.utf8_gecersiz());
  EXPECT_EQ(dz.ofsetler(), (V{0, kesim - 1}));
  EXPECT_EQ(dz.kayit(), 3);
  EXPECT_EQ(dz.kayitlar(1, 2), (std::vector<std::string>{"\xC5\x9F"
                                                         "x",
                                                         "y"}));
  // The first record has no LF of its own in the file; a byte copy still ends it with one.
  std::string baytlar;
  EXPECT_EQ(dz.ham_baytlar(0, 3, baytlar), 3);
  EXPECT_EQ(baytlar, v.substr(0, static_cast<size_t>(kesim - 1)) + "\n" + v.substr(static_cast<size_t>(kesim - 1)));
  EXPECT_TRUE(dz.cok_satirli());
}

// The invalid-UTF-8 flag of the pass, block by block with tiny blocks, equals the strict check of
// all the data bytes.
TEST_F(DizinTest, Utf8BayragiRastgele) {
  std::mt19937 r(11);
  const std::vector<std::string> parcalar = {
      "a",    ",",    "\n",           "\r\n", "\xC5\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
      "\xFF", "\xC5", "\xED\xA0\x80", "\"",   "b"};
  for (int tur = 0; tur < 400; ++tur) {
    std::string v;
    size_t n = r() % 60;
    bool bozuk = tur % 2 == 0;
    while (v.size() < n) v += parcalar[r() % (bozuk ? parcalar.size() : 7)];
    d::Dizin dz(yaz(v), 1 + static_cast<std::int64_t>(r() % 12), std::string("utf-8"), ',');
    ASSERT_TRUE(dz.olustur());
    ASSERT_EQ(dz.utf8_gecersiz(), !d::utf8_gecerli(v)) << v;
  }
}

// Readers take records while the pass runs; every record they get is the right one, and they
// never read past what was published. Run under ThreadSanitizer as well.
TEST_F(DizinTest, GecisSirasindaOkuyucular) {
  std::mt19937 r(3);
  std::string v;
  std::vector<std::string> beklenen;
  for (int i = 0; i < 20000; ++i) {
    std::string k = "k" + std::to_string(i) + (r() % 5 == 0 ? ",\"a\nb\"\"c\"" : ",d") + (r() % 7 == 0 ? "\r" : "");
    if (r() % 50 == 0) k = "";
    beklenen.push_back(k);
    v += k + "\n";
  }
  d::Dizin dz(yaz(v), 512, std::nullopt, ',');
  std::atomic<bool> bitti{false};
  std::atomic<int> hata{0};
  std::atomic<int> gecis_icinde{0};  // reads made while the pass was still running
  std::vector<std::thread> okuyucular;
  for (int t = 0; t < 3; ++t) {
    okuyucular.emplace_back([&, t] {
      std::mt19937 rr(static_cast<unsigned>(t));
      try {
        while (!bitti.load()) {
          std::int64_t b = dz.bilinen();
          if (b == 0) continue;
          std::int64_t bas = static_cast<std::int64_t>(rr() % static_cast<unsigned>(b));
          bool erken = !dz.kayit().has_value();
          auto k = dz.kayitlar(bas, 300);
          if (erken) ++gecis_icinde;
          if (static_cast<std::int64_t>(k.size()) < std::min<std::int64_t>(300, b - bas)) ++hata;
          for (size_t j = 0; j < k.size(); ++j) {
            if (k[j] != beklenen[static_cast<size_t>(bas) + j]) ++hata;
          }
          // The batch forms give the same records while the pass runs.
          d::KayitDilimi dilim;
          if (dz.kayitlar(bas, 300, dilim) < static_cast<std::int64_t>(k.size())) ++hata;
          for (size_t j = 0; j < dilim.kayitlar.size(); ++j) {
            if (dilim.kayitlar[j] != beklenen[static_cast<size_t>(bas) + j]) ++hata;
          }
          std::string baytlar, birlesik;
          const std::int64_t nb = dz.ham_baytlar(bas, 300, baytlar);
          if (nb < static_cast<std::int64_t>(k.size())) ++hata;
          for (std::int64_t j = 0; j < nb; ++j) birlesik.append(beklenen[static_cast<size_t>(bas + j)]) += '\n';
          if (baytlar != birlesik) ++hata;
          auto bos = dz.bos_kayitlar();
          for (auto n : bos) {
            if (!beklenen[static_cast<size_t>(n)].empty()) ++hata;
          }
          dz.satirlar(bas, 10);
        }
      } catch (...) {
        ++hata;
      }
    });
  }
  bool tamam = false;
  std::thread gecis([&] {
    tamam = dz.olustur([](std::int64_t, std::int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(50)); });
    bitti = true;
  });
  gecis.join();
  for (auto& o : okuyucular) o.join();
  EXPECT_TRUE(tamam);
  EXPECT_EQ(hata.load(), 0);
  EXPECT_GT(gecis_icinde.load(), 0);
  EXPECT_EQ(dz.kayit(), 20000);
  EXPECT_EQ(dz.kayitlar(0, 30000), beklenen);
}

}  // namespace
