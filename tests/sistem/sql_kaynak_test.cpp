// The SQL session read through the index answers as it did through DuckDB's CSV reader: the same
// columns, rows and values of `veri` and `veri_metin`.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sql.h"

using namespace orvantis;

namespace {

struct Ornek {
  std::string ad;
  std::string icerik;
  std::vector<turler::Tur> turler;
  bool baslik = true;
  std::string utf8;  // the query copy when the file is not UTF-8
};

// Every row of a query, each value as DuckDB's text of it ("NULL" for none).
std::vector<std::vector<std::string>> hepsi(sql::SqlOturumu& o, const std::string& s) {
  const auto r = o.calistir("SELECT CAST(COLUMNS(*) AS VARCHAR) FROM (" + s + ")");
  std::vector<std::vector<std::string>> satirlar;
  for (const sql::Satir& satir : o.sayfa(0, r.satir + 1)) {
    auto& yeni = satirlar.emplace_back();
    for (const sql::Deger& d : satir) {
      const auto* m = std::get_if<std::string>(&d);
      yeni.push_back(m ? *m : "NULL");
    }
  }
  return satirlar;
}

}  // namespace

TEST(SqlKaynak, DizindenOkumaCsvOkuyucusuylaAyni) {
  const turler::Tur M = turler::Tur::metin, S = turler::Tur::sayi_tr, E = turler::Tur::sayi_en,
                    T = turler::Tur::tarih_tr, I = turler::Tur::tarih_iso;
  const Ornek ornekler[] = {
      {"karisik",
       "ad;tutar;tarih\n\u0130zmir;1.234,5;01.02.2024\n IZMIR ;abc;\n\u0131zm\u0131r;;02.02.2024 10:00\n\n;-3;xx\n",
       {M, S, T},
       true,
       ""},
      {"cok_satirli",
       "a,b,c\n\"x\ny\",1,\"q\"\"r\"\n\"\",2,\n\"a\r\nb\",\"3\",\"\"\nz,,\"w,v\"\n",
       {M, E, M},
       true,
       ""},
      {"basliksiz", "2024-01-02,b\n,c\n2024-01-02T05:06:07,a\n", {I, M}, false, ""},
      {"cp1254",
       "ad;n\n\xdd\xfe\xe7i;1\nI\xf0\xfdr;2\n",
       {M, E},
       true,
       "ad;n\n\u0130\u015f\u00e7i;1\nI\u011f\u0131r;2\n"},
  };
  const std::string sorgular[] = {
      "SELECT * FROM veri",
      "SELECT * FROM veri_metin",
      "SELECT count(*) AS n, count(DISTINCT COLUMNS(*)) FROM veri",
  };
  for (const Ornek& o : ornekler) {
    SCOPED_TRACE(o.ad);
    test::GeciciKlasor k;
    const auto yol = k.yaz("veri.csv", o.icerik);
    auto d = std::make_shared<dizin::Dizin>(yol);
    ASSERT_TRUE(d->olustur());
    const std::vector<std::string> adlar = d->ilk_kayitlar(1).at(0);
    const auto kaynak = o.utf8.empty() ? yol : k.yaz("kopya.csv", o.utf8);
    sql::SqlOturumu eski(kaynak, std::string(1, d->ayrac()), o.baslik, d->cok_satirli(), adlar, o.turler, k / "e", {},
                         2);
    sql::SqlOturumu yeni(d, o.baslik, adlar, o.turler, k / "y", {}, 3);
    EXPECT_EQ(eski.adlar(), yeni.adlar());
    for (const std::string& s : sorgular) {
      // File order is not promised by either reader: the rows are compared sorted.
      const std::string sirali = "SELECT * FROM (" + s + ") ORDER BY ALL";
      EXPECT_EQ(hepsi(eski, sirali), hepsi(yeni, sirali)) << s;
    }
  }
}

