#pragma once

#include <QMargins>

namespace his {

// The inner spacing of the laboratory screens' cards: 16 at the sides, 8 above and below.
inline QMargins labCardPadding() { return QMargins(16, 8, 16, 8); }

} // namespace his
