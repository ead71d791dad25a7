/*
 * Runs an ArkaPlanIsi's job function on its own thread and turns its outcome into one bitti or
 * hata signal. Object and thread share an Ortak: the thread lambda holds its own shared_ptr copy,
 * so the job may outlive the object. Every emission goes through yay, which takes yayin_kilidi and
 * checks sahip. The destructor clears sahip under the same lock, so once it returns no signal
 * reaches the destroyed object. Exceptions become error codes and are logged under the job's name.
 */
#include "orvantis/arayuz/arka_plan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "orvantis/gunluk.h"
#include "orvantis/is_parcacigi.h"
#include "orvantis/sistem/disari.h"

namespace orvantis::arka_plan {

// What the job thread shares with the object; the thread holds it, so the object may go first.
struct ArkaPlanIsi::Ortak {
  Islev islev;
  std::string ad;
  std::atomic<bool> iptal{false};
  std::atomic<double> yuzde{0.0};
  std::mutex yayin_kilidi;  // emission happens under it, only while the object lives
  ArkaPlanIsi* sahip = nullptr;

  template <class F>
  void yay(F&& f) {
    std::lock_guard k(yayin_kilidi);
    if (sahip) f(sahip);
  }

  // The compare-and-swap loop only ever raises the value; if another thread stores first, eski is
  // reloaded and the loop ends once y is no longer above it. For example, with 40 stored, 30
  // changes nothing and 55 stores 55.
  void ilerle(double y) {
    double eski = yuzde.load();
    while (y > eski && !yuzde.compare_exchange_weak(eski, y)) {
    }
  }

  void calis() {
    const Ilerleme ilerleme = [this](double y) { ilerle(y); };
    const Iptal iptal_mi = [this] { return iptal.load(); };
    try {
      QVariant sonuc = islev(ilerleme, iptal_mi);
      yay([&](ArkaPlanIsi* s) { emit s->bitti(sonuc); });
    } catch (const disari::DisariHatasi& e) {
      gunluk::get().warning("%s yapilamadi kod=%s", ad, e.kod());
      yay([&](ArkaPlanIsi* s) { emit s->hata(QString::fromStdString(e.kod()), QString::fromStdString(e.ayrinti())); });
    } catch (const std::system_error& e) {
      gunluk::get().warning("%s yapilamadi errno=%s", ad, e.code().value());
      yay([&](ArkaPlanIsi* s) { emit s->hata(QStringLiteral("yazilamadi"), QString()); });
    } catch (...) {
      gunluk::get().error("%s beklenmeyen tur=%s", ad, gunluk::tur_adi(std::current_exception()));
      yay([&](ArkaPlanIsi* s) { emit s->hata(QStringLiteral("diger"), QString()); });
    }
  }
};

ArkaPlanIsi::ArkaPlanIsi(Islev islev, std::string ad, QObject* ebeveyn)
    : QObject(ebeveyn), ad_(std::move(ad)), o_(std::make_shared<Ortak>()) {
  o_->islev = std::move(islev);
  o_->ad = ad_;
  o_->sahip = this;
}

ArkaPlanIsi::~ArkaPlanIsi() {
  std::lock_guard k(o_->yayin_kilidi);
  o_->sahip = nullptr;
}

void ArkaPlanIsi::baslat() {
  // A second call returns here, and the thread lambda copies o_ so the Ortak stays alive for the
  // whole run.
  if (is_) return;
  is_ = std::make_unique<is_parcacigi::IsParcacigi>(ad_, [o = o_] { o->calis(); });
}

void ArkaPlanIsi::iptal_et() { o_->iptal.store(true); }

void ArkaPlanIsi::bekle(double sure) {
  if (!is_) return;
  // A negative wait is clamped to zero before the double seconds are converted to the thread's
  // Sure.
  is_->katil(std::chrono::duration_cast<is_parcacigi::Sure>(std::chrono::duration<double>(std::max(0.0, sure))));
}

double ArkaPlanIsi::yuzde() const { return o_->yuzde.load(); }

}  // namespace orvantis::arka_plan
