#pragma once

// The page of a pharmacy list whose rows the server does not offer yet: one card holding the
// title, a filled button at the right, and under it the grid of the given columns with no rows.

#include <QString>

#include "core/app/table/table_meta.h"
#include "ui/common/app_buttons.h"

class QWidget;

namespace his {

class AppTable;

struct TitledGridPage {
    AppSolidButton* button = nullptr;
    AppTable* table = nullptr;
};

// Builds the page into `screen`; the parts are named after `name` ("<name>Card", "<name>Title",
// "<name>Grid"), the button `buttonName`.
TitledGridPage buildTitledGridPage(QWidget* screen, const QString& name, const QString& title,
                                   const QString& buttonText, const QString& buttonName, AsyncAction onPressed,
                                   TableColumns columns);

} // namespace his
