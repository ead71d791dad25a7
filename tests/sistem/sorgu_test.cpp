// The query object against real DuckDB over small fixtures: filters, sorts, paging through the
// blank-record list, positions, statistics, error codes and cancel.
#include "orvantis/sistem/sorgu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"

using namespace orvantis;
using namespace orvantis::sorgu;
using Liste = std::vector<std::int64_t>;

namespace {

std::shared_ptr<dizin::Dizin> dizinle(const std::filesystem::path& yol) {
  auto d = std::make_shared<dizin::Dizin>(yol);
  EXPECT_TRUE(d->olustur());
  return d;
}

struct Kurulum {
  test::GeciciKlasor k;
  std::shared_ptr<dizin::Dizin> d;
  std::unique_ptr<Sorgu> s;

  Kurulum(std::string_view icerik, std::int64_t sutun, bool baslik = true, std::string_view ad = "veri.csv",
          int is = 2) {
    d = dizinle(k.yaz(ad, icerik));
    s = std::make_unique<Sorgu>(d, baslik, sutun, k / "duckdb", Sorgu::Secenekler{.is_sayisi = is});
  }
  // Every record number of the current view, in view order.
  Liste hepsi() { return s->sayfa(0, 1'000'000); }
};

// text, Turkish number, Turkish date
constexpr std::string_view KARISIK =
    "ad;tutar;tarih\n"
    "\u0130zmir;1.234,5;01.02.2024\n"
    "izmir;12,5;15.01.2024 13:45\n"
    " IZMIR ;abc;\n"
    "\u0131zm\u0131r;;02.02.2024\n"
    "Ankara;12,50;31.12.2023\n"
    "\u00e7ay;-3;xx\n";

Kosul ad(Islem islem, std::string deger) { return {0, std::move(islem), std::move(deger), turler::Tur::metin}; }
Kosul tutar(Islem islem, std::string deger) { return {1, std::move(islem), std::move(deger), turler::Tur::sayi_tr}; }
Kosul tarih(Islem islem, std::string deger) { return {2, std::move(islem), std::move(deger), turler::Tur::tarih_tr}; }

}  // namespace

