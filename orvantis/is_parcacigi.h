#pragma once
// The background threads of the program and what they share, without Qt: a thread that can be
// waited for with a time limit and then left to run, a FIFO queue, the job worker's loop, and the pacing of workers against the interface
// thread's heartbeat.
//
// Lifetime: a thread that outlives its owner's wait must never touch what the owner frees. Every
// object here keeps the state that its thread uses in a shared block that the thread co-owns, so
// the owner may be destroyed while the thread runs on. An owner's own state reached by a thread
// body must be shared the same way.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "orvantis/cekirdek/iptal.h"

namespace orvantis::is_parcacigi {

using Sure = std::chrono::nanoseconds;

// Threads that have started and not yet finished their body, over the whole process.
int canli_sayisi();

// The entry function's way out with `kod`. While a thread started here is still alive, the
// process ends at once (output flushed) without static destructors, which would free what the
// late thread still uses; otherwise `kod` comes back for the entry function to return.
int cikis(int kod);

// One background thread. The body runs under the thread's name and inside a catch-all that logs
// "thread istisnasi %s"; then it marks itself done. katil() waits for the mark at most a given
// time: done, the thread is joined; not done, it is detached and runs on by itself. A destroyed
// object whose thread still runs detaches it, so a thread never ends the process.
class IsParcacigi {
 public:
  IsParcacigi(std::string ad, std::function<void()> govde);
  ~IsParcacigi();
  IsParcacigi(const IsParcacigi&) = delete;
  IsParcacigi& operator=(const IsParcacigi&) = delete;

  // True when the body has finished (the thread is then joined or about to end by itself).
  // False when `sinir` passed first: the thread is detached and keeps running; a later call
  // waits on its done mark again.
  bool katil(Sure sinir);
  bool bitti() const;
  const std::string& ad() const { return ad_; }

 private:
  struct Durum;
  std::string ad_;
  std::shared_ptr<Durum> durum_;
  std::thread t_;
};

// An unbounded FIFO queue for several threads: al() waits while it is empty.
template <class T>
class Kuyruk {
 public:
  void ekle(T oge) {
    {
      std::lock_guard k(m_);
      q_.push_back(std::move(oge));
    }
    cv_.notify_one();
  }
  T al() {
    std::unique_lock k(m_);
    cv_.wait(k, [&] { return !q_.empty(); });
    T oge = std::move(q_.front());
    q_.pop_front();
    return oge;
  }
  std::size_t boyut() const {
    std::lock_guard k(m_);
    return q_.size();
  }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<T> q_;
};

// One task of a worker: its name and its work, which gets the task's own cancel flag.
struct Gorev {
  std::string ad;
  std::function<void(const iptal::Bayrak& iptal)> islev;
};

// A job worker: one thread, created by the first job, that runs the queued jobs one at a time in
// queue order until it takes the stop marker.
//
// States: no thread (before the first ekle); idle (waiting on the empty queue, calisan() none);
// running a job (calisan() its name, the job's flag installed as the current one); ended (took
// the stop marker). Once the shared closed flag is set, every job still taken is dropped without
// running, so nothing queued before a close runs after it. A cancel reaches the running job
// only: asked while idle it is dropped, and each job starts with a fresh flag.
class Isci {
 public:
  // `ad` names the thread; `kapali` is the owner's closed flag, read before each job; `cikis`,
  // when given, runs on the worker thread as it ends (after the stop marker).
  Isci(std::string ad, std::shared_ptr<const std::atomic<bool>> kapali, std::function<void()> cikis = {});
  ~Isci();
  Isci(const Isci&) = delete;
  Isci& operator=(const Isci&) = delete;

  // Queues a job; creates and starts the thread on the first call.
  void ekle(Gorev gorev);
  // Cancels the running job, if any.
  void iptal_et();
  // The running job's name; none while idle.
  std::optional<std::string> calisan() const;
  bool basladi() const { return is_ != nullptr; }
  // Queues the stop marker behind the waiting jobs.
  void durdur();
  // See IsParcacigi::katil; true at once when no thread was ever made.
  bool katil(Sure sinir);

 private:
  struct Durum;
  std::string ad_;
  std::shared_ptr<Durum> durum_;
  std::unique_ptr<IsParcacigi> is_;
};

// A monotonic clock in nanoseconds and a sleep, replaceable in tests.
struct Saat {
  std::function<std::int64_t()> simdi;
  std::function<void(Sure)> uyu;
  // steady_clock and platform::kisa_uyu.
  static Saat gercek();
};

// Pacing of workers against the interface thread. The interface thread stamps the heartbeat
// every 20 ms (vur); a worker calls nefes() at every chunk of its work: while the stamp is at
// least `GECIKME` old it sleeps `ADIM` at a time, at most `EN_COK` times, testing the closed flag
// before each sleep, so a closing owner is never held up.
class Nabiz {
 public:
  static constexpr Sure GECIKME = std::chrono::milliseconds(50);
  static constexpr Sure ADIM = std::chrono::milliseconds(4);
  static constexpr int EN_COK = 25;

  explicit Nabiz(Saat saat = Saat::gercek());
  void vur();
  // Sleeps taken (0 when the heartbeat was fresh or the owner closing).
  int nefes(const std::atomic<bool>& kapali) const;
  std::int64_t son_ns() const { return son_.load(std::memory_order_acquire); }

 private:
  Saat saat_;
  std::atomic<std::int64_t> son_;
};

// Throttle of a progress signal: the first call passes, then one call per `ARALIK`, and always
// the call that reaches the end. One per pass; used by one thread.
class Seyreltici {
 public:
  static constexpr Sure ARALIK = std::chrono::milliseconds(100);
  explicit Seyreltici(std::function<std::int64_t()> simdi = Saat::gercek().simdi) : simdi_(std::move(simdi)) {}
  bool gecsin_mi(std::int64_t yapilan, std::int64_t toplam);

 private:
  std::function<std::int64_t()> simdi_;
  std::optional<std::int64_t> son_;
};

}  // namespace orvantis::is_parcacigi
