/*
 * Runs the program's background threads: IsParcacigi starts a counted thread that runs its body
 * under the log's catch-all and then sets a done mark behind a mutex, which katil() and the
 * destructor use to choose between joining and detaching. Isci creates one such thread on its
 * first job; the thread drains a shared Kuyruk until it takes the empty marker. The process-wide
 * canli count lets cikis() end the process without static destructors while any of these threads
 * is alive. Nabiz and Seyreltici pace and throttle workers by the nanosecond count of a
 * replaceable Saat.
 */
#include "orvantis/is_parcacigi.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"

namespace orvantis::is_parcacigi {

namespace {
// Raised before the thread object exists and lowered as the body's very last step, after the done
// mark, so a thread is never running uncounted.
std::atomic<int> canli{0};
}  // namespace

int canli_sayisi() { return canli.load(); }

int cikis(int kod) {
  if (canli_sayisi() > 0) {
    std::fflush(nullptr);
    // _Exit skips static destructors and atexit handlers; fflush(nullptr) first pushes out every C
    // stream's buffered output.
    std::_Exit(kod);
  }
  return kod;
}

struct IsParcacigi::Durum {
  std::mutex m;
  std::condition_variable cv;
  bool bitti = false;
};

IsParcacigi::IsParcacigi(std::string ad, std::function<void()> govde)
    : ad_(std::move(ad)), durum_(std::make_shared<Durum>()) {
  canli.fetch_add(1);
  try {
    t_ = std::thread([ad = ad_, durum = durum_, govde = std::move(govde)]() mutable {
      platform::is_parcacigi_adlandir(ad);
      gunluk::korumali(govde);
      // The body's captures go before the mark: an owner that saw the mark may free what they share.
      govde = nullptr;
      {
        std::lock_guard k(durum->m);
        durum->bitti = true;
      }
      durum->cv.notify_all();
      canli.fetch_sub(1);
    });
  } catch (...) {
    // std::thread can throw when no thread can be made; the count is undone so cikis() does not
    // treat a never-started thread as alive.
    canli.fetch_sub(1);
    throw;
  }
}

IsParcacigi::~IsParcacigi() {
  if (!t_.joinable()) return;
  if (bitti())
    t_.join();
  else
    t_.detach();
}

bool IsParcacigi::bitti() const {
  std::lock_guard k(durum_->m);
  return durum_->bitti;
}

bool IsParcacigi::katil(Sure sinir) {
  bool tamam;
  {
    std::unique_lock k(durum_->m);
    // wait_for with a predicate returns the predicate's value, so a mark set right at the limit
    // still counts as done and the thread is joined.
    tamam = durum_->cv.wait_for(k, sinir, [&] { return durum_->bitti; });
  }
  if (t_.joinable()) {
    if (tamam)
      t_.join();
    else
      t_.detach();
  }
  return tamam;
}

struct Isci::Durum {
  std::shared_ptr<const std::atomic<bool>> kapali;
  std::function<void()> cikis;
  Kuyruk<std::optional<Gorev>> kuyruk;
  mutable std::mutex m;  // guards the two fields below
  std::optional<std::string> calisan;
  std::optional<iptal::Bayrak> bayrak;

  void calis() {
    for (;;) {
      std::optional<Gorev> is = kuyruk.al();
      if (!is) break;
      // The job is dropped, but the loop goes on, so the stop marker is still taken and the cikis
      // callback still runs.
      if (kapali && kapali->load(std::memory_order_acquire)) continue;
      iptal::Bayrak bayrak_;
      {
        std::lock_guard k(m);
        calisan = is->ad;
        // Installed under m, so iptal_et() sees either no flag or this job's flag.
        bayrak = bayrak_;
      }
      try {
        is->islev(bayrak_);
      } catch (...) {
        // A job reports its own failures; anything that still escapes must not end the worker.
        gunluk::thread_istisnasi();
      }
      // Cleared after the job, so a cancel that arrives later is dropped.
      std::lock_guard k(m);
      calisan.reset();
      bayrak.reset();
    }
    if (cikis) cikis();
  }
};

Isci::Isci(std::string ad, std::shared_ptr<const std::atomic<bool>> kapali, std::function<void()> cikis)
    : ad_(std::move(ad)), durum_(std::make_shared<Durum>()) {
  durum_->kapali = std::move(kapali);
  durum_->cikis = std::move(cikis);
}

Isci::~Isci() = default;

void Isci::ekle(Gorev is) {
  // The body captures the shared Durum, not this, so the queue and its flags outlive a destroyed
  // Isci.
  if (!is_) is_ = std::make_unique<IsParcacigi>(ad_, [d = durum_] { d->calis(); });
  durum_->kuyruk.ekle(std::move(is));
}

void Isci::iptal_et() {
  std::lock_guard k(durum_->m);
  if (durum_->bayrak) durum_->bayrak->kaldir();
}

std::optional<std::string> Isci::calisan() const {
  std::lock_guard k(durum_->m);
  return durum_->calisan;
}

void Isci::durdur() {
  if (is_) durum_->kuyruk.ekle(std::nullopt);
}

bool Isci::katil(Sure sinir) { return is_ ? is_->katil(sinir) : true; }

Saat Saat::gercek() {
  return {[] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<Sure>(std::chrono::steady_clock::now().time_since_epoch()).count());
          },
          [](Sure s) { platform::kisa_uyu(s); }};
}

Nabiz::Nabiz(Saat saat) : saat_(std::move(saat)), son_(saat_.simdi()) {}

void Nabiz::vur() { son_.store(saat_.simdi(), std::memory_order_release); }

int Nabiz::nefes(const std::atomic<bool>& kapali) const {
  int uyku = 0;
  while (uyku < EN_COK) {
    if (kapali.load(std::memory_order_acquire)) break;
    // Stamp 30 ms old: 30e6 < 50e6 ns, so no sleep. Stamp 60 ms old: sleep 4 ms and test again, at
    // most 25 sleeps (100 ms).
    if (saat_.simdi() - son_.load(std::memory_order_acquire) < GECIKME.count()) break;
    saat_.uyu(ADIM);
    ++uyku;
  }
  return uyku;
}

bool Seyreltici::gecsin_mi(std::int64_t yapilan, std::int64_t toplam) {
  const std::int64_t t = simdi_();
  // With calls at 0, 40 and 120 ms before the end: pass, refuse, pass. A call with yapilan equal
  // to toplam always passes.
  if (son_ && t - *son_ < ARALIK.count() && yapilan < toplam) return false;
  son_ = t;
  return true;
}

}  // namespace orvantis::is_parcacigi
