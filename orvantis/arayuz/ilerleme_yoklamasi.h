#pragma once
// The progress of a background job, read on a timer while it runs. Jobs raise a shared figure
// from their own thread; a window asks for it a few times a second and shows it, never waiting.
#include <QObject>
#include <functional>

class QTimer;

namespace orvantis::ilerleme_yoklamasi {

// Every `aralik_ms` between baslat() and durdur(): `goster(oku())`. `oku` answers a percentage,
// or a figure below 0 when none can be told now; `goster` decides what a missing figure shows.
class IlerlemeYoklamasi : public QObject {
  Q_OBJECT

 public:
  IlerlemeYoklamasi(int aralik_ms, std::function<double()> oku, std::function<void(double)> goster, QObject* ebeveyn);

  void baslat();
  void durdur();
  bool calisiyor() const;

 private:
  QTimer* zamanlayici_;
  std::function<double()> oku_;
  std::function<void(double)> goster_;
};

}  // namespace orvantis::ilerleme_yoklamasi
