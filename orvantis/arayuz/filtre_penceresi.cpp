/*
 * Builds a form with three rows (column box, operation box, value field), a type hint under it and
 * an apply button. The constructor fills the boxes, applies a previous condition if one is given,
 * then connects both boxes to `_guncelle`. `_guncelle` keeps the value field and the hint in step
 * with the selection. `sonuc` reads the same widgets back into a `sorgu::Kosul`, taking the type
 * from the vector copied at construction.
 */
#include "orvantis/arayuz/filtre_penceresi.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "orvantis/arayuz/cerceve.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tessarwind_tema/bilesenler.h"
#include "orvantis/diller.h"

namespace orvantis::filtre_penceresi {

using metinler::D;

sorgu::Islem _islem(const QComboBox* kutu) {
  const QVariant v = kutu->currentData();
  // An empty box, or an entry without data, gives an invalid variant and falls back to `icerir`.
  return v.isValid() ? static_cast<sorgu::Islem>(v.toInt()) : sorgu::Islem::icerir;
}

void _islemleri_doldur(QComboBox* kutu) {
  for (std::size_t i = 0; i < sorgu::ISLEMLER.size(); ++i)
    kutu->addItem(D("filtre.islem." + std::string(sorgu::ISLEMLER[i])), static_cast<int>(i));
}

int _sutun_sinirla(std::int64_t sutun, int sayi) {
  // Takes the index as 64-bit so it is clamped before narrowing. With 3 columns, 7 gives 2 and -5
  // gives 0; with 0 columns the result is also 0.
  return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(sutun, sayi - 1)));
}

FiltrePenceresi::FiltrePenceresi(const QStringList& sutun_adlari, const std::vector<turler::Tur>& sutun_turleri,
                                 int secili_sutun, const std::optional<sorgu::Kosul>& onceki, QWidget* ebeveyn)
    : QDialog(ebeveyn), _turler(sutun_turleri) {
  auto* duzen = cerceve::kur(this, D("filtre.baslik"), QStringLiteral("siralama_filtre"), {.en_az_genislik = 460});

  auto* form = new QFormLayout;
  form->setHorizontalSpacing(16);
  form->setVerticalSpacing(12);

  sutun = new QComboBox(this);
  sutun->addItems(sutun_adlari);
  sutun->setCurrentIndex(_sutun_sinirla(secili_sutun, sutun->count()));

  islem = new QComboBox(this);
  _islemleri_doldur(islem);
  islem->setCurrentIndex(0);

  deger = new QLineEdit(this);

  const std::pair<const char*, QWidget*> satirlar[] = {
      {"filtre.sutun", sutun}, {"filtre.kosul", islem}, {"filtre.deger", deger}};
  for (const auto& [anahtar, alan] : satirlar) {
    auto* etiket = new QLabel(D(anahtar), this);
    etiket->setBuddy(alan);
    form->addRow(etiket, alan);
  }
  duzen->addLayout(form);

  ipucu = cerceve::ipucu(QString());
  duzen->addWidget(ipucu);
  duzen->addStretch(1);

  uygula = cerceve::dugmeler(this, duzen, "filtre.uygula");

  if (onceki) {
    // Clamped like secili_sutun: a condition of another column list must not index past it.
    sutun->setCurrentIndex(_sutun_sinirla(onceki->sutun, sutun->count()));
    // `findData` returns -1 for an operation that is not in the box; `max` turns that into the
    // first entry.
    islem->setCurrentIndex(std::max(0, islem->findData(static_cast<int>(onceki->islem))));
    deger->setText(QString::fromStdString(onceki->deger));
  }

  // The `setCurrentIndex` calls above run before these connections and fire nothing, so
  // `_guncelle` is called once by hand below.
  connect(sutun, &QComboBox::currentIndexChanged, this, &FiltrePenceresi::_guncelle);
  connect(islem, &QComboBox::currentIndexChanged, this, &FiltrePenceresi::_guncelle);
  _guncelle();

  deger->setFocus();
}

void FiltrePenceresi::_guncelle() {
  // A valueless operation disables the field; `sonuc` then ignores whatever text it holds.
  deger->setEnabled(!sorgu::degersiz(_islem(islem)));
  const int i = sutun->currentIndex();
  // An index outside `_turler` (-1 for an empty box, or more names than types) gives an empty
  // type, so the key is just "filtre.ipucu.".
  const std::string tur = i >= 0 && static_cast<std::size_t>(i) < _turler.size()
                              ? std::string(turler::tur_metni(_turler[i]))
                              : std::string();
  ipucu->setText(D("filtre.ipucu." + tur));
}

sorgu::Kosul FiltrePenceresi::sonuc() const {
  sorgu::Kosul k;
  k.sutun = sutun->currentIndex();
  k.islem = _islem(islem);
  k.deger = sorgu::degersiz(k.islem) ? std::string() : deger->text().toStdString();
  // A column without a type keeps the default `tur` of `Kosul`.
  if (k.sutun >= 0 && static_cast<std::size_t>(k.sutun) < _turler.size()) k.tur = _turler[k.sutun];
  return k;
}

}  // namespace orvantis::filtre_penceresi
