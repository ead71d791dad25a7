#pragma once

namespace orvantis::arama {}  // namespace orvantis::arama
