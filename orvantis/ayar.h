#pragma once

namespace orvantis::ayar {}  // namespace orvantis::ayar
