#pragma once
// The main window's parts as a test finds them: by the object names the window gives them, not
// through its members. A part that is missing fails the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QWidget>

#include "orvantis/arayuz/arama_cubugu.h"
#include "orvantis/arayuz/is_gostergesi.h"
#include "orvantis/arayuz/tablo_gorunumu.h"

namespace orvantis::test {

// The part named `ad` of `pencere` itself: one inside a dialog open over it (the SQL window has
// a "tablo" of its own) is not the window's.
template <class T>
T* parca(const QWidget& pencere, const char* ad) {
  const auto kendi = [&pencere](const QObject* o) {
    for (o = o->parent(); o && o != &pencere; o = o->parent())
      if (qobject_cast<const QDialog*>(o)) return false;
    return o == &pencere;
  };
  for (T* bulunan : pencere.findChildren<T*>(QString::fromLatin1(ad)))
    if (kendi(bulunan)) return bulunan;
  ADD_FAILURE() << "the window has no part named " << ad;
  return nullptr;
}

inline tablo_gorunumu::TabloGorunumu* tablosu(const QWidget& p) {
  return parca<tablo_gorunumu::TabloGorunumu>(p, "tablo");
}
inline arama_cubugu::AramaCubugu* aramasi(const QWidget& p) { return parca<arama_cubugu::AramaCubugu>(p, "arama"); }
inline is_gostergesi::IsGostergesi* gostergesi(const QWidget& p) {
  return parca<is_gostergesi::IsGostergesi>(p, "is_gostergesi");
}
inline QAction* eylem(const QWidget& p, const char* ad) { return parca<QAction>(p, ad); }
inline QLabel* etiketi(const QWidget& p, const char* ad) { return parca<QLabel>(p, ad); }
inline QMenu* menusu(const QWidget& p, const char* ad) { return parca<QMenu>(p, ad); }
inline QActionGroup* grubu(const QWidget& p, const char* ad) { return parca<QActionGroup>(p, ad); }

}  // namespace orvantis::test
