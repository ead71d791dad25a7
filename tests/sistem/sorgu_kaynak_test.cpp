// Reading the file through the index gives every view and statistic exactly as DuckDB's CSV
// reader over the same file did: the same record numbers in the same order, the same figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sorgu.h"

using namespace orvantis;
using namespace orvantis::sorgu;
using Liste = std::vector<std::int64_t>;

namespace {

struct Ornek {
  std::string ad;
  std::string icerik;  // the file's bytes
  std::vector<turler::Tur> turler;
  bool baslik = true;
  std::optional<char> ayrac;
  std::string utf8;                   // the query copy for the CSV reader when the file is not UTF-8
  std::vector<std::string> degerler;  // filter values tried on every column
};

std::vector<Ornek> ornekler() {
  const turler::Tur M = turler::Tur::metin, S = turler::Tur::sayi_tr, E = turler::Tur::sayi_en,
                    T = turler::Tur::tarih_tr, I = turler::Tur::tarih_iso;
  std::vector<Ornek> o;
  o.push_back({"karisik",
               "ad;tutar;tarih\n\u0130zmir;1.234,5;01.02.2024\nizmir;12,5;15.01.2024 13:45\n IZMIR ;abc;\n"
               "\u0131zm\u0131r;;02.02.2024\nAnkara;12,50;31.12.2023\n\u00e7ay;-3;xx\nAnkara;12,5;01.02.2024\n",
               {M, S, T},
               true,
               std::nullopt,
               "",
               {"izm", "12,5", "01.02.2024", "", "Ankara", "abc"}});
  o.push_back({"cok_satirli_tirnakli",
               "a,b,c\n\"x\ny\",1,\"q\"\"r\"\n\"\",2,\n\"a\r\nb\",\"3\",\"\"\nz,,\"w,v\"\n\"son\n\",1,e\n",
               {M, E, M},
               true,
               std::nullopt,
               "",
               {"x", "1", "", "w,v", "q\"r"}});
  o.push_back(
      {"bos_kayitlar", "a,b\n1,x\n\n2,y\r\n\r\n3,\n\n,z\n4,x\n", {E, M}, true, std::nullopt, "", {"1", "x", "", "3"}});
  o.push_back({"tek_sutun_bos", "a\n3\n\n1\n\n2\n1\n", {E}, true, std::nullopt, "", {"1", "", "2"}});
  o.push_back({"basliksiz",
               "2024-01-02,b,7\n2023-12-31 10:00:00,a,7\n,c,\n2024-01-02T05:06:07,a,-1\nxx,B,7\n",
               {I, M, E},
               false,
               std::nullopt,
               "",
               {"2024-01-02", "a", "7", ""}});
  o.push_back({"cp1254",
               "ad;say\xfd\n\xdd\xfe\xe7i;1\nI\xf0\xfdr;2\n\xfe\xfe;\n\xdd\xfe\xe7i;1\n",
               {M, E},
               true,
               std::nullopt,
               "ad;say\u0131\n\u0130\u015f\u00e7i;1\nI\u011f\u0131r;2\n\u015f\u015f;\n\u0130\u015f\u00e7i;1\n",
               {"i\u015f", "1", "", "\u0131\u011f"}});
  o.push_back({"utf8_arada_cp1254",
               "ad;n\n\u00e7ay;1\n\xfe\xfeker;2\n\u015fi\u015f;\n",
               {M, E},
               true,
               std::nullopt,
               "ad;n\n\u00e7ay;1\n\u015f\u015fker;2\n\u015fi\u015f;\n",
               {"\u015f", "1", ""}});
  o.push_back({"zorla_ayrac", "a;b|c\n1;2|x\n3;4|\n|y\n1;2|x\n", {M, M}, true, '|', "", {"1;2", "x", "", "y"}});
  o.push_back({"esitlikler_ve_null",
               "k,v\n3,a\n,b\n1,c\n3,d\n,e\n1,f\n 3 ,g\n",
               {E, M},
               true,
               std::nullopt,
               "",
               {"3", "1", ""}});
  // Canonically equivalent texts of different bytes (precomposed and decomposed) share one
  // collation key: they tie and keep file order, like equal texts.
  o.push_back({"esdeger_anahtarlar",
               "ad;n\n\u00e9;1\ne\u0301;2\n\u00e9;3\nb;4\n;5\ne\u0301;6\nE;7\n",
               {M, E},
               true,
               std::nullopt,
               "",
               {"\u00e9", "e", ""}});
  return o;
}

bool ayni(const Deger& a, const Deger& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return std::fabs(*x - y) <= 1e-9 * std::max(1.0, std::fabs(*x));
  }
  return a == b;
}

}  // namespace

