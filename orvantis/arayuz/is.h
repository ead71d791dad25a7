#pragma once
// The interface's one way to run work in the background and get its outcome back: the work is
// a function of the engine, its outcome its typed result or one typed error (is_sonucu), handed
// to a callback on the receiver's thread, the interface thread. Every thread of the interface is
// started here: a window's job of its own and a document's index pass and searches (Is), and a
// document's worker (Sira).
//
// Lifetime: the thread co-owns what it uses; destroying the job (its window closing) while the
// thread runs lets the thread finish alone and drops its outcome. Delivery goes through a gate
// that the owner closes: once kapat() has returned, nothing more reaches the receiver.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "orvantis/cekirdek/iptal.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/is_sonucu.h"

namespace orvantis::is {

// Hands functions from any thread to the thread of a receiver, while the gate is open. A gate
// may stand behind another: what it sends passes both, so closing the outer one (a document's)
// stops everything sent through the inner ones too (its jobs'), and closing an inner one stops
// only what went through it.
class Kapi {
 public:
  explicit Kapi(QObject* alici) : d_(std::make_shared<Durum>()), alici_(alici) {}
  explicit Kapi(std::shared_ptr<Kapi> ust) : d_(std::make_shared<Durum>()), ust_(std::move(ust)) {}
  Kapi(const Kapi&) = delete;
  Kapi& operator=(const Kapi&) = delete;

  // Posts `f` to run on the receiver's thread. Dropped when the gate is closed, when it closes
  // before `f` gets there, and by Qt when the receiver is gone.
  void gonder(std::function<void()> f) {
    std::lock_guard k(d_->m);
    if (!d_->acik.load()) return;
    std::function<void()> g = [d = d_, f = std::move(f)] {
      if (d->acik.load()) f();
    };
    if (ust_)
      ust_->gonder(std::move(g));
    else if (alici_)
      QMetaObject::invokeMethod(alici_.data(), std::move(g), Qt::QueuedConnection);
  }
  // Closes the gate, on the receiver's thread; waits for a post under way. Once it has returned
  // nothing sent through the gate runs, also what was posted before.
  void kapat() {
    std::lock_guard k(d_->m);
    d_->acik.store(false);
  }

 private:
  struct Durum {
    std::mutex m;
    std::atomic<bool> acik{true};
  };
  std::shared_ptr<Durum> d_;
  QPointer<QObject> alici_;
  std::shared_ptr<Kapi> ust_;
};

using iptal::Ilerleme;
using iptal::Iptal;

namespace ic {
// Runs a job's function once, lets go of what it held, and posts its result or error to
// `bitti` through `kapi`.
template <class T, class Islev, class... A>
void calistir(Kapi& kapi, const is_sonucu::Gunluk& gunluk, Islev& islev,
              const std::function<void(is_sonucu::Sonuc<T>)>& bitti, const A&... arg) {
  auto sonuc = is_sonucu::calistir(gunluk, [&] { return islev(arg...); });
  // Before the outcome can be seen: an owner that has it may free what the function shared.
  islev = nullptr;
  kapi.gonder([b = bitti, s = std::move(sonuc)]() mutable { b(std::move(s)); });
}
}  // namespace ic

// One job on a thread of its own named `ad`, which also opens its log lines ("birlestirme",
// "sql_disari"). islev(ilerleme, iptal) runs once: ilerleme(done, whole) raises the job's
// percentage (it never goes down; a whole of 0 counts as finished), iptal() answers true once
// iptal_et() was called, also before baslat().
// Its result or error reaches `bitti` on the receiver's thread exactly once, unless the job was
// destroyed first or the gate it stands behind was closed.
template <class T>
class Is {
 public:
  using Islev = std::function<T(const Ilerleme& ilerleme, const Iptal& iptal)>;
  using Bitti = std::function<void(is_sonucu::Sonuc<T> sonuc)>;

  Is(std::string ad, Islev islev, QObject* alici, Bitti bitti)
      : Is(std::move(ad), std::make_shared<Ortak>(alici), std::move(islev), std::move(bitti)) {}
  // A job whose outcome goes through the owner's gate `ust`.
  Is(std::string ad, Islev islev, std::shared_ptr<Kapi> ust, Bitti bitti)
      : Is(std::move(ad), std::make_shared<Ortak>(std::move(ust)), std::move(islev), std::move(bitti)) {}
  ~Is() { o_->kapi.kapat(); }
  Is(const Is&) = delete;
  Is& operator=(const Is&) = delete;

