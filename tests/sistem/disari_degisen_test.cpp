// Every job that reads a source notices a source that shrank, grew or was replaced while it ran:
// it ends with "kaynak_degisti", writes nothing at its targets and leaves no temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::dizin::Dizin;
using orvantis::test::GeciciKlasor;

namespace {

enum class Degisim { kisalir, uzar, yerine_baskasi };

#ifdef _WIN32
// Where the replaced source is moved aside (see Degistirici).
constexpr const char* ESKI = "eski.tmp";
#endif

// 20,000 records over 4 KiB blocks: many batches, far more blocks than the index caches.
std::string kaynak_metni() {
  std::string v = "no;ad;grup\n";
  for (int i = 0; i < 20000; ++i)
    v += std::to_string(i) + ";ad" + std::to_string(i % 97) + ";g" + std::to_string(i % 5) + "\n";
  return v;
}

// Changes the file from another thread, once, while the job runs.
class Degistirici {
 public:
  Degistirici(fs::path yol, Degisim d) : yol_(std::move(yol)), d_(d) {}
  void operator()() {
    if (yapildi_) return;
    yapildi_ = true;
    std::thread t([this] {
      switch (d_) {
        case Degisim::kisalir:
          fs::resize_file(yol_, 5000);
          break;
        case Degisim::uzar: {
          std::ofstream f(yol_, std::ios::binary | std::ios::app);
          f << "99999;son;g0\n";
          break;
        }
        case Degisim::yerine_baskasi: {
          const fs::path yeni = yol_.parent_path() / "yeni.tmp";
          fs::copy_file(yol_, yeni);
#ifdef _WIN32
          // Windows refuses to rename over a file that a handle holds open; a program saving
          // there moves the old file aside first.
          fs::rename(yol_, yol_.parent_path() / ESKI);
#endif
          fs::rename(yeni, yol_);
          break;
        }
      }
    });
    t.join();
  }

 private:
  fs::path yol_;
  Degisim d_;
  bool yapildi_ = false;
};

std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::recursive_directory_iterator(k)) adlar.push_back(yol_metni(e.path().lexically_relative(k)));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

}  // namespace

TEST(DisariDegisen, HerIsKaynakDegistiyleBiter) {
  const CsvBicimi ayni{"utf-8", ";", std::nullopt};
  const CsvBicimi baska{"utf-8", ",", std::nullopt};
  using Islev = std::function<void(std::shared_ptr<Dizin>, const fs::path& klasor, const Ilerleme&)>;
  const std::vector<std::pair<std::string, Islev>> isler = {
      {"csv ham",
       [&](auto d, const fs::path& k, const Ilerleme& il) {
         KayitKaynagi kaynak(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
         csv_aktar(kaynak, yol_metni(k / "h.csv"), ayni, {}, il);
       }},
      {"csv coz",
       [&](auto d, const fs::path& k, const Ilerleme& il) {
         KayitKaynagi kaynak(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
         csv_aktar(kaynak, yol_metni(k / "h.csv"), baska, {}, il);
       }},
      {"xlsx",
       [&](auto d, const fs::path& k, const Ilerleme& il) {
         KayitKaynagi kaynak(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
         excel_aktar(kaynak, yol_metni(k / "h.xlsx"), "Veri", {}, {}, il);
       }},
      {"bol satir", [&](auto d, const fs::path& k,
                        const Ilerleme& il) { bol_satir(*d, yol_metni(k), "parca", ayni, 6000, 1, {}, il); }},
      {"bol sutun", [&](auto d, const fs::path& k,
                        const Ilerleme& il) { bol_sutun(*d, yol_metni(k), "parca", ayni, 2, 1, "bos", {}, il); }},
      {"birlestir",
       [&](auto d, const fs::path& k, const Ilerleme& il) {
         auto ikinci = std::make_shared<Dizin>(k / "ikinci.csv", 4096);
         ASSERT_TRUE(ikinci->olustur());
         birlestir({d, ikinci}, yol_metni(k / "h.csv"), ayni, true, {}, il);
       }},
  };
  const std::string metin = kaynak_metni();
  for (const auto& [ad, is] : isler) {
    for (Degisim degisim : {Degisim::kisalir, Degisim::uzar, Degisim::yerine_baskasi}) {
      GeciciKlasor k;
      const fs::path yol = k.yaz("kaynak.csv", metin);
      k.yaz("ikinci.csv", "no;ad;grup\n1;x;g1\n");
      auto d = std::make_shared<Dizin>(yol, 4096);
      ASSERT_TRUE(d->olustur());
      const auto once = klasordekiler(k.yol());
      Degistirici degistir(yol, degisim);
      try {
        is(d, k.yol(), [&](std::int64_t, std::int64_t) { degistir(); });
        ADD_FAILURE() << ad << " " << static_cast<int>(degisim);
      } catch (const DisariHatasi& h) {
        EXPECT_EQ(h.kod(), HataKodu::kaynak_degisti) << ad << " " << static_cast<int>(degisim);
        EXPECT_EQ(h.ayrinti(), "kaynak.csv");
      }
      auto beklenen = once;
#ifdef _WIN32
      if (degisim == Degisim::yerine_baskasi) {
        beklenen.push_back(ESKI);
        std::sort(beklenen.begin(), beklenen.end());
      }
#endif
      EXPECT_EQ(klasordekiler(k.yol()), beklenen) << ad << " " << static_cast<int>(degisim);
    }
  }
}

// A source left alone still exports whole: the checks cost no false alarm.
TEST(DisariDegisen, DegismeyenKaynakTamam) {
  GeciciKlasor k;
  const std::string metin = kaynak_metni();
  auto d = std::make_shared<Dizin>(k.yaz("kaynak.csv", metin), 4096);
  ASSERT_TRUE(d->olustur());
  KayitKaynagi kaynak(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
  const Sonuc r = csv_aktar(kaynak, yol_metni(k / "h.csv"), CsvBicimi{"utf-8", ";", std::nullopt});
  EXPECT_EQ(r.kayit, 20000);
  EXPECT_EQ(GeciciKlasor::oku(k / "h.csv"), metin);
}