TEST(SorguKaynak, DizindenOkumaCsvOkuyucusuylaAyni) {
  for (const Ornek& o : ornekler()) {
    SCOPED_TRACE(o.ad);
    test::GeciciKlasor k;
    auto d = std::make_shared<dizin::Dizin>(k.yaz("veri.csv", o.icerik), dizin::BLOK, std::nullopt, o.ayrac);
    ASSERT_TRUE(d->olustur());
    std::optional<std::filesystem::path> kopya;
    if (!o.utf8.empty()) {
      ASSERT_TRUE(kopya_gerekli(*d));
      kopya = k.yaz("kopya.csv", o.utf8);
    }
    const auto n = static_cast<std::int64_t>(o.turler.size());
    Sorgu eski(d, o.baslik, n, k / "eski", {.is_sayisi = 2, .kaynak_yol = kopya, .okuyucu = Okuyucu::csv});
    // Text sorts through the index reader run both ways, through a dictionary of the column's
    // values and on the collation keys themselves.
    Sorgu anahtarla(d, o.baslik, n, k / "yeni", {.is_sayisi = 3, .sozluk = false});
    Sorgu sozlukle(d, o.baslik, n, k / "yeni_sozluk", {.is_sayisi = 3, .sozluk = true});

    const auto karsilastir = [&](const std::vector<Kosul>& kosullar, const std::optional<Siralama>& siralama,
                                 Baglac baglac, const std::string& ne) {
      const std::int64_t a = eski.gorunum(kosullar, siralama, baglac);
      const Liste sayfa = eski.sayfa(0, 1000);
      for (bool sozluk : {false, true}) {
        if (sozluk && !siralama) continue;  // only a sort can go through the dictionary
        Sorgu& yeni = sozluk ? sozlukle : anahtarla;
        const std::int64_t b = yeni.gorunum(kosullar, siralama, baglac);
        ASSERT_EQ(a, b) << ne << " " << sozluk;
        ASSERT_EQ(sayfa, yeni.sayfa(0, 1000)) << ne << " " << sozluk;
      }
    };
    try {
      eski.dogrula();
    } catch (const SorguHatasi& e) {
      ADD_FAILURE() << e.what() << " " << e.tur;
      continue;
    }
    karsilastir({}, std::nullopt, Baglac::ve, "hepsi");
    for (std::int64_t s = 0; s < n; ++s) {
      const turler::Tur tur = o.turler[static_cast<std::size_t>(s)];
      for (bool artan : {true, false}) {
        karsilastir({}, Siralama{s, artan, tur}, Baglac::ve, "sira " + std::to_string(s));
        karsilastir({}, Siralama{s, artan, turler::Tur::metin}, Baglac::ve, "metin sira " + std::to_string(s));
      }
      for (Islem islem : {Islem::icerir, Islem::icermez, Islem::esit, Islem::esit_degil, Islem::bos, Islem::bos_degil,
                          Islem::buyuk, Islem::kucuk})
        for (const std::string& v : o.degerler)
          karsilastir({{s, islem, v, tur}}, std::nullopt, Baglac::ve,
                      std::to_string(s) + " " + std::string(islem_metni(islem)) + " " + v);
      karsilastir({{s, Islem::bos, "", tur}, {0, Islem::icerir, o.degerler[0], o.turler[0]}}, Siralama{s, false, tur},
                  Baglac::veya, "veya " + std::to_string(s));
      for (const turler::Tur tt : {tur, turler::Tur::metin}) {
        const Istatistik a = eski.istatistik(s, tt), b = anahtarla.istatistik(s, tt);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
          EXPECT_EQ(a[i].first, b[i].first);
          EXPECT_TRUE(ayni(a[i].second, b[i].second)) << s << " " << turler::tur_metni(tt) << " " << a[i].first;
        }
      }
    }
  }
}

