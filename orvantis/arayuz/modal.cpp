#include "orvantis/arayuz/modal.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/diller.h"

namespace orvantis::modal {

using metinler::D;

int ac(QDialog* pencere) {
  struct Sil {
    QDialog* p;
    ~Sil() { p->deleteLater(); }
  } sil{pencere};
  return pencere->exec();
}

QPushButton* kapat_satiri(QDialog* pencere, QBoxLayout* duzen, QWidget* sol) {
  auto* satir = new QHBoxLayout;
  if (sol) satir->addWidget(sol);
  satir->addStretch(1);
  auto* kapat = new QPushButton(D("dugme.kapat"), pencere);
  kapat->setDefault(true);
  QObject::connect(kapat, &QPushButton::clicked, pencere, &QDialog::accept);
  satir->addWidget(kapat);
  duzen->addLayout(satir);
  return kapat;
}

}  // namespace orvantis::modal
