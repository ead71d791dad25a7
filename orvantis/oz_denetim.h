#pragma once

namespace orvantis::oz_denetim {}  // namespace orvantis::oz_denetim
