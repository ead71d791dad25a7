// The locked SQL session against real DuckDB: unique names, views, statements, the result
// table and its pages, typed values, cancel.
#include "orvantis/sistem/sql.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/turler.h"

namespace fs = std::filesystem;
using namespace orvantis;
using sql::Deger;
using sql::SqlHatasi;
using sql::SqlOturumu;

namespace {

struct Ortam {
  test::GeciciKlasor kok;
  fs::path gecici = kok / "gecici";

  std::unique_ptr<SqlOturumu> ac(std::string_view icerik, std::vector<std::string> adlar,
                                 std::vector<turler::Tur> turler = {}, bool baslik = true, std::string ayrac = ";",
                                 std::string ad = "veri.csv") {
    fs::create_directories(kok / "kaynak");
    const fs::path yol = kok.yaz("kaynak/" + ad, icerik);
    return std::make_unique<SqlOturumu>(yol, ayrac, baslik, false, adlar, turler, gecici, sql::BosAdi{}, 2);
  }
};

// The typed values of one query's single row, read back through the session's pages.
sql::Satir tek_satir(SqlOturumu& o, const std::string& s) {
  const auto r = o.calistir(s);
  EXPECT_EQ(r.satir, 1) << s;
  auto sayfa = o.sayfa(0, 10);
  if (sayfa.size() != 1) return {};
  return sayfa[0];
}

SqlHatasi hata_of(SqlOturumu& o, const std::string& s, sql::KesiciJetonu jeton = nullptr) {
  try {
    o.calistir(s, std::move(jeton));
  } catch (const SqlHatasi& h) {
    return h;
  }
  ADD_FAILURE() << "no error: " << s;
  return SqlHatasi("yok");
}

std::string metin_of(const Deger& d) {
  if (auto* s = std::get_if<std::string>(&d)) return *s;
  if (auto* s = std::get_if<std::int64_t>(&d)) return std::to_string(*s);
  return "<?>";
}

}  // namespace

TEST(SqlAdlar, TekilAdlar) {
  struct Durum {
    std::vector<std::string> girdi, beklenen;
  };
  const Durum durumlar[] = {
      {{" Tutar ", "", "Ad", "ad", "AD"}, {"Tutar", "c2", "Ad", "ad_2", "AD_3"}},
      {{"a", "a", "a_2"}, {"a", "a_2", "a_2_2"}},
      {{"c2", ""}, {"c2", "c2_2"}},
      {{"Şehir", "şehir", "\t\u3000"}, {"Şehir", "şehir_2", "c3"}},
      {{"ISIM", "isim"}, {"ISIM", "isim_2"}},  // no Turkish rule: I lower-cases to i
      {{std::string("a\0b", 3)}, {"a\uFFFDb"}},
      {{}, {}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(sql::tekil_adlar(d.girdi), d.beklenen);
  EXPECT_EQ(sql::tekil_adlar({"", "x", ""}, [](std::int64_t i) { return "Sütun " + std::to_string(i); }),
            (std::vector<std::string>{"Sütun 1", "x", "Sütun 3"}));
}

TEST(SqlAdlar, Kimlik) {
  EXPECT_EQ(sql::kimlik("ad"), "\"ad\"");
  EXPECT_EQ(sql::kimlik("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(sql::kimlik(""), "\"\"");
}

TEST(SqlKurulum, GorunumlerTurluVeMetin) {
  Ortam o;
  auto s = o.ac("ad;tutar;tarih\nAli;1.234,5;01.02.2024 10:30\nVeli;abc;31.02.2024\n", {"ad", "tutar", "tarih"},
                {turler::Tur::metin, turler::Tur::sayi_tr, turler::Tur::tarih_tr});
  EXPECT_EQ(s->adlar(), (std::vector<std::string>{"ad", "tutar", "tarih"}));
  auto r = s->calistir("SELECT tutar, tarih, trk('IİıI') AS k FROM veri ORDER BY ad");
  EXPECT_EQ(r.sutunlar, (std::vector<std::string>{"tutar", "tarih", "k"}));
  ASSERT_EQ(r.satir, 2);
  auto sayfa = s->sayfa(0, 512);
  ASSERT_EQ(sayfa.size(), 2u);
  EXPECT_EQ(std::get<double>(sayfa[0][0]), 1234.5);
  const auto& t = std::get<turler::TarihSaat>(sayfa[0][1]);
  EXPECT_EQ(t.yil * 10000 + t.ay * 100 + t.gun, 20240201);
  EXPECT_EQ(t.saat * 100 + t.dakika, 1030);
  EXPECT_EQ(std::get<std::string>(sayfa[0][2]), "iiii");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sayfa[1][0]));  // abc is no number
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sayfa[1][1]));  // 31 February does not exist

  s->calistir("SELECT tutar FROM veri_metin ORDER BY ad");
  sayfa = s->sayfa(0, 512);
  ASSERT_EQ(sayfa.size(), 2u);
  EXPECT_EQ(std::get<std::string>(sayfa[0][0]), "1.234,5");
  EXPECT_EQ(std::get<std::string>(sayfa[1][0]), "abc");
}

