// The walk over an index: order, edges, encodings, a growing index, progress and cancel.
#include "orvantis/cekirdek/arama.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/platform/platform.h"

namespace a = orvantis::arama;
namespace dz = orvantis::dizin;

namespace {

using Sonuc = std::optional<a::Konum>;
constexpr auto YOK = std::nullopt;

class AramaTest : public ::testing::Test {
 protected:
  void SetUp() override { orvantis::platform::ansi_kod_sayfasi_sabitle(1252); }
  void TearDown() override { orvantis::platform::ansi_kod_sayfasi_sabitle(std::nullopt); }

  std::shared_ptr<dz::Dizin> dizin(std::string_view icerik, std::int64_t blok = dz::BLOK,
                                   std::optional<std::string> kodlama = std::nullopt, bool olustur = true) {
    auto d = std::make_shared<dz::Dizin>(k_.yaz("f" + std::to_string(++sayac_) + ".csv", icerik), blok, kodlama, ';');
    if (olustur) {
      EXPECT_TRUE(d->olustur());
    }
    return d;
  }

  orvantis::test::GeciciKlasor k_;
  int sayac_ = 0;
};

// Header, then records with Turkish letters, a doubled quote, a cell over two lines, a short
// record and a quoted delimiter.
const char* const ORNEK =
    "ad;sehir;not\n"
    "Ali;KIRŞEHİR;INFO\n"
    "Veli;istanbul;İstanbul\n"
    "Ayşe;ıstanbul;\"x \"\"q\"\" y\"\n"
    "Can;s;\"iki\r\nsatir kırşehir\"\r\n"
    "Kısa\n"
    "Son;a;\"a;b\"";

struct Durum {
  std::string ifade;
  bool duyarli;
  std::int64_t kayit;
  std::int64_t sutun;
  bool ileri;
  std::int64_t alt;
  Sonuc beklenen;
};

TEST_F(AramaTest, SiraVeKenarlar) {
  const std::vector<Durum> durumlar = {
      {"info", false, 0, 0, true, 1, a::Konum{1, 2}},
      {"INFO", true, 0, 0, true, 1, a::Konum{1, 2}},
      {"info", true, 0, 0, true, 1, YOK},
      {"kırşehir", false, 0, 0, true, 1, a::Konum{1, 1}},
      {"kırşehir", false, 1, 1, true, 1, a::Konum{4, 2}},  // second line of a quoted cell
      {"iki\r\nsatir", false, 0, 0, true, 1, a::Konum{4, 2}},
      {"ISTANBUL", false, 0, 0, true, 1, a::Konum{2, 1}},
      {"ISTANBUL", false, 2, 1, true, 1, a::Konum{2, 2}},  // the next match in the same record
      {"ISTANBUL", false, 2, 2, true, 1, a::Konum{3, 1}},
      {"ISTANBUL", false, 3, 1, true, 1, YOK},  // no wrap-around
      {"ş", false, 0, 0, true, 1, a::Konum{1, 1}},
      {"ş", false, 1, 1, true, 1, a::Konum{3, 0}},
      {"ş", false, 3, 0, true, 1, a::Konum{4, 2}},
      {"ş", false, 4, 2, true, 1, YOK},   // s is another letter
      {"ad", false, 0, 0, true, 1, YOK},  // header skipped, also from record 0
      {"ad", false, -1, 0, true, 0, a::Konum{0, 0}},
      {"ad", false, 0, 0, true, 0, YOK},              // strictly after (0, 0)
      {"ali", false, 0, 0, true, 1, a::Konum{1, 0}},  // from (alt - 1, 0): column 0 of record alt
      {"ali", false, 1, 0, true, 1, YOK},
      {"ali", false, 1, 1, false, 1, a::Konum{1, 0}},
      {"ali", false, 1, 0, false, 1, YOK},                  // backwards: only columns below the start
      {"istanbul", false, 7, 0, false, 1, a::Konum{3, 1}},  // from bilinen: the last match
      {"istanbul", false, 100, 0, false, 1, a::Konum{3, 1}},
      {"istanbul", false, 3, 1, false, 1, a::Konum{2, 2}},
      {"istanbul", false, 2, 2, false, 1, a::Konum{2, 1}},
      {"istanbul", false, 2, 1, false, 1, YOK},
      {"son", false, 6, a::SUTUN_SONU, true, 1, YOK},
      {"son", false, 0, 0, true, 1, a::Konum{6, 0}},
      {"\"q\"", false, 0, 0, true, 1, a::Konum{3, 2}},
      {"x \"Q", false, 0, 0, true, 1, a::Konum{3, 2}},
      {"a;b", false, 0, 0, true, 1, a::Konum{6, 2}},
      {"n;a", false, 0, 0, true, 1, YOK},                // never across two fields
      {"kısa", false, 5, 10, false, 1, a::Konum{5, 0}},  // start column beyond a short record
      {"kısa", false, 5, -1, false, 1, YOK},
      {"kısa", false, 5, a::SUTUN_BASI, true, 1, a::Konum{5, 0}},
      {";", false, 0, 0, true, 0, a::Konum{6, 2}},
      // Columns beyond both ends read as before the first and after the last.
      {"son", false, 6, INT64_MAX, true, 1, YOK},
      {"kısa", false, 5, INT64_MAX, false, 1, a::Konum{5, 0}},
      {"kısa", false, 5, INT64_MIN, false, 1, YOK},
      {"kısa", false, 5, INT64_MIN, true, 1, a::Konum{5, 0}},
  };
  for (std::int64_t blok : {dz::BLOK, std::int64_t{16}}) {
    auto d = dizin(ORNEK, blok);
    ASSERT_EQ(d->bilinen(), 7);
    for (const auto& c : durumlar) {
      const a::Arama s(d, c.ifade, c.duyarli);
      EXPECT_EQ(s.ara(c.kayit, c.sutun, c.ileri, c.alt), c.beklenen)
          << c.ifade << " from " << c.kayit << "," << c.sutun << (c.ileri ? " forwards" : " backwards")
          << " blok=" << blok;
    }
  }
}

TEST_F(AramaTest, DortIHerKodlamada) {
  const std::string utf8 = "ı;I;İ;i;x;s\n";
  const std::string cp1254 = "\xFD;I;\xDD;i;x;s\n";
  for (const auto& [icerik, kodlama] :
       std::vector<std::pair<std::string, std::string>>{{utf8, "utf-8"}, {cp1254, "cp1254"}}) {
    auto d = dizin(icerik, dz::BLOK, kodlama);
    for (const char* ifade : {"i", "I", "ı", "İ"}) {
      const a::Arama s(d, ifade);
      std::vector<std::int64_t> sutunlar;
      for (Sonuc r = s.ara(-1, 0); r; r = s.ara(r->kayit, r->sutun)) sutunlar.push_back(r->sutun);
      EXPECT_EQ(sutunlar, (std::vector<std::int64_t>{0, 1, 2, 3})) << kodlama << " " << ifade;
    }
  }
}

TEST_F(AramaTest, KodSayfasindaOlmayanIKatlanarakBulunur) {
  // ı and İ have no byte in these code pages, yet with case ignored they are the i and I the
  // file does hold; a case-sensitive ı can match nothing there.
  for (const char* kodlama : {"cp1252", "cp1251"}) {
    auto d = dizin("ad;b\nKIR;x\nx;kir\nkar;x\n", dz::BLOK, kodlama);
    for (const char* ifade : {"kır", "KİR", "ı"}) {
      const a::Arama s(d, ifade);
      EXPECT_EQ(s.ara(0, 0, true, 1), (a::Konum{1, 0})) << kodlama << " " << ifade;
      EXPECT_EQ(s.ara(1, 0, true, 1), (a::Konum{2, 1})) << kodlama << " " << ifade;
      EXPECT_EQ(s.ara(4, 0, false, 1), (a::Konum{2, 1})) << kodlama << " " << ifade;
    }
    EXPECT_EQ(a::Arama(d, "kır", true).ara(0, 0, true, 1), YOK) << kodlama;
    EXPECT_EQ(a::Arama(d, "KIR", true).ara(0, 0, true, 1), (a::Konum{1, 0})) << kodlama;
  }
}

TEST_F(AramaTest, Utf8DosyadaTekBaytKayit) {
  auto d = dizin(
      "ad\nşeker\n\xDE"
      "EKER\n\xFE"
      "eker\nseker\n");
  ASSERT_EQ(d->kodlama(), "utf-8");
  const a::Arama katli(d, "şeker");
  EXPECT_EQ(katli.ara(1, 0, true, 1), (a::Konum{2, 0}));
  EXPECT_EQ(katli.ara(2, 0, true, 1), (a::Konum{3, 0}));
  EXPECT_EQ(katli.ara(3, 0, true, 1), YOK);
  const a::Arama duyarli(d, "şeker", true);
  EXPECT_EQ(duyarli.ara(1, 0, true, 1), (a::Konum{3, 0}));
}

TEST_F(AramaTest, KesinYol) {
  auto d = dizin("ad;b\nx;МОСКВА\n\"Москва \"\"Ω\"\"\";y\nмосква;Ω\n", 8);
  const a::Arama s(d, "москва");
  ASSERT_FALSE(s.hizli());
  EXPECT_EQ(s.ara(0, 0, true, 1), (a::Konum{1, 1}));
  EXPECT_EQ(s.ara(1, 1, true, 1), (a::Konum{2, 0}));
  EXPECT_EQ(s.ara(4, 0, false, 1), (a::Konum{3, 0}));
  const a::Arama tirnak(d, "москва \"ω\"");
  ASSERT_FALSE(tirnak.hizli());
  EXPECT_EQ(tirnak.ara(0, 0, true, 1), (a::Konum{2, 0}));
  EXPECT_EQ(tirnak.ara(2, 0, true, 1), YOK);
}

TEST_F(AramaTest, KesinYolTekBaytVeSonSigma) {
  // Windows-1253: a capital sigma folds by its place in the cell, so ς and σ take the exact path.
  auto d = dizin(dz::kodla("ad;x\nΟΔΟΣ;1\nοδος;2\nΟΔΟΣΑΒ;3\n", "cp1253"), dz::BLOK, "cp1253");
  const a::Arama son(d, "οδος");
  ASSERT_FALSE(son.hizli());
  EXPECT_EQ(son.ara(0, 0, true, 1), (a::Konum{1, 0}));
  EXPECT_EQ(son.ara(1, 0, true, 1), (a::Konum{2, 0}));
  EXPECT_EQ(son.ara(2, 0, true, 1), YOK);
  const a::Arama orta(d, "ΟΔΟΣΑ");
  EXPECT_EQ(orta.ara(0, 0, true, 1), (a::Konum{3, 0}));
  // A capital text ending in sigma is compared with its final-sigma folding, so it too must take
  // the exact path: the byte of σ would never meet the ς of a lower-case cell.
  const a::Arama buyuk(d, "ΟΔΟΣ");
  EXPECT_EQ(buyuk.karsilastir(), "οδος");
  EXPECT_FALSE(buyuk.hizli());
  EXPECT_EQ(buyuk.ara(0, 0, true, 1), (a::Konum{1, 0}));
  EXPECT_EQ(buyuk.ara(1, 0, true, 1), (a::Konum{2, 0}));
  EXPECT_EQ(buyuk.ara(2, 0, true, 1), YOK);
  EXPECT_EQ(buyuk.ara(4, 0, false, 1), (a::Konum{2, 0}));
}

TEST_F(AramaTest, BilinenAltinaInmezseDosyaAcilmaz) {
  auto d = dizin("ad;b\n");
  ASSERT_EQ(d->bilinen(), 1);
#ifdef _WIN32
  // Moved away, not deleted: a deleted file that a handle still holds keeps its name on Windows
  // until that handle closes (and Wine even opens it again by that name).
  std::filesystem::rename(d->yol_yolu(), d->yol_yolu().parent_path() / "baska.csv");
#else
  std::filesystem::remove(d->yol_yolu());
#endif
  EXPECT_EQ(a::Arama(d, "ad").ara(0, 0, true, 1), YOK);
  EXPECT_EQ(a::Arama(d, "ad").ara(5, 0, false, 1), YOK);
  // With the header in reach the file is read, and its absence is an error: the file indexed is
  // no longer there by its name.
  EXPECT_THROW(a::Arama(d, "ad").ara(-1, 0, true, 0), orvantis::dizin::KaynakDegisti);
}

TEST_F(AramaTest, BosDosya) {
  auto d = dizin("");
  EXPECT_EQ(a::Arama(d, "x").ara(-1, 0), YOK);
  EXPECT_EQ(a::Arama(d, "x").ara(0, 0, false), YOK);
}

TEST_F(AramaTest, IlerlemeHer64Blokta) {
  std::string icerik;
  for (int i = 0; i < 130; ++i) icerik += "abcdefg\n";
  auto d = dizin(icerik, 8);
  ASSERT_EQ(d->blok_sayisi(), 130);
  std::vector<std::pair<std::int64_t, std::int64_t>> cagrilar;
  const auto kaydet = [&](std::int64_t t, std::int64_t n) { cagrilar.emplace_back(t, n); };
  EXPECT_EQ(a::Arama(d, "yok").ara(-1, 0, true, 0, {}, kaydet), YOK);
  EXPECT_EQ(cagrilar, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 130}, {64, 130}, {128, 130}}));
  cagrilar.clear();
  EXPECT_EQ(a::Arama(d, "yok").ara(129, 0, false, 0, {}, kaydet), YOK);
  EXPECT_EQ(cagrilar, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 130}, {64, 130}, {128, 130}}));
}