// Which conditions the engine compares as text although their column is typed.
TEST(Sorgu, MetinOlarakKarsilastirilanKosul) {
  using turler::Tur;
  const struct {
    Islem islem;
    const char* deger;
    Tur tur;
    bool metin;
  } durumlar[] = {
      {Islem::buyuk, "2029-01-01", Tur::tarih_tr, true},   // not day.month.year
      {Islem::buyuk, "01.01.2029", Tur::tarih_tr, false},
      {Islem::kucuk, "2029-01-01", Tur::tarih_iso, false},
      {Islem::esit, "1.234,5", Tur::sayi_en, true},
      {Islem::esit_degil, "1,234.5", Tur::sayi_en, false},
      {Islem::esit, "abc", Tur::sayi_tr, true},
      {Islem::icerir, "abc", Tur::sayi_tr, false},  // contains always reads text
      {Islem::bos, "", Tur::tarih_tr, false},
      {Islem::buyuk, "abc", Tur::metin, false},  // a text column is text anyway
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(metin_olarak_karsilastirilir({0, d.islem, d.deger, d.tur}), d.metin)
        << d.deger << " " << turler::tur_metni(d.tur);
}

TEST(Sorgu, HerIslemMetinSayiTarih) {
  Kurulum t(KARISIK, 3);
  struct {
    Kosul kosul;
    Liste beklenen;
  } tablo[] = {
      {ad(Islem::icerir, "izm"), {1, 2, 3, 4}},
      {ad(Islem::icerir, "\u0130ZM"), {1, 2, 3, 4}},
      {ad(Islem::icermez, "izm"), {5, 6}},
      {ad(Islem::icerir, ""), {1, 2, 3, 4, 5, 6}},
      {ad(Islem::icermez, ""), {}},
      {ad(Islem::esit, " \u0130zmir "), {1, 2, 3, 4}},
      {ad(Islem::esit_degil, "izmir"), {5, 6}},
      {ad(Islem::bos, ""), {}},
      {tutar(Islem::bos, ""), {4}},
      {tarih(Islem::bos, ""), {3}},
      {tutar(Islem::bos_degil, ""), {1, 2, 3, 5, 6}},
      {tutar(Islem::esit, "12,5"), {2, 5}},
      {tutar(Islem::esit, "abc"), {3}},
      {tutar(Islem::esit_degil, "12,5"), {1, 6}},
      {tutar(Islem::buyuk, "12,5"), {1}},
      {tutar(Islem::kucuk, "12,5"), {6}},
      {tarih(Islem::buyuk, "01.02.2024"), {4}},
      {tarih(Islem::kucuk, "01.02.2024 00:00"), {2, 5}},
      {tarih(Islem::esit, "15.01.2024 13:45"), {2}},
      // A value that does not parse on a date column is compared as text under tr.
      {tarih(Islem::esit, "xx"), {6}},
  };
  for (const auto& c : tablo) {
    const std::int64_t n = t.s->gorunum({c.kosul});
    EXPECT_EQ(t.hepsi(), c.beklenen) << islem_metni(c.kosul.islem) << " " << c.kosul.deger << " sutun "
                                     << c.kosul.sutun;
    EXPECT_EQ(n, static_cast<std::int64_t>(c.beklenen.size()));
    EXPECT_EQ(t.s->sonuc_sayisi(), n);
  }
  EXPECT_FALSE(islem_oku("benzer"));
  for (std::string_view m : ISLEMLER) EXPECT_EQ(islem_metni(*islem_oku(m)), m);
  EXPECT_THROW(t.s->gorunum({ad(Islem::esit, "x")}, std::nullopt, static_cast<Baglac>(2)), std::invalid_argument);
  EXPECT_THROW(t.s->gorunum({{7, Islem::esit, "x", turler::Tur::metin}}), std::out_of_range);
}

// Filters, sorts and statistics read a cell as a number or a date exactly when turler does:
// "1.25" and "1e2" are no Turkish numbers, an ISO hour 24 is no date, a fraction of a second is
// dropped, and any white space of turler::kirp is trimmed.
TEST(Sorgu, TurluHucreTurlerIleAyni) {
  Kurulum t(
      "tr;iso\n1.25;2026-02-01 24:00\n125;2026-02-01 09:05:07.5\n1e2;2026-02-01 09:05:07\n"
      "\u00a0125\u3000;epoch\n-0;\n",
      2);
  const turler::Tur tr = turler::Tur::sayi_tr, iso = turler::Tur::tarih_iso;
  struct {
    Kosul kosul;
    Liste beklenen;
  } tablo[] = {
      {{0, Islem::esit, "125", tr}, {2, 4}},
      {{0, Islem::buyuk, "100", tr}, {2, 4}},
      {{0, Islem::kucuk, "100", tr}, {5}},
      {{1, Islem::esit, "2026-02-01 09:05:07", iso}, {2, 3}},
      {{1, Islem::buyuk, "2026-02-01 09:05:06", iso}, {2, 3}},
  };
  for (const auto& c : tablo) {
    t.s->gorunum({c.kosul});
    EXPECT_EQ(t.hepsi(), c.beklenen) << islem_metni(c.kosul.islem) << " " << c.kosul.deger;
  }
  t.s->gorunum({}, Siralama{0, true, tr});
  EXPECT_EQ(t.hepsi(), (Liste{5, 2, 4, 1, 3}));
  const Istatistik ist = t.s->istatistik(0, tr);
  EXPECT_EQ(std::get<std::int64_t>(*bul(ist, "sayi_olmayan")), 2);
  EXPECT_EQ(std::get<double>(*bul(ist, "toplam")), 250.0);
  EXPECT_EQ(std::get<double>(*bul(ist, "en_buyuk")), 125.0);
}

// "bos" holds a missing field, an unquoted empty field (NULL to DuckDB), a quoted empty field
// and a cell of spaces alike; "bos_degil" is the exact complement.
TEST(Sorgu, BosVeBosDegil) {
  Kurulum t("a;b;c\n  ;1;x\n\"\";2;x\nx;3;x\n;4;x\n5\n", 3);
  struct {
    Kosul kosul;
    Liste beklenen;
  } tablo[] = {
      {{0, Islem::bos, "", turler::Tur::metin}, {1, 2, 4}},
      {{0, Islem::bos_degil, "", turler::Tur::metin}, {3, 5}},
      // Column c is missing only in the last record.
      {{2, Islem::bos, "", turler::Tur::metin}, {5}},
      {{2, Islem::bos_degil, "", turler::Tur::metin}, {1, 2, 3, 4}},
      {{2, Islem::esit, "", turler::Tur::metin}, {5}},
  };
  for (const auto& c : tablo) {
    t.s->gorunum({c.kosul});
    EXPECT_EQ(t.hepsi(), c.beklenen) << islem_metni(c.kosul.islem) << " sutun " << c.kosul.sutun;
  }
}

// A CR inside a quoted field is no line end to the index, but DuckDB's parallel reader refuses
// such a file; it is then read by one thread, with the index's record numbers.
TEST(Sorgu, TirnakIcindeYalnizCr) {
  Kurulum t("a,b\n1,\"x\ry\"\n2,3\n\n4,\"p\rq\"\n", 2);
  ASSERT_FALSE(t.d->cok_satirli());
  EXPECT_EQ(t.s->gorunum(), 3);
  EXPECT_EQ(t.hepsi(), (Liste{1, 2, 4}));
  EXPECT_EQ(t.s->gorunum({{1, Islem::icerir, "\ry", turler::Tur::metin}}), 1);
  EXPECT_EQ(t.hepsi(), (Liste{1}));
  EXPECT_EQ(t.s->kaynak().find("parallel=true"), std::string::npos);
}

TEST(Sorgu, VeVeyaSekizKosul) {
  std::string icerik = "a;b\n";
  for (int i = 0; i < 20; ++i) icerik += "k" + std::to_string(i) + ";" + std::to_string(i % 3) + "\n";
  Kurulum t(icerik, 2);
  std::vector<Kosul> veya, ve;
  for (int i = 0; i < 8; ++i) veya.push_back({0, Islem::esit, "K" + std::to_string(i * 2), turler::Tur::metin});
  EXPECT_EQ(t.s->gorunum(veya, std::nullopt, Baglac::veya), 8);
  EXPECT_EQ(t.hepsi(), (Liste{1, 3, 5, 7, 9, 11, 13, 15}));
  for (int i = 0; i < 7; ++i) ve.push_back({0, Islem::icermez, "k" + std::to_string(i), turler::Tur::metin});
  ve.push_back({1, Islem::esit, "2", turler::Tur::sayi_en});
  // Records whose name holds none of k0..k6 (k7..k19 minus those containing k1: k10..k19) and b = 2.
  EXPECT_EQ(t.s->gorunum(ve, std::nullopt, Baglac::ve), 1);
  EXPECT_EQ(t.hepsi(), (Liste{9}));
  // One condition: VEYA is VE.
  EXPECT_EQ(t.s->gorunum({veya[0]}, std::nullopt, Baglac::veya), 1);
}

TEST(Sorgu, SiralamaEsitlerVeBoslar) {
  Kurulum t(KARISIK, 3);
  t.s->gorunum({}, Siralama{1, true, turler::Tur::sayi_tr});
  EXPECT_EQ(t.hepsi(), (Liste{6, 2, 5, 1, 3, 4}));
  t.s->gorunum({}, Siralama{1, false, turler::Tur::sayi_tr});
  EXPECT_EQ(t.hepsi(), (Liste{1, 2, 5, 6, 3, 4}));
  t.s->gorunum({}, Siralama{2, true, turler::Tur::tarih_tr});
  EXPECT_EQ(t.hepsi(), (Liste{5, 2, 1, 4, 3, 6}));
  // Filter and sort together: the sort column is not among the conditions.
  t.s->gorunum({ad(Islem::icerir, "izm")}, Siralama{2, false, turler::Tur::tarih_tr});
  EXPECT_EQ(t.hepsi(), (Liste{4, 1, 2, 3}));
}

TEST(Sorgu, MetinSiralamasiTurkce) {
  Kurulum t("a,b\ndal,1\n\u00e7ay,2\ncam,3\n,4\n\u0131rmak,5\nirmak,6\nx\n", 2);
  t.s->gorunum({}, Siralama{0, true, turler::Tur::metin});
  // tr: c < ç < d < ı < i; the empty cell (NULL to DuckDB) and the missing field sort last.
  EXPECT_EQ(t.hepsi(), (Liste{3, 2, 1, 5, 6, 7, 4}));
  t.s->gorunum({}, Siralama{1, false, turler::Tur::metin});
  EXPECT_EQ(t.hepsi(), (Liste{6, 5, 4, 3, 2, 1, 7}));
}

TEST(Sorgu, BosKayitlarVeBaslik) {
  // Records: 0 header, 5 and 9 blank (one a lone CR).
  const std::string icerik = "a,b,c\n1,x,y\n2,x,y\n3,x,y\n4,x,y\n\n6,x,y\n7,x,y\n8,x,y\n\r\n10,x,y\n11,x,y\n";
  Kurulum t(icerik, 3);
  EXPECT_EQ(t.s->g(), (Liste{4, 7}));
  EXPECT_EQ(t.s->gorunum(), 9);
  EXPECT_EQ(t.hepsi(), (Liste{1, 2, 3, 4, 6, 7, 8, 10, 11}));
  EXPECT_EQ(t.s->sayfa(3, 3), (Liste{4, 6, 7}));
  EXPECT_TRUE(t.s->sayfa(0, 0).empty());
  EXPECT_TRUE(t.s->sayfa(9, 5).empty());
  EXPECT_EQ(t.s->dn_no(0), std::nullopt);
  EXPECT_EQ(t.s->dn_no(5), std::nullopt);
  EXPECT_EQ(t.s->dn_no(9), std::nullopt);
  EXPECT_EQ(t.s->dn_no(10), 8);
  EXPECT_EQ(t.s->dn_no(6), 5);
  EXPECT_EQ(t.s->konum(1, t.s->okuyucu()), 0);
  EXPECT_EQ(t.s->konum(5, t.s->okuyucu()), std::nullopt);
  EXPECT_EQ(t.s->konum(11, t.s->okuyucu()), 8);
  // Filtered: positions of removed records are none.
  t.s->gorunum({{0, Islem::buyuk, "7", turler::Tur::sayi_en}});
  EXPECT_EQ(t.hepsi(), (Liste{8, 10, 11}));
  EXPECT_EQ(t.s->konum(8, t.s->okuyucu()), 0);
  EXPECT_EQ(t.s->konum(7, t.s->okuyucu()), std::nullopt);
  // For every row, dn_no of its record gives the row back.
  t.s->gorunum();
  const Liste hepsi = t.hepsi();
  for (std::size_t i = 0; i < hepsi.size(); ++i) EXPECT_EQ(t.s->dn_no(hepsi[i]), static_cast<std::int64_t>(i) + 1);
}

TEST(Sorgu, BaslikKapaliVeTekSutunBosSatirlar) {
  Kurulum a("x,y\n\n1,2\n", 2, false);
  EXPECT_EQ(a.s->gorunum(), 2);
  EXPECT_EQ(a.hepsi(), (Liste{0, 2}));
  // One column: blank lines are rows of their own, nothing is skipped.
  Kurulum b("a\n1\n\n2\n\n", 1);
  EXPECT_TRUE(b.s->g().empty());
  EXPECT_EQ(b.s->gorunum(), 4);
  EXPECT_EQ(b.hepsi(), (Liste{1, 2, 3, 4}));
  const Istatistik ist = b.s->istatistik(0, turler::Tur::metin);
  EXPECT_EQ(std::get<std::int64_t>(*bul(ist, "satir")), 4);
  EXPECT_EQ(std::get<std::int64_t>(*bul(ist, "bos")), 2);
  // Column count 0 means one column.
  Kurulum c("a\n1\n", 0);
  EXPECT_EQ(c.s->n(), 1);
}

TEST(Sorgu, Istatistik) {
  Kurulum t("s;m;t;b\n1.000;a;01.02.2024;\n2,5; a;15.01.2024 13:45;\nabc;A;;\n;;x;\n", 4);
  const Istatistik sayi = t.s->istatistik(0, turler::Tur::sayi_tr);
  ASSERT_EQ(sayi.size(), 9u);
  EXPECT_EQ(sayi[0].first, "satir");
  EXPECT_EQ(std::get<std::int64_t>(*bul(sayi, "satir")), 4);
  EXPECT_EQ(std::get<std::int64_t>(*bul(sayi, "bos")), 1);
  EXPECT_EQ(std::get<std::int64_t>(*bul(sayi, "dolu")), 3);
  EXPECT_EQ(std::get<std::int64_t>(*bul(sayi, "benzersiz")), 3);
  EXPECT_EQ(std::get<double>(*bul(sayi, "en_kucuk")), 2.5);
  EXPECT_EQ(std::get<double>(*bul(sayi, "en_buyuk")), 1000.0);
  EXPECT_EQ(std::get<double>(*bul(sayi, "toplam")), 1002.5);
  EXPECT_EQ(std::get<double>(*bul(sayi, "ortalama")), 501.25);
  EXPECT_EQ(std::get<std::int64_t>(*bul(sayi, "sayi_olmayan")), 1);

  const Istatistik metin_ = t.s->istatistik(1, turler::Tur::metin);
  ASSERT_EQ(metin_.size(), 6u);
  EXPECT_EQ(std::get<std::int64_t>(*bul(metin_, "benzersiz")), 2);
  EXPECT_EQ(std::get<std::string>(*bul(metin_, "en_kucuk")), "a");

  const Istatistik tarih_ = t.s->istatistik(2, turler::Tur::tarih_tr);
  ASSERT_EQ(tarih_.size(), 6u);
  EXPECT_EQ(std::get<turler::Tarih>(*bul(tarih_, "en_kucuk")), (turler::Tarih{2024, 1, 15, 13, 45, 0}));
  EXPECT_EQ(std::get<turler::Tarih>(*bul(tarih_, "en_buyuk")), (turler::Tarih{2024, 2, 1, 0, 0, 0}));

  // All empty, including missing trailing fields.
  const Istatistik bos = t.s->istatistik(3, turler::Tur::sayi_en);
  EXPECT_EQ(std::get<std::int64_t>(*bul(bos, "bos")), 4);
  EXPECT_EQ(std::get<std::int64_t>(*bul(bos, "dolu")), 0);
  EXPECT_EQ(std::get<std::int64_t>(*bul(bos, "benzersiz")), 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*bul(bos, "en_kucuk")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*bul(bos, "toplam")));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*bul(bos, "ortalama")));
  EXPECT_EQ(std::get<std::int64_t>(*bul(bos, "sayi_olmayan")), 0);
  EXPECT_THROW(t.s->istatistik(4, turler::Tur::metin), std::out_of_range);
}

