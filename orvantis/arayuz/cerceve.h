#pragma once
// The frame every dialog of the program shares: its title, no title-bar "?" button, F1 opening
// the dialog's help topic, the main layout's margins and spacing, and the rows and labels the
// dialogs are built from (the accept/Cancel row, the Close row, hint labels). Interface thread
// only.
#include <QString>
#include <string_view>

class QBoxLayout;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvantis::cerceve {

// A dialog's minimum size and its main layout's margins and spacing; the defaults are most
// dialogs' own.
struct Olculer {
  int en_az_genislik = 480;
  int en_az_yukseklik = 0;
  int kenar = 24;   // on every side
  int aralik = 12;  // between the rows
};

// Title, no title-bar help button and, unless `yardim_konusu` is empty, F1 opening the help
// window at that topic over `dlg`. For a dialog that lays itself out.
void basligi_kur(QDialog* dlg, const QString& baslik, const QString& yardim_konusu);
// basligi_kur, the minimum size and a vertical layout with the margins and spacing of `olculer`
// (returned).
QVBoxLayout* kur(QDialog* dlg, const QString& baslik, const QString& yardim_konusu, const Olculer& olculer = {});

// Appends the button row (stretch, primary default button that accepts, Cancel that rejects)
// and returns the primary button.
QPushButton* dugmeler(QDialog* dlg, QBoxLayout* duzen, std::string_view birincil_anahtar);
// Appends the last row of a dialog that only informs: `sol` at the left when given, then Close
// at the right, the default button, which accepts the dialog. Returns Close.
QPushButton* kapat_satiri(QDialog* dlg, QBoxLayout* duzen, QWidget* sol = nullptr);
// A word-wrapped hint label in the palette's placeholder colour; the layout it joins parents it.
QLabel* ipucu(const QString& metin);

}  // namespace orvantis::cerceve