TEST_F(AramaTest, Iptal) {
  std::string icerik = "bir\n";
  for (int i = 0; i < 10; ++i) icerik += "abcdefg\n";
  icerik += "iki\n";
  auto d = dizin(icerik, 8);
  int ilerleme = 0;
  const auto say = [&](std::int64_t, std::int64_t) { ++ilerleme; };
  EXPECT_EQ(a::Arama(d, "bir").ara(
                -1, 0, true, 0, [] { return true; }, say),
            YOK);
  EXPECT_EQ(ilerleme, 0);
  // A cancel takes effect at the next block boundary: the block under way is finished.
  int sorulan = 0;
  const auto ikinci_blokta = [&] { return ++sorulan > 1; };
  EXPECT_EQ(a::Arama(d, "bir").ara(-1, 0, true, 0, ikinci_blokta), (a::Konum{0, 0}));
  sorulan = 0;
  EXPECT_EQ(a::Arama(d, "iki").ara(-1, 0, true, 0, ikinci_blokta), YOK);
  EXPECT_EQ(a::Arama(d, "iki").ara(-1, 0, true, 0), (a::Konum{11, 0}));
}

TEST_F(AramaTest, BuyuyenDizin) {
  std::string icerik;
  for (int i = 0; i < 40; ++i) icerik += "kayit" + std::to_string(1000 + i) + ";a\n";
  icerik += "son;zzz";  // no line end: counted only when the pass ends
  auto d = dizin(icerik, 32, std::nullopt, false);
  bool bakildi = false;
  d->olustur([&](std::int64_t okunan, std::int64_t) {
    if (bakildi || okunan < 64) return;
    bakildi = true;
    const std::int64_t bilinen = d->bilinen();
    ASSERT_GT(bilinen, 0);
    ASSERT_LT(bilinen, 41);
    const std::string son_bilinen = "kayit" + std::to_string(1000 + bilinen - 1);
    const std::string ilk_bilinmeyen = "kayit" + std::to_string(1000 + bilinen);
    EXPECT_EQ(a::Arama(d, son_bilinen).ara(-1, 0), (a::Konum{bilinen - 1, 0}));
    EXPECT_EQ(a::Arama(d, ilk_bilinmeyen).ara(-1, 0), YOK);
    EXPECT_EQ(a::Arama(d, "kayit").ara(1'000'000, 0, false), (a::Konum{bilinen - 1, 0}));
    EXPECT_EQ(a::Arama(d, "zzz").ara(-1, 0), YOK);
  });
  EXPECT_TRUE(bakildi);
  ASSERT_EQ(d->bilinen(), 41);
  EXPECT_EQ(a::Arama(d, "zzz").ara(-1, 0), (a::Konum{40, 1}));
  EXPECT_EQ(a::Arama(d, "ZZZ").ara(41, 0, false), (a::Konum{40, 1}));
}