// The sum and the mean are those of the values, not what a plain running sum leaves behind (ten
// times 0,1 adds up to 0.9999999999999999 one by one), so that they neither miss the last shown
// digit nor change with how the rows were shared among threads.
TEST(Sorgu, IstatistikToplamiYuvarlamaBiriktirmez) {
  std::string dosya = "s;x\n";
  for (int i = 0; i < 10; ++i) dosya += "0,1;x\n";
  Kurulum t(dosya, 2);
  const Istatistik ist = t.s->istatistik(0, turler::Tur::sayi_tr);
  EXPECT_EQ(std::get<double>(*bul(ist, "toplam")), 1.0);
  EXPECT_EQ(std::get<double>(*bul(ist, "ortalama")), 0.1);
}

TEST(Sorgu, TurkceMetinIstatistigi) {
  Kurulum t("a\ncam\n\u00e7ay\ndal\n", 1);
  const Istatistik i = t.s->istatistik(0, turler::Tur::metin);
  EXPECT_EQ(std::get<std::string>(*bul(i, "en_kucuk")), "cam");
  EXPECT_EQ(std::get<std::string>(*bul(i, "en_buyuk")), "dal");
}

TEST(Sorgu, KurulusHatalari) {
  test::GeciciKlasor k;
  auto bitmemis = std::make_shared<dizin::Dizin>(k.yaz("a.csv", "a,b\n1,2\n"));
  EXPECT_THROW(Sorgu(bitmemis, true, 2, k / "db"), std::invalid_argument);
  auto cp = dizinle(k.yaz("cp.csv", "ad;\xDE\x65hir\n\xFDzmir;\xC7\x61nakkale\n"));
  ASSERT_EQ(cp->kodlama(), "cp1254");
  EXPECT_TRUE(kopya_gerekli(*cp));
  // DuckDB's CSV reader needs the copy; reading through the index decodes the code page itself.
  try {
    Sorgu s(cp, true, 2, k / "db", {.okuyucu = Okuyucu::csv});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "bu dosya icin UTF-8 sorgu kopyasi gerekli");
  }
  {
    Sorgu dizinden(cp, true, 2, k / "db0");
    EXPECT_EQ(dizinden.gorunum({{1, Islem::esit, "\u00c7anakkale", turler::Tur::metin}}), 1);
  }
  // DuckDB reading the code-page bytes as UTF-8 cannot read the file.
  Sorgu s(cp, true, 2, k / "db", {.is_sayisi = 1, .kaynak_yol = cp->yol_yolu(), .okuyucu = Okuyucu::csv});
  EXPECT_EQ(s.yol(), cp->yol_yolu());
  try {
    s.gorunum();
    FAIL();
  } catch (const SorguHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "okunamadi") << e.tur;
  }
  EXPECT_FALSE(kopya_gerekli(*dizinle(k.yaz("u.csv", "\xEF\xBB\xBF\x61,b\n1,2\n"))));
}

