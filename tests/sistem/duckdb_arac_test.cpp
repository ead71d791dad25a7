// The DuckDB toolkit against a real DuckDB: a cancel stops the statement it was given for (before
// it starts, while it runs), never the next one (after it ended, or racing its end), and the
// memory ceiling stops a statement whose process grows past it.
#include "orvantis/sistem/duckdb_arac.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "orvantis/platform/platform.h"

using namespace orvantis;
using namespace orvantis::duckdb_arac;
using Saat = std::chrono::steady_clock;

namespace {

// Minutes of work unless interrupted.
constexpr const char* UZUN = "SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1";

struct Db {
  std::shared_ptr<Veritabani> db = Veritabani::ac(temel_ayarlar(2, "256MB", ""));
  Imlec imlec{db};

  Calistirma kos(const std::string& sql, const KesiciJetonu& jeton, std::optional<std::uint64_t> tavan = {}) {
    Hazir h;
    if (auto e = hazirla(imlec.baglanti(), sql, h)) ADD_FAILURE() << e->mesaj;
    Kosu k;
    k.kesici = jeton.get();
    k.bellek_tavani = tavan;
    return calistir(imlec.baglanti(), h.get(), k);
  }
};

double saniye(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

}  // namespace

TEST(DuckdbArac, IptalBaslamadan) {
  Db d;
  const auto j = yeni_kesici();
  j->kes();
  const auto bas = Saat::now();
  const auto c = d.kos(UZUN, j);
  ASSERT_TRUE(c.hata);
  EXPECT_EQ(c.hata->tur, DUCKDB_ERROR_INTERRUPT);
  EXPECT_LT(saniye(bas), 1.0);
  // The connection runs the next statement, under a token of its own.
  const auto s = d.kos("SELECT 42", yeni_kesici());
  ASSERT_FALSE(s.hata);
}

// A running statement stops soon whether it is cut (kes) or the job's own cancel, which the
// interrupter was made from, is raised (asked between DuckDB's tasks).
TEST(DuckdbArac, IptalCalisirken) {
  for (const bool kesilir : {true, false}) {
    SCOPED_TRACE(kesilir ? "kes" : "bayrak");
    Db d;
    const iptal::Bayrak bayrak;
    const auto j = yeni_kesici(bayrak.iptal());
    Saat::time_point iptal_ani;
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      iptal_ani = Saat::now();
      if (kesilir)
        j->kes();
      else
        bayrak.kaldir();
    });
    const auto c = d.kos(UZUN, j);
    const auto bitis = Saat::now();
    t.join();
    ASSERT_TRUE(c.hata);
    EXPECT_EQ(c.hata->tur, DUCKDB_ERROR_INTERRUPT);
    EXPECT_LT(std::chrono::duration<double>(bitis - iptal_ani).count(), 1.0);
    EXPECT_FALSE(d.kos("SELECT 42", yeni_kesici()).hata);
  }
}

// A cancel after the statement ended, or racing its end, never reaches the next statement: the
// statement either completes with its full result or ends interrupted; the next one always runs.
TEST(DuckdbArac, IptalBittiktenSonraVeYarisir) {
  Db d;
  const auto j = yeni_kesici();
  auto c = d.kos("SELECT 7", j);
  ASSERT_FALSE(c.hata);
  j->kes();
  EXPECT_EQ(c.sonuc.tamsayi(), 7);
  EXPECT_FALSE(d.kos("SELECT 8", yeni_kesici()).hata);

  std::mt19937 rng(11);
  int kesilen = 0, biten = 0;
  for (int i = 0; i < 300; ++i) {
    const auto jeton = yeni_kesici();
    const int bekle = static_cast<int>(rng() % 4000);
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(bekle));
      jeton->kes();
    });
    auto r = d.kos("SELECT sum(x) FROM range(300000) t(x)", jeton);
    t.join();
    if (r.hata) {
      ASSERT_EQ(r.hata->tur, DUCKDB_ERROR_INTERRUPT) << r.hata->mesaj;
      ++kesilen;
    } else {
      ASSERT_EQ(r.sonuc.tamsayi(), 300000LL * 299999 / 2);
      ++biten;
    }
    auto sonraki = d.kos("SELECT 1", yeni_kesici());
    ASSERT_FALSE(sonraki.hata) << "iptal sonraki ifadeye ulasti, tur " << i;
    ASSERT_EQ(sonraki.sonuc.tamsayi(), 1);
  }
  EXPECT_EQ(kesilen + biten, 300);
}

// The process's memory is watched from outside DuckDB (whose limit covers only its buffers): past
// the ceiling the running statement is interrupted and reported as out of memory. A ceiling
// below what the process already holds makes any statement pass it.
TEST(DuckdbArac, BellekTavani) {
  Db d;
  ASSERT_GT(platform::yerlesik_bellek(), 0u);
  const auto bas = Saat::now();
  const auto c = d.kos(UZUN, yeni_kesici(), std::uint64_t{1});
  ASSERT_TRUE(c.hata);
  EXPECT_EQ(c.hata->tur, DUCKDB_ERROR_OUT_OF_MEMORY) << c.hata->mesaj;
  EXPECT_TRUE(c.hata->bellek_tavani);
  EXPECT_LT(saniye(bas), 2.0);
  // Under the ceiling nothing changes.
  const auto s = d.kos("SELECT 5", yeni_kesici(), std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(s.hata);
}

TEST(DuckdbArac, Ayarlar) {
  EXPECT_THROW(Veritabani::ac({{"boyle_bir_ayar_yok", "1"}}), std::runtime_error);
  EXPECT_THROW(Veritabani::ac({{"memory_limit", std::string("1GB\0x", 5)}}), std::runtime_error);
  auto db = Veritabani::ac(temel_ayarlar(1, "100MB", ""));
  Imlec im(db);
  Sonuc r;
  ASSERT_EQ(duckdb_query(im.baglanti(), "SELECT current_setting('threads')", r.yaz()), DuckDBSuccess);
  EXPECT_EQ(r.tamsayi(), 1);
  EXPECT_EQ(hata_turu(mesajdan_tur("Binder Error: x")), "BinderException");
}
