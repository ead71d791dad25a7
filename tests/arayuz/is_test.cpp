/*
 * Tests the background jobs. Is<T> runs one function off the interface thread. That function gets
 * an Ilerleme to report progress and an Iptal to ask about cancelling, and Is<T> hands back one
 * Sonuc<T>, either a value or a typed Hata, to a callback in a receiver QObject's context. Kapi
 * gates posted callbacks so that closing it drops those not yet run, and Sira<T> runs queued jobs
 * one at a time. The tests hold a job mid-run with Engel, wait with bekle, pump events with
 * olaylari_isle, and use is_parcacigi::canli_sayisi to see that a thread has ended.
 */
#include "orvantis/arayuz/is.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ortak/engel.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::is {
namespace {

// The log is set up on the main thread before any job writes to it, as the program does.
class GunlukOrtami : public ::testing::Environment {
 public:
  // gunluk::get() runs once on the main thread before any test, so no job's worker is the first to
  // create the log.
  void SetUp() override { gunluk::get(); }
};
// gtest takes ownership of the environment. The constant exists only so that the registration runs
// during static initialisation.
[[maybe_unused]] ::testing::Environment* const gunluk_ortami = ::testing::AddGlobalTestEnvironment(new GunlukOrtami);

using test::bekle;
using test::olaylari_isle;

// The outcomes of one job, as its receiver gets them on the interface thread.
template <class T>
struct Alici {
  // baglam is the QObject given to each job as its receiver; the tests destroy it to check that
  // outcomes are then dropped.
  QObject baglam;
  std::vector<T> bitenler;
  std::vector<std::pair<QString, QString>> hatalar;
  std::vector<is_sonucu::Hata::Tur> turler;
  // The callback captures this, so the Alici must stay alive while outcomes can arrive. An error
  // is stored as its code text, its detail and its kind; a value goes to bitenler.
  typename Is<T>::Bitti geri() {
    return [this](is_sonucu::Sonuc<T> s) {
      if (auto* h = std::get_if<is_sonucu::Hata>(&s)) {
        hatalar.emplace_back(QString::fromStdString(std::string(hata::kod_metni(h->kod))),
                             QString::fromStdString(h->ayrinti));
        turler.push_back(h->tur);
      } else {
        bitenler.push_back(std::get<T>(std::move(s)));
      }
    };
  }
  // Counts outcomes of either kind. Tests wait for 1 to know that exactly one arrived.
  std::size_t sayi() const { return bitenler.size() + hatalar.size(); }
};

using test::Engel;

// Progress 10, 40, 25, 60, -5, 150 of 100 reads back as 10, 40, 40, 60, 60, 150: a lower share
// never replaces a higher one, and 150 is not capped here.
TEST(Is, YuzdeHicGeriGitmezTekSonuc) {
  std::vector<double> gorulen;
  Is<int>* p = nullptr;
  Alici<int> a;
  Is<int> is(
      "deneme",
      [&](const Ilerleme& ilerle, const Iptal&) {
        for (std::int64_t y : {10, 40, 25, 60, -5, 150}) {
          ilerle(y, 100);
          gorulen.push_back(p->yuzde());
        }
        return 7;
      },
      &a.baglam, a.geri());
  // The job reads yuzde through p. It runs only after baslat, so p is set before the first read.
  p = &is;
  EXPECT_EQ(is.yuzde(), 0.0);
  is.baslat();
  is.baslat();  // ignored
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  // Events are pumped again after the first result so that a second outcome from the repeated
  // baslat would show up in the size check.
  olaylari_isle(50);
  EXPECT_EQ(gorulen, (std::vector<double>{10, 40, 40, 60, 60, 150}));
  ASSERT_EQ(a.bitenler.size(), 1u);
  EXPECT_EQ(a.bitenler[0], 7);
  EXPECT_TRUE(a.hatalar.empty());
}

// Each throw maps to a code text, a detail and a kind. DisariHatasi keeps its own code and detail,
// and ENOSPC as a system_error becomes yazilamadi. A runtime_error and a non-exception throw (the
// int 5) both become diger, with an empty detail.
TEST(Is, HatalarTurluHatayaDonusur) {
  using Tur = is_sonucu::Hata::Tur;
  struct Durum {
    std::function<void()> firlat;
    QString kod, ayrinti;
    Tur tur;
  };
  const std::vector<Durum> durumlar = {
      {[] { throw disari::DisariHatasi(disari::HataKodu::baslik_farkli, "b.csv"); }, "baslik_farkli", "b.csv",
       Tur::disari},
      {[] { throw disari::DisariHatasi(disari::HataKodu::iptal); }, "iptal", "", Tur::iptal},
      {[] { throw std::system_error(ENOSPC, std::generic_category()); }, "yazilamadi", "", Tur::yazilamadi},
      {[] { throw std::runtime_error("x"); }, "diger", "", Tur::diger},
      {[] { throw 5; }, "diger", "", Tur::diger},
  };
  for (const auto& d : durumlar) {
    Alici<int> a;
    Is<int> is(
        "birlestirme",
        [&](const Ilerleme&, const Iptal&) -> int {
          d.firlat();
          return 0;
        },
        &a.baglam, a.geri());
    is.baslat();
    ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
    olaylari_isle(20);
    ASSERT_EQ(a.hatalar.size(), 1u);
    EXPECT_TRUE(a.bitenler.empty());
    EXPECT_EQ(a.hatalar[0], std::make_pair(d.kod, d.ayrinti));
    EXPECT_EQ(a.turler[0], d.tur);
  }
}

// Cancelling before baslat is not lost: the job's first iptal() already returns true, so true is
// delivered as its value.
TEST(Is, BaslamadanIptalIlkSorudaGorulur) {
  Alici<bool> a;
  Is<bool> is(
      "deneme", [](const Ilerleme&, const Iptal& iptal) { return iptal(); }, &a.baglam, a.geri());
  is.iptal_et();
  is.baslat();
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  ASSERT_EQ(a.bitenler.size(), 1u);
  EXPECT_TRUE(a.bitenler[0]);
}

// A job that was never started makes bekle return true at once. The started job blocks on the
// gate, so bekle(50 ms) times out with false.
TEST(Is, BekleSinirdeDonerSahibiGidinceSonucDusurulur) {
  {
    Alici<int> a;
    Is<int> hic(
        "deneme", [](const Ilerleme&, const Iptal&) { return 0; }, &a.baglam, a.geri());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(hic.bekle(std::chrono::seconds(10)));
    EXPECT_LT(t.elapsed(), 1000);
  }
  // The gate and flag are shared and captured by value because the job keeps running after the Is
  // is destroyed at 493.
  auto engel = std::make_shared<Engel>();
  auto bitti = std::make_shared<std::atomic<bool>>(false);
  const int once = is_parcacigi::canli_sayisi();
  Alici<int> a;
  auto is = std::make_unique<Is<int>>(
      "deneme",
      [engel, bitti](const Ilerleme& ilerle, const Iptal&) {
        engel->bekle();
        ilerle(50, 100);
        bitti->store(true);
        return 1;
      },
      &a.baglam, a.geri());
  is->baslat();
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(is->bekle(std::chrono::milliseconds(50)));
  EXPECT_GE(t.elapsed(), 40);
  EXPECT_FALSE(bitti->load());
  is.reset();  // the owner goes while the job runs
  engel->ac();
  // Once the gate opens the job finishes and its thread ends (the live count returns to its
  // earlier value), yet no outcome reaches the still-living receiver.
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() == once; }));
  olaylari_isle(50);
  EXPECT_TRUE(bitti->load());
  EXPECT_EQ(a.sayi(), 0u);
}

