/*
 * Builds the indicator as a label, a fixed-width bar without text and a Cancel button in one
 * margin-free row, hidden until baslat(). baslat() puts the bar in busy mode (range 0..0) and
 * resets the highest value shown. ilerle() switches the bar to 0..100 on its first usable value
 * and keeps the highest value seen. Each click on the button goes out as iptal_istendi.
 */
#include "orvantis/arayuz/is_gostergesi.h"

#include <QHBoxLayout>
#include <cmath>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/diller.h"

namespace orvantis::is_gostergesi {

using metinler::D;

IsGostergesi::IsGostergesi(QWidget* ebeveyn) : QWidget(ebeveyn) {
  etiket = new QLabel(this);
  etiket->setTextFormat(Qt::PlainText);
  cubuk = new QProgressBar(this);
  cubuk->setFixedWidth(160);
  cubuk->setTextVisible(false);
  iptal = new QPushButton(D("is.iptal"), this);
  auto* duzen = new QHBoxLayout(this);
  duzen->setContentsMargins(0, 0, 0, 0);
  duzen->setSpacing(8);
  duzen->addWidget(etiket);
  duzen->addWidget(cubuk);
  duzen->addWidget(iptal);
  connect(iptal, &QPushButton::clicked, this, &IsGostergesi::iptal_istendi);
  hide();
}

void IsGostergesi::baslat(const QString& metin) {
  etiket->setText(metin);
  cubuk->setAccessibleName(metin);
  _deger = 0;
  cubuk->setRange(0, 0);
  iptal->setEnabled(true);
  show();
}

void IsGostergesi::ilerle(double yuzde) {
  // NaN compares false with everything: it is ignored like a negative value.
  if (!(yuzde >= 0)) return;
  // A maximum of 0 means the busy mode that baslat() set, so only the first usable value changes
  // the range.
  if (cubuk->maximum() == 0) cubuk->setRange(0, 100);
  const int tam = yuzde >= 100 ? 100 : static_cast<int>(std::trunc(yuzde));
  // The bar never goes back: 40 after 55 still shows 55.
  _deger = std::max(_deger, tam);
  cubuk->setValue(_deger);
}

void IsGostergesi::bitir() { hide(); }

}  // namespace orvantis::is_gostergesi