  // Unexpected errors go to the process's handler of thread errors instead of a log line of
  // the job's own (still reported as "diger"). Before baslat().
  void beklenmeyeni_threade_birak() { o_->gunluk.beklenmeyen.clear(); }
  // Starts the thread; a second call is ignored.
  void baslat() {
    if (is_) return;
    is_ = std::make_unique<is_parcacigi::IsParcacigi>(ad_, [o = o_] { o->calis(); });
  }
  void iptal_et() { o_->iptal.kaldir(); }
  bool iptal_istendi() const { return o_->iptal.kalkti(); }
  // Waits at most `sinir` for the thread to end; true when it has ended or never started.
  bool bekle(std::chrono::milliseconds sinir) { return !is_ || is_->katil(sinir); }
  bool bitti_mi() const { return !is_ || is_->bitti(); }
  // Progress in percent: 0 at first, never going down.
  double yuzde() const { return o_->yuzde.load(); }
  const std::string& ad() const { return ad_; }

 private:
  struct Ortak {
    template <class A>
    explicit Ortak(A&& alici_ya_da_ust) : kapi(std::forward<A>(alici_ya_da_ust)) {}
    Kapi kapi;
    Islev islev;
    Bitti bitti;
    is_sonucu::Gunluk gunluk;
    iptal::Bayrak iptal;
    std::atomic<double> yuzde{0.0};

    void calis() {
      const Ilerleme ilerleme = [this](std::int64_t yapilan, std::int64_t toplam) {
        const double y =
            toplam > 0 ? 100.0 * static_cast<double>(yapilan) / static_cast<double>(toplam) : 100.0;
        double eski = yuzde.load();
        while (y > eski && !yuzde.compare_exchange_weak(eski, y)) {
        }
      };
      ic::calistir(kapi, gunluk, islev, bitti, ilerleme, iptal.iptal());
    }
  };
  Is(std::string ad, std::shared_ptr<Ortak> o, Islev islev, Bitti bitti) : ad_(std::move(ad)), o_(std::move(o)) {
    o_->islev = std::move(islev);
    o_->bitti = std::move(bitti);
    o_->gunluk = is_sonucu::ayri_is(ad_);
  }

  std::string ad_;
  std::shared_ptr<Ortak> o_;
  std::unique_ptr<is_parcacigi::IsParcacigi> is_;
};

// A queue of jobs run one at a time in queue order on one thread named `ad`, made by the first
// job: a document's worker. Each job is an engine function whose result or error reaches the
// job's own callback on the receiver's thread through the queue's gate, as with Is; its name
// marks it as the running job and opens its log lines (is_sonucu::belge_isi). A cancel reaches
// the running job only and every job starts uncancelled. Once the owner's closed flag is set,
// every job still queued is dropped without running; the owner closes the gate with it, so
// nothing of a job reaches it after that.
template <class T>
class Sira {
 public:
  using Islev = std::function<T(const Iptal& iptal)>;
  using Bitti = std::function<void(is_sonucu::Sonuc<T> sonuc)>;

  // `cikis`, when given, runs on the thread as it ends (after durdur()).
  Sira(std::string ad, std::shared_ptr<Kapi> kapi, std::shared_ptr<const std::atomic<bool>> kapali,
       std::function<void()> cikis = {})
      : kapi_(std::move(kapi)), isci_(std::move(ad), std::move(kapali), std::move(cikis)) {}
  Sira(const Sira&) = delete;
  Sira& operator=(const Sira&) = delete;

  void ekle(std::string ad, Islev islev, Bitti bitti) {
    auto gunluk = is_sonucu::belge_isi(ad);
    isci_.ekle({std::move(ad), [kapi = kapi_, gunluk = std::move(gunluk), islev = std::move(islev),
                                bitti = std::move(bitti)](const iptal::Bayrak& bayrak) mutable {
                  ic::calistir(*kapi, gunluk, islev, bitti, bayrak.iptal());
                }});
  }
  // Cancels the running job, if any.
  void iptal_et() { isci_.iptal_et(); }
  // The running job's name; none while idle.
  std::optional<std::string> calisan() const { return isci_.calisan(); }
  bool basladi() const { return isci_.basladi(); }
  // Lets the thread end behind the queued jobs.
  void durdur() { isci_.durdur(); }
  // Waits at most `sinir` for the thread to end; true when it has ended or never started.
  bool bekle(std::chrono::milliseconds sinir) { return isci_.katil(sinir); }

 private:
  std::shared_ptr<Kapi> kapi_;
  is_parcacigi::Isci isci_;
};

}  // namespace orvantis::is