TEST_F(AramaTest, DizinlemeyleAyniAnda) {
  std::string icerik;
  for (int i = 0; i < 20000; ++i) icerik += "r" + std::to_string(i) + ";\"x\"\"" + std::to_string(i % 7) + "\"\n";
  icerik += "hedef;son\n";
  auto d = dizin(icerik, 64, std::nullopt, false);
  std::atomic<bool> bitti{false};
  std::thread dizinci([&] {
    d->olustur();
    bitti = true;
  });
  const a::Arama s(d, "HEDEF");
  const a::Arama uc(d, "x\"3");
  while (!bitti) {
    const std::int64_t once = d->bilinen();
    const Sonuc r = s.ara(-1, 0);
    if (r) {
      EXPECT_EQ(*r, (a::Konum{20000, 0}));
    }
    const Sonuc u = uc.ara(1'000'000, 0, false);
    if (u) {
      EXPECT_EQ(u->kayit % 7, 3);
      EXPECT_GE(u->kayit + 7, once);
    }
  }
  dizinci.join();
  EXPECT_EQ(s.ara(-1, 0), (a::Konum{20000, 0}));
  EXPECT_EQ(uc.ara(1'000'000, 0, false), (a::Konum{19999 - (19999 - 3) % 7, 1}));
}

}  // namespace

