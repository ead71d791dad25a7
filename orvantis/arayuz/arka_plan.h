#pragma once
// A long job bound to no open document (a merge, the export of an SQL result), run on a thread
// of its own. The job function gets a progress callback and a cancel test; the outcome comes
// back to the interface thread as exactly one queued signal, bitti or hata. The progress is a
// number the owner polls; it only goes up.
//
// Lifetime: the thread co-owns the state it uses; destroying the object (its owner window
// closing) while the job runs lets the job finish in the background and drops its outcome.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>

namespace orvantis::is_parcacigi {
class IsParcacigi;
}

namespace orvantis::arka_plan {

// ilerleme(percent) may be called any number of times; iptal() answers true once iptal_et()
// was called. A cancelled job is expected to throw disari::DisariHatasi "iptal".
using Ilerleme = std::function<void(double yuzde)>;
using Iptal = std::function<bool()>;
using Islev = std::function<QVariant(const Ilerleme& ilerleme, const Iptal& iptal)>;

class ArkaPlanIsi : public QObject {
  Q_OBJECT

 public:
  // `ad` names the thread and opens the job's log lines ("birlestirme", "sql_disari").
  ArkaPlanIsi(Islev islev, std::string ad, QObject* ebeveyn = nullptr);
  ~ArkaPlanIsi() override;

  const std::string& ad() const { return ad_; }
  // Starts the job thread; a second call is ignored.
  void baslat();
  // Sets the cancel flag; any thread, any time, any number of times.
  void iptal_et();
  // Waits until the job has ended or `sure` seconds have passed; at once when never started.
  void bekle(double sure = 10);
  // Progress in percent: 0.0 at first, never going down.
  double yuzde() const;

 signals:
  // The job function's result, unchanged (for both users a disari::Sonuc).
  void bitti(const QVariant& sonuc);
  // Error code ("iptal", an export code, "yazilamadi", "diger") and detail.
  void hata(const QString& kod, const QString& ayrinti);

 private:
  struct Ortak;
  std::string ad_;
  std::shared_ptr<Ortak> o_;
  std::unique_ptr<is_parcacigi::IsParcacigi> is_;
};

}  // namespace orvantis::arka_plan
