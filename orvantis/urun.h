#pragma once

namespace orvantis::urun {}  // namespace orvantis::urun
