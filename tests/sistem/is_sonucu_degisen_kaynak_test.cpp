// Every job that reads the open file notices a file that is no longer the one indexed, changed
// before the job or while it runs: it fails with the index's "kaynak_degisti", which reaches the
// user in the index pass's words, instead of answering from other bytes than the index describes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/arama.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/is_sonucu.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

namespace fs = std::filesystem;
using namespace orvantis;
using is_sonucu::Hata;

namespace {

// yerinde: the same size, some bytes rewritten in place and a new modification time.
// yerine_baska: another file of the same size put in its place.
enum class Degisim { yok, ekle, kisalt, yerinde, yerine_baska };

const char* adi(Degisim d) {
  switch (d) {
    case Degisim::yok:
      return "yok";
    case Degisim::ekle:
      return "ekle";
    case Degisim::kisalt:
      return "kisalt";
    case Degisim::yerinde:
      return "yerinde";
    case Degisim::yerine_baska:
      return "yerine_baska";
  }
  return "";
}

// 20,000 records over 4 KiB blocks: far more blocks than the index caches. No cell holds "ed".
std::string kaynak_metni() {
  std::string v = "no;ad;grup\n";
  for (int i = 0; i < 20000; ++i)
    v += std::to_string(i) + ";ad" + std::to_string(i % 97) + ";g" + std::to_string(i % 5) + "\n";
  return v;
}

// The text with "ad" turned into "ed" in its second half: same size, other cells.
std::string yeni_metin(std::string v) {
  for (std::size_t i = v.find(";ad", v.size() / 2); i != std::string::npos; i = v.find(";ad", i + 1)) v[i + 1] = 'e';
  return v;
}

void degistir(const fs::path& yol, Degisim d) {
  const std::string eski = test::GeciciKlasor::oku(yol);
  switch (d) {
    case Degisim::yok:
      break;
    case Degisim::ekle:
      std::ofstream(yol, std::ios::binary | std::ios::app) << "99999;ed1;g0\n";
      break;
    case Degisim::kisalt:
      fs::resize_file(yol, eski.size() / 2);
      break;
    case Degisim::yerinde: {
      const auto zaman = fs::last_write_time(yol);
      const std::string yeni = yeni_metin(eski);
      {
        std::fstream f(yol, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(eski.size() / 2));
        f.write(yeni.data() + eski.size() / 2, static_cast<std::streamsize>(eski.size() - eski.size() / 2));
      }
      // Whatever the file system's clock step, the time differs as a later write's would.
      fs::last_write_time(yol, zaman + std::chrono::seconds(10));
      break;
    }
    case Degisim::yerine_baska: {
      const fs::path gecici = yol.parent_path() / "yeni.tmp";
      std::ofstream(gecici, std::ios::binary) << yeni_metin(eski);
#ifdef _WIN32
      // Windows renames nothing over a file that a handle holds open; a program saving there
      // moves the old file aside first.
      fs::rename(yol, yol.parent_path() / "eski.tmp");
#endif
      fs::rename(gecici, yol);
      break;
    }
  }
}

// What the jobs read through: the index, the document's query object and an SQL session, all
// made before the file changes, as the program makes them.
struct Ortam {
  test::GeciciKlasor k;
  fs::path yol = k.yaz("kaynak.csv", kaynak_metni());
  std::shared_ptr<dizin::Dizin> d;
  std::unique_ptr<sorgu::Sorgu> s;
  std::unique_ptr<sql::SqlOturumu> oturum;
  Ortam() {
    d = std::make_shared<dizin::Dizin>(yol, 4096);
    EXPECT_TRUE(d->olustur());
    s = std::make_unique<sorgu::Sorgu>(d, true, 3, k / "db", sorgu::Sorgu::Secenekler{.is_sayisi = 2});
    oturum = std::make_unique<sql::SqlOturumu>(d, true, std::vector<std::string>{"no", "ad", "grup"},
                                               std::vector<turler::Tur>{}, k / "sql", sql::BosAdi{}, 2);
  }
  ~Ortam() {
    oturum->kapat();
    s->kapat();
  }
};

// A job: it may be told to change the file while it runs (`arada`, called once it has begun).
using Islev = std::function<void(Ortam& o, const std::function<void()>& arada)>;

// Called once from the job's own cancel test, the first time it asks: after the job began.
iptal::Iptal ilk_soruda(const std::function<void()>& arada) {
  auto yapildi = std::make_shared<bool>(false);
  return [arada, yapildi] {
    if (!*yapildi && arada) {
      *yapildi = true;
      arada();
    }
    return false;
  };
}

const std::vector<std::pair<std::string, Islev>>& isler() {
  using sorgu::Islem;
  static const std::vector<std::pair<std::string, Islev>> liste = {
      {"gorunum",
       [](Ortam& o, const auto& arada) {
         o.s->gorunum({{1, Islem::icerir, "ed", turler::Tur::metin}}, std::nullopt, sorgu::Baglac::ve, ilk_soruda(arada));
       }},
      {"siralama",
       [](Ortam& o, const auto& arada) {
         o.s->gorunum({}, sorgu::Siralama{1, false, turler::Tur::metin}, sorgu::Baglac::ve, ilk_soruda(arada));
       }},
      {"istatistik", [](Ortam& o, const auto& arada) { o.s->istatistik(1, turler::Tur::metin, ilk_soruda(arada)); }},
      {"arama",
       [](Ortam& o, const auto& arada) {
         // Asked before every block: the file changes after the walk's first block.
         auto sayac = std::make_shared<int>(0);
         auto iptal = [&arada, sayac] {
           if (++*sayac == 2 && arada) arada();
           return false;
         };
         const arama::Arama a(o.d, "ed1");
         a.ara(0, arama::SUTUN_BASI, true, 1, iptal);
       }},
      {"arama geri",
       [](Ortam& o, const auto& arada) {
         const arama::Arama a(o.d, "ed1");
         a.ara(o.d->bilinen(), arama::SUTUN_SONU, false, 1, ilk_soruda(arada));
       }},
      // The table's page of rows, as it scrolls.
      {"tablo sayfasi", [](Ortam& o, const auto&) { o.d->satirlar(15000, 100); }},
      {"sql", [](Ortam& o, const auto&) { o.oturum->calistir("SELECT ad, count(*) FROM veri GROUP BY 1"); }},
      {"sql metin", [](Ortam& o, const auto&) { o.oturum->calistir("SELECT * FROM veri_metin WHERE ad LIKE 'ed%'"); }},
      {"sql sirali", [](Ortam& o, const auto&) { o.oturum->calistir("SELECT * FROM veri ORDER BY ad DESC LIMIT 5"); }},
  };
  return liste;
}

// The error a job ended with, as the windows receive it.
std::optional<Hata> hatasi(const Islev& is, Ortam& o, const std::function<void()>& arada) {
  try {
    is(o, arada);
    return std::nullopt;
  } catch (...) {
    return is_sonucu::esle(is_sonucu::belge_isi("deneme"));
  }
}

// The user reads the index pass's sentence: a document job's error is kaynak_degisti, which the
// main window shows in those words; an SQL statement's carries it as its reason, which the SQL
// window words the same way (metinler::hata_metni).
bool kaynak_degisti(const Hata& h) {
  if (h.tur == Hata::Tur::kaynak_degisti) return true;
  return h.tur == Hata::Tur::sql && h.kod == hata::Kod::sorgu && h.neden == Hata::Neden::kaynak_degisti;
}

}  // namespace