// The receiver's context is destroyed while the job is blocked, so the finished job's callback
// never runs. gelen lives outside the Alici, so counting stays valid.
TEST(Is, AliciGidinceSonucDusurulur) {
  auto engel = std::make_shared<Engel>();
  const int once = is_parcacigi::canli_sayisi();
  auto a = std::make_unique<Alici<int>>();
  int gelen = 0;
  Is<int> is(
      "deneme",
      [engel](const Ilerleme&, const Iptal&) {
        engel->bekle();
        return 1;
      },
      &a->baglam, [&gelen](is_sonucu::Sonuc<int>) { ++gelen; });
  is.baslat();
  a.reset();  // the receiver goes first
  engel->ac();
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() == once; }));
  olaylari_isle(50);
  EXPECT_EQ(gelen, 0);
}

// On a finished job bekle returns without waiting. An empty optional arrives as a value, not as an
// error.
TEST(Is, BitenIsteBekleHemenDoner) {
  Alici<std::optional<int>> a;
  Is<std::optional<int>> is(
      "deneme", [](const Ilerleme&, const Iptal&) { return std::optional<int>(); }, &a.baglam, a.geri());
  is.baslat();
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(is.bekle(std::chrono::seconds(10)));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(a.bitenler[0].has_value());
}

// What went through a gate before it closed and has not yet run is dropped on arrival; a gate
// behind another closes with it, and closing the inner one leaves the outer one open.
TEST(Kapi, KapaninGonderilmisiDusurulurIcKapiDisiylaKapanir) {
  // Trace: 1, 2 and 3 run in order. Closing ic1 drops its already posted 4 and refuses 6, while 5
  // and 7 still run. Closing dis drops 8, which was posted through ic2, and refuses 9 and 10.
  QObject alici;
  std::vector<int> gelen;
  auto dis = std::make_shared<Kapi>(&alici);
  Kapi ic1(dis), ic2(dis);
  dis->gonder([&] { gelen.push_back(1); });
  ic1.gonder([&] { gelen.push_back(2); });
  ic2.gonder([&] { gelen.push_back(3); });
  olaylari_isle(20);
  EXPECT_EQ(gelen, (std::vector<int>{1, 2, 3}));

  ic1.gonder([&] { gelen.push_back(4); });
  ic2.gonder([&] { gelen.push_back(5); });
  ic1.kapat();  // posted already, not yet run
  ic1.gonder([&] { gelen.push_back(6); });
  dis->gonder([&] { gelen.push_back(7); });
  olaylari_isle(20);
  EXPECT_EQ(gelen, (std::vector<int>{1, 2, 3, 5, 7}));

  ic2.gonder([&] { gelen.push_back(8); });
  dis->kapat();
  ic2.gonder([&] { gelen.push_back(9); });
  dis->gonder([&] { gelen.push_back(10); });
  olaylari_isle(20);
  EXPECT_EQ(gelen, (std::vector<int>{1, 2, 3, 5, 7}));
}