TEST(SqlKurulum, BaslikKapaliVeKisaTurListesi) {
  Ortam o;
  auto s = o.ac("1;2\n3;4\n", {"", ""}, {turler::Tur::sayi_en}, /*baslik=*/false);
  EXPECT_EQ(s->adlar(), (std::vector<std::string>{"c1", "c2"}));
  auto r = s->calistir("SELECT c1, c2 FROM veri");
  ASSERT_EQ(r.satir, 2);  // the first record is data
  auto sayfa = s->sayfa(0, 10);
  EXPECT_EQ(std::get<double>(sayfa[0][0]), 1.0);
  EXPECT_EQ(std::get<std::string>(sayfa[0][1]), "2");  // no tag: text
}

TEST(SqlKurulum, BosAdListesiTekSutun) {
  Ortam o;
  auto s = o.ac("x\ny\n", {}, {}, false);
  EXPECT_EQ(s->adlar(), (std::vector<std::string>{"c1"}));
  EXPECT_EQ(s->calistir("SELECT * FROM veri_metin").sutunlar, (std::vector<std::string>{"c1"}));
}

// Header names with quotes, control characters and NUL never break the generated SQL: both
// views exist with exactly the unique names.
TEST(SqlKurulum, DenetimKarakterliBasliklar) {
  Ortam o;
  const std::vector<std::string> adlar = {"a\"b",       "it's",   std::string("x\0y", 3), "sa\x01tir", "iki\nsatir",
                                          "ters\\bolu", "tab\tic"};
  std::string icerik = "h1;h2;h3;h4;h5;h6;h7\n1;2;3;4;5;6;7\n";
  auto s = o.ac(icerik, adlar);
  ASSERT_EQ(s->adlar().size(), adlar.size());
  EXPECT_EQ(s->adlar()[0], "a\"b");
  EXPECT_EQ(s->adlar()[2], "x\uFFFDy");
  for (const char* gorunum : {"veri", "veri_metin"}) {
    auto r = s->calistir(std::string("SELECT * FROM ") + gorunum);
    EXPECT_EQ(r.sutunlar, s->adlar()) << gorunum;
    EXPECT_EQ(r.satir, 1);
  }
  auto r = s->calistir("SELECT " + sql::kimlik(s->adlar()[1]) + " FROM veri");
  EXPECT_EQ(metin_of(s->sayfa(0, 1).at(0).at(0)), "2");
}

// A path with a single quote, brackets and a star is read as exactly that file.
TEST(SqlKurulum, OzelKarakterliYol) {
  Ortam o;
  o.kok.yaz("kaynak/rapor1.csv", "a\nYANLIS\n");
#ifdef _WIN32
  // No "*" in a name on Windows: the characters it allows that a pattern or the quoting would take.
  o.kok.yaz("kaynak/rap'or1 %; x.csv", "a\nYANLIS\n");
  auto s = o.ac("a\nDOGRU\n", {"a"}, {}, true, ";", "rap'or[1] %; [!a].csv");
#else
  auto s = o.ac("a\nDOGRU\n", {"a"}, {}, true, ";", "rap'or[1]*.csv");
#endif
  s->calistir("SELECT a FROM veri");
  auto sayfa = s->sayfa(0, 10);
  ASSERT_EQ(sayfa.size(), 1u);
  EXPECT_EQ(std::get<std::string>(sayfa[0][0]), "DOGRU");
}

