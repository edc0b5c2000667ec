/*
 * Shows one warning with the number of rows left out, or nothing without any.
 */
#include "core/net/left_out_rows.h"

#include "core/base/notifier.h"
#include "core/store/translator.h"

namespace his {

void showLeftOutRows(const LeftOutItems& leftOut) {
    if (!leftOut) return;
    Notifier::warning(translatePlural("Rows_not_read", leftOut.count));
}

} // namespace his
