#pragma once
// The search bar above the table: caption, field, case box, previous and next, a status label
// and a close button. Enter asks for a forward search, Shift+Enter a backward one (an empty field
// asks nothing), Esc closes it.
//
// The bar owns the search's state; what it searches is an AramaDestegi, which starts the search
// and answers later with bulundu, bulunamadi or henuz_yok.
//   wrap offered   a search found nothing up to the end (forwards) or the start (backwards): the
//                  label says so and sarma_onerildi asks the window to offer a wrap; the next
//                  search in the same direction starts from the other end
//   not offered    otherwise; a match, a search the other way, a new text or case choice, and a
//                  wrapped search that found nothing take the offer away (the last says so)
#include <QString>
#include <QWidget>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvantis::arama_cubugu {

// How a search ended: a match, none, not yet (the searched table changed under it and the
// search runs again), or failed (the window says why; no wrap is offered).
enum class AramaSonucu { bulundu, bulunamadi, henuz_yok, basarisiz };

// What a searchable table offers the bar.
class AramaDestegi {
 public:
  virtual ~AramaDestegi() = default;
  // Starts a search for `ifade` from the current cell; from the first cell (forwards) or the last
  // (backwards) when `bastan` or when no cell is current. The answer comes to AramaCubugu::sonuc.
  virtual void ara(const QString& ifade, bool duyarli, bool ileri, bool bastan) = 0;
  // Cancels a running search; no answer comes.
  virtual void iptal_et() = 0;
};

class AramaCubugu : public QWidget {
  Q_OBJECT
 public:
  explicit AramaCubugu(QWidget* ebeveyn = nullptr);

  // Shows the bar, focuses the field and selects its text.
  void ac();
  // Hides the bar, cancels a running search, then emits kapandi.
  void kapat();
  // The searched table; none: searches ask nothing.
  void destek_kur(AramaDestegi* destek) { destek_ = destek; }
  // A search in the field's text: the bar opens instead when the field is empty.
  void ara(bool ileri);
  // The answer to the search last started; for a match, the file row number shown.
  void sonuc(AramaSonucu sonuc, std::int64_t dosya_satiri = 0);
  // The document closed: hidden, no wrap offered.
  void sifirla();

  QLineEdit* alan;
  QCheckBox* duyarli;
  QPushButton* onceki;
  QPushButton* sonraki;
  QLabel* durum;
  QToolButton* kapat_dugmesi;

 signals:
  void ara_istendi(bool ileri);
  void kapandi();
  // A wrap is offered in the direction `ileri`; geri_alindi: no offer stands any more (a new
  // search, text or case choice, or the bar closed).
  void sarma_onerildi(bool ileri);
  void oneri_geri_alindi();

 protected:
  void keyPressEvent(QKeyEvent* olay) override;
  void changeEvent(QEvent* olay) override;

 private:
  void _ara(bool ileri);
  void _degisti();
  void _simge_ciz();
  // The status label is as wide as its widest text, so that the field keeps its width whatever
  // the label says.
  void _durum_genisligi();

  AramaDestegi* destek_ = nullptr;
  bool sar_ = false;
  bool ileri_ = true;
};

}  // namespace orvantis::arama_cubugu
