/*
 * Builds the frame shared by the program's dialogs. basligi_kur sets the title and the F1 help,
 * and kur adds the minimum size and returns the main vertical layout that the caller fills.
 * dugmeler or kapat_satiri then append the closing row to that layout, so they come after the
 * dialog's other rows. Each widget and layout made here ends up owned by the dialog, either as its
 * child or through the layout it joins.
 */
#include "orvantis/arayuz/cerceve.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/arayuz/yardim_penceresi.h"

namespace orvantis::cerceve {

using metinler::D;

// The shortcut is a child of `dlg` and the connection uses `dlg` as its context, so both end with
// the dialog. The lambda copies the topic, so the caller's string need not outlive the call. With
// an empty topic no shortcut is made.
void basligi_kur(QDialog* dlg, const QString& baslik, const QString& yardim_konusu) {
  dlg->setWindowTitle(baslik);
  dlg->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  if (yardim_konusu.isEmpty()) return;
  auto* f1 = new QShortcut(QKeySequence::HelpContents, dlg);
  QObject::connect(f1, &QShortcut::activated, dlg,
                   [dlg, yardim_konusu] { yardim_penceresi::yardim_ac(yardim_konusu, dlg); });
}

// Building QVBoxLayout with `dlg` installs it as the dialog's top-level layout, and a widget takes
// only one. So kur is called once per dialog, and never for a dialog that already has a layout.
QVBoxLayout* kur(QDialog* dlg, const QString& baslik, const QString& yardim_konusu, const Olculer& olculer) {
  basligi_kur(dlg, baslik, yardim_konusu);
  dlg->setMinimumSize(olculer.en_az_genislik, olculer.en_az_yukseklik);
  auto* duzen = new QVBoxLayout(dlg);
  duzen->setContentsMargins(olculer.kenar, olculer.kenar, olculer.kenar, olculer.kenar);
  duzen->setSpacing(olculer.aralik);
  return duzen;
}

// The leading stretch pushes both buttons to the right edge. The primary button is returned so the
// caller can disable it or reconnect it.
QPushButton* dugmeler(QDialog* dlg, QBoxLayout* duzen, std::string_view birincil_anahtar) {
  auto* satir = new QHBoxLayout;
  satir->addStretch(1);
  auto* birincil = new tessarwind_tema::bilesenler::BirincilDugme(D(birincil_anahtar), dlg);
  birincil->setDefault(true);
  QObject::connect(birincil, &QPushButton::clicked, dlg, &QDialog::accept);
  satir->addWidget(birincil);
  auto* iptal = new QPushButton(D("dugme.iptal"), dlg);
  QObject::connect(iptal, &QPushButton::clicked, dlg, &QDialog::reject);
  satir->addWidget(iptal);
  duzen->addLayout(satir);
  return birincil;
}

// A `sol` widget given here is reparented to the dialog when its row joins `duzen`.
QPushButton* kapat_satiri(QDialog* dlg, QBoxLayout* duzen, QWidget* sol) {
  auto* satir = new QHBoxLayout;
  if (sol) satir->addWidget(sol);
  satir->addStretch(1);
  auto* kapat = new QPushButton(D("dugme.kapat"), dlg);
  kapat->setDefault(true);
  QObject::connect(kapat, &QPushButton::clicked, dlg, &QDialog::accept);
  satir->addWidget(kapat);
  duzen->addLayout(satir);
  return kapat;
}

QLabel* ipucu(const QString& metin) {
  auto* etiket = new QLabel(metin);
  // Plain text keeps a translated hint from being read as rich text when it happens to contain
  // markup.
  etiket->setTextFormat(Qt::PlainText);
  etiket->setWordWrap(true);
  etiket->setForegroundRole(QPalette::PlaceholderText);
  return etiket;
}

}  // namespace orvantis::cerceve
