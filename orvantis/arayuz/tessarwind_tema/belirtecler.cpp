/*
 * Compile-time checks: the two sets differ, dark accent equals its fill, fill text equals
 * background.
 */
#include "orvantis/arayuz/tessarwind_tema/belirtecler.h"

namespace tessarwind_tema::belirtecler {

static_assert(ACIK != KOYU);
static_assert(KOYU.vurgu == KOYU.vurgu_dolgu);
static_assert(ACIK.vurgu_dolgu_metin == ACIK.zemin && KOYU.vurgu_dolgu_metin == KOYU.zemin);

}  // namespace tessarwind_tema::belirtecler
