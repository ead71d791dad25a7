// The search inside a filtered or sorted view, against a literal reference: the fixture is read
// line by line with a small splitter of its own, folded by a table of the letters it holds, the
// view's records and order are worked out from the cells, and the reference walks every record
// in file order.
#include "orvantis/sistem/sorgu_arama.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"

using namespace orvantis;
using namespace orvantis::sorgu;

namespace {

using Satir = std::vector<std::string>;

// The fixture: a header, then records whose `ad` holds the search's letters in several cases,
// a rare group, distinct numbers to sort by, quoted notes with the delimiter and doubled quotes,
// and a few blank lines (records of the index that no view holds).
std::string fikstur() {
  const char* adlar[] = {"Kara", "KARAMAN", "Ilg\u0131n", "\u0130pek", "\u0131\u015f\u0131k", "I\u015eIK", "Deniz",
                         "Ay\u015fe"};
  const char* notlar[] = {"yok", "\"a;kara \"\"not\"\"\"", "deniz kenar\u0131", "\"\u00e7ay; \u015fEKER\""};
  std::vector<int> nolar(400);
  for (std::size_t i = 0; i < nolar.size(); ++i) nolar[i] = static_cast<int>(i) * 7 + 3;
  std::mt19937 r(29);
  std::shuffle(nolar.begin(), nolar.end(), r);
  std::string o = "no;ad;grup;not\n";
  for (std::size_t i = 0; i < nolar.size(); ++i) {
    if (i % 97 == 40) o += "\n";
    o += std::to_string(nolar[i]) + ";" + adlar[r() % 8] + ";" + (r() % 11 == 0 ? "g2" : r() % 2 ? "g1" : "g3") +
         ";" + notlar[r() % 4] + "\n";
  }
  return o;
}

// One line into fields: a quote opens a field only at its start, two quotes inside stand for one.
Satir bol(const std::string& satir) {
  Satir o;
  if (satir.empty()) return o;
  std::string alan;
  bool tirnakta = false, bas = true;
  for (std::size_t i = 0; i < satir.size(); ++i) {
    const char c = satir[i];
    if (tirnakta) {
      if (c == '"' && i + 1 < satir.size() && satir[i + 1] == '"') {
        alan += '"';
        ++i;
      } else if (c == '"') {
        tirnakta = false;
      } else {
        alan += c;
      }
    } else if (c == '"' && bas) {
      tirnakta = true;
      bas = false;
    } else if (c == ';') {
      o.push_back(alan);
      alan.clear();
      bas = true;
    } else {
      alan += c;
      bas = false;
    }
  }
  o.push_back(alan);
  return o;
}

// Turkish folding of the letters the fixture and the search texts hold.
std::string katla(std::string s) {
  const std::pair<const char*, const char*> harfler[] = {
      {"\u0130", "i"}, {"I", "i"}, {"\u0131", "i"}, {"\u015e", "\u015f"}, {"\u011e", "\u011f"}, {"\u00c7", "\u00e7"},
  };
  for (const auto& [eski, yeni] : harfler) {
    const std::string e = eski;
    for (std::size_t p = s.find(e); p != std::string::npos; p = s.find(e, p)) {
      s.replace(p, e.size(), yeni);
      p += std::string(yeni).size();
    }
  }
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct Gorunum {
  std::optional<Kosul> kosul;
  std::optional<Siralama> siralama;
};

struct Beklenen {
  std::int64_t satir, kayit, sutun;
};

// Records 1.. of the file that the view holds, in view order.
std::vector<std::int64_t> gorunum_kayitlari(const std::vector<Satir>& kayitlar, const Gorunum& g) {
  std::vector<std::int64_t> o;
  for (std::size_t k = 1; k < kayitlar.size(); ++k) {
    const Satir& s = kayitlar[k];
    if (s.empty()) continue;
    if (g.kosul && s[2] != g.kosul->deger) continue;
    o.push_back(static_cast<std::int64_t>(k));
  }
  if (g.siralama) {
    auto no = [&](std::int64_t k) { return std::stoll(kayitlar[static_cast<std::size_t>(k)][0]); };
    std::sort(o.begin(), o.end(), [&](std::int64_t a, std::int64_t b) {
      return g.siralama->artan ? no(a) < no(b) : no(a) > no(b);
    });
  }
  return o;
}

std::optional<Beklenen> referans(const std::vector<Satir>& kayitlar, const std::vector<std::int64_t>& gorunum,
                                 const std::string& metin, bool duyarli, std::int64_t kayit, std::int64_t sutun,
                                 bool ileri) {
  const auto n = static_cast<std::int64_t>(kayitlar.size());
  const std::string aranan = duyarli ? metin : katla(metin);
  auto uyar = [&](std::int64_t k, std::int64_t c) {
    const std::string& alan = kayitlar[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
    return !alan.empty() && (duyarli ? alan : katla(alan)).find(aranan) != std::string::npos;
  };
  for (std::int64_t k = ileri ? 1 : n - 1; ileri ? k < n : k >= 1; k += ileri ? 1 : -1) {
    if (ileri ? k < kayit : k > kayit) continue;
    const auto yer = std::find(gorunum.begin(), gorunum.end(), k);
    if (yer == gorunum.end()) continue;
    const auto alanlar = static_cast<std::int64_t>(kayitlar[static_cast<std::size_t>(k)].size());
    for (std::int64_t c = ileri ? 0 : alanlar - 1; ileri ? c < alanlar : c >= 0; c += ileri ? 1 : -1) {
      if (k == kayit && (ileri ? c <= sutun : c >= sutun)) continue;
      if (uyar(k, c)) return Beklenen{yer - gorunum.begin(), k, c};
    }
  }
  return std::nullopt;
}

TEST(GorunumdeAra, LiteralOkuyucuylaAyni) {
  test::GeciciKlasor klasor;
  const std::string icerik = fikstur();
  std::vector<Satir> kayitlar;
  for (std::size_t bas = 0; bas < icerik.size();) {
    const std::size_t son = icerik.find('\n', bas);
    kayitlar.push_back(bol(icerik.substr(bas, son - bas)));
    bas = son + 1;
  }
  // Small blocks: the walk passes over blocks that hold none of the view's records.
  auto d = std::make_shared<dizin::Dizin>(klasor.yaz("veri.csv", icerik), 512);
  ASSERT_TRUE(d->olustur());
  ASSERT_EQ(d->kayit(), static_cast<std::int64_t>(kayitlar.size()));
  ASSERT_GT(d->blok_sayisi(), 20);
  Sorgu s(d, true, 4, klasor / "duckdb", {.is_sayisi = 2});
  auto imlec = s.imlec();

  const Kosul g2{2, Islem::esit, "g2", turler::Tur::metin};
  const Siralama azalan{0, false, turler::Tur::sayi_en};
  const Siralama artan{0, true, turler::Tur::sayi_en};
  const std::vector<std::pair<const char*, Gorunum>> gorunumler = {
      {"suzulmus", {g2, std::nullopt}},
      {"sirali", {std::nullopt, azalan}},
      {"suzulmus ve sirali", {g2, artan}},
  };
  const std::int64_t son = d->bilinen();
  struct Durum {
    const char* metin;
    bool duyarli;
    std::int64_t kayit, sutun;
    bool ileri;
  };
  const Durum durumlar[] = {
      {"kara", false, 0, arama::SUTUN_BASI, true},   // from the top: matches outside a filter
      {"kara", false, son, arama::SUTUN_SONU, false},  // from the bottom, backwards
      {"kara", false, 150, 1, true},                // from a cell in the middle
      {"kara", false, 150, 1, false},
      {"KARA", true, 0, arama::SUTUN_BASI, true},   // case-sensitive
      {"i\u015f\u0131k", false, 0, arama::SUTUN_BASI, true},  // I, İ, ı and i are one letter
      {"\u015feker", false, son, arama::SUTUN_SONU, false},
      {"\"not\"", false, 0, arama::SUTUN_BASI, true},  // a quote stored doubled
      {"g2", false, 0, arama::SUTUN_BASI, true},       // in every record of the filter
      {"yok bu metin", false, 0, arama::SUTUN_BASI, true},  // a text in no record
      {"yok bu metin", false, son, arama::SUTUN_SONU, false},
      {"kara", false, son - 1, arama::SUTUN_SONU, true},  // past the last record: no wrap
      {"kara", false, 1, 0, false},                      // before the first: no wrap
  };
  for (const auto& [ad, g] : gorunumler) {
    std::vector<Kosul> kosullar;
    if (g.kosul) kosullar.push_back(*g.kosul);
    s.gorunum(kosullar, g.siralama);
    const std::vector<std::int64_t> gorunum = gorunum_kayitlari(kayitlar, g);
    ASSERT_EQ(s.sonuc_sayisi(), static_cast<std::int64_t>(gorunum.size())) << ad;
    for (const Durum& c : durumlar) {
      const arama::Arama a(d, c.metin, c.duyarli);
      const auto bulunan = gorunumde_ara(a, s, *imlec, std::nullopt, c.kayit, c.sutun, c.ileri, 1);
      const auto beklenen = referans(kayitlar, gorunum, c.metin, c.duyarli, c.kayit, c.sutun, c.ileri);
      const std::string adi = std::string(ad) + " / " + c.metin + " from " + std::to_string(c.kayit) + "," +
                              std::to_string(c.sutun) + (c.ileri ? " forwards" : " backwards");
      ASSERT_EQ(bulunan.has_value(), beklenen.has_value()) << adi;
      if (beklenen) {
        EXPECT_EQ(bulunan->satir, beklenen->satir) << adi;
        EXPECT_EQ(bulunan->kayit, beklenen->kayit) << adi;
        EXPECT_EQ(bulunan->sutun, beklenen->sutun) << adi;
      }
    }
  }
  imlec->kapat();
}

}  // namespace
