#pragma once

namespace orvantis::dizin {}  // namespace orvantis::dizin
