#include "orvantis/gunluk.h"

namespace orvantis::gunluk {}  // namespace orvantis::gunluk
