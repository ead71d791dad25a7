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
  void SetUp() override { gunluk::get(); }
};
[[maybe_unused]] ::testing::Environment* const gunluk_ortami = ::testing::AddGlobalTestEnvironment(new GunlukOrtami);

using test::bekle;
using test::olaylari_isle;

// The outcomes of one job, as its receiver gets them on the interface thread.
template <class T>
struct Alici {
  QObject baglam;
  std::vector<T> bitenler;
  std::vector<std::pair<QString, QString>> hatalar;
  std::vector<is_sonucu::Hata::Tur> turler;
  typename Is<T>::Bitti geri() {
    return [this](is_sonucu::Sonuc<T> s) {
      if (auto* h = std::get_if<is_sonucu::Hata>(&s)) {
        hatalar.emplace_back(QString::fromStdString(h->kod), QString::fromStdString(h->ayrinti));
        turler.push_back(h->tur);
      } else {
        bitenler.push_back(std::get<T>(std::move(s)));
      }
    };
  }
  std::size_t sayi() const { return bitenler.size() + hatalar.size(); }
};

using test::Engel;

TEST(Is, YuzdeHicGeriGitmezTekSonuc) {
  std::vector<double> gorulen;
  Is<int>* p = nullptr;
  Alici<int> a;
  Is<int> is(
      "deneme",
      [&](const Ilerleme& ilerle, const Iptal&) {
        for (double y : {10.0, 40.0, 25.0, 60.0, -5.0, 150.0}) {
          ilerle(y);
          gorulen.push_back(p->yuzde());
        }
        return 7;
      },
      &a.baglam, a.geri());
  p = &is;
  EXPECT_EQ(is.yuzde(), 0.0);
  is.baslat();
  is.baslat();  // ignored
  ASSERT_TRUE(bekle([&] { return a.sayi() == 1; }));
  olaylari_isle(50);
  EXPECT_EQ(gorulen, (std::vector<double>{10, 40, 40, 60, 60, 150}));
  ASSERT_EQ(a.bitenler.size(), 1u);
  EXPECT_EQ(a.bitenler[0], 7);
  EXPECT_TRUE(a.hatalar.empty());
}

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
  auto engel = std::make_shared<Engel>();
  auto bitti = std::make_shared<std::atomic<bool>>(false);
  const int once = is_parcacigi::canli_sayisi();
  Alici<int> a;
  auto is = std::make_unique<Is<int>>(
      "deneme",
      [engel, bitti](const Ilerleme& ilerle, const Iptal&) {
        engel->bekle();
        ilerle(50);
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
  ASSERT_TRUE(bekle([&] { return is_parcacigi::canli_sayisi() == once; }));
  olaylari_isle(50);
  EXPECT_TRUE(bitti->load());
  EXPECT_EQ(a.sayi(), 0u);
}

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

}  // namespace
}  // namespace orvantis::is
