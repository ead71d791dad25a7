/*
 * Runs a dialog modally, and a local guard's destructor schedules its deletion.
 */
#include "orvantis/arayuz/modal.h"

#include <QDialog>

namespace orvantis::modal {

int ac(QDialog* pencere) {
  struct Sil {
    QDialog* p;
    ~Sil() { p->deleteLater(); }
  } sil{pencere};
  return pencere->exec();
}

}  // namespace orvantis::modal