// A job whose outcome waits in the receiver's queue when its owner destroys it never reports.
TEST(Is, SahipGiderkenYoldakiSonucDusurulur) {
  Alici<int> a;
  auto is = std::make_unique<Is<int>>(
      "deneme", [](const Ilerleme&, const Iptal&) { return 3; }, &a.baglam, a.geri());
  is->baslat();
  // True from bekle means the job has ended and its outcome is posted. The event loop has not run
  // yet, so reset drops the outcome before delivery.
  ASSERT_TRUE(is->bekle(std::chrono::seconds(10)));  // the outcome is posted, not yet run
  is.reset();
  olaylari_isle(50);
  EXPECT_EQ(a.sayi(), 0u);
}

// The serial queue: jobs run one at a time in queue order; each outcome, typed result or typed
// error, reaches its own callback on the receiver's thread; a cancel reaches the running job only.
TEST(Sira, SiraylaTurluSonuclarIptalYalnizCalisana) {
  QObject alici;
  auto kapi = std::make_shared<Kapi>(&alici);
  auto kapali = std::make_shared<std::atomic<bool>>(false);
  auto cikti = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::string> sira;
  std::vector<is_sonucu::Sonuc<int>> sonuclar;
  auto engel = std::make_shared<Engel>();
  std::optional<std::string> calisan_iken;
  {
    // By the time s is destroyed at the end of this block, the last constructor argument has run;
    // cikti is checked at 616.
    Sira<int> s("isci", kapi, kapali, [cikti] { cikti->store(true); });
    EXPECT_FALSE(s.basladi());
    // ad is captured by value because it points to a string literal; everything else is captured
    // by reference to this test's locals.
    auto geri = [&](const char* ad) {
      return [&, ad](is_sonucu::Sonuc<int> r) {
        sira.emplace_back(ad);
        sonuclar.push_back(std::move(r));
      };
    };
    s.ekle(
        "bekleyen",
        [engel](const Iptal& iptal) {
          engel->bekle();
          return iptal() ? -1 : 1;
        },
        geri("bekleyen"));
    s.ekle(
        "firlatan", [](const Iptal&) -> int { throw disari::DisariHatasi(disari::HataKodu::yer, "x"); },
        geri("firlatan"));
    s.ekle(
        "iptalsiz", [](const Iptal& iptal) { return iptal() ? -1 : 2; }, geri("iptalsiz"));
    // Waits until the first job is blocked on the gate, so the cancel below reaches a running job.
    ASSERT_TRUE(bekle([&] { return s.calisan().has_value(); }));
    calisan_iken = s.calisan();
    s.iptal_et();  // the first job sees it; the later ones start uncancelled
    engel->ac();
    // Outcomes: bekleyen sees the cancel and returns -1, firlatan's DisariHatasi becomes
    // Hata{disari, yer, "x"}, and iptalsiz starts uncancelled and returns 2.
    ASSERT_TRUE(bekle([&] { return sonuclar.size() == 3; }));
    // calisan is empty once the last job ends. durdur and bekle then end the queue within the
    // limit.
    EXPECT_TRUE(bekle([&] { return !s.calisan().has_value(); }));
    s.durdur();
    EXPECT_TRUE(s.bekle(std::chrono::seconds(10)));
  }
  EXPECT_TRUE(cikti->load());
  EXPECT_EQ(calisan_iken, std::optional<std::string>("bekleyen"));
  EXPECT_EQ(sira, (std::vector<std::string>{"bekleyen", "firlatan", "iptalsiz"}));
  EXPECT_EQ(std::get<int>(sonuclar[0]), -1);
  EXPECT_EQ(std::get<is_sonucu::Hata>(sonuclar[1]),
            (is_sonucu::Hata{is_sonucu::Hata::Tur::disari, hata::Kod::yer, "x"}));
  EXPECT_EQ(std::get<int>(sonuclar[2]), 2);
}

