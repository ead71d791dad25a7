#pragma once
// The page shown instead of the table while no file is open: a large icon, a title, one
// sentence and one primary button, centred. The icon follows the theme: it is drawn at
// construction, at every show and after every theme change.
#include <QWidget>
#include <functional>

class QLabel;
namespace tessarwind_tema::bilesenler {
class BirincilDugme;
}

namespace orvantis::bos_durum {

class BosDurum : public QWidget {
  Q_OBJECT
 public:
  // An error of the icon at construction reaches the caller.
  BosDurum(QString simge_ad, const QString& baslik, const QString& aciklama, const QString& dugme_metni,
           std::function<void()> dugme_islev, QWidget* ebeveyn = nullptr);

  QLabel* simge;
  QLabel* baslik;
  QLabel* aciklama;
  tessarwind_tema::bilesenler::BirincilDugme* dugme;

 protected:
  void showEvent(QShowEvent* olay) override;

 private:
  void _simge_ciz();
  // A redraw on show or theme change: a failure is logged and the old icon stays.
  void _simge_yenile();

  QString _simge_ad;
};

}  // namespace orvantis::bos_durum
