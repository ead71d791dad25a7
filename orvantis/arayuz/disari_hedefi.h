#pragma once
// Where an export writes, asked the one way every window asks it, and what it says when done.
//
// The target: the save dialog, then the files the export will write for that name (a workbook
// may grow parts), the refusal of any that must not be replaced (the open file, the user's file
// behind a copy), and only then the question about replacing files that exist. Each dialog runs
// a loop of its own, in which the caller's document or window may have gone: the caller is asked
// after each whether it may still go on.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "orvantis/arayuz/disari_penceresi.h"
#include "orvantis/sistem/disari.h"

class QWidget;

namespace orvantis::disari_hedefi {

struct Istek {
  disari_penceresi::Tur tur = disari_penceresi::Tur::csv;
  // The save dialog's suggestion: folder and name.
  QString oneri;
  // The files written for a chosen target; not given: the target alone.
  std::function<std::vector<std::string>(const std::string& hedef)> adlar;
  // The files no export may replace, read once the target is chosen.
  std::function<std::vector<std::string>()> korunanlar;
  // After each dialog: the caller may still go on. Not given: always.
  std::function<bool()> surebilir;
  // A refused target: the sentence that says why, for the caller to show in its place.
  std::function<void(const QString& metin)> reddedildi;
};

// The target chosen and cleared to be written, or an empty text when the user cancelled, the
// target was refused (reddedildi has been told) or the caller may no longer go on.
QString sec(QWidget* ebeveyn, const Istek& istek);

// A finished export, conversion, split or merge as the user reads it: the completion text, and
// the warnings of characters the target encoding lacked and of workbook cells cut to the limit,
// in that order, each only when its count is not 0.
struct Tamamlanma {
  QString metin;
  QStringList uyarilar;
};
Tamamlanma tamamlanma(const disari::Sonuc& sonuc);

}  // namespace orvantis::disari_hedefi