TEST(SqlCalistir, TekIfadeDegil) {
  Ortam o;
  auto s = o.ac("a\n1\n2\n", {"a"});
  ASSERT_EQ(s->calistir("SELECT a FROM veri").satir, 2);
  for (const char* m : {"", "   ", "-- yalniz yorum", "/* yorum */", ";", "SELECT 1; SELECT 2",
                        "CREATE TABLE t(x INT); DROP TABLE t"}) {
    const auto h = hata_of(*s, m);
    EXPECT_EQ(h.kod_metni(), "tek_ifade") << m;
    EXPECT_EQ(h.metin, "") << m;
    EXPECT_EQ(h.tur, "") << m;
  }
  EXPECT_EQ(s->sayfa(0, 10).size(), 2u);  // the stored result is untouched
  EXPECT_EQ(s->calistir("SELECT 1 AS t").satir, 1);
  EXPECT_EQ(hata_of(*s, "SELECT * FROM t").kod_metni(), "sorgu");  // nothing of the two ran
}

TEST(SqlCalistir, SozdizimiVeBaglamaHatalari) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  auto h = hata_of(*s, "SELEC 1");
  EXPECT_EQ(h.kod_metni(), "sorgu");
  EXPECT_EQ(h.metin, "Parser Error: syntax error at or near \"SELEC\"");
  EXPECT_EQ(h.tur, "ParserException");
  h = hata_of(*s, "SELECT yok FROM veri");
  EXPECT_EQ(h.kod_metni(), "sorgu");
  EXPECT_EQ(h.metin.find('\n'), std::string::npos);
  EXPECT_EQ(h.tur, "BinderException");
  h = hata_of(*s, "SELECT * FROM yok_tablo");
  EXPECT_EQ(h.tur, "CatalogException");
  h = hata_of(*s, std::string("SELECT 1\0; SELECT 2", 19));
  EXPECT_EQ(h.kod_metni(), "sorgu");
  // Nothing binds parameters: DuckDB's own message, not an internal error of the stored form.
  for (const char* m : {"SELECT ? AS x", "SELECT $1 AS x", "CREATE TABLE p AS SELECT ? AS x"}) {
    h = hata_of(*s, m);
    EXPECT_EQ(h.kod_metni(), "sorgu") << m;
    EXPECT_EQ(h.tur, "InvalidInputException") << m;
  }
}

TEST(SqlCalistir, BosSonucVeSayfalar) {
  Ortam o;
  auto s = o.ac("a;b\n1;x\n2;y\n3;z\n", {"a", "b"});
  auto r = s->calistir("SELECT a, b FROM veri WHERE a = 'yok'");
  EXPECT_EQ(r.sutunlar, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.satir, 0);
  EXPECT_FALSE(r.komut);
  EXPECT_TRUE(s->sayfa(0, 512).empty());

  s->calistir("SELECT b FROM veri ORDER BY a DESC");
  struct Durum {
    std::int64_t bas, n;
    std::vector<std::string> beklenen;
  };
  const Durum durumlar[] = {{0, 2, {"z", "y"}}, {1, 10, {"y", "x"}}, {3, 5, {}}, {100, 5, {}}, {0, 0, {}}};
  for (const auto& d : durumlar) {
    std::vector<std::string> bulunan;
    for (const auto& satir : s->sayfa(d.bas, d.n)) bulunan.push_back(metin_of(satir.at(0)));
    EXPECT_EQ(bulunan, d.beklenen) << d.bas << "," << d.n;
  }
  EXPECT_THROW(s->sayfa(-1, 5), std::out_of_range);
}

TEST(SqlCalistir, RowidSutunuOffsetIleSayfalanir) {
  Ortam o;
  auto s = o.ac("a\n1\n2\n3\n", {"a"});
  s->calistir("SELECT 10 - a::INT AS RowId, a FROM veri ORDER BY a DESC");
  auto sayfa = s->sayfa(1, 2);
  ASSERT_EQ(sayfa.size(), 2u);
  EXPECT_EQ(std::get<std::int64_t>(sayfa[0][0]), 8);
  EXPECT_EQ(std::get<std::int64_t>(sayfa[1][0]), 9);
  s->calistir("SELECT a FROM veri ORDER BY a DESC");
  sayfa = s->sayfa(1, 2);
  ASSERT_EQ(sayfa.size(), 2u);
  EXPECT_EQ(std::get<std::string>(sayfa[0][0]), "2");
}

