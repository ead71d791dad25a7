// Files without records, with only blank records, or without columns: every view, statistic,
// page and SQL statement over them gives a clean outcome (empty or the blank rows as DuckDB reads
// them), never an internal error, and all entry points agree on the row count.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

using namespace orvantis;

TEST(SqlBosDosya, HerGiristeTemizSonuc) {
  struct {
    const char* ad;
    std::string icerik;
    bool baslik;
    std::int64_t satir;  // data rows in every view
    std::int64_t dolu;   // non-blank cells of the first column
    std::int64_t sql_satir;
  } tablo[] = {
      {"bos", "", true, 0, 0, 0},
      {"bos_basliksiz", "", false, 0, 0, 0},
      {"lf", "\n", true, 0, 0, 0},
      {"lf_basliksiz", "\n", false, 1, 0, 1},
      {"uc_lf", "\n\n\n", true, 2, 0, 2},
      {"crlf", "\r\n\r\n", true, 1, 0, 1},
      {"yalniz_baslik", "a;b\n", true, 0, 0, 0},
      // Only blank records under a header of several columns: DuckDB's reader counts them as
      // rows when it reads no column, and skips them when it reads the columns of the views.
      {"baslik_bos_kayitlar", "a;b\n\n\n", true, 2, 0, 0},
      // A blank header: one unnamed column.
      {"bos_baslik_veri", "\n1;2\n", true, 1, 1, 1},
      {"bosluk", " \n \n", true, 1, 0, 1},
  };
  for (const auto& t : tablo) {
    SCOPED_TRACE(t.ad);
    test::GeciciKlasor k;
    const auto yol = k.yaz("v.csv", t.icerik);
    auto d = std::make_shared<dizin::Dizin>(yol);
    ASSERT_TRUE(d->olustur());
    const auto ilk = d->ilk_kayitlar(1);
    const std::int64_t n = ilk.empty() ? 1 : std::max<std::int64_t>(1, static_cast<std::int64_t>(ilk[0].size()));

    sorgu::Sorgu s(d, t.baslik, n, k / "duckdb", {.is_sayisi = 1});
    EXPECT_EQ(s.gorunum(), t.satir);
    EXPECT_EQ(static_cast<std::int64_t>(s.sayfa(0, 100).size()), t.satir);
    EXPECT_EQ(s.gorunum({{0, sorgu::Islem::bos_degil, "", turler::Tur::metin}},
                        sorgu::Siralama{0, false, turler::Tur::metin}),
              t.dolu);
    EXPECT_EQ(s.gorunum({}, sorgu::Siralama{0, true, turler::Tur::sayi_tr}), t.satir);
    sorgu::SayfaImleci sayfalar(s, 2);
    std::int64_t okunan = 0;
    while (auto p = sayfalar.sonraki()) okunan += static_cast<std::int64_t>(p->size());
    EXPECT_EQ(okunan, t.satir);
    for (const turler::Tur tur : {turler::Tur::metin, turler::Tur::sayi_en, turler::Tur::tarih_iso}) {
      const auto ist = s.istatistik(0, tur);
      EXPECT_EQ(std::get<std::int64_t>(*sorgu::bul(ist, "satir")), t.satir) << turler::tur_metni(tur);
      EXPECT_EQ(std::get<std::int64_t>(*sorgu::bul(ist, "dolu")), t.dolu) << turler::tur_metni(tur);
    }
    s.kapat();

    const std::vector<std::string> adlar = t.baslik && !ilk.empty() ? ilk[0] : std::vector<std::string>{};
    sql::SqlOturumu o(yol, ";", t.baslik, false, adlar, {turler::Tur::sayi_tr}, k / "sql", {}, 1);
    EXPECT_EQ(o.adlar().size(), static_cast<std::size_t>(n));
    const auto r = o.calistir("SELECT count(*) AS n FROM veri");
    ASSERT_EQ(r.satir, 1);
    EXPECT_EQ(std::get<std::int64_t>(o.sayfa(0, 1).at(0).at(0)), t.sql_satir);
    EXPECT_EQ(o.calistir("SELECT * FROM veri_metin").satir, t.sql_satir);
    EXPECT_EQ(o.calistir("SELECT * FROM veri").sutunlar.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(static_cast<std::int64_t>(o.sayfa(0, 100).size()), t.sql_satir);
    o.kapat();
  }
}
