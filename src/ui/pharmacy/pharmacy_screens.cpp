#include "ui/pharmacy/pharmacy_screens.h"

#include "ui/common/screen_ports.h"
#include "ui/pharmacy/pharmacy_order_create_dialog.h"

namespace his {

void registerPharmacyDialogs(DialogRegistry& dialogs) { registerPharmacyOrderCreateDialog(dialogs); }

} // namespace his