// Statements that DuckDB types as queries although they are no SELECT are stored like one.
TEST(SqlCalistir, SorguTurundekiDigerIfadeler) {
  Ortam o;
  auto s = o.ac("a;b\n1;x\n", {"a", "b"});
  EXPECT_EQ(s->calistir("DESCRIBE veri").satir, 2);
  EXPECT_EQ(s->calistir("SUMMARIZE veri_metin").satir, 2);
  EXPECT_EQ(s->calistir("FROM veri;").satir, 1);
  EXPECT_EQ(s->calistir("VALUES (1), (2), (3)").satir, 3);
  EXPECT_EQ(s->calistir("-- yorum\nSELECT 1 AS x -- son").satir, 1);
  EXPECT_EQ(s->calistir("SELECT 1 AS x, 2 AS x").sutunlar.size(), 2u);
}

TEST(SqlCalistir, KomutlarSonucuBirakir) {
  Ortam o;
  auto s = o.ac("a\n1\n2\n", {"a"});
  s->calistir("SELECT 1 AS rowid");  // offset form
  for (const char* m :
       {"CREATE TABLE t AS SELECT * FROM veri", "INSERT INTO t VALUES ('3')", "UPDATE t SET a = '4' WHERE a = '3'",
        "DELETE FROM t WHERE a = '1'", "CREATE MACRO iki(x) AS x * 2", "CREATE VIEW g AS SELECT * FROM t",
        "DROP VIEW g", "ALTER TABLE t ADD COLUMN b INT", "DROP TABLE t"}) {
    const auto r = s->calistir(m);
    EXPECT_TRUE(r.komut) << m;
    EXPECT_TRUE(r.sutunlar.empty());
    EXPECT_EQ(r.satir, 0);
  }
  auto sayfa = s->sayfa(0, 10);
  ASSERT_EQ(sayfa.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(sayfa[0][0]), 1);
  // The result table can be queried by its name.
  EXPECT_EQ(s->calistir("SELECT * FROM _sonuc").satir, 1);
  EXPECT_EQ(s->calistir("SELECT iki(21) AS x").satir, 1);
}

TEST(SqlDegerler, Turler) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  auto satir = tek_satir(
      *s,
      "SELECT NULL AS bos, true AS d, 7::TINYINT AS t, 4611686018427387904::BIGINT AS b, 'metin' AS m, "
      "1.5::FLOAT AS f, 0.1::DOUBLE AS dd, 12.50::DECIMAL(5,2) AS o1, (-0.05)::DECIMAL(4,2) AS o2, "
      "12345678901234567890.12::DECIMAL(38,2) AS o3, 170141183460469231731687303715884105727::HUGEINT AS h, "
      "(SELECT sum(x) FROM range(4) t(x)) AS toplam, 18446744073709551615::UBIGINT AS ub, "
      "(-170141183460469231731687303715884105727)::HUGEINT AS hn, DATE '2024-01-02' AS g, "
      "TIMESTAMP '2024-01-02 03:04:05.000006' AS z, TIME '12:30:00' AS saat, [1, 2] AS liste, "
      "'infinity'::DATE AS sonsuz, 'b'::ENUM('a', 'b') AS e, TIMESTAMP_NS '1969-12-31 23:59:59.9999995' AS ns");
  ASSERT_EQ(satir.size(), 21u);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(satir[0]));
  EXPECT_EQ(std::get<bool>(satir[1]), true);
  EXPECT_EQ(std::get<std::int64_t>(satir[2]), 7);
  EXPECT_EQ(std::get<std::int64_t>(satir[3]), 4611686018427387904LL);
  EXPECT_EQ(std::get<std::string>(satir[4]), "metin");
  EXPECT_EQ(std::get<double>(satir[5]), 1.5);
  EXPECT_EQ(std::get<double>(satir[6]), 0.1);
  EXPECT_EQ(std::get<turler::Ondalik>(satir[7]).metin, "12.50");
  EXPECT_EQ(std::get<turler::Ondalik>(satir[8]).metin, "-0.05");
  EXPECT_EQ(std::get<turler::Ondalik>(satir[9]).metin, "12345678901234567890.12");
  EXPECT_EQ(std::get<turler::BuyukTamsayi>(satir[10]).metin, "170141183460469231731687303715884105727");
  EXPECT_EQ(std::get<std::int64_t>(satir[11]), 6);  // HUGEINT sum that fits
  EXPECT_EQ(std::get<turler::BuyukTamsayi>(satir[12]).metin, "18446744073709551615");
  EXPECT_EQ(std::get<turler::BuyukTamsayi>(satir[13]).metin, "-170141183460469231731687303715884105727");
  const auto& g = std::get<turler::TarihSaat>(satir[14]);
  EXPECT_FALSE(g.saatli);
  EXPECT_EQ(g.yil * 10000 + g.ay * 100 + g.gun, 20240102);
  const auto& z = std::get<turler::TarihSaat>(satir[15]);
  EXPECT_TRUE(z.saatli);
  EXPECT_EQ(z.saat * 10000 + z.dakika * 100 + z.saniye, 30405);
  EXPECT_EQ(z.mikro, 6);
  EXPECT_FALSE(z.dilim_dakika.has_value());
  EXPECT_EQ(std::get<turler::DigerDeger>(satir[16]).metin, "12:30:00");
  EXPECT_EQ(std::get<turler::DigerDeger>(satir[17]).metin, "[1, 2]");
  EXPECT_EQ(std::get<turler::DigerDeger>(satir[18]).metin, "infinity");
  EXPECT_EQ(std::get<std::string>(satir[19]), "b");
  const auto& ns = std::get<turler::TarihSaat>(satir[20]);
  EXPECT_EQ(ns.yil, 1969);
  EXPECT_EQ(ns.saniye, 59);
  EXPECT_EQ(ns.mikro, 999999);

  satir = tek_satir(*s, "SELECT TIMESTAMPTZ '2024-05-06 07:08:09+00' AS tz");
  ASSERT_EQ(satir.size(), 1u);
  const auto& tz = std::get<turler::TarihSaat>(satir[0]);
  EXPECT_EQ(tz.dilim_dakika, 0);
  EXPECT_EQ(tz.saat, 7);
}

