#pragma once
// The settings window: interface language (takes effect at the next start, as its note says)
// and colour scheme (applies at once). Every change is stored the moment it is made; there is
// no Apply button and closing undoes nothing. Interface thread only.
#include <QComboBox>
#include <QDialog>
#include <QLabel>

namespace orvantis::ayarlar_penceresi {

class AyarlarPenceresi : public QDialog {
  Q_OBJECT
 public:
  // Builds the window with the stored choices selected; stores and applies nothing.
  explicit AyarlarPenceresi(QWidget* ebeveyn = nullptr);

  // Entries: shown text and value: an invalid QVariant (follow the system's language) or a
  // language code.
  QComboBox* dil;
  // "Takes effect at the next start": hidden until the language choice changes.
  QLabel* dil_notu;
  // Entries "sistem", "acik", "koyu".
  QComboBox* tema;

 private slots:
  void _dil_degisti(int _sira);
  void _tema_degisti(int _sira);
};

}  // namespace orvantis::ayarlar_penceresi
