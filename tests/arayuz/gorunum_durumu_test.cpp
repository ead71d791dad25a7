// The filter and sort in force across view requests: a request replaces them at once, its
// success keeps them, its failure or cancel brings back those of the view on screen.
#include "orvantis/arayuz/gorunum_durumu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace orvantis;
using gorunum_durumu::Filtre;
using gorunum_durumu::GorunumDurumu;

const Filtre F1{{sorgu::Kosul{0, sorgu::Islem::esit, "a", turler::Tur::metin}}, sorgu::Baglac::ve};
const Filtre F2{{sorgu::Kosul{1, sorgu::Islem::buyuk, "2", turler::Tur::sayi_tr},
                 sorgu::Kosul{0, sorgu::Islem::bos, "", turler::Tur::metin}},
                sorgu::Baglac::veya};
const sorgu::Siralama S1{1, false, turler::Tur::sayi_tr};
const sorgu::Siralama S2{0, true, turler::Tur::metin};

// A pair as one text, to compare whole states in one line: "-" for none.
std::string yaz(const std::optional<Filtre>& f, const std::optional<sorgu::Siralama>& s) {
  std::string m = "filtre=";
  if (!f) {
    m += "-";
  } else {
    m += f->baglac == sorgu::Baglac::ve ? "VE" : "VEYA";
    for (const auto& k : f->kosullar)
      m += "(" + std::to_string(k.sutun) + "," + std::to_string(static_cast<int>(k.islem)) + "," + k.deger + ")";
  }
  m += " siralama=";
  m += s ? std::to_string(s->sutun) + (s->artan ? "+" : "-") : "-";
  return m;
}
std::string yaz(const GorunumDurumu& g) { return yaz(g.filtre(), g.siralama()); }

// What a request changes: the filter or the sort (a filter dialog's apply changes the
// filter alone, a header click the sort alone; removing one is a request for none).
enum class Istek { filtre, siralama };

struct Durum {
  const char* ad;
  std::optional<Filtre> once_filtre;  // the view on screen before the request
  std::optional<sorgu::Siralama> once_siralama;
  Istek istek;
  std::optional<Filtre> yeni_filtre;  // what the request asks for (the other half stays)
  std::optional<sorgu::Siralama> yeni_siralama;
  bool basarisiz;                    // the job fails or is cancelled
  std::optional<Filtre> son_filtre;  // the pair in force after the job's outcome
  std::optional<sorgu::Siralama> son_siralama;
};

TEST(GorunumDurumu, IstekVeSonucuTablosu) {
  const Durum durumlar[] = {
      {"ilk filtre basarili", {}, {}, Istek::filtre, F1, {}, false, F1, {}},
      {"ilk filtre basarisiz", {}, {}, Istek::filtre, F1, {}, true, {}, {}},
      {"ilk siralama basarili", {}, {}, Istek::siralama, {}, S1, false, {}, S1},
      {"ilk siralama basarisiz", {}, {}, Istek::siralama, {}, S1, true, {}, {}},
      {"siraliya filtre basarili", {}, S1, Istek::filtre, F1, {}, false, F1, S1},
      {"siraliya filtre basarisiz", {}, S1, Istek::filtre, F1, {}, true, {}, S1},
      {"filtreliye siralama basarili", F1, {}, Istek::siralama, {}, S2, false, F1, S2},
      {"filtreliye siralama basarisiz", F1, {}, Istek::siralama, {}, S2, true, F1, {}},
      {"filtre degisir basarisiz", F1, S1, Istek::filtre, F2, {}, true, F1, S1},
      {"filtre degisir basarili", F1, S1, Istek::filtre, F2, {}, false, F2, S1},
      {"siralama degisir basarisiz", F2, S1, Istek::siralama, {}, S2, true, F2, S1},
      {"filtre kalkar siralama kalir basarisiz", F1, S1, Istek::filtre, {}, {}, true, F1, S1},
      {"filtre kalkar siralama kalir basarili", F1, S1, Istek::filtre, {}, {}, false, {}, S1},
      {"siralama kalkar filtre kalir basarisiz", F1, S1, Istek::siralama, {}, {}, true, F1, S1},
      {"siralama kalkar filtre kalir basarili", F1, S1, Istek::siralama, {}, {}, false, F1, {}},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    GorunumDurumu g;
    // The view on screen, reached by requests that succeeded.
    if (d.once_filtre) {
      g.filtre_iste(d.once_filtre);
      g.kabul_et();
    }
    if (d.once_siralama) {
      g.siralama_iste(d.once_siralama);
      g.kabul_et();
    }
    ASSERT_EQ(yaz(g), yaz(d.once_filtre, d.once_siralama));

    if (d.istek == Istek::filtre)
      g.filtre_iste(d.yeni_filtre);
    else
      g.siralama_iste(d.yeni_siralama);
    // While the job runs the pair asked for is in force: the menus follow it.
    EXPECT_EQ(yaz(g),
              d.istek == Istek::filtre ? yaz(d.yeni_filtre, d.once_siralama) : yaz(d.once_filtre, d.yeni_siralama));
    if (d.basarisiz)
      g.geri_al();
    else
      g.kabul_et();
    EXPECT_EQ(yaz(g), yaz(d.son_filtre, d.son_siralama));
    // A later failure, of a request that never changed anything, keeps what is in force.
    g.iste(g.filtre(), g.siralama());
    g.geri_al();
    EXPECT_EQ(yaz(g), yaz(d.son_filtre, d.son_siralama));
  }
}

// Removing the last of filter and sort needs no view; a document closed forgets both, and a
// failure after that has nothing to bring back.
TEST(GorunumDurumu, DosyaSirasiVeSifirlama) {
  GorunumDurumu g;
  EXPECT_FALSE(g.gorunum_gerekli());
  g.filtre_iste(F1);
  EXPECT_TRUE(g.gorunum_gerekli());
  g.kabul_et();
  g.filtre_iste(std::nullopt);
  EXPECT_FALSE(g.gorunum_gerekli());
  g.kabul_et();
  g.geri_al();
  EXPECT_EQ(yaz(g), yaz(std::nullopt, std::nullopt));

  g.iste(F2, S2);
  g.kabul_et();
  g.sifirla();
  EXPECT_EQ(yaz(g), yaz(std::nullopt, std::nullopt));
  g.geri_al();
  EXPECT_EQ(yaz(g), yaz(std::nullopt, std::nullopt));
}

// The status bar's word for a view that arrived follows the pair in force and its row count.
TEST(GorunumDurumu, HazirAnahtari) {
  const struct {
    std::optional<Filtre> filtre;
    std::optional<sorgu::Siralama> siralama;
    std::int64_t satir;
    const char* anahtar;
  } durumlar[] = {
      {F1, {}, 3, "durum.filtrelendi"}, {{}, S1, 3, "durum.siralandi"},   {F1, S1, 3, "durum.gorunum_hazir"},
      {F1, {}, 0, "durum.gorunum_bos"}, {F1, S1, 0, "durum.gorunum_bos"},
  };
  for (const auto& d : durumlar) {
    GorunumDurumu g;
    g.iste(d.filtre, d.siralama);
    EXPECT_STREQ(g.hazir_anahtari(d.satir), d.anahtar) << yaz(g);
  }
}

}  // namespace