// A Windows-1254 file is read through its UTF-8 query copy, with the index's record numbers.
TEST(Sorgu, Cp1254SorguKopyasi) {
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("cp.csv", "ad;tutar\r\n\xDE\x65hir;\x80\x35\r\n\r\n\"\xFDzmir\n\x81\";2\n"));
  ASSERT_EQ(d->kodlama(), "cp1254");
  const auto kopya = k.yaz("kopya.csv", "ad;tutar\r\n\u015Eehir;\u20AC5\r\n\r\n\"\u0131zmir\n\uFFFD\";2\n");
  // The index reads the code page itself and leaves the copy aside: the same views.
  for (Okuyucu okuyucu : {Okuyucu::csv, Okuyucu::dizin}) {
    Sorgu s(d, true, 2, k / "db", {.is_sayisi = 1, .kaynak_yol = kopya, .okuyucu = okuyucu});
    EXPECT_EQ(s.yol(), kopya);
    EXPECT_EQ(s.gorunum({{0, Islem::icerir, "\u0130ZM", turler::Tur::metin}}), 1);
    EXPECT_EQ(s.sayfa(0, 10), (Liste{3}));
    EXPECT_EQ(s.gorunum({}, Siralama{0, true, turler::Tur::metin}), 2);
    EXPECT_EQ(s.sayfa(0, 10), (Liste{3, 1}));
  }
}