TEST(DegisenKaynak, HerIsDegisenDosyayiBildirir) {
  for (Degisim degisim : {Degisim::yok, Degisim::ekle, Degisim::kisalt, Degisim::yerinde, Degisim::yerine_baska}) {
    for (const auto& [ad, is] : isler()) {
      SCOPED_TRACE(ad + " " + adi(degisim));
      Ortam o;
      degistir(o.yol, degisim);
      const auto h = hatasi(is, o, nullptr);
      if (degisim == Degisim::yok) {
        EXPECT_FALSE(h) << hata::kod_metni(h->kod);
        continue;
      }
      if (!h) {
        ADD_FAILURE() << "no error";
        continue;
      }
      EXPECT_TRUE(kaynak_degisti(*h)) << static_cast<int>(h->tur) << " " << hata::kod_metni(h->kod) << " " << h->ayrinti;
    }
  }
}

// A change while the job reads: the test after the reads catches what the one before could not.
TEST(DegisenKaynak, IsSurerkenDegisenDosyayiBildirir) {
  for (Degisim degisim : {Degisim::ekle, Degisim::kisalt, Degisim::yerinde, Degisim::yerine_baska}) {
    for (const auto& [ad, is] : isler()) {
      if (ad.rfind("sql", 0) == 0 || ad == "tablo sayfasi") continue;  // no step to change it in
      SCOPED_TRACE(ad + " " + adi(degisim));
      Ortam o;
      bool degisti = false;
      const auto h = hatasi(is, o, [&] {
        degistir(o.yol, degisim);
        degisti = true;
      });
      ASSERT_TRUE(degisti);
      if (!h) {
        ADD_FAILURE() << "no error";
        continue;
      }
      EXPECT_TRUE(kaynak_degisti(*h)) << static_cast<int>(h->tur) << " " << hata::kod_metni(h->kod);
    }
  }
}

// Renamed or deleted under the program: a job no longer finds the file by its name, and says so
// as for any other change (the index's handle could read on, but a copy by name could not).
TEST(DegisenKaynak, AdiDegisenYaDaSilinenDosya) {
  for (bool sil : {false, true}) {
#ifdef _WIN32
    // A deleted file that a handle still holds keeps its name on Windows until that handle
    // closes (Wine even opens it again by that name): the jobs read it on, unchanged.
    if (sil) continue;
#endif
    for (const auto& [ad, is] : isler()) {
      SCOPED_TRACE(ad + (sil ? " silindi" : " ad degisti"));
      Ortam o;
      if (sil)
        fs::remove(o.yol);
      else
        fs::rename(o.yol, o.k / "baska_ad.csv");
      const auto h = hatasi(is, o, nullptr);
      if (!h) {
        ADD_FAILURE() << "no error";
        continue;
      }
      EXPECT_TRUE(kaynak_degisti(*h)) << static_cast<int>(h->tur) << " " << hata::kod_metni(h->kod);
    }
  }
}
