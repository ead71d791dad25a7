#pragma once
// The status-bar indicator of a long piece of work: its text, a bar that is busy until a share
// is known and then never goes back, and a Cancel button. It shows what its owner tells it and
// cancels nothing itself. Interface thread only.
//   hidden  at construction and after bitir()
//   busy    after baslat(), until the first ilerle() with a value of 0 or more
//   share   range 0..100, the value only grows until the next baslat()
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace orvantis::is_gostergesi {

class IsGostergesi : public QWidget {
  Q_OBJECT
 public:
  explicit IsGostergesi(QWidget* ebeveyn = nullptr);

  // Shows the work named `metin` with a busy bar and the highest value back at 0.
  void baslat(const QString& metin);
  // A percentage: below 0 or NaN leaves the bar as it is; the whole-number part, capped at 100
  // (infinity included), is shown when it is above what was shown since baslat().
  void ilerle(double yuzde);
  // Hides the indicator and resets nothing.
  void bitir();

  QLabel* etiket;
  QProgressBar* cubuk;
  QPushButton* iptal;

 signals:
  // Each click on Cancel.
  void iptal_istendi();

 private:
  int _deger = 0;
};

}  // namespace orvantis::is_gostergesi