TEST(Sorgu, TutarsizSatirSayisi) {
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("a.csv", "a,b\n1,2\n3,4\n"));
  const auto baska = k.yaz("b.csv", "a,b\n1,2\n3,4\n5,6\n");
  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 1, .kaynak_yol = baska, .okuyucu = Okuyucu::csv});
  for (int i = 0; i < 2; ++i) {
    try {
      s.gorunum();
      FAIL();
    } catch (const SorguHatasi& e) {
      EXPECT_EQ(e.kod_metni(), "tutarsiz");
      EXPECT_EQ(e.tur, "sayi");
    }
    EXPECT_FALSE(s.dogrulandi());
  }
}

TEST(Sorgu, BellekYetmezse) {
  std::string icerik = "a,b\n";
  for (int i = 0; i < 200000; ++i) icerik += std::to_string(i * 7919 % 200000) + ",metin" + std::to_string(i) + "\n";
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("a.csv", icerik));
  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 1, .bellek = "1MB"});
  try {
    s.gorunum({}, Siralama{1, true, turler::Tur::metin});
    s.istatistik(1, turler::Tur::metin);
    FAIL() << "bellek siniri asilmadi";
  } catch (const SorguHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "yer") << e.tur;
  }
}

namespace {
// The threads setting of a query object's database, read through a cursor of its own.
std::string is_ayari(const Sorgu& s) {
  auto im = s.imlec();
  duckdb_result r;
  EXPECT_EQ(duckdb_query(im->baglanti(), "SELECT current_setting('threads')", &r), DuckDBSuccess);
  char* m = duckdb_value_varchar(&r, 0, 0);
  std::string o = m ? m : "";
  duckdb_free(m);
  duckdb_destroy_result(&r);
  return o;
}
}  // namespace

