/*
 * Builds and edits the rows of the multi-condition filter dialog. The constructor lays out the
 * AND/OR radios, a heading row in grid row 0, the add button, a hint and the accept/Cancel row,
 * then fills rows from the previous filter. _satir_ekle and _satir_kaldir change `satirlar` and
 * each ends with _yerlestir. That call puts every row's widgets back at grid row index+1, updates
 * which buttons are enabled and rebuilds the tab order. sonuc reads the widgets back into a Filtre
 * only when asked, so nothing is kept in step while the dialog is open.
 */
#include "orvantis/arayuz/coklu_filtre_penceresi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/filtre_penceresi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/diller.h"

namespace orvantis::coklu_filtre_penceresi {

using metinler::D;

namespace {

// Strips the "&" shortcut marks from a text so it can serve as a plain grid heading or accessible
// name.
QString D_yalin(std::string_view anahtar) { return D(anahtar).remove(QLatin1Char('&')); }

}  // namespace

CokluFiltrePenceresi::CokluFiltrePenceresi(const QStringList& sutun_adlari,
                                           const std::vector<turler::Tur>& sutun_turleri, int secili_sutun,
                                           const std::optional<Filtre>& onceki, QWidget* ebeveyn)
    : QDialog(ebeveyn), _adlar(sutun_adlari), _turler(sutun_turleri), _secili_sutun(secili_sutun) {
  // The wider minimum width leaves room for the four columns of a condition row.
  auto* duzen = cerceve::kur(this, D("cfiltre.baslik"), QStringLiteral("siralama_filtre"), {.en_az_genislik = 620});

  // The exclusive group keeps exactly one of AND and OR checked once one is set from `ilk` below.
  baglac_grubu = new QButtonGroup(this);
  baglac_grubu->setExclusive(true);
  ve = new QRadioButton(D("cfiltre.ve"), this);
  veya = new QRadioButton(D("cfiltre.veya"), this);
  baglac_grubu->addButton(ve);
  baglac_grubu->addButton(veya);
  duzen->addWidget(ve);
  duzen->addWidget(veya);

  izgara = new QGridLayout;
  izgara->setHorizontalSpacing(8);
  izgara->setVerticalSpacing(8);
  // The headings sit in grid row 0 over columns 0 to 2; the remove-button column 3 has no heading.
  const char* basliklar[] = {"filtre.sutun", "filtre.kosul", "filtre.deger"};
  for (int i = 0; i < 3; ++i) izgara->addWidget(new QLabel(D_yalin(basliklar[i]), this), 0, i);
  duzen->addLayout(izgara);

  auto* ekle_satiri = new QHBoxLayout;
  ekle = new QPushButton(D("cfiltre.ekle"), this);
  // Every row added by the button starts on the column that was selected when the dialog opened.
  connect(ekle, &QPushButton::clicked, this, [this] { _satir_ekle(_secili_sutun); });
  ekle_satiri->addWidget(ekle);
  ekle_satiri->addStretch(1);
  duzen->addLayout(ekle_satiri);

  duzen->addWidget(cerceve::ipucu(D("cfiltre.ipucu")));
  duzen->addStretch(1);

  uygula = cerceve::dugmeler(this, duzen, "filtre.uygula");

  // Without `onceki` the empty Filtre gives AND (baglac's default) and no rows, which leads to the
  // two blank rows below.
  const Filtre ilk = onceki.value_or(Filtre{});
  (ilk.baglac == sorgu::Baglac::veya ? veya : ve)->setChecked(true);
  for (const sorgu::Kosul& k : ilk.kosullar) {
    // A ten-condition filter fills eight rows and drops the last two; break ends the loop rather
    // than calling _satir_ekle for nothing.
    if (static_cast<int>(satirlar.size()) >= AZAMI_KOSUL) break;
    _satir_ekle(k.sutun, k.islem, QString::fromStdString(k.deger));
  }
  // No earlier conditions: two rows on the selected column, the smallest set where the joiner
  // matters.
  if (satirlar.empty()) {
    _satir_ekle(_secili_sutun);
    _satir_ekle(_secili_sutun);
  }
}

void CokluFiltrePenceresi::_satir_ekle(std::int64_t sutun_no, sorgu::Islem islem, const QString& metin) {
  // A call past the limit is ignored; by then _yerlestir has already disabled the add button.
  if (static_cast<int>(satirlar.size()) >= AZAMI_KOSUL) return;
  Satir s;
  s.sutun = new QComboBox(this);
  s.sutun->addItems(_adlar);
  s.sutun->setCurrentIndex(filtre_penceresi::_sutun_sinirla(sutun_no, s.sutun->count()));
  s.sutun->setAccessibleName(D_yalin("filtre.sutun"));

  s.islem = new QComboBox(this);
  filtre_penceresi::_islemleri_doldur(s.islem);
  // findData gives -1 for an operation missing from the box's data; std::max turns that into the
  // first entry.
  s.islem->setCurrentIndex(std::max(0, s.islem->findData(static_cast<int>(islem))));
  s.islem->setAccessibleName(D_yalin("filtre.kosul"));

  s.deger = new QLineEdit(metin, this);
  s.deger->setAccessibleName(D_yalin("filtre.deger"));

  s.kaldir = new QToolButton(this);
  s.kaldir->setIcon(QIcon(simge::keskin_pixmap(this, QStringLiteral("dismiss"), 16)));
  s.kaldir->setIconSize(QSize(16, 16));
  s.kaldir->setToolTip(D("cfiltre.kaldir"));
  s.kaldir->setAccessibleName(D("cfiltre.kaldir"));

  // Local copies for the lambdas: `s` itself is copied into the vector, and a row is later found
  // by its remove button's pointer, because positions shift.
  QToolButton* kaldir = s.kaldir;
  QLineEdit* alan = s.deger;
  QComboBox* kutu = s.islem;
  connect(kaldir, &QToolButton::clicked, this, [this, kaldir] { _satir_kaldir(kaldir); });
  connect(kutu, &QComboBox::currentIndexChanged, this,
          [kutu, alan] { alan->setEnabled(!sorgu::degersiz(filtre_penceresi::_islem(kutu))); });
  // The index was set before the connect above, so the value field's first enabled state is set by
  // hand here.
  alan->setEnabled(!sorgu::degersiz(filtre_penceresi::_islem(kutu)));

  satirlar.push_back(s);
  _yerlestir();
  // A layout shows a new child only on the next turn of the event loop; a hidden field cannot
  // keep the focus.
  for (QWidget* w : std::initializer_list<QWidget*>{s.sutun, s.islem, s.deger, s.kaldir}) w->show();
  alan->setFocus();
}

void CokluFiltrePenceresi::_satir_kaldir(QToolButton* kaldir) {
  // The last remaining row is never removed; _yerlestir also disables its button.
  if (satirlar.size() <= 1) return;
  auto it = std::find_if(satirlar.begin(), satirlar.end(), [kaldir](const Satir& s) { return s.kaldir == kaldir; });
  if (it == satirlar.end()) return;
  // The row is copied out because erase invalidates `it`.
  const Satir s = *it;
  satirlar.erase(it);
  // deleteLater defers the deletion so the button whose click is being handled is not destroyed
  // inside its own signal. hide keeps the widgets from showing at their old cell until then.
  for (QWidget* w : std::initializer_list<QWidget*>{s.sutun, s.islem, s.deger, s.kaldir}) {
    izgara->removeWidget(w);
    w->hide();
    w->deleteLater();
  }
  _yerlestir();
}

// Each widget is removed and re-added at its current position. Removing the second of three rows
// therefore moves the old third row from grid row 3 up to 2.
void CokluFiltrePenceresi::_yerlestir() {
  for (std::size_t p = 0; p < satirlar.size(); ++p) {
    const Satir& s = satirlar[p];
    const int r = static_cast<int>(p) + 1;
    QWidget* widgetlar[] = {s.sutun, s.islem, s.deger, s.kaldir};
    for (int c = 0; c < 4; ++c) {
      izgara->removeWidget(widgetlar[c]);
      izgara->addWidget(widgetlar[c], r, c);
    }
  }
  // Only the value column takes the extra width.
  for (int c = 0; c < 4; ++c) izgara->setColumnStretch(c, c == 2 ? 1 : 0);
  ekle->setEnabled(static_cast<int>(satirlar.size()) < AZAMI_KOSUL);
  for (const Satir& s : satirlar) s.kaldir->setEnabled(satirlar.size() > 1);
  // Tab walks the joiner, the rows in display order, then the add and apply buttons.
  QWidget* onceki = veya;
  for (const Satir& s : satirlar)
    for (QWidget* w : std::initializer_list<QWidget*>{s.sutun, s.islem, s.deger, s.kaldir}) {
      QWidget::setTabOrder(onceki, w);
      onceki = w;
    }
  QWidget::setTabOrder(onceki, ekle);
  QWidget::setTabOrder(ekle, uygula);
}

// A valueless operation stores an empty value whatever the field holds. A column index outside
// `_turler` leaves k.tur at Kosul's default.
Filtre CokluFiltrePenceresi::sonuc() const {
  Filtre f;
  for (const Satir& s : satirlar) {
    sorgu::Kosul k;
    k.sutun = s.sutun->currentIndex();
    k.islem = filtre_penceresi::_islem(s.islem);
    k.deger = sorgu::degersiz(k.islem) ? std::string() : s.deger->text().toStdString();
    if (k.sutun >= 0 && static_cast<std::size_t>(k.sutun) < _turler.size()) k.tur = _turler[k.sutun];
    f.kosullar.push_back(std::move(k));
  }
  // The joiner is read from the OR button alone; an unchecked OR means AND.
  f.baglac = veya->isChecked() ? sorgu::Baglac::veya : sorgu::Baglac::ve;
  return f;
}

}  // namespace orvantis::coklu_filtre_penceresi
