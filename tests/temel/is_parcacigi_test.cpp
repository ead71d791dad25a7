#include "orvantis/is_parcacigi.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ortak/engel.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"

namespace orvantis::is_parcacigi {
namespace {

using namespace std::chrono_literals;

// The log is set up on the main thread before any thread writes to it, as the program does:
// set-up gives the setting-up thread the crash handler's alternate signal stack.
class GunlukOrtami : public ::testing::Environment {
 public:
  void SetUp() override { gunluk::get(); }
};
[[maybe_unused]] ::testing::Environment* const gunluk_ortami = ::testing::AddGlobalTestEnvironment(new GunlukOrtami);

using Kapi = test::Engel;

// The calling thread's name as the system keeps it: the thread description on Windows (read
// through the call looked up at run time, as the program looks up the setting one), the
// pthread name elsewhere.
std::string is_parcacigi_adi() {
#ifdef _WIN32
  using Islev = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto oku = reinterpret_cast<Islev>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (oku == nullptr) return "";
  PWSTR genis = nullptr;
  if (FAILED(oku(GetCurrentThread(), &genis))) return "";
  const std::string ad = std::filesystem::path(genis).string();
  LocalFree(genis);
  return ad;
#else
  char b[32] = {};
  pthread_getname_np(pthread_self(), b, sizeof b);
  return b;
#endif
}

TEST(IsParcacigi, KatilBitinceBirlesirAdiniTasir) {
  std::string ad;
  IsParcacigi t("dizin", [&] { ad = is_parcacigi_adi(); });
  EXPECT_TRUE(t.katil(10s));
  EXPECT_TRUE(t.bitti());
  EXPECT_EQ(ad, "dizin");
}

TEST(IsParcacigi, SinirGecinceBirakirIsSurerSonraBiter) {
  auto kapi = std::make_shared<Kapi>();
  auto bitti = std::make_shared<std::atomic<bool>>(false);
  const int once = canli_sayisi();
  {
    IsParcacigi t("uzun", [kapi, bitti] {
      kapi->bekle();
      bitti->store(true);
    });
    EXPECT_FALSE(t.katil(20ms));
    EXPECT_FALSE(t.bitti());
    EXPECT_EQ(canli_sayisi(), once + 1);
    kapi->ac();
    // A later wait sees the done mark of the detached thread.
    EXPECT_TRUE(t.katil(10s));
  }
  EXPECT_TRUE(bitti->load());
  for (int i = 0; i < 1000 && canli_sayisi() != once; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(canli_sayisi(), once);
}

TEST(IsParcacigi, SahibiGidinceIsSurer) {
  auto kapi = std::make_shared<Kapi>();
  auto bitti = std::make_shared<std::atomic<bool>>(false);
  {
    IsParcacigi t("uzun", [kapi, bitti] {
      kapi->bekle();
      bitti->store(true);
    });
  }
  kapi->ac();
  for (int i = 0; i < 5000 && !bitti->load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(bitti->load());
}

TEST(IsParcacigi, FirlatanGovdeBitisIsaretiniKoyar) {
  IsParcacigi t("hata", [] { throw std::runtime_error("gizli"); });
  EXPECT_TRUE(t.katil(10s));
}

// Writes a file when destroyed: shows whether the process ran its static destructors.
struct Isaretci {
  std::filesystem::path yol;
  ~Isaretci() { std::ofstream(yol) << "yikildi"; }
};

// The parent's process number, which names the marks. On Windows a death test's child is a new
// process that runs the test body again: the parent hands its number over in the environment.
std::string ana_surec_no() {
#ifdef _WIN32
  if (!GTEST_FLAG_GET(internal_run_death_test).empty())
    if (const char* no = std::getenv("ORVANTIS_ANA_SUREC")) return no;
  const std::string no = std::to_string(::getpid());
  _putenv_s("ORVANTIS_ANA_SUREC", no.c_str());
  return no;
#else
  return std::to_string(::getpid());
#endif
}

TEST(IsParcacigiDeathTest, CikisCanliIsParcacigiVarkenStatikYikicilariAtlar) {
  // The forked child inherits the count: start from no live thread.
  for (int i = 0; i < 5000 && canli_sayisi() != 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(canli_sayisi(), 0);
  const auto klasor = std::filesystem::temp_directory_path();
  const auto canliyken = klasor / ("orvantis_cikis_canli_" + ana_surec_no());
  const auto bosken = klasor / ("orvantis_cikis_bos_" + ana_surec_no());
  EXPECT_EXIT(
      {
        static Isaretci isaret{canliyken};
        auto kapi = std::make_shared<Kapi>();
        new IsParcacigi("gec", [kapi] { kapi->bekle(); });
        std::exit(cikis(3) + 100);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_FALSE(std::filesystem::exists(canliyken));
  // With no live thread the code comes back and the normal exit destroys the statics.
  EXPECT_EXIT(
      {
        static Isaretci isaret{bosken};
        IsParcacigi t("kisa", [] {});
        t.katil(10s);
        std::exit(cikis(4));
      },
      ::testing::ExitedWithCode(4), "");
  EXPECT_TRUE(std::filesystem::exists(bosken));
  std::error_code e;
  std::filesystem::remove(canliyken, e);
  std::filesystem::remove(bosken, e);
}

TEST(Kuyruk, IkiIsParcacigiArasindaSirayiKorur) {
  Kuyruk<int> q;
  std::vector<int> alinan;
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) alinan.push_back(q.al());
  });
  for (int i = 0; i < 1000; ++i) q.ekle(i);
  t.join();
  ASSERT_EQ(alinan.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(alinan[static_cast<std::size_t>(i)], i);
}

// A worker with a closed flag of its own; the jobs write what they saw into `gunluk`.
struct IsciDuzeni {
  std::shared_ptr<std::atomic<bool>> kapali = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> cikti{false};
  Isci isci{"isci", kapali, [this] { cikti = true; }};
  std::mutex m;
  std::vector<std::string> gunluk;
  void yaz(std::string s) {
    std::lock_guard k(m);
    gunluk.push_back(std::move(s));
  }
  ~IsciDuzeni() {
    isci.durdur();
    isci.katil(10s);
  }
};

TEST(Isci, IsleriSirayladirBosIptalSonrakiniDurdurmaz) {
  IsciDuzeni d;
  EXPECT_FALSE(d.isci.basladi());
  d.isci.iptal_et();  // nothing runs: dropped
  for (const char* ad : {"a", "b", "c"})
    d.isci.ekle({ad, [&d, ad](const iptal::Bayrak& b) { d.yaz(std::string(ad) + (b.kalkti() ? "!" : "")); }});
  d.isci.durdur();
  EXPECT_TRUE(d.isci.katil(10s));
  EXPECT_TRUE(d.cikti);
  EXPECT_EQ(d.gunluk, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Isci, IptalYalnizCalisaniDurdururFirlatanIsIsciyiBitirmez) {
  IsciDuzeni d;
  auto kapi = std::make_shared<Kapi>();
  d.isci.ekle({"uzun", [&, kapi](const iptal::Bayrak& b) {
                 kapi->bekle();
                 d.yaz(b.kalkti() ? "uzun iptal" : "uzun");
                 throw std::runtime_error("x");
               }});
  d.isci.ekle({"sonraki", [&](const iptal::Bayrak& b) { d.yaz(b.kalkti() ? "sonraki iptal" : "sonraki"); }});
  while (d.isci.calisan() != std::optional<std::string>("uzun")) std::this_thread::sleep_for(1ms);
  d.isci.iptal_et();
  kapi->ac();
  d.isci.durdur();
  EXPECT_TRUE(d.isci.katil(10s));
  EXPECT_EQ(d.gunluk, (std::vector<std::string>{"uzun iptal", "sonraki"}));
  EXPECT_EQ(d.isci.calisan(), std::nullopt);
}

TEST(Isci, KapalidanSonraKuyruktakiIsCalismaz) {
  IsciDuzeni d;
  auto kapi = std::make_shared<Kapi>();
  d.isci.ekle({"uzun", [&, kapi](const iptal::Bayrak& b) {
                 kapi->bekle();
                 d.yaz(b.kalkti() ? "uzun iptal" : "uzun");
               }});
  d.isci.ekle({"bekleyen", [&](const iptal::Bayrak&) { d.yaz("bekleyen"); }});
  while (!d.isci.calisan()) std::this_thread::sleep_for(1ms);
  d.kapali->store(true);
  d.isci.iptal_et();
  kapi->ac();
  d.isci.durdur();
  EXPECT_TRUE(d.isci.katil(10s));
  EXPECT_EQ(d.gunluk, (std::vector<std::string>{"uzun iptal"}));
}

// A fake clock: time moves only by the sleeps and by what the test does between them.
struct SahteSaat {
  std::shared_ptr<std::int64_t> t = std::make_shared<std::int64_t>(1'000'000'000);
  std::function<void(std::int64_t)> uyurken;  // runs at every sleep with the sleep's count
  std::shared_ptr<int> uyku = std::make_shared<int>(0);
  Saat saat() {
    return {[t = t] { return *t; },
            [this](Sure s) {
              *t += s.count();
              ++*uyku;
              if (uyurken) uyurken(*uyku);
            }};
  }
};

TEST(Nabiz, Bekleme) {
  using std::chrono::milliseconds;
  struct Durum {
    const char* ad;
    std::int64_t yas_ms;  // age of the stamp when the worker calls
    int beklenen;         // sleeps
  };
  for (const Durum& d :
       {Durum{"taze", 0, 0}, Durum{"49 ms", 49, 0}, Durum{"tam 50 ms", 50, 25}, Durum{"bir saniye", 1000, 25}}) {
    SahteSaat s;
    Nabiz n(s.saat());
    *s.t += milliseconds(d.yas_ms).count() * 1'000'000;
    std::atomic<bool> kapali{false};
    EXPECT_EQ(n.nefes(kapali), d.beklenen) << d.ad;
    EXPECT_EQ(*s.uyku, d.beklenen) << d.ad;
  }
}

TEST(Nabiz, YeniVurusVeKapanisBeklemeyiKeser) {
  {
    SahteSaat s;
    Nabiz n(s.saat());
    *s.t += 200'000'000;
    s.uyurken = [&](std::int64_t k) {
      if (k == 3) n.vur();
    };
    std::atomic<bool> kapali{false};
    EXPECT_EQ(n.nefes(kapali), 3);
  }
  {
    SahteSaat s;
    Nabiz n(s.saat());
    *s.t += 200'000'000;
    std::atomic<bool> kapali{false};
    s.uyurken = [&](std::int64_t k) {
      if (k == 2) kapali = true;
    };
    EXPECT_EQ(n.nefes(kapali), 2);
    EXPECT_EQ(n.nefes(kapali), 0);
  }
}

TEST(Seyreltici, IlkiOnuncuSaniyedeBiriVeSonuGecer) {
  std::int64_t t = 5'000'000'000;
  Seyreltici s([&] { return t; });
  struct Adim {
    std::int64_t ilerle_ms;
    std::int64_t yapilan;
    bool gecer;
  };
  const std::int64_t toplam = 1000;
  for (const Adim& a : {Adim{0, 10, true}, Adim{50, 20, false}, Adim{49, 30, false}, Adim{1, 40, true},
                        Adim{99, 50, false}, Adim{1, 1000, true}}) {
    t += a.ilerle_ms * 1'000'000;
    EXPECT_EQ(s.gecsin_mi(a.yapilan, toplam), a.gecer) << a.yapilan;
  }
}

TEST(Platform, KisaUyuEnAzIstenenKadarUyur) {
  const auto bas = std::chrono::steady_clock::now();
  platform::kisa_uyu(4ms);
  EXPECT_GE(std::chrono::steady_clock::now() - bas, 4ms);
}

}  // namespace
}  // namespace orvantis::is_parcacigi