TEST(SqlCalistir, ImlecBaskaIsParcacigindan) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  ASSERT_EQ(s->calistir("SELECT i FROM range(10000) t(i)").satir, 10000);
  auto imlec = std::make_shared<sql::Imlec>(s->imlec());
  std::int64_t toplam = 0, adet = 0;
  std::thread is([&] {
    for (std::int64_t bas = 0; bas < 10000; bas += 4096)
      for (const auto& satir : s->sayfa(bas, 4096, imlec.get())) {
        toplam += std::get<std::int64_t>(satir[0]);
        ++adet;
      }
    imlec->kapat();
  });
  const auto okunan = s->sayfa(9990, 512);  // the interface thread meanwhile reads its own pages
  is.join();
  EXPECT_EQ(okunan.size(), 10u);
  EXPECT_EQ(adet, 10000);
  EXPECT_EQ(toplam, 10000LL * 9999 / 2);
  EXPECT_EQ(s->ilerleme() < 0, true);  // nothing runs
}

TEST(SqlCalistir, IptalUzunSorgu) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  ASSERT_EQ(s->calistir("SELECT 42 AS onceki").satir, 1);
  std::atomic<bool> bitti{false};
  std::thread iptalci([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (!bitti) {
      s->iptal();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto h = hata_of(*s, "SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1");
  bitti = true;
  iptalci.join();
  EXPECT_EQ(h.kod_metni(), "iptal");
  EXPECT_EQ(h.metin, "");
  EXPECT_EQ(h.tur, "InterruptException");
  auto sayfa = s->sayfa(0, 5);  // the previous result stays readable
  ASSERT_EQ(sayfa.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(sayfa[0][0]), 42);
  EXPECT_EQ(s->calistir("SELECT 1 AS sonraki").satir, 1);  // the cancel was consumed
}

// The window closes the session after a cancel even when its query thread has not ended yet:
// the running statement keeps its connection until it returns.
TEST(SqlCalistir, CalisirkenKapat) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  std::atomic<bool> basladi{false};
  std::string kod;
  const auto jeton = sql::yeni_kesici();
  std::thread is([&] {
    basladi = true;
    try {
      s->calistir("SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1", jeton);
    } catch (const SqlHatasi& h) {
      kod = h.kod_metni();
    }
  });
  while (!basladi) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  jeton->kes();
  s->kapat();
  is.join();
  EXPECT_EQ(kod, "iptal");
  EXPECT_THROW(s->calistir("SELECT 1"), std::logic_error);
}

// Progress of a running statement is readable from another thread without waiting for the
// statement: a percentage, or -1 where DuckDB has no figure for it (it sometimes reports none for
// a whole statement, so the figure itself is not required). The statement runs until a figure
// has been seen or a bound passed, then is cancelled.
TEST(SqlCalistir, Ilerleme) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  EXPECT_LT(s->ilerleme(), 0.0);
  std::atomic<bool> bitti{false};
  double en_buyuk = -1.0;
  int okuma = 0;
  const auto jeton = sql::yeni_kesici();
  std::thread izleyici([&] {
    const auto son = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!bitti && std::chrono::steady_clock::now() < son) {
      const double p = s->ilerleme();
      EXPECT_TRUE(p == -1.0 || (p >= 0.0 && p <= 100.0)) << p;
      en_buyuk = std::max(en_buyuk, p);
      ++okuma;
      if (en_buyuk >= 0.0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    jeton->kes();
  });
  try {
    s->calistir("SELECT count(*) FROM range(500000000000) a(x) WHERE hash(x) = 1", jeton);
  } catch (const orvantis::sql::SqlHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "iptal");
  }
  bitti = true;
  izleyici.join();
  EXPECT_GT(okuma, 0);
  EXPECT_LE(en_buyuk, 100.0);
}