// Each DuckDB thread's sort and hash buffers count against the one memory limit. With this file
// and 64 threads the text sort runs out of memory at 112 MB, where one thread sorts it, and the
// distinct count passes from about 96 MB on; at 80 MB one thread fails either too: at 112 MB the
// view comes only from a second run by fewer threads, and at 80 MB that run fails too. The
// configured thread count comes back either way. (These figures are the CSV reader's: read
// through the index, the same sort needs far less and passes at 16 MB.)
TEST(Sorgu, BellekYetmezseTekIsParcacigiylaYeniden) {
  constexpr int N = 600000;
  std::mt19937 rng(11);
  std::vector<std::string> metinler(N);
  std::string icerik = "a,b\n";
  for (int i = 0; i < N; ++i) {
    metinler[i] = "metin" + std::to_string(rng() % 1'000'000'000);
    icerik += std::to_string(i) + "," + metinler[i] + "\n";
  }
  test::GeciciKlasor k;
  auto d = dizinle(k.yaz("a.csv", icerik));

  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 64, .bellek = "112MB", .okuyucu = Okuyucu::csv});
  Liste beklenen(N);
  for (int i = 0; i < N; ++i) beklenen[i] = i + 1;
  // Digits and ASCII letters sort alike under tr and in bytes; ties in file order.
  std::stable_sort(beklenen.begin(), beklenen.end(), [&](auto x, auto y) { return metinler[x - 1] < metinler[y - 1]; });
  ASSERT_EQ(s.gorunum({}, Siralama{1, true, turler::Tur::metin}), N);
  EXPECT_EQ(s.sayfa(0, N), beklenen);
  EXPECT_EQ(is_ayari(s), "64");

  std::vector<std::string> farkli = metinler;
  std::sort(farkli.begin(), farkli.end());
  farkli.erase(std::unique(farkli.begin(), farkli.end()), farkli.end());
  const Istatistik ist = s.istatistik(1, turler::Tur::metin);
  EXPECT_EQ(std::get<std::int64_t>(*bul(ist, "benzersiz")), static_cast<std::int64_t>(farkli.size()));
  EXPECT_EQ(std::get<std::string>(*bul(ist, "en_kucuk")), farkli.front());
  EXPECT_EQ(std::get<std::string>(*bul(ist, "en_buyuk")), farkli.back());
  EXPECT_EQ(is_ayari(s), "64");
  s.kapat();

  Sorgu az(d, true, 2, k / "db2", {.is_sayisi = 64, .bellek = "80MB", .okuyucu = Okuyucu::csv});
  for (int i = 0; i < 2; ++i) {
    try {
      if (i == 0) {
        az.gorunum({}, Siralama{1, true, turler::Tur::metin});
      } else {
        az.istatistik(1, turler::Tur::metin);
      }
      FAIL() << "bellek siniri asilmadi";
    } catch (const SorguHatasi& e) {
      EXPECT_EQ(e.kod_metni(), "yer");
      EXPECT_EQ(e.tur, "OutOfMemoryException");
    }
    EXPECT_EQ(is_ayari(az), "64");
  }
}

TEST(Sorgu, DesenKarakterliDosyaAdi) {
  test::GeciciKlasor k;
  k.yaz("rapor1.csv", "a,b\n1,2\n");
  auto d = dizinle(k.yaz("rapor[1].csv", "a,b\n1,2\n3,4\n5,6\n"));
  Sorgu s(d, true, 2, k / "db", {.is_sayisi = 1});
  EXPECT_EQ(s.gorunum(), 3);
}

TEST(Sorgu, OncekiGorunumGecisteOkunur) {
  Kurulum t(KARISIK, 3);
  EXPECT_EQ(t.s->gorunum_no(), 0);
  EXPECT_EQ(t.s->sonuc_sayisi(), std::nullopt);
  EXPECT_THROW(t.s->sayfa(0, 10), SorguHatasi);
  t.s->gorunum({tutar(Islem::esit, "12,5")});
  const std::int64_t a = t.s->gorunum_no();
  t.s->gorunum({}, Siralama{1, false, turler::Tur::sayi_tr});
  // The previous view still answers until the caller has switched; the latest is the new one.
  EXPECT_EQ(t.s->sayfa(0, 10, nullptr, a), (Liste{2, 5}));
  EXPECT_EQ(t.s->konum(5, t.s->okuyucu(), a), 1);
  EXPECT_EQ(t.hepsi(), (Liste{1, 2, 5, 6, 3, 4}));
  // A failed view leaves the last one in place.
  EXPECT_THROW(t.s->gorunum({ad(Islem::esit, "x")}, std::nullopt, static_cast<Baglac>(2)), std::invalid_argument);
  EXPECT_EQ(t.hepsi(), (Liste{1, 2, 5, 6, 3, 4}));
  EXPECT_EQ(t.s->sonuc_sayisi(), 6);
  // A page cursor keeps reading the view it was made for.
  SayfaImleci sayfalar(*t.s, 4);
  t.s->gorunum({ad(Islem::esit, "ankara")});
  EXPECT_EQ(sayfalar.toplam(), 6);
  EXPECT_EQ(sayfalar.sonraki(), (Liste{1, 2, 5, 6}));
  EXPECT_EQ(sayfalar.sonraki(), (Liste{3, 4}));
  EXPECT_EQ(sayfalar.sonraki(), std::nullopt);
  EXPECT_EQ(t.hepsi(), (Liste{5}));
  EXPECT_THROW(t.s->sayfa(0, 10, nullptr, a), SorguHatasi);  // two views later it is gone
}