// A text sort goes through a dictionary only when a sample shows a closed set of values; a
// column of mostly distinct values, or with a long tail of single ones, sorts on its keys.
TEST(SorguKaynak, SozlukYalnizKapaliDegerKumesinde) {
  std::string icerik = "kapali;tekil;kuyruk;bos;kume\n";
  for (int i = 0; i < 40000; ++i)
    icerik += "d" + std::to_string(i % 37) + ";t" + std::to_string(i) + ";" +
              (i % 2 ? "k" + std::to_string(i) : std::string("ortak")) + ";;s" + std::to_string(i / 8) + "\n";
  test::GeciciKlasor k;
  auto d = std::make_shared<dizin::Dizin>(k.yaz("veri.csv", icerik));
  ASSERT_TRUE(d->olustur());
  Sorgu s(d, true, 5, k / "db", {.is_sayisi = 2});
  EXPECT_TRUE(s.sozlukle_siralanir(0));
  EXPECT_FALSE(s.sozlukle_siralanir(1));
  EXPECT_FALSE(s.sozlukle_siralanir(2));
  EXPECT_FALSE(s.sozlukle_siralanir(3));
  EXPECT_FALSE(s.sozlukle_siralanir(4));  // values repeated only next to each other
  Sorgu csv(d, true, 5, k / "csv", {.is_sayisi = 2, .okuyucu = Okuyucu::csv});
  EXPECT_FALSE(csv.sozlukle_siralanir(0));
  // The option overrides the sample, for this query object alone.
  Sorgu hep(d, true, 5, k / "hep", {.is_sayisi = 2, .sozluk = true});
  EXPECT_TRUE(hep.sozlukle_siralanir(1));
  EXPECT_FALSE(s.sozlukle_siralanir(1));
}

// A file cut short after indexing fails a text sort with the query engine's own error, whether
// or not the sample would have chosen the dictionary.
TEST(SorguKaynak, KisalanDosyadaMetinSiralamasiHataVerir) {
  std::string icerik = "ad;n\n";
  // Larger than the index's block cache, so that the view reads the file again.
  for (int i = 0; i < 200000; ++i) icerik += "d" + std::to_string(i % 37) + ";" + std::to_string(i) + "xxxxxxxxxx\n";
  test::GeciciKlasor k;
  const auto yol = k.yaz("veri.csv", icerik);
  auto d = std::make_shared<dizin::Dizin>(yol);
  ASSERT_TRUE(d->olustur());
  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 2});
  ASSERT_TRUE(s.sozlukle_siralanir(0));
  Sorgu anahtarla(d, true, 2, k / "db0", {.is_sayisi = 2, .sozluk = false});
  Sorgu sozlukle(d, true, 2, k / "db1", {.is_sayisi = 2, .sozluk = true});
  std::filesystem::resize_file(yol, icerik.size() / 2);
  for (bool sozluk : {false, true}) {
    Sorgu& s = sozluk ? sozlukle : anahtarla;
    try {
      s.gorunum({}, Siralama{0, true, turler::Tur::metin});
      ADD_FAILURE() << sozluk;
    } catch (const SorguHatasi& e) {
      EXPECT_EQ(e.kod_metni(), "okunamadi") << e.tur << " " << sozluk;
      EXPECT_EQ(e.tur, "kaynak_degisti") << sozluk;
    }
  }
}

