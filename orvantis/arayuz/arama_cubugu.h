#pragma once
// The search bar above the table: caption, field, case box, previous and next, a status label
// the main window writes, and a close button. It only collects the request: Enter asks for a
// forward search, Shift+Enter a backward one (an empty field asks nothing), Esc closes it.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvantis::arama_cubugu {

class AramaCubugu : public QWidget {
  Q_OBJECT
 public:
  explicit AramaCubugu(QWidget* ebeveyn = nullptr);

  // Shows the bar, focuses the field and selects its text.
  void ac();
  // Hides the bar, then emits kapandi.
  void kapat();

  QLineEdit* alan;
  QCheckBox* duyarli;
  QPushButton* onceki;
  QPushButton* sonraki;
  QLabel* durum;
  QToolButton* kapat_dugmesi;

 signals:
  void ara_istendi(bool ileri);
  void kapandi();

 protected:
  void keyPressEvent(QKeyEvent* olay) override;

 private:
  void _ara(bool ileri);
  void _simge_ciz();
};

}  // namespace orvantis::arama_cubugu