// While a page cursor is open DuckDB's memory limit is held at OKUMA_BELLEGI, so what the view's
// sort left goes back before an export writes; reading the last page of the last open cursor, or
// dropping it early, sets the query object's own limit again. A limit already lower is left as it is.
TEST(Sorgu, SayfaImleciBellekSiniri) {
  for (std::string_view bellek : {"256MB", "8MB"}) {
    test::GeciciKlasor k;
    auto d = dizinle(k.yaz("veri.csv", KARISIK));
    Sorgu s(d, true, 3, k / "duckdb", {.is_sayisi = 2, .bellek = std::string(bellek)});
    auto sinir = [&] {
      const auto im = s.imlec();
      duckdb_arac::Sonuc r;
      EXPECT_NE(duckdb_query(im->baglanti(), "SELECT current_setting('memory_limit')", r.yaz()), DuckDBError);
      char* m = duckdb_value_varchar(r.get(), 0, 0);
      const std::string o = m ? m : "";
      duckdb_free(m);
      return bellek_bayti(o).value_or(-1);
    };
    const std::int64_t kendi = *bellek_bayti(bellek);
    ASSERT_NEAR(static_cast<double>(sinir()), static_cast<double>(kendi), 1e6);
    s.gorunum({}, Siralama{0, true, turler::Tur::metin});
    const Liste beklenen = s.sayfa(0, 100);
    ASSERT_EQ(beklenen.size(), 6u);
    const std::int64_t okurken = std::min(kendi, OKUMA_BELLEGI);
    {
      SayfaImleci sayfalar(s, 4);
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(okurken), 1e6) << bellek;
      Liste hepsi;
      while (auto p = sayfalar.sonraki()) hepsi.insert(hepsi.end(), p->begin(), p->end());
      EXPECT_EQ(hepsi, beklenen);
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(kendi), 1e6) << bellek;
      SayfaImleci yarim(s, 4);
      EXPECT_EQ(yarim.sonraki(), Liste(beklenen.begin(), beklenen.begin() + 4));
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(okurken), 1e6) << bellek;
      // Cursors open at once share the lowered limit: the first to close leaves it to the others.
      SayfaImleci parca(s, 4, 4);
      yarim.kapat();
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(okurken), 1e6) << bellek;
      EXPECT_EQ(parca.sonraki(), Liste(beklenen.begin() + 4, beklenen.end()));
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(kendi), 1e6) << bellek;
      SayfaImleci son(s, 4);
      EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(okurken), 1e6) << bellek;
    }
    EXPECT_NEAR(static_cast<double>(sinir()), static_cast<double>(kendi), 1e6) << bellek;
  }
}

TEST(Sorgu, IptalKaybolmaz) {
  Kurulum t(KARISIK, 3);
  EXPECT_EQ(t.s->ilerleme(), -1.0);
  // A cancel raised before the job starts stops it.
  const iptal::Bayrak once;
  once.kaldir();
  try {
    t.s->gorunum({}, std::nullopt, Baglac::ve, once.iptal());
    FAIL();
  } catch (const SorguHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "iptal");
    EXPECT_EQ(e.tur, "InterruptException");
  }
  // The job that the cancel hit has ended: the next one runs.
  EXPECT_EQ(t.s->gorunum(), 6);
  // The caller's own cancel test, asked between the statements of a job.
  int sorulan = 0;
  EXPECT_THROW(t.s->istatistik(0, turler::Tur::metin, [&] { return ++sorulan > 0; }), SorguHatasi);
  EXPECT_GT(sorulan, 0);
  EXPECT_EQ(std::get<std::int64_t>(*bul(t.s->istatistik(0, turler::Tur::metin), "satir")), 6);
}

