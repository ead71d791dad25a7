/*
 * Builds the search bar and keeps its wrap state. Enter, Shift+Enter and the two buttons go
 * through _ara, which needs a non-empty field, to ara; ara passes text, case choice, direction and
 * sar_ to the AramaDestegi set with destek_kur, and sonuc later turns the answer into the status
 * label. sar_ marks a standing wrap offer, so the next search in the same direction runs with
 * bastan. A match, a change of direction, an edit of text or case, a failure or sifirla clears it.
 * ileri_ keeps the last direction so that sonuc can name the end that was reached.
 */
#include "orvantis/arayuz/arama_cubugu.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/simge.h"
#include "orvantis/diller.h"

namespace orvantis::arama_cubugu {

using metinler::D;

// Every child is parented to the bar, so Qt deletes them with it; the bar starts hidden until ac
// shows it.
AramaCubugu::AramaCubugu(QWidget* ebeveyn) : QWidget(ebeveyn) {
  auto* yerlesim = new QHBoxLayout(this);
  yerlesim->setContentsMargins(8, 4, 8, 4);
  yerlesim->setSpacing(8);
  auto* etiket = new QLabel(D("arama.etiket"), this);
  alan = new QLineEdit(this);
  etiket->setBuddy(alan);
  alan->setPlaceholderText(D("arama.ipucu"));
  alan->setClearButtonEnabled(true);
  alan->setMinimumWidth(160);
  duyarli = new QCheckBox(D("arama.duyarli"), this);
  onceki = new QPushButton(D("arama.onceki"), this);
  sonraki = new QPushButton(D("arama.sonraki"), this);
  durum = new QLabel(this);
  kapat_dugmesi = new QToolButton(this);
  kapat_dugmesi->setAccessibleName(D("arama.kapat"));
  kapat_dugmesi->setToolTip(D("arama.kapat"));
  yerlesim->addWidget(etiket);
  // The stretch factor gives the field all spare width, and because the status label has a fixed
  // width the field does not resize as the status text changes.
  yerlesim->addWidget(alan, 1);
  yerlesim->addWidget(duyarli);
  yerlesim->addWidget(onceki);
  yerlesim->addWidget(sonraki);
  yerlesim->addWidget(durum);
  yerlesim->addWidget(kapat_dugmesi);
  connect(onceki, &QPushButton::clicked, this, [this] { _ara(false); });
  connect(sonraki, &QPushButton::clicked, this, [this] { _ara(true); });
  connect(kapat_dugmesi, &QToolButton::clicked, this, &AramaCubugu::kapat);
  // Editing the text or toggling case makes the next search a new one, so a pending wrap offer is
  // dropped.
  connect(alan, &QLineEdit::textChanged, this, [this] { _degisti(); });
  connect(duyarli, &QAbstractButton::toggled, this, [this] { _degisti(); });
  _simge_ciz();
  _durum_genisligi();
  hide();
}

void AramaCubugu::ac() {
  show();
  alan->setFocus(Qt::ShortcutFocusReason);
  alan->selectAll();
}

// The running search is cancelled before the signals go out, so by the interface's rule no late
// answer reaches sonuc.
void AramaCubugu::kapat() {
  hide();
  if (destek_) destek_->iptal_et();
  emit oneri_geri_alindi();
  emit kapandi();
}

// Unlike kapat, this neither cancels nor emits; it only drops the wrap offer and hides.
void AramaCubugu::sifirla() {
  sar_ = false;
  hide();
}

void AramaCubugu::_ara(bool ileri) {
  // Not trimmed: blanks are a search text too.
  if (alan->text().isEmpty()) return;
  emit ara_istendi(ileri);
  ara(ileri);
}

// Any shown offer is withdrawn first because this search answers it; with an empty field the bar
// is opened and focused instead of searching.
void AramaCubugu::ara(bool ileri) {
  if (!destek_) return;
  emit oneri_geri_alindi();
  if (alan->text().isEmpty()) {
    ac();
    return;
  }
  // For example, after a forward search reached the end, sar_ is true; a backward search now
  // clears it and starts from the current cell rather than the last one.
  if (ileri != ileri_) sar_ = false;
  ileri_ = ileri;
  durum->setText(D("arama.araniyor"));
  destek_->ara(alan->text(), duyarli->isChecked(), ileri, sar_);
}

void AramaCubugu::sonuc(AramaSonucu sonuc, std::int64_t dosya_satiri) {
  switch (sonuc) {
    case AramaSonucu::bulundu:
      durum->setText(D("arama.bulundu", {{"satir", metinler::sayi_metni(dosya_satiri).toStdString()}}));
      sar_ = false;
      return;
    case AramaSonucu::bulunamadi:
      // A second not-found in a row means the wrapped search from the other end also failed, so
      // the text is absent and no new offer is made.
      if (sar_) {
        durum->setText(D("arama.bulunamadi"));
        sar_ = false;
        return;
      }
      // The first not-found names the end reached and arms sar_, so the next search in the same
      // direction starts from the opposite end.
      durum->setText(D(ileri_ ? "arama.sona_ulasildi" : "arama.basa_ulasildi"));
      sar_ = true;
      emit sarma_onerildi(ileri_);
      return;
    // The search runs again, so the label stays on "searching" and sar_ is left as it was.
    case AramaSonucu::henuz_yok:
      return;
    case AramaSonucu::basarisiz:
      durum->clear();
      sar_ = false;
      return;
  }
}

void AramaCubugu::_degisti() {
  sar_ = false;
  emit oneri_geri_alindi();
}

void AramaCubugu::keyPressEvent(QKeyEvent* olay) {
  switch (olay->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      _ara(!(olay->modifiers() & Qt::ShiftModifier));
      olay->accept();
      return;
    case Qt::Key_Escape:
      kapat();
      olay->accept();
      return;
    default:
      QWidget::keyPressEvent(olay);
  }
}

void AramaCubugu::changeEvent(QEvent* olay) {
  // Text widths depend on font and style, so the fixed label width is measured again.
  if (olay->type() == QEvent::FontChange || olay->type() == QEvent::StyleChange) _durum_genisligi();
  QWidget::changeEvent(olay);
}

void AramaCubugu::_durum_genisligi() {
  const QFontMetrics fm = durum->fontMetrics();
  // The width is at least 120 pixels and otherwise fits the widest status text, with the found
  // text measured for a ten-digit row number.
  int en = 120;
  for (const char* anahtar : {"arama.araniyor", "arama.basa_ulasildi", "arama.sona_ulasildi", "arama.bulunamadi"})
    en = std::max(en, fm.horizontalAdvance(D(anahtar)));
  // A row number of ten digits with its separators.
  en = std::max(en, fm.horizontalAdvance(
                        D("arama.bulundu", {{"satir", metinler::sayi_metni(9999999999LL).toStdString()}})));
  // setFixedWidth covers the whole label, while horizontalAdvance measures only text, so the
  // label's margins are added.
  durum->setFixedWidth(en + durum->contentsMargins().left() + durum->contentsMargins().right() + 2);
}

void AramaCubugu::_simge_ciz() { kapat_dugmesi->setIcon(QIcon(simge::keskin_pixmap(this, "dismiss", 16))); }

}  // namespace orvantis::arama_cubugu