// Through the index, a query without ORDER BY still gives the rows in file order, even when
// DuckDB's threads share the scan: the records span many of the ranges the threads take.
TEST(SqlKaynak, DizindenOkumaDosyaSirasinda) {
  test::GeciciKlasor k;
  std::string icerik = "no;grup;metin\n";
  constexpr int N = 60000;
  for (int i = 1; i <= N; ++i) {
    icerik += std::to_string(i) + ";" + std::to_string(i % 7) + ";";
    // Every 1000th record spans two lines, so that some records are decoded the slow way.
    icerik += i % 1000 == 0 ? "\"a\nb\"\n" : "x" + std::to_string(i) + "\n";
  }
  const auto yol = k.yaz("veri.csv", icerik);
  auto d = std::make_shared<dizin::Dizin>(yol);
  ASSERT_TRUE(d->olustur());
  sql::SqlOturumu o(d, true, {"no", "grup", "metin"}, {turler::Tur::sayi_en}, k / "g", {}, 4);
  struct Durum {
    std::string sorgu;
    std::int64_t satir;
    int adim;  // the step between consecutive numbers in file order
  };
  const Durum durumlar[] = {
      {"SELECT CAST(no AS BIGINT) FROM veri", N, 1},
      {"SELECT CAST(no AS BIGINT), metin FROM veri_metin WHERE grup = '3'", (N + 4) / 7, 7},
      {"SELECT CAST(no AS BIGINT) FROM veri WHERE metin LIKE 'x%' LIMIT 5000 OFFSET 100", 5000, 0},
  };
  for (const Durum& du : durumlar) {
    SCOPED_TRACE(du.sorgu);
    ASSERT_EQ(o.calistir(du.sorgu).satir, du.satir);
    std::int64_t onceki = 0, bozuk = 0;
    for (const sql::Satir& s : o.sayfa(0, du.satir)) {
      const auto* t = std::get_if<std::int64_t>(&s[0]);
      const std::int64_t no = t ? *t : 0;
      if (no <= onceki || (du.adim && onceki && no - onceki != du.adim)) ++bozuk;
      onceki = no;
    }
    EXPECT_EQ(bozuk, 0);
  }
  // An aggregate still reads every record once.
  ASSERT_EQ(o.calistir("SELECT grup, count(*) AS n, sum(no) AS t FROM veri GROUP BY grup ORDER BY grup").satir, 7);
  std::int64_t toplam = 0;
  for (const sql::Satir& s : o.sayfa(0, 7)) toplam += std::get<std::int64_t>(s[1]);
  EXPECT_EQ(toplam, N);
}

// Over the index, `veri` types its cells without DuckDB's expressions: every cell reads as the
// typing expression reads it over the CSV reader, the notations' edge cases included (digits
// other than ASCII, numbers past the double range, impossible dates, trimmed white space).
TEST(SqlKaynak, TurluDegerlerIfadeyleAyni) {
  std::vector<std::string> hucreler = {"1.234,5",
                                       "1,234.5",
                                       "-0",
                                       "+0,5",
                                       "0012",
                                       "1.23",
                                       "1234.567",
                                       ",5",
                                       "1.",
                                       "1e3",
                                       "nan",
                                       "inf",
                                       "1 234",
                                       "\u00a012,5\u3000",
                                       "\u202f3,25\u2009",
                                       "\u0661\u0662",
                                       "\uff11\uff12",
                                       "123456789012345678901234567890",
                                       "0,1000000000000000055511151231257827",
                                       "01.02.2024",
                                       " 15.01.2024 13:45:07 ",
                                       "31.02.2026",
                                       "29.02.2024",
                                       "29.02.2100",
                                       "1.2.2026",
                                       "01.02.2026 9:05",
                                       "01.01.2026 24:00",
                                       "01.01.2026 23:60",
                                       "01.01.0000",
                                       "31.12.9999 23:59:59",
                                       "2024-02-01",
                                       "2024-13-01",
                                       "2026-02-01T09:05",
                                       "2026-02-01 09:05:07.999999999",
                                       "2026-02-01 24:00",
                                       "2026-02-01T09:05:07Z",
                                       "2026-02-01 10:20:60",
                                       "0000-01-01",
                                       "infinity",
                                       "epoch",
                                       "20260201",
                                       "\u0662\u0660\u0662\u0666-02-01",
                                       "abc"};
  hucreler.push_back("1" + std::string(400, '0'));
  hucreler.push_back("0," + std::string(400, '0') + "1");
  std::string icerik = "tr;en;gun;iso\n";
  for (const std::string& h : hucreler) icerik += h + ";" + h + ";" + h + ";" + h + "\n";
  test::GeciciKlasor k;
  const auto yol = k.yaz("veri.csv", icerik);
  auto d = std::make_shared<dizin::Dizin>(yol);
  ASSERT_TRUE(d->olustur());
  const std::vector<std::string> adlar{"tr", "en", "gun", "iso"};
  const std::vector<turler::Tur> turler_{turler::Tur::sayi_tr, turler::Tur::sayi_en, turler::Tur::tarih_tr,
                                         turler::Tur::tarih_iso};
  sql::SqlOturumu eski(yol, ";", true, false, adlar, turler_, k / "e", {}, 2);
  sql::SqlOturumu yeni(d, true, adlar, turler_, k / "y", {}, 2);
  const std::string s = "SELECT * FROM (SELECT CAST(COLUMNS(*) AS VARCHAR), typeof(COLUMNS(*)) FROM veri) ORDER BY ALL";
  const auto beklenen = hepsi(eski, s);
  EXPECT_EQ(beklenen.size(), hucreler.size());
  EXPECT_EQ(hepsi(yeni, s), beklenen);
}