// While a statement runs, the interface thread keeps reading pages of the previous result.
TEST(SqlCalistir, CalisirkenOncekiSayfalar) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  ASSERT_EQ(s->calistir("SELECT i FROM range(5000) t(i)").satir, 5000);
  std::string kod;
  const auto jeton = sql::yeni_kesici();
  std::thread is([&] {
    try {
      s->calistir("SELECT x AS yeni FROM range(1000000000000) a(x) WHERE hash(x) = 1", jeton);
    } catch (const SqlHatasi& h) {
      kod = h.kod_metni();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (std::int64_t bas = 0; bas < 5000; bas += 512) {
    const auto sayfa = s->sayfa(bas, 512);
    ASSERT_FALSE(sayfa.empty());
    EXPECT_EQ(std::get<std::int64_t>(sayfa[0][0]), bas);
  }
  jeton->kes();
  is.join();
  EXPECT_EQ(kod, "iptal");
  EXPECT_EQ(s->sayfa(4999, 512).size(), 1u);
}

// A cancel that comes before the statement starts is not lost.
TEST(SqlCalistir, BaslamadanIptal) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  auto jeton = sql::yeni_kesici();
  jeton->kes();
  EXPECT_EQ(hata_of(*s, "SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1", jeton).kod_metni(),
            "iptal");
  EXPECT_EQ(s->calistir("SELECT 1").satir, 1);
  jeton = sql::yeni_kesici();
  jeton->kes();
  EXPECT_EQ(hata_of(*s, "CREATE TABLE t AS SELECT 1 AS x", jeton).kod_metni(), "iptal");
  EXPECT_EQ(hata_of(*s, "SELECT * FROM t").kod_metni(), "sorgu");  // the cancelled statement left nothing
}

TEST(SqlCalistir, BellekYetmezse) {
  test::GeciciKlasor kok;
  const fs::path yol = kok.yaz("v.csv", "a\n1\n");
  SqlOturumu s(yol, ",", true, false, {"a"}, {}, kok / "gecici", {}, 1, "64MB");
  const auto h = hata_of(s, "SELECT list(x) FROM (SELECT repeat('x', 100) || i AS x FROM range(20000000) t(i))");
  EXPECT_EQ(h.kod_metni(), "yer");
  EXPECT_EQ(h.tur, "OutOfMemoryException");
}

TEST(SqlCalistir, Kapat) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  s->calistir("SELECT 1");
  auto imlec = s->imlec();
  s->kapat();
  EXPECT_EQ(s->ilerleme(), -1.0);
  s->iptal();
  // A cursor still open keeps the database alive until it closes.
  duckdb_result r;
  ASSERT_EQ(duckdb_query(imlec.baglanti(), "SELECT count(*) FROM _sonuc", &r), DuckDBSuccess);
  duckdb_destroy_result(&r);
  imlec.kapat();
  s->kapat();
}