namespace {

// Every match of a text, in file order, by decoding every record and testing every cell.
std::vector<a::Konum> tum_eslesmeler(const dz::Dizin& d, const std::string& ifade, bool duyarli) {
  std::vector<a::Konum> r;
  const std::string aranan = duyarli ? ifade : a::katla(ifade);
  const auto satirlar = d.satirlar(0, d.bilinen());
  for (std::size_t k = 0; k < satirlar.size(); ++k)
    for (std::size_t s = 0; s < satirlar[k].size(); ++s) {
      const std::string& h = satirlar[k][s];
      if (!h.empty() && (duyarli ? h : a::katla(h)).find(aranan) != std::string::npos)
        r.push_back({static_cast<std::int64_t>(k), static_cast<std::int64_t>(s)});
    }
  return r;
}

TEST_F(AramaTest, BuyukDosyadaKabaKuvvetleAyni) {
  // Filler of a few letters, with rare words in many spellings: large blocks in which the
  // anchors of the needles are rare, and every case form, quote form and encoding once in a while.
  const std::vector<std::string> nadir = {"KIRŞEHİR",
                                          "kırşehir",
                                          "Kirsehir",
                                          "ıİiI",
                                          "ŞEKER",
                                          "şeker",
                                          "\xDE"
                                          "EKER",
                                          "\xFE"
                                          "eker",
                                          "\"a \"\"q\"\" b\"",
                                          "ΟΔΟΣ",
                                          "οδος",
                                          "Odos",
                                          "İSTANBUL",
                                          "istanbul",
                                          "МОСКВА",
                                          "Москва",
                                          "\u212Aµ",  // Kelvin sign: folds to k
                                          "kµ"};
  std::uint32_t tohum = 12345;
  const auto rastgele = [&](std::uint32_t n) {
    tohum = tohum * 1664525u + 1013904223u;
    return (tohum >> 8) % n;
  };
  std::string icerik = "bir;iki;uc\n";
  while (icerik.size() < 100'000) {
    for (int s = 0; s < 3; ++s) {
      if (s) icerik += ';';
      if (rastgele(60) == 0) {
        icerik += nadir[rastgele(static_cast<std::uint32_t>(nadir.size()))];
      } else {
        for (std::uint32_t n = 1 + rastgele(12); n > 0; --n) icerik += "abcdefgh  "[rastgele(10)];
      }
    }
    icerik += '\n';
  }
  // The same records in Windows-1254 (Greek and the stray bytes become "?").
  const std::vector<std::pair<std::string, std::string>> dosyalar = {{icerik, "utf-8"},
                                                                     {dz::kodla(icerik, "cp1254"), "cp1254"}};
  for (const auto& [metin, kodlama] : dosyalar) {
    auto d = dizin(metin, 8192, kodlama);
    for (const std::string ifade : {"kırşehir", "KIRS", "i", "iı", "şeker", "ŞEK", "q\"", "\"q\" b", "οδος", "ΟΔΟΣ",
                                    "istanbul", "h;i", "xyz", "gh a", "москва", "СКВ", "kµ", "Kµ"}) {
      for (bool duyarli : {false, true}) {
        const std::vector<a::Konum> beklenen = tum_eslesmeler(*d, ifade, duyarli);
        const a::Arama s(d, ifade, duyarli);
        std::vector<a::Konum> ileri;
        for (Sonuc r = s.ara(-1, 0); r && ileri.size() <= beklenen.size(); r = s.ara(r->kayit, r->sutun))
          ileri.push_back(*r);
        EXPECT_EQ(ileri, beklenen) << kodlama << " " << ifade << (duyarli ? " case-sensitive" : "");
        std::vector<a::Konum> geri;
        for (Sonuc r = s.ara(d->bilinen(), 0, false); r && geri.size() <= beklenen.size();
             r = s.ara(r->kayit, r->sutun, false))
          geri.insert(geri.begin(), *r);
        EXPECT_EQ(geri, beklenen) << kodlama << " " << ifade << (duyarli ? " case-sensitive, backwards" : " backwards");
      }
    }
  }
}

TEST_F(AramaTest, YalnizIHarfleriKabaKuvvetleAyni) {
  // Cells dense in the four i-letters, beside letters that share their bytes (ğ and Ĳ share the
  // lead byte of İ and ı, Ý and ý are İ and ı in Windows-1254), quotes, delimiters and line
  // breaks inside quotes: runs of i-letters of every length, cut at every place.
  const std::vector<std::string> harfler = {"i", "I", "ı", "İ"};
  const std::vector<std::string> diger = {"a", "b", " ", "ş", "ğ", "Ĳ", "Ý", "ý", "\"", ";", "\n", "x"};
  std::uint32_t tohum = 2024;
  const auto rastgele = [&](std::uint32_t n) {
    tohum = tohum * 1664525u + 1013904223u;
    return (tohum >> 8) % n;
  };
  std::vector<std::string> kayitlar = {"bir;iki;uc"};
  while (kayitlar.size() < 1500) {
    std::string kayit;
    for (int s = 0; s < 3; ++s) {
      std::string h;
      for (std::uint32_t n = rastgele(14); n > 0; --n)
        h += rastgele(4) == 0 ? harfler[rastgele(4)] : diger[rastgele(static_cast<std::uint32_t>(diger.size()))];
      if (h.find_first_of("\";\n") != std::string::npos) {
        std::string tirnakli = "\"";
        for (char c : h) tirnakli += c == '"' ? std::string("\"\"") : std::string(1, c);
        h = tirnakli + "\"";
      }
      kayit += (s ? ";" : "") + h;
    }
    kayitlar.push_back(kayit);
  }
  std::string icerik;
  std::string karisik;  // UTF-8, with every seventh record in Windows-1254
  for (std::size_t k = 0; k < kayitlar.size(); ++k) {
    icerik += kayitlar[k] + "\n";
    karisik += (k % 7 == 3 ? dz::kodla(kayitlar[k], "cp1254") : kayitlar[k]) + "\n";
  }
  const std::vector<std::string> ascii = {"ii", "iI", "III", "iiii", "IiIiI", "iiiiiii"};
  const std::vector<std::string> turkce = {"ı", "ıiİI", "ıı", "İİİ", "ıİ", "iıi", "İiIı", "ııııı", "İıİıİıİ"};
  struct Dosya {
    std::string metin;
    std::string kodlama;
    bool ascii_de;  // a record in a code page inside a UTF-8 file is out of an ASCII text's reach
  };
  const std::vector<Dosya> dosyalar = {{icerik, "utf-8", true},
                                       {dz::kodla(icerik, "cp1254"), "cp1254", true},
                                       {dz::kodla(icerik, "cp1252"), "cp1252", true},
                                       {karisik, "utf-8", false}};
  for (const Dosya& f : dosyalar) {
    auto d = dizin(f.metin, 200, f.kodlama);
    ASSERT_EQ(d->kodlama(), f.kodlama);
    std::vector<std::string> ifadeler = turkce;
    if (f.ascii_de) ifadeler.insert(ifadeler.end(), ascii.begin(), ascii.end());
    for (const std::string& ifade : ifadeler) {
      for (bool duyarli : {false, true}) {
        const std::vector<a::Konum> beklenen = tum_eslesmeler(*d, ifade, duyarli);
        const a::Arama s(d, ifade, duyarli);
        std::vector<a::Konum> ileri;
        for (Sonuc r = s.ara(-1, 0); r && ileri.size() <= beklenen.size(); r = s.ara(r->kayit, r->sutun))
          ileri.push_back(*r);
        EXPECT_EQ(ileri, beklenen) << f.kodlama << " " << ifade << (duyarli ? " case-sensitive" : "");
        std::vector<a::Konum> geri;
        for (Sonuc r = s.ara(d->bilinen(), 0, false); r && geri.size() <= beklenen.size();
             r = s.ara(r->kayit, r->sutun, false))
          geri.insert(geri.begin(), *r);
        EXPECT_EQ(geri, beklenen) << f.kodlama << " " << ifade
                                  << (duyarli ? " case-sensitive, backwards" : " backwards");
      }
    }
  }
}

}  // namespace
