#pragma once
// A filter given to the main window as the user gives it: the multi-condition dialog from the
// Data menu, its rows filled in, Apply pressed; then the view job is awaited.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

#include "ortak/ana_pencere_parcalari.h"
#include "ortak/modal_iken.h"
#include "ortak/pencere_yardimci.h"
#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/coklu_filtre_penceresi.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::test {

// True once the filter's view has arrived (or its job ended otherwise).
inline bool filtre_gir(ana_pencere::AnaPencere& p, const std::vector<sorgu::Kosul>& kosullar,
                       sorgu::Baglac baglac = sorgu::Baglac::ve) {
  bool goruldu = false;
  modal_iken([&](QDialog* d) {
    auto* c = qobject_cast<coklu_filtre_penceresi::CokluFiltrePenceresi*>(d);
    ASSERT_TRUE(c);
    goruldu = true;
    while (c->satirlar.size() < kosullar.size()) c->ekle->click();
    while (c->satirlar.size() > kosullar.size()) c->satirlar.back().kaldir->click();
    ASSERT_EQ(c->satirlar.size(), kosullar.size());
    for (std::size_t i = 0; i < kosullar.size(); ++i) {
      const auto& s = c->satirlar[i];
      s.sutun->setCurrentIndex(static_cast<int>(kosullar[i].sutun));
      s.islem->setCurrentIndex(s.islem->findData(static_cast<int>(kosullar[i].islem)));
      s.deger->setText(QString::fromStdString(kosullar[i].deger));
    }
    (baglac == sorgu::Baglac::veya ? c->veya : c->ve)->setChecked(true);
    c->uygula->click();
  });
  eylem(p, "coklu_filtre_eylemi")->trigger();
  EXPECT_TRUE(goruldu);
  return goruldu && bekle([&] { return p.is_durumu() == ana_pencere::IsDurumu::YOK; }, 60000);
}

}  // namespace orvantis::test
