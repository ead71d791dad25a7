// The SQL session at the edges DuckDB meets over the index: a grouped text maximum over many
// groups under a small memory limit, a sort of a small file with hundreds of text columns on
// many threads, and a file cut short while a statement reads it. Results are checked against
// the generated data itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sql.h"

using namespace orvantis;
using sql::SqlHatasi;
using sql::SqlOturumu;

namespace {

std::string metin_of(const sql::Deger& d) {
  if (const auto* s = std::get_if<std::string>(&d)) return *s;
  if (const auto* x = std::get_if<std::int64_t>(&d)) return std::to_string(*x);
  if (const auto* x = std::get_if<double>(&d)) return std::to_string(*x);
  return "<NULL>";
}

// Every row of the stored result, each value as text.
std::vector<std::vector<std::string>> satirlar(SqlOturumu& o, const sql::SqlSonucu& r) {
  std::vector<std::vector<std::string>> v;
  for (const sql::Satir& s : o.sayfa(0, r.satir + 1)) {
    auto& yeni = v.emplace_back();
    for (const sql::Deger& d : s) yeni.push_back(metin_of(d));
  }
  return v;
}

std::shared_ptr<dizin::Dizin> dizinle(const std::filesystem::path& yol) {
  auto d = std::make_shared<dizin::Dizin>(yol);
  EXPECT_TRUE(d->olustur());
  return d;
}

}  // namespace

// Many groups, each with a text maximum, under a memory limit the groups' texts overflow: the
// statement either completes with every group's true values or ends with "yer", and the
// session answers the next statement.
TEST(SqlSinir, CokGrupluMetinEnBuyugu) {
  constexpr int GRUP = 150000;
  constexpr int KAYIT = 2 * GRUP;
  std::string icerik = "no;ad;not;tutar\n";
  // group -> (max ad, max not, sum tutar)
  std::map<std::int64_t, std::tuple<std::string, std::string, std::int64_t>> beklenen;
  std::uint64_t r = 12345;
  for (int i = 0; i < KAYIT; ++i) {
    r = r * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::int64_t no = static_cast<std::int64_t>((r >> 20) % GRUP);
    const std::string ad = "ad-" + std::to_string((r >> 40) % 100000) + "-uzunca-bir-metin";
    const std::string not_ = "not " + std::to_string((r >> 30) % 77777) + " biraz daha uzun bir aciklama";
    const std::int64_t tutar = static_cast<std::int64_t>((r >> 8) % 1000);
    icerik += std::to_string(no) + ";" + ad + ";" + not_ + ";" + std::to_string(tutar) + "\n";
    auto [it, yeni] = beklenen.try_emplace(no, ad, not_, tutar);
    if (!yeni) {
      auto& [a, n, t] = it->second;
      a = std::max(a, ad);
      n = std::max(n, not_);
      t += tutar;
    }
  }
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("veri.csv", icerik));
  const std::vector<std::string> adlar{"no", "ad", "not", "tutar"};
  const std::vector<turler::Tur> turler_{turler::Tur::sayi_en, turler::Tur::metin, turler::Tur::metin,
                                         turler::Tur::sayi_en};
  for (const std::string bellek : {"24MB", "64MB"}) {
    SCOPED_TRACE(bellek);
    SqlOturumu o(d, true, adlar, turler_, k / ("sql" + bellek), {}, 8, bellek);
    try {
      const auto sonuc = o.calistir(
          "SELECT CAST(no AS BIGINT), max(ad), max(\"not\"), CAST(sum(tutar) AS BIGINT) FROM veri GROUP BY no "
          "ORDER BY 1");
      const auto v = satirlar(o, sonuc);
      ASSERT_EQ(v.size(), beklenen.size());
      std::size_t i = 0;
      for (const auto& [no, deger] : beklenen) {
        const auto& [a, n, t] = deger;
        ASSERT_EQ(v[i], (std::vector<std::string>{std::to_string(no), a, n, std::to_string(t)})) << i;
        ++i;
      }
    } catch (const SqlHatasi& e) {
      EXPECT_EQ(e.kod_metni(), "yer") << e.tur << " " << e.metin;
    }
    const auto n = o.calistir("SELECT count(*) FROM veri");
    EXPECT_EQ(satirlar(o, n), (std::vector<std::vector<std::string>>{{std::to_string(KAYIT)}}));
  }
}

