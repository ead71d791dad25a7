#pragma once

namespace orvantis::diller {}  // namespace orvantis::diller
