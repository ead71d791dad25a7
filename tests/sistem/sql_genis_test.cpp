// The SQL session over one record of about a hundred thousand fields (a file whose only line
// ends are lone CRs, which stay text): it opens, counts and reads a column at once, and a long
// statement over it stops at a cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sql.h"

using namespace orvantis;
using Saat = std::chrono::steady_clock;

namespace {

constexpr int ALAN = 98000;

double gecen(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }
// The hang guard's limit in seconds. Under AddressSanitizer everything runs several times slower
// (and a loaded machine slower still), so the guard there only catches a real hang.
#if defined(__SANITIZE_ADDRESS__)
constexpr double SINIR_SN = 600.0;
#else
constexpr double SINIR_SN = 60.0;
#endif

// Fields "a", "1", "2", "a", "4", ... (every third "a", so that thousands of names repeat),
// joined by ';' and, after every eighth, by a CR instead: a lone CR is no line end, so the
// fields on either side of it are one field and the file is a single record. About 250 KB.
std::string genis_dosya() {
  std::string o;
  for (int i = 0; i < ALAN + ALAN / 7; ++i) {
    if (i) o += i % 8 == 0 ? '\r' : ';';
    o += i % 3 == 0 ? std::string("a") : std::to_string(i % 100);
  }
  return o + "\r";
}

struct Genis {
  test::GeciciKlasor k;
  std::shared_ptr<dizin::Dizin> d;
  std::vector<std::string> alanlar;

  Genis() {
    d = std::make_shared<dizin::Dizin>(k.yaz("genis.csv", genis_dosya()));
    EXPECT_TRUE(d->olustur());
    EXPECT_EQ(d->kayit(), 1);
    alanlar = d->ilk_kayitlar(1).at(0);
  }
};

std::string metin_of(const sql::Deger& d) {
  if (const auto* s = std::get_if<std::string>(&d)) return *s;
  if (const auto* x = std::get_if<double>(&d)) return std::to_string(*x);
  if (const auto* x = std::get_if<std::int64_t>(&d)) return std::to_string(*x);
  return "<NULL>";
}

// The single cell of a one-row, one-column query.
std::string tek(sql::SqlOturumu& o, const std::string& s) {
  const auto r = o.calistir(s);
  EXPECT_EQ(r.satir, 1) << s;
  const auto sayfa = o.sayfa(0, 2);
  return sayfa.size() == 1 && sayfa[0].size() == 1 ? metin_of(sayfa[0][0]) : "<yok>";
}

}  // namespace

// Read without a header: one row; the columns are c1 .. cN, the fields on either side of a CR
// are one field, and a number column is typed in `veri` only.
TEST(SqlGenis, BasliksizTekSatir) {
  Genis g;
  ASSERT_GT(g.alanlar.size(), 97000u);
  const std::size_t n = g.alanlar.size();
  std::vector<turler::Tur> turler_(n, turler::Tur::metin);
  turler_[1] = turler::Tur::sayi_en;
  const auto bas = Saat::now();
  sql::SqlOturumu o(g.d, false, std::vector<std::string>(n), turler_, g.k / "sql", {}, 2);
  EXPECT_EQ(o.adlar().size(), n);
  EXPECT_EQ(o.adlar().back(), "c" + std::to_string(n));
  EXPECT_EQ(tek(o, "SELECT count(*) FROM veri"), "1");
  EXPECT_EQ(tek(o, "SELECT count(*) FROM veri_metin"), "1");
  // The fields on either side of the CR are one, as the table shows it.
  EXPECT_EQ(g.alanlar[7], "7 8");
  EXPECT_EQ(tek(o, "SELECT c8 FROM veri_metin"), g.alanlar[7]);
  EXPECT_EQ(tek(o, "SELECT c" + std::to_string(n) + " FROM veri_metin"), g.alanlar.back());
  EXPECT_EQ(tek(o, "SELECT c2 FROM veri"), "1.000000");
  EXPECT_EQ(tek(o, "SELECT c2 FROM veri_metin"), "1");
  // A hang guard, not a speed figure: before, the set-up and these statements took minutes.
  EXPECT_LT(gecen(bas), SINIR_SN);
  o.kapat();
}

// With the record as header: no row, and the names are the fields made unique ("a", "a_2", ...).
TEST(SqlGenis, BaslikTekilAdlar) {
  Genis g;
  const auto bas = Saat::now();
  sql::SqlOturumu o(g.d, true, g.alanlar, {}, g.k / "sql", {}, 2);
  EXPECT_EQ(o.adlar(), sql::tekil_adlar(g.alanlar));
  EXPECT_EQ(o.adlar()[0], "a");
  EXPECT_EQ(o.adlar()[3], "a_2");
  EXPECT_EQ(tek(o, "SELECT count(*) FROM veri"), "0");
  EXPECT_EQ(o.calistir("SELECT " + sql::kimlik(o.adlar().back()) + " FROM veri_metin").satir, 0);
  EXPECT_LT(gecen(bas), SINIR_SN);
  o.kapat();
}

// A statement that would run for hours over the wide file ends with "iptal" soon after its
// cancel (from iptal() or its token), and the session goes on.
TEST(SqlGenis, IptalEdilir) {
  Genis g;
  sql::SqlOturumu o(g.d, false, std::vector<std::string>(g.alanlar.size()), {}, g.k / "sql", {}, 2);
  const std::string uzun =
      "SELECT max(length(c8 || r.range::VARCHAR)) FROM veri_metin, range(100000000000) r WHERE r.range % 7 <> 1";
  for (const bool jetonla : {false, true}) {
    const auto jeton = sql::yeni_kesici();
    Saat::time_point iptal_ani;
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      iptal_ani = Saat::now();
      if (jetonla)
        jeton->kes();
      else
        o.iptal();
    });
    std::string kod;
    try {
      o.calistir(uzun, jeton);
    } catch (const sql::SqlHatasi& h) {
      kod = h.kod_metni();
    }
    const auto bitis = Saat::now();
    t.join();
    EXPECT_EQ(kod, "iptal") << jetonla;
    // Milliseconds here; the bound leaves room for a loaded machine, where DuckDB may still be
    // binding the statement when the cancel comes (before, it went on binding for a quarter of a
    // minute).
    EXPECT_LT(std::chrono::duration<double>(bitis - iptal_ani).count(), 5.0) << jetonla;
    EXPECT_EQ(tek(o, "SELECT count(*) FROM veri"), "1");
  }
  o.kapat();
}