// A file of a few hundred short text columns (under 100 KB) sorts whole on eight threads under
// the default memory limit: every statement's rows are the ones a plain sort of the fields gives.
TEST(SqlSinir, GenisKucukDosyaSiralanir) {
  constexpr int SUTUN = 211;
  constexpr int KAYIT = 110;
  std::vector<std::string> adlar;
  std::string icerik;
  for (int j = 0; j < SUTUN; ++j) {
    adlar.push_back("s" + std::to_string(j));
    icerik += (j ? ";" : "") + adlar.back();
  }
  icerik += "\n";
  std::vector<std::vector<std::string>> kayitlar;
  for (int i = 0; i < KAYIT; ++i) {
    auto& kayit = kayitlar.emplace_back();
    for (int j = 0; j < SUTUN; ++j) {
      kayit.push_back(std::string(1, static_cast<char>('a' + (i * 7 + j) % 26)) + std::to_string((i * 31 + j) % 97));
      icerik += (j ? ";" : "") + kayit.back();
    }
    icerik += "\n";
  }
  ASSERT_LT(icerik.size(), 100000u);
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("genis.csv", icerik));
  // Each statement and the index of the field its rows are sorted on (descending), then the rows
  // it keeps.
  struct Ornek {
    std::string ifade;
    std::size_t alan;
    std::size_t kac;
  };
  const Ornek ornekler[] = {
      {"SELECT * FROM veri_metin ORDER BY 1 DESC, 2 DESC, 3 DESC LIMIT 5", 0, 5},
      {"SELECT * FROM veri ORDER BY 1 DESC, 2 DESC, 3 DESC LIMIT 5", 0, 5},
      {"SELECT * FROM veri_metin ORDER BY s7 DESC, 1 DESC, 2 DESC", 7, KAYIT},
  };
  SqlOturumu o(d, true, adlar, {}, k / "sql", {}, 8);
  for (const Ornek& ornek : ornekler) {
    SCOPED_TRACE(ornek.ifade);
    auto sirali = kayitlar;
    std::stable_sort(sirali.begin(), sirali.end(), [&](const auto& a, const auto& b) {
      return std::tie(a[ornek.alan], a[0], a[1], a[2]) > std::tie(b[ornek.alan], b[0], b[1], b[2]);
    });
    sirali.resize(ornek.kac);
    try {
      const auto sonuc = o.calistir(ornek.ifade);
      EXPECT_EQ(satirlar(o, sonuc), sirali);
    } catch (const SqlHatasi& e) {
      ADD_FAILURE() << e.kod_metni() << " " << e.tur << " " << e.metin;
    }
  }
}

// A file cut short after it was indexed: a statement that reads it ends with the engine's own
// code of a changed file, never DuckDB's message or a C++ type's name, and the session goes on.
TEST(SqlSinir, KesilenDosyaMotorunHatasiyla) {
  std::string icerik = "ad;n\n";
  // Larger than the index's block cache, so that the statement reads the file again.
  for (int i = 0; i < 200000; ++i) icerik += "d" + std::to_string(i % 37) + ";" + std::to_string(i) + "xxxxxxxxxx\n";
  test::GeciciKlasor k;
  const auto yol = k.yaz("veri.csv", icerik);
  auto d = dizinle(yol);
  SqlOturumu o(d, true, {"ad", "n"}, {}, k / "sql", {}, 4);
  std::filesystem::resize_file(yol, icerik.size() / 2);
  for (const std::string ifade : {"SELECT count(*), max(n) FROM veri_metin", "SELECT * FROM veri ORDER BY n"}) {
    SCOPED_TRACE(ifade);
    try {
      o.calistir(ifade);
      ADD_FAILURE() << "no error";
    } catch (const SqlHatasi& e) {
      EXPECT_EQ(e.kod_metni(), "sorgu");
      EXPECT_EQ(e.tur, "kaynak_degisti");
      // The interface words it (see the user's sentence of an error).
      EXPECT_EQ(e.metin, "");
    }
  }
  EXPECT_EQ(satirlar(o, o.calistir("SELECT 41 + 1")), (std::vector<std::vector<std::string>>{{"42"}}));
}
