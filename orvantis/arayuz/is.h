#pragma once
// The interface's one way to run work in the background and get its outcome back: the work is
// a function of the engine, its outcome its typed result or one typed error (is_sonucu), handed
// to a callback on the receiver's thread, the interface thread. Every thread the windows start
// for a job of their own is started here.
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
#include <string>
#include <utility>

#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/is_sonucu.h"

namespace orvantis::is {

// Hands functions from any thread to the thread of a receiver, while the gate is open.
class Kapi {
 public:
  explicit Kapi(QObject* alici) : alici_(alici) {}
  // Posts `f` to run on the receiver's thread; dropped when the gate is closed, and by Qt when
  // the receiver is gone before it runs.
  void gonder(std::function<void()> f) {
    std::lock_guard k(m_);
    if (alici_) QMetaObject::invokeMethod(alici_.data(), std::move(f), Qt::QueuedConnection);
  }
  // Closes the gate; waits for a post under way.
  void kapat() {
    std::lock_guard k(m_);
    alici_ = nullptr;
  }

 private:
  std::mutex m_;
  QPointer<QObject> alici_;
};

using Ilerleme = std::function<void(double yuzde)>;
using Iptal = std::function<bool()>;

// One job on a thread of its own named `ad`, which also opens its log lines ("birlestirme",
// "sql_disari"). islev(ilerleme, iptal) runs once: ilerleme(percent) raises the job's progress
// (it never goes down), iptal() answers true once iptal_et() was called. Its result or error
// reaches `bitti` on the receiver's thread exactly once, unless the job was destroyed first.
template <class T>
class Is {
 public:
  using Islev = std::function<T(const Ilerleme& ilerleme, const Iptal& iptal)>;
  using Bitti = std::function<void(is_sonucu::Sonuc<T> sonuc)>;

  Is(std::string ad, Islev islev, QObject* alici, Bitti bitti)
      : ad_(std::move(ad)), o_(std::make_shared<Ortak>(alici)) {
    o_->islev = std::move(islev);
    o_->bitti = std::move(bitti);
    o_->gunluk = is_sonucu::ayri_is(ad_);
  }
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
  void iptal_et() { o_->iptal.store(true); }
  // Waits at most `sinir` for the thread to end; true when it has ended or never started.
  bool bekle(std::chrono::milliseconds sinir) { return !is_ || is_->katil(sinir); }
  bool bitti_mi() const { return !is_ || is_->bitti(); }
  // Progress in percent: 0 at first, never going down.
  double yuzde() const { return o_->yuzde.load(); }
  const std::string& ad() const { return ad_; }

 private:
  struct Ortak {
    explicit Ortak(QObject* alici) : kapi(alici) {}
    Kapi kapi;
    Islev islev;
    Bitti bitti;
    is_sonucu::Gunluk gunluk;
    std::atomic<bool> iptal{false};
    std::atomic<double> yuzde{0.0};

    void calis() {
      const Ilerleme ilerleme = [this](double y) {
        double eski = yuzde.load();
        while (y > eski && !yuzde.compare_exchange_weak(eski, y)) {
        }
      };
      const Iptal iptal_mi = [this] { return iptal.load(); };
      auto sonuc = is_sonucu::calistir(gunluk, [&] { return islev(ilerleme, iptal_mi); });
      // What the function held goes with it, before the owner can see the thread end.
      islev = nullptr;
      kapi.gonder([b = bitti, s = std::move(sonuc)]() mutable { b(std::move(s)); });
    }
  };
  std::string ad_;
  std::shared_ptr<Ortak> o_;
  std::unique_ptr<is_parcacigi::IsParcacigi> is_;
};

}  // namespace orvantis::is