// Closing the owner while a job runs: the running job's outcome never arrives and the queued
// jobs never run, even when the thread is left to end alone.
TEST(Sira, KapaninCalisaniDusurulurKuyruktakilerCalismaz) {
  QObject alici;
  auto kapi = std::make_shared<Kapi>(&alici);
  auto kapali = std::make_shared<std::atomic<bool>>(false);
  auto engel = std::make_shared<Engel>();
  // Shared so that the count outlives the Sira, whose thread is still running when the block ends.
  auto calisti = std::make_shared<std::atomic<int>>(0);
  int gelen = 0;
  const int once = is_parcacigi::canli_sayisi();
  {
    Sira<int> s("isci", kapi, kapali);
    for (int i = 0; i < 3; ++i)
      s.ekle(
          "is",
          [engel, calisti](const Iptal&) {
            engel->bekle();
            return ++*calisti;
          },
          [&](is_sonucu::Sonuc<int>) { ++gelen; });
    ASSERT_TRUE(bekle([&] { return s.calisan().has_value(); }));
    // The flag is set and the gate closed while the first job is blocked. bekle(20 ms) then
    // returns false, and the Sira is destroyed with its thread still running.
    kapali->store(true);
    kapi->kapat();
    s.durdur();
    EXPECT_FALSE(s.bekle(std::chrono::milliseconds(20)));
  }
  engel->ac();
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() == once; }));
  olaylari_isle(50);
  // Only the job that was already running ran (count 1), and its outcome did not arrive through
  // the closed gate.
  EXPECT_EQ(calisti->load(), 1);
  EXPECT_EQ(gelen, 0);
}

}  // namespace
}  // namespace orvantis::is
