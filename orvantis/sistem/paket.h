#pragma once

namespace orvantis::paket {}  // namespace orvantis::paket
