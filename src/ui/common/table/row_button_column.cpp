/*
 * Describes a read-only action column whose cell builder returns a new icon button for the row it
 * is given.
 */
#include "ui/common/table/row_button_column.h"

#include <QColor>

#include "core/app/table/table_row.h"
#include "ui/common/app_buttons.h"

namespace his {

AppTableColumnMeta rowButtonColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                   std::function<void(const TableRow&)> onTap) {
    AppTableColumnMeta c = readOnlyColumn("", label, EnumTableColumnType::action, 65);
    // The name is captured as a bare pointer, so it must outlive the column, as a string literal
    // does.
    c.cellBuilder = [name, color, icon, onTap = std::move(onTap)](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.color = QColor::fromRgba(color);
        look.width = 60;
        look.height = 30;
        look.iconSize = 15;
        // Copies the row and the callback, so a later click doesn't rely on the builder's
        // arguments.
        auto* button = new AppIconButton(icon, [onTap, row] { onTap(row); }, look);
        button->setObjectName(QString::fromLatin1(name));
        button->setEnabled(!row.idText().empty());
        return button;
    };
    return c;
}

} // namespace his
