/*
 * Shows an empty-state panel: a centred vertical stack of icon, title, wrapped description and a
 * primary button. The icon is drawn by name at 48 px and drawn again before each show and on every
 * theme-change signal, so it follows the current colour scheme.
 */
#include "orvantis/arayuz/bos_durum.h"

#include <QLabel>
#include <QVBoxLayout>

#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/tessarwind_tema/tema.h"
#include "orvantis/gunluk.h"

namespace orvantis::bos_durum {

BosDurum::BosDurum(QString simge_ad, const QString& baslik_metni, const QString& aciklama_metni,
                   const QString& dugme_metni, std::function<void()> dugme_islev, QWidget* ebeveyn)
    : QWidget(ebeveyn) {
  auto* yerlesim = new QVBoxLayout(this);
  yerlesim->setAlignment(Qt::AlignCenter);
  yerlesim->setSpacing(12);
  _simge_ad = std::move(simge_ad);
  simge = new QLabel(this);
  simge->setAlignment(Qt::AlignCenter);
  yerlesim->addWidget(simge);
  baslik = new QLabel(baslik_metni, this);
  baslik->setFont(tessarwind_tema::bilesenler::alt_baslik_yazisi(baslik));
  baslik->setAlignment(Qt::AlignCenter);
  yerlesim->addWidget(baslik);
  aciklama = new QLabel(aciklama_metni, this);
  aciklama->setAlignment(Qt::AlignCenter);
  aciklama->setWordWrap(true);
  // A fixed width gives the wrapped description a constant line length.
  aciklama->setFixedWidth(560);
  aciklama->setForegroundRole(QPalette::PlaceholderText);
  yerlesim->addWidget(aciklama, 0, Qt::AlignHCenter);
  yerlesim->addSpacing(4);
  dugme = new tessarwind_tema::bilesenler::BirincilDugme(dugme_metni, this);
  // The accessible name drops the mnemonic marker: "&Open" becomes "Open".
  dugme->setAccessibleName(QString(dugme_metni).remove(QLatin1Char('&')));
  connect(dugme, &QPushButton::clicked, this, [islev = std::move(dugme_islev)] {
    // An empty callback makes the button do nothing.
    if (islev) islev();
  });
  yerlesim->addWidget(dugme, 0, Qt::AlignHCenter);
  // The unguarded draw: an exception here reaches the constructor's caller.
  _simge_ciz();
  connect(tessarwind_tema::tema::tema_degisti_sinyali(), &tessarwind_tema::tema::TemaSinyalleri::degisti, this,
          &BosDurum::_simge_yenile);
}

void BosDurum::showEvent(QShowEvent* olay) {
  // keskin_pixmap takes the widget, so each show draws for the widget's current state.
  _simge_yenile();
  QWidget::showEvent(olay);
}

void BosDurum::_simge_ciz() { simge->setPixmap(orvantis::simge::keskin_pixmap(this, _simge_ad, 48)); }

void BosDurum::_simge_yenile() {
  // Slots and event handlers must not let an error into the event loop.
  try {
    _simge_ciz();
  } catch (...) {
    // The error is logged and swallowed; the previous pixmap stays.
    gunluk::yakalanmamis_istisna();
  }
}

}  // namespace orvantis::bos_durum
