// A single statement must not grow the process past the session's memory ceiling, also where
// DuckDB cannot be interrupted (it computes constant values while it prepares): it ends with
// "yer" within seconds, the session goes on, and the process's memory cap is lifted after every
// statement, however it ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ortak/gecici_klasor.h"
#include "ortak/wine.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/sql.h"

namespace fs = std::filesystem;
using namespace orvantis;
using sql::SqlHatasi;
using sql::SqlOturumu;
using Saat = std::chrono::steady_clock;

namespace {

const std::string ICERIK = "ad;tutar\nAli;12\nVeli;7\nAyşe;30\n";

// Both statements take gigabytes in one value, while DuckDB prepares them.
constexpr const char* BUYUK_DEGERLER[] = {"SELECT length(repeat('x', 2000000000))", "SELECT len(range(1000000000))"};

// Runs for minutes unless cancelled.
constexpr const char* UZUN = "SELECT count(*) FROM range(1000000000000) a(x) WHERE hash(x) = 1";

struct Ortam {
  test::GeciciKlasor kok;
  fs::path kaynak = kok / "veri.csv";

  Ortam() { kok.yaz("veri.csv", ICERIK); }

  // Over DuckDB's CSV reader, or over the index; DuckDB's limit is 256 MB.
  std::unique_ptr<SqlOturumu> ac(bool dizinden, const std::string& gecici = "gecici") const {
    if (!dizinden)
      return std::make_unique<SqlOturumu>(kaynak, ";", true, false, std::vector<std::string>{"ad", "tutar"},
                                          std::vector<turler::Tur>{}, kok / gecici, sql::BosAdi{}, 2);
    auto d = std::make_shared<dizin::Dizin>(kaynak);
    EXPECT_TRUE(d->olustur());
    return std::make_unique<SqlOturumu>(d, true, std::vector<std::string>{"ad", "tutar"}, std::vector<turler::Tur>{},
                                        kok / gecici, sql::BosAdi{}, 2);
  }
};

std::optional<SqlHatasi> hata_of(SqlOturumu& o, const std::string& s, sql::KesiciJetonu jeton = nullptr) {
  try {
    o.calistir(s, std::move(jeton));
  } catch (const SqlHatasi& h) {
    return h;
  }
  return std::nullopt;
}

double saniye(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

// The session still answers, over its own views too.
void kullanilir(SqlOturumu& o, const std::string& ne) {
  EXPECT_EQ(o.calistir("SELECT 1").satir, 1) << ne;
  EXPECT_EQ(o.calistir("SELECT ad FROM veri WHERE ad <> 'Veli' ORDER BY ad").satir, 2) << ne;
  EXPECT_EQ(std::get<std::string>(o.sayfa(1, 1).at(0).at(0)), "Ayşe") << ne;
}

// The cap in force once it differs from `once` (a statement has started), at most ten seconds on.
std::optional<std::uint64_t> kisit_gelince(std::optional<std::uint64_t> once) {
  const auto bas = Saat::now();
  while (platform::bellek_kisiti() == once && saniye(bas) < 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return platform::bellek_kisiti();
}

#define KISIT_GEREKIR()                                                                                   \
  if (!platform::bellek_kisiti_olur())                                                                    \
  GTEST_SKIP() << "no memory cap in a sanitizer build: its allocator ends the process on a refused one, " \
                  "and without the cap these statements run for minutes"

}  // namespace

TEST(SqlBellek, TekDegerYerIleBiter) {
  KISIT_GEREKIR();
  WINE_ALTINDA_ATLA("a job object's memory limit is not enforced: the values would take gigabytes");
  Ortam o;
  const auto once = platform::bellek_kisiti();
  for (bool dizinden : {false, true}) {
    auto s = o.ac(dizinden);
    for (const char* ifade : BUYUK_DEGERLER) {
      const std::string ne = std::string(ifade) + (dizinden ? " (dizin)" : " (csv)");
      const auto bas = Saat::now();
      const auto h = hata_of(*s, ifade);
      const double sure = saniye(bas);
      ASSERT_TRUE(h) << ne;
      EXPECT_EQ(h->kod_metni(), "yer") << ne << ": " << h->tur << " " << h->metin;
      EXPECT_EQ(h->tur, "OutOfMemoryException") << ne;
      EXPECT_LT(sure, 20.0) << ne;
      std::printf("%s: %.3f s\n", ne.c_str(), sure);
      EXPECT_EQ(platform::bellek_kisiti(), once) << ne;
      kullanilir(*s, ne);
    }
  }
  EXPECT_EQ(test::GeciciKlasor::oku(o.kaynak), ICERIK);
}

// The cap holds while the statement runs and is lifted when it ends: done, refused, failed or
// cancelled (once the cap was seen in force).
TEST(SqlBellek, KisitHerBitisteKalkar) {
  KISIT_GEREKIR();
  Ortam o;
  auto s = o.ac(true);
  const auto once = platform::bellek_kisiti();
  struct Durum {
    const char* ifade;
    const char* kod;  // none: done
  };
  for (const Durum& d :
       {Durum{"SELECT ad FROM veri", nullptr}, Durum{"CREATE TABLE t AS SELECT 1 AS x", nullptr},
        Durum{"SELEC 1", "sorgu"}, Durum{"COPY veri TO 'x.csv'", "sorgu"}, Durum{"SELECT 'a'::INTEGER", "sorgu"}}) {
    const auto h = hata_of(*s, d.ifade);
    if (d.kod) {
      ASSERT_TRUE(h) << d.ifade;
      EXPECT_EQ(h->kod_metni(), d.kod) << d.ifade;
    } else {
      EXPECT_FALSE(h) << d.ifade << ": " << h->metin;
    }
    EXPECT_EQ(platform::bellek_kisiti(), once) << d.ifade;
  }
  auto jeton = sql::yeni_kesici();
  std::optional<SqlHatasi> h;
  std::thread uzun([&] { h = hata_of(*s, UZUN, jeton); });
  const auto calisirken = kisit_gelince(once);
  jeton->kes();
  uzun.join();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->kod_metni(), "iptal");
  ASSERT_TRUE(calisirken);
  EXPECT_TRUE(!once || *calisirken < *once);
  EXPECT_EQ(platform::bellek_kisiti(), once);
  kullanilir(*s, "sonra");
}

// Two sessions at once: the second's statement is refused while the first still runs under the
// cap; the process's own limit comes back only when both have ended.
TEST(SqlBellek, IkiOturumIcIce) {
  KISIT_GEREKIR();
  WINE_ALTINDA_ATLA("a job object's memory limit is not enforced: the values would take gigabytes");
  Ortam o;
  auto a = o.ac(true, "gecici_a");
  auto b = o.ac(false, "gecici_b");
  const auto once = platform::bellek_kisiti();
  auto jeton = sql::yeni_kesici();
  std::optional<SqlHatasi> ha;
  std::thread uzun([&] { ha = hata_of(*a, UZUN, jeton); });
  const auto a_kisiti = kisit_gelince(once);
  EXPECT_NE(a_kisiti, once);
  // No ASSERT until the first statement's thread is joined.
  for (const char* ifade : BUYUK_DEGERLER) {
    const auto h = hata_of(*b, ifade);
    EXPECT_EQ(h ? h->kod_metni() : "bitti", "yer") << ifade;
    EXPECT_EQ(platform::bellek_kisiti(), a_kisiti) << ifade;
  }
  kullanilir(*b, "ikinci oturum");
  EXPECT_EQ(platform::bellek_kisiti(), a_kisiti);
  jeton->kes();
  uzun.join();
  ASSERT_TRUE(ha);
  EXPECT_EQ(ha->kod_metni(), "iptal");
  EXPECT_EQ(platform::bellek_kisiti(), once);
  kullanilir(*a, "ilk oturum");
  EXPECT_EQ(test::GeciciKlasor::oku(o.kaynak), ICERIK);
}