// DuckDB's parallel reader takes a lone CR inside quotes for a line end inside quotes and refuses
// the file, which the index does not count as multi-line: the session reads it with one reader.
TEST(SqlCalistir, TirnakIcindeYalnizCr) {
  Ortam o;
  auto s = o.ac("a,b\n1,\"x\ry\"\n2,3\n\n4,\"p\rq\"\n", {"a", "b"}, {}, true, ",");
  ASSERT_EQ(s->calistir("SELECT a FROM veri_metin ORDER BY a").satir, 3);
  const auto sayfa = s->sayfa(0, 10);
  ASSERT_EQ(sayfa.size(), 3u);
  EXPECT_EQ(s->calistir("SELECT count(*) FROM veri WHERE b = 'x' || chr(13) || 'y'").satir, 1);
  EXPECT_EQ(std::get<std::int64_t>(s->sayfa(0, 1).at(0).at(0)), 1);
}

// A cancel belongs to the statement under way: given while nothing runs it is dropped, and one
// racing a statement's end never stops the next statement.
TEST(SqlCalistir, IptalBostaVeSondaDuser) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  s->iptal();
  EXPECT_EQ(s->calistir("SELECT 1 AS x").satir, 1);
  for (int i = 0; i < 100; ++i) {
    std::atomic<bool> bitti{false};
    std::thread iptalci([&] {
      while (!bitti) s->iptal();
    });
    try {
      s->calistir("SELECT sum(x) AS t FROM range(100000) t(x)");
    } catch (const SqlHatasi& h) {
      ASSERT_EQ(h.kod_metni(), "iptal");
    }
    bitti = true;
    iptalci.join();
    ASSERT_EQ(s->calistir("SELECT 2 AS y").satir, 1) << i;
  }
}

// A statement that would run for minutes ends within a second of its cancel, wherever it is
// (the plan check, storing the result), and the session goes on.
TEST(SqlCalistir, IptalBirSaniyede) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  for (const char* ifade : {"SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1",
                            "CREATE TABLE t AS SELECT x FROM range(1000000000000) a(x) WHERE hash(x) = 1",
                            "SELECT x FROM range(1000000000000) a(x) ORDER BY hash(x) LIMIT 3"}) {
    const auto jeton = sql::yeni_kesici();
    std::chrono::steady_clock::time_point iptal_ani;
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      iptal_ani = std::chrono::steady_clock::now();
      jeton->kes();
    });
    EXPECT_EQ(hata_of(*s, ifade, jeton).kod_metni(), "iptal") << ifade;
    const auto bitis = std::chrono::steady_clock::now();
    t.join();
    EXPECT_LT(std::chrono::duration<double>(bitis - iptal_ani).count(), 1.0) << ifade;
    EXPECT_EQ(s->calistir("SELECT 3 AS z").satir, 1);
  }
}

// After a statement that changes `_sonuc`, its names and row count are read again and its pages
// follow; once it is dropped there is none.
TEST(SqlCalistir, SonucuYenile) {
  Ortam o;
  auto s = o.ac("a\n1\n", {"a"});
  ASSERT_EQ(s->calistir("SELECT x FROM range(3) t(x)").satir, 3);
  EXPECT_TRUE(s->calistir("INSERT INTO _sonuc VALUES (10), (11)").komut);
  auto r = s->sonucu_yenile();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->satir, 5);
  EXPECT_EQ(r->sutunlar, (std::vector<std::string>{"x"}));
  EXPECT_TRUE(s->calistir("ALTER TABLE _sonuc ADD COLUMN ad VARCHAR DEFAULT 'k'").komut);
  r = s->sonucu_yenile();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sutunlar, (std::vector<std::string>{"x", "ad"}));
  const auto sayfa = s->sayfa(4, 10);
  ASSERT_EQ(sayfa.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(sayfa[0][0]), 11);
  EXPECT_EQ(std::get<std::string>(sayfa[0][1]), "k");
  EXPECT_TRUE(s->calistir("DROP TABLE _sonuc").komut);
  EXPECT_FALSE(s->sonucu_yenile());
  EXPECT_THROW(s->sayfa(0, 1), std::runtime_error);
  EXPECT_EQ(s->calistir("SELECT 1 AS y").satir, 1);
  EXPECT_EQ(s->sonucu_yenile()->satir, 1);
  // The memory ceiling lies 1 GiB above DuckDB's limit (256 MB, which DuckDB tells as "244.1 MiB").
  EXPECT_NEAR(static_cast<double>(s->bellek_tavani()), (1 << 30) + 256e6, 1 << 20);
}
