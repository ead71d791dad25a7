/*
 * Builds the settings dialog with a language list and a theme list, each preselected from what
 * ayar holds, and stores a choice as soon as it is picked. Both lists keep the setting's value in
 * their item data, and sira_bul finds an item by that value. A stored language choice reveals the
 * restart note. A refused one resets the list without firing its handler again. A theme choice is
 * stored and applied to the whole application at once.
 */
#include "orvantis/arayuz/ayarlar_penceresi.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/gorunum.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/ayar.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"

namespace orvantis::ayarlar_penceresi {

using metinler::D;

namespace {

// Each pair is the stored setting value and the text key shown for it; the value becomes the item
// data.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> TEMA_SECENEKLERI = {{
    {"sistem", "ayarlar.tema_sistem"},
    {"acik", "ayarlar.tema_acik"},
    {"koyu", "ayarlar.tema_koyu"},
}};

// The entry whose value is `deger` (an invalid QVariant for none), else the first.
int sira_bul(const QComboBox* kutu, const QVariant& deger) {
  // An invalid value matches only an invalid item, and two valid ones match on their string form;
  // for example a stored "koyu" picks index 2, and anything unmatched falls back to index 0.
  for (int i = 0; i < kutu->count(); ++i) {
    const QVariant v = kutu->itemData(i);
    if (v.isValid() == deger.isValid() && (!v.isValid() || v.toString() == deger.toString())) return i;
  }
  return 0;
}

// No stored language gives an invalid QVariant, which sira_bul matches to the system item.
QVariant kayitli_dil() {
  const auto d = ayar::metin("dil");
  return d ? QVariant(QString::fromStdString(*d)) : QVariant();
}

}  // namespace

AyarlarPenceresi::AyarlarPenceresi(QWidget* ebeveyn) : QDialog(ebeveyn) {
  auto* duzen = cerceve::kur(this, D("ayarlar.baslik"), QStringLiteral("ayarlar"), {.aralik = 8});

  auto* baslik = new QLabel(D("ayarlar.gorunum"), this);
  baslik->setTextFormat(Qt::PlainText);
  baslik->setFont(tessarwind_tema::bilesenler::alt_baslik_yazisi(baslik));
  duzen->addWidget(baslik);

  auto* form = new QFormLayout;
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(12);

  dil = new QComboBox(this);
  // The system item carries invalid data, which _dil_degisti stores as an empty ayar::Deger.
  dil->addItem(D("ayarlar.dil_sistem"), QVariant());
  for (const std::string& kod : diller::mevcut_diller())
    dil->addItem(QString::fromStdString(diller::dil_adi(kod)), QString::fromStdString(kod));
  // The selection is set before connecting, so building the dialog neither stores the language nor
  // shows the note.
  dil->setCurrentIndex(sira_bul(dil, kayitli_dil()));
  connect(dil, &QComboBox::currentIndexChanged, this, &AyarlarPenceresi::_dil_degisti);
  auto* dil_etiketi = new QLabel(D("ayarlar.dil"), this);
  dil_etiketi->setBuddy(dil);
  form->addRow(dil_etiketi, dil);

  // The note stays hidden until a language choice has been stored.
  dil_notu = new QLabel(D("ayarlar.dil_yeniden"), this);
  dil_notu->setTextFormat(Qt::PlainText);
  dil_notu->setWordWrap(true);
  dil_notu->setForegroundRole(QPalette::PlaceholderText);
  dil_notu->hide();
  form->addRow(QString(), dil_notu);

  tema = new QComboBox(this);
  for (const auto& [deger, anahtar] : TEMA_SECENEKLERI)
    tema->addItem(D(anahtar), QString::fromLatin1(deger.data(), static_cast<qsizetype>(deger.size())));
  const auto kayitli_tema = ayar::metin("tema");
  tema->setCurrentIndex(
      sira_bul(tema, kayitli_tema ? QVariant(QString::fromStdString(*kayitli_tema)) : QVariant(QString())));
  // Connected after the initial index for the same reason as the language list.
  connect(tema, &QComboBox::currentIndexChanged, this, &AyarlarPenceresi::_tema_degisti);
  auto* tema_etiketi = new QLabel(D("ayarlar.tema"), this);
  tema_etiketi->setBuddy(tema);
  form->addRow(tema_etiketi, tema);

  duzen->addLayout(form);
  duzen->addStretch(1);
  duzen->addSpacing(16);
  cerceve::kapat_satiri(this, duzen);

  dil->setFocus();
}

void AyarlarPenceresi::_dil_degisti(int) {
  const QVariant deger = dil->currentData();
  try {
    // The system item's invalid data becomes a default ayar::Deger; any other item stores its
    // language code.
    ayar::ayarla("dil", deger.isValid() ? ayar::Deger(deger.toString().toStdString()) : ayar::Deger());
  } catch (const ayar::GecersizAyar&) {
    // The language file went away after the window was built: nothing is stored, and the list
    // goes back to what is stored so that it never shows a choice that was refused.
    gunluk::yakalanmamis_istisna();
    // The blocker keeps the reset from calling this handler again and storing the restored value.
    const QSignalBlocker kilit(dil);
    dil->setCurrentIndex(sira_bul(dil, kayitli_dil()));
    return;
  }
  dil_notu->show();
}

void AyarlarPenceresi::_tema_degisti(int) {
  const std::string deger = tema->currentData().toString().toStdString();
  // The value is one of the three option strings, and applying it right after storing changes the
  // colours without a restart.
  ayar::ayarla("tema", deger);
  gorunum::renk_semasi_uygula(*qApp, deger);
}

}  // namespace orvantis::ayarlar_penceresi
