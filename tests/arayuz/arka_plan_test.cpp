/*
 * Tests for ArkaPlanIsi, which runs a function on another thread and reports back through its
 * bitti or hata signal. Each test wraps a lambda that receives a progress callback and a cancel
 * query, starts the job with baslat, and polls with the test helper bekle until an Alici has
 * collected one result. It then processes events for a while, so a late or duplicate queued signal
 * would still show up. The tests cover progress that never goes back, the mapping of exceptions to
 * error codes, a cancel issued before start, bekle with a time limit, and a result dropped once
 * the job's owner is gone.
 */
#include "orvantis/arayuz/arka_plan.h"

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
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ortak/pencere_yardimci.h"
#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::arka_plan {
namespace {

// The log is set up on the main thread before any job writes to it, as the program does.
class GunlukOrtami : public ::testing::Environment {
 public:
  void SetUp() override { gunluk::get(); }
};
[[maybe_unused]] ::testing::Environment* const gunluk_ortami = ::testing::AddGlobalTestEnvironment(new GunlukOrtami);

using test::bekle;
using test::olaylari_isle;

// Collects a job's results. The connections use baglam as their context, so they end when the
// Alici is destroyed; sayi counts finished and failed results together.
struct Alici {
  QObject baglam;
  std::vector<QVariant> bitenler;
  std::vector<std::pair<QString, QString>> hatalar;
  explicit Alici(ArkaPlanIsi& is) {
    QObject::connect(&is, &ArkaPlanIsi::bitti, &baglam, [this](const QVariant& v) { bitenler.push_back(v); });
    QObject::connect(&is, &ArkaPlanIsi::hata, &baglam,
                     [this](const QString& k, const QString& a) { hatalar.emplace_back(k, a); });
  }
  std::size_t sayi() const { return bitenler.size() + hatalar.size(); }
};

// A one-shot gate that keeps a job thread waiting until the test opens it. acik is set under the
// lock before notify_all, and the wait uses a predicate, so neither an early open nor a spurious
// wakeup is missed.
struct Kapi {
  std::mutex m;
  std::condition_variable cv;
  bool acik = false;
  void ac() {
    {
      std::lock_guard k(m);
      acik = true;
    }
    cv.notify_all();
  }
  void bekle() {
    std::unique_lock k(m);
    cv.wait(k, [&] { return acik; });
  }
};

// The values 10, 40, 25, 60, -5 and 150 are read back as 10, 40, 40, 60, 60, 150. Lower values are
// ignored and nothing above 100 is clipped. p is filled after construction because the lambda
// needs the job it belongs to.
TEST(ArkaPlanIsi, YuzdeHicGeriGitmezTekSinyal) {
  std::vector<double> gorulen;
  ArkaPlanIsi* p = nullptr;
  ArkaPlanIsi is(
      [&](const Ilerleme& ilerle, const Iptal&) {
        for (double y : {10.0, 40.0, 25.0, 60.0, -5.0, 150.0}) {
          ilerle(y);
          gorulen.push_back(p->yuzde());
        }
        return QVariant(7);
      },
      "deneme");
  p = &is;
  Alici a(is);
  EXPECT_EQ(is.yuzde(), 0.0);
  is.baslat();
  is.baslat();  // ignored
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  // Processing further events would reveal a second bitti from the repeated baslat.
  olaylari_isle(50);
  EXPECT_EQ(gorulen, (std::vector<double>{10, 40, 40, 60, 60, 150}));
  ASSERT_EQ(a.bitenler.size(), 1u);
  EXPECT_EQ(a.bitenler[0].toInt(), 7);
  EXPECT_TRUE(a.hatalar.empty());
}

// A DisariHatasi becomes its code name plus its detail. ENOSPC in a system_error becomes
// yazilamadi, while any other std exception, or a thrown int, becomes diger with an empty detail.
TEST(ArkaPlanIsi, HatalarKodaDonusur) {
  struct Durum {
    std::function<void()> firlat;
    QString kod, ayrinti;
  };
  const std::vector<Durum> durumlar = {
      {[] { throw disari::DisariHatasi(disari::HataKodu::baslik_farkli, "b.csv"); }, "baslik_farkli", "b.csv"},
      {[] { throw disari::DisariHatasi(disari::HataKodu::iptal); }, "iptal", ""},
      {[] { throw std::system_error(ENOSPC, std::generic_category()); }, "yazilamadi", ""},
      {[] { throw std::runtime_error("x"); }, "diger", ""},
      {[] { throw 5; }, "diger", ""},
  };
  for (const auto& d : durumlar) {
    ArkaPlanIsi is(
        [&](const Ilerleme&, const Iptal&) -> QVariant {
          d.firlat();
          return {};
        },
        "birlestirme");
    Alici a(is);
    is.baslat();
    ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
    olaylari_isle(20);
    ASSERT_EQ(a.hatalar.size(), 1u);
    EXPECT_TRUE(a.bitenler.empty());
    EXPECT_EQ(a.hatalar[0], std::make_pair(d.kod, d.ayrinti));
  }
}

// Cancelling before baslat means the function's first cancel query already returns true.
TEST(ArkaPlanIsi, BaslamadanIptalIlkSorudaGorulur) {
  ArkaPlanIsi is([](const Ilerleme&, const Iptal& iptal) { return QVariant(iptal()); }, "deneme");
  Alici a(is);
  is.iptal_et();
  is.baslat();
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  ASSERT_EQ(a.bitenler.size(), 1u);
  EXPECT_TRUE(a.bitenler[0].toBool());
}

TEST(ArkaPlanIsi, BekleSinirdeDonerSahibiGidinceSonucDusurulur) {
  {
    // bekle on a job that was never started returns well within a second.
    ArkaPlanIsi hic([](const Ilerleme&, const Iptal&) { return QVariant(); }, "deneme");
    QElapsedTimer t;
    t.start();
    hic.bekle();
    EXPECT_LT(t.elapsed(), 1000);
  }
  // The gate and the flag are shared pointers copied into the lambda, so they stay alive after the
  // job object is deleted along with its owner.
  auto kapi = std::make_shared<Kapi>();
  auto bitti = std::make_shared<std::atomic<bool>>(false);
  // The live thread count is taken beforehand so the end of the job's thread can be detected.
  const int once = is_parcacigi::canli_sayisi();
  auto ebeveyn = std::make_unique<QObject>();
  auto* is = new ArkaPlanIsi(
      [kapi, bitti](const Ilerleme& ilerle, const Iptal&) {
        kapi->bekle();
        ilerle(50);
        bitti->store(true);
        return QVariant(1);
      },
      "deneme", ebeveyn.get());
  Alici a(*is);
  is->baslat();
  QElapsedTimer t;
  t.start();
  is->bekle(0.05);
  // bekle(0.05) waits about 50 ms; checking for at least 40 allows for timer slack, and the job is
  // still held at the gate.
  EXPECT_GE(t.elapsed(), 40);
  EXPECT_FALSE(bitti->load());
  // The job is deleted with its owner while its thread is still running.
  ebeveyn.reset();  // the owner goes while the job runs
  kapi->ac();
  // The function still runs to the end, but no signal reaches the Alici afterwards.
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() == once; }));
  olaylari_isle(50);
  EXPECT_TRUE(bitti->load());
  EXPECT_EQ(a.sayi(), 0u);
}

// On a finished job bekle returns at once; a default QVariant result arrives as invalid.
TEST(ArkaPlanIsi, BitenIsteBekleHemenDoner) {
  ArkaPlanIsi is([](const Ilerleme&, const Iptal&) { return QVariant(); }, "deneme");
  Alici a(is);
  is.baslat();
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  QElapsedTimer t;
  t.start();
  is.bekle();
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(a.bitenler[0].isValid());
}

}  // namespace
}  // namespace orvantis::arka_plan