// The table function takes no file: it reads the open file and nothing else.
TEST(SorguKaynak, IsleveBaskaDosyaVerilemez) {
  test::GeciciKlasor k;
  k.yaz("baska.csv", "a\n1\n");
  auto d = std::make_shared<dizin::Dizin>(k.yaz("veri.csv", "a,b\n1,2\n"));
  ASSERT_TRUE(d->olustur());
  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 2});
  auto im = s.imlec();
  const std::string f(KAYIT_ISLEVI);
  // Its one named argument only types fields of the same file, each once, by a number or date tag.
  for (std::string sql : {"SELECT * FROM " + f + "('" + (k / "baska.csv").string() + "')", "SELECT * FROM " + f + "(1)",
                          "SELECT * FROM " + f + "(dosya := 'baska.csv')", "SELECT * FROM " + f + "(turler := '2:sayi_en')",
                          "SELECT * FROM " + f + "(turler := '0:metin')", "SELECT * FROM " + f + "(turler := '0')",
                          "SELECT * FROM " + f + "(turler := '0:sayi_en,0:sayi_tr')",
                          "SELECT * FROM " + f + "(turler := ':sayi_en')"}) {
    duckdb_arac::Sonuc r;
    EXPECT_EQ(duckdb_query(im->baglanti(), sql.c_str(), r.yaz()), DuckDBError) << sql;
  }
  duckdb_arac::Sonuc r;
  ASSERT_EQ(duckdb_query(im->baglanti(), ("SELECT count(*), max(c1) FROM " + f + "()").c_str(), r.yaz()), DuckDBSuccess);
  EXPECT_EQ(r.tamsayi(), 1);
  duckdb_arac::Sonuc t;
  ASSERT_EQ(duckdb_query(im->baglanti(), ("SELECT v1 + v0 FROM " + f + "(turler := '1:sayi_en,0:sayi_tr')").c_str(),
                         t.yaz()),
            DuckDBSuccess);
  EXPECT_EQ(duckdb_value_double(t.get(), 0, 0), 3.0);
}

// A cancel stops a sort of a file read through the index within a second.
TEST(SorguKaynak, IptalBirSaniyedeDurdurur) {
  test::GeciciKlasor k;
  std::string icerik = "a,b\n";
  for (int i = 0; i < 400000; ++i)
    icerik += std::to_string(std::int64_t{i} * 7919 % 100003) + ",metin" + std::to_string(i) + "\n";
  auto d = std::make_shared<dizin::Dizin>(k.yaz("veri.csv", icerik));
  ASSERT_TRUE(d->olustur());
  // A text sort on its keys and through a dictionary (whose own statement may be the one cut).
  for (bool sozluk : {false, true}) {
    Sorgu s(d, true, 2, k / (sozluk ? "db1" : "db0"), {.is_sayisi = 2, .sozluk = sozluk});
    const iptal::Bayrak bayrak;
    auto is = std::async(std::launch::async, [&] {
      return s.gorunum({}, Siralama{1, true, turler::Tur::metin}, Baglac::ve, bayrak.iptal());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto bas = std::chrono::steady_clock::now();
    // The job's cancel, and the query object's interrupt of the statement under way (the cancel
    // alone is asked between DuckDB's tasks; a job not yet started stops at its first question).
    bayrak.kaldir();
    s.iptal();
    try {
      is.get();
    } catch (const SorguHatasi& e) {
      EXPECT_EQ(e.kod, SorguHatasi::Kod::iptal);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - bas, std::chrono::seconds(1)) << sozluk;
    // The next view is made.
    EXPECT_EQ(s.gorunum({}, Siralama{0, false, turler::Tur::metin}), 400000) << sozluk;
  }
}