// A large file read by several DuckDB threads: every row of a sorted, filtered view must be the
// index's record in the right place, and cancelling from another thread stops the job.
TEST(Sorgu, CokIsParcacikliBuyukDosya) {
  constexpr int N = 300000;
  std::mt19937 rng(7);
  std::vector<std::int64_t> deger(N + 64);
  std::vector<bool> bos_mu(N + 64, false);
  // Wide enough (about 25 MB) that DuckDB's CSV reader splits the file among several threads.
  const std::string dolgu(60, 'x');
  std::string icerik = "no;deger;metin\n";
  std::int64_t kayit = 1;
  for (int i = 0; i < N; ++i, ++kayit) {
    if (rng() % 5000 == 0) {
      icerik += (rng() % 2) ? "\n" : "\r\n";
      bos_mu[kayit] = true;
      ++kayit;
    }
    deger[kayit] = rng() % 1000;
    icerik += std::to_string(kayit) + ";" + std::to_string(deger[kayit]) + ";\"t" + std::to_string(i) + dolgu + "\"\n";
  }
  const std::int64_t kayit_sayisi = kayit;
  Kurulum t(icerik, 3, true, "buyuk.csv", 4);
  ASSERT_EQ(t.d->kayit(), kayit_sayisi);
  ASSERT_FALSE(t.s->g().empty());

  // deger < 500, sorted by deger descending, ties in file order.
  Liste beklenen;
  for (std::int64_t r = 1; r < kayit_sayisi; ++r)
    if (!bos_mu[r] && deger[r] < 500) beklenen.push_back(r);
  std::stable_sort(beklenen.begin(), beklenen.end(), [&](auto a, auto b) { return deger[a] > deger[b]; });

  const std::int64_t n =
      t.s->gorunum({{1, Islem::kucuk, "500", turler::Tur::sayi_en}}, Siralama{1, false, turler::Tur::sayi_en});
  ASSERT_EQ(n, static_cast<std::int64_t>(beklenen.size()));
  // Pages cut the scan's chunks anywhere: the default size and one that divides no chunk.
  for (std::int64_t boy : {std::int64_t{4096}, std::int64_t{1000}}) {
    Liste okunan;
    SayfaImleci sayfalar(*t.s, boy);
    while (auto p = sayfalar.sonraki()) {
      ASSERT_LE(static_cast<std::int64_t>(p->size()), boy);
      okunan.insert(okunan.end(), p->begin(), p->end());
    }
    ASSERT_EQ(okunan, beklenen) << boy;
  }
  // Cursors over parts of the view read at once, cut anywhere (past the end too): together the
  // same pages, each part exactly its positions.
  {
    const std::int64_t kesimler[] = {0, 1, 70001, 70002, n / 2, n - 3, n, n + 5};
    std::vector<Liste> parcalar(std::size(kesimler) - 1);
    std::vector<std::thread> isler;
    for (std::size_t i = 0; i + 1 < std::size(kesimler); ++i)
      isler.emplace_back([&, i] {
        SayfaImleci sayfalar(*t.s, 1000, kesimler[i], kesimler[i + 1]);
        while (auto p = sayfalar.sonraki()) parcalar[i].insert(parcalar[i].end(), p->begin(), p->end());
      });
    for (auto& is : isler) is.join();
    Liste okunan;
    for (std::size_t i = 0; i < parcalar.size(); ++i) {
      const std::int64_t bas = std::min(kesimler[i], n), son = std::min(kesimler[i + 1], n);
      ASSERT_EQ(parcalar[i], Liste(beklenen.begin() + bas, beklenen.begin() + son)) << i;
      okunan.insert(okunan.end(), parcalar[i].begin(), parcalar[i].end());
    }
    EXPECT_EQ(okunan, beklenen);
  }
  // Sampled rows hold the index's records: the first field is the record's own number.
  for (std::int64_t konum : {std::int64_t{0}, n / 3, n / 2, n - 1}) {
    const Liste r = t.s->sayfa(konum, 1);
    ASSERT_EQ(r.size(), 1u);
    const auto satir = t.d->satirlar(r[0], 1);
    ASSERT_EQ(satir.size(), 1u);
    EXPECT_EQ(satir[0][0], std::to_string(r[0]));
    EXPECT_EQ(t.s->konum(r[0], t.s->okuyucu()), konum);
  }
  // Unfiltered file order through the blank-record list.
  ASSERT_EQ(t.s->gorunum(), kayit_sayisi - 1 - static_cast<std::int64_t>(t.s->g().size()));
  for (std::int64_t konum : {std::int64_t{0}, std::int64_t{12345}, std::int64_t{200000}}) {
    const auto r = t.s->sayfa(konum, 1).at(0);
    EXPECT_EQ(t.d->satirlar(r, 1).at(0).at(0), std::to_string(r));
  }

  // Cancel from another thread while the job runs (or before it starts): never lost.
  const iptal::Bayrak bayrak;
  auto is = std::async(std::launch::async, [&] {
    return t.s->gorunum({}, Siralama{2, true, turler::Tur::metin}, Baglac::ve, bayrak.iptal());
  });
  bayrak.kaldir();
  try {
    is.get();
    FAIL() << "iptal kayboldu";
  } catch (const SorguHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "iptal");
  }
  EXPECT_EQ(t.hepsi().size(), static_cast<std::size_t>(kayit_sayisi - 1 - static_cast<std::int64_t>(t.s->g().size())));

  // The job's own cancel test is asked while DuckDB runs, not only between statements: a test
  // that says yes at its first question inside the view statement stops that statement, which
  // then writes no view table at all.
  int sorulan = 0;
  try {
    t.s->gorunum({}, Siralama{2, false, turler::Tur::metin}, Baglac::ve, [&] { return ++sorulan > 2; });
    FAIL() << "iptal kayboldu";
  } catch (const SorguHatasi& e) {
    EXPECT_EQ(e.kod_metni(), "iptal");
  }
  EXPECT_THROW(t.s->sayfa(0, 1, nullptr, t.s->gorunum_no() + 1), SorguHatasi);
  EXPECT_EQ(t.hepsi().size(), static_cast<std::size_t>(kayit_sayisi - 1 - static_cast<std::int64_t>(t.s->g().size())));
}

// A cancel belongs to the job under way: given while no job runs it is dropped, and one racing a
// job's end never stops the next job. A job's own token still stops it before it starts.
TEST(Sorgu, IptalBostaVeSondaDuser) {
  Kurulum t(KARISIK, 3);
  t.s->iptal();
  EXPECT_EQ(t.s->gorunum(), 6);
  for (int i = 0; i < 60; ++i) {
    auto is = std::async(std::launch::async, [&] {
      return t.s->gorunum({}, Siralama{0, i % 2 == 0, turler::Tur::metin});
    });
    std::this_thread::sleep_for(std::chrono::microseconds(i * 97 % 3000));
    t.s->iptal();
    try {
      EXPECT_EQ(is.get(), 6);
    } catch (const SorguHatasi& e) {
      ASSERT_EQ(e.kod, SorguHatasi::Kod::iptal);
    }
    ASSERT_EQ(t.s->gorunum(), 6) << i;
    ASSERT_EQ(std::get<std::int64_t>(*bul(t.s->istatistik(0, turler::Tur::metin), "satir")), 6) << i;
  }
  const iptal::Bayrak bayrak;
  bayrak.kaldir();
  EXPECT_THROW(t.s->istatistik(0, turler::Tur::metin, bayrak.iptal()), SorguHatasi);
  EXPECT_EQ(t.s->gorunum({}, std::nullopt, Baglac::ve, iptal::Bayrak().iptal()), 6);
}
