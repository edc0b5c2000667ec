#include "ui/lab/lab_status_column.h"

#include <QHBoxLayout>
#include <QWidget>

#include "core/app/table/table_row.h"
#include "core/lab/specimen.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/app_widgets.h"

namespace his {

QString labStatusText(const Type& status) {
    if (status.id)
        if (std::optional<QString> label = labStatus().label(QString::fromStdString(*status.id).toUpper().toStdString()))
            return *label;
    return capitalizeCode(QString::fromStdString(status.nameMn.value_or(std::string())));
}

QColor labStatusColour(const Type& status) {
    const std::optional<Argb> colour =
        colorOfLowered(labOrderStatusColor(), QString::fromStdString(status.nameMn.value_or(std::string())));
    return colour ? QColor::fromRgba(*colour) : QColor();
}

AppTableColumnMeta labStatusColumn() {
    using S = Specimen;
    AppTableColumnMeta status = recordColumn<S>("status/nameMn", "Status", [](const S& s) { return nested(s.status, &Type::nameMn); },
                                                EnumTableColumnType::status);
    status.labels = labStatus();
    status.colors = labOrderStatusColor();
    // Held upper-cased, given as the server writes it back: lower-cased.
    status.read = [](const TableRow& row) -> Json {
        const S* s = row.as<S>();
        if (!s || !s->status || !s->status->nameMn) return Json();
        return QString::fromStdString(*s->status->nameMn).toLower().toStdString();
    };
    // The label goes by the id and the colour by the name: the cell is a chip of its own.
    status.cellBuilder = [](const TableRow& row) -> QObject* {
        const S* specimen = row.as<S>();
        if (!specimen || !specimen->status) return nullptr;
        const QColor colour = labStatusColour(*specimen->status);
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("labStatusCell"));
        auto* centred = new QHBoxLayout(cell);
        centred->setContentsMargins(0, 0, 0, 0);
        QColor fill = colour.isValid() ? colour : QColor(Qt::transparent);
        fill.setAlphaF(colour.isValid() ? 0.1 : 0.0);
        auto* chip = new ColorCard(labStatusText(*specimen->status), fill,
                                   colour.isValid() ? std::optional<QColor>(colour) : std::nullopt, std::nullopt, cell);
        centred->addWidget(chip, 0, Qt::AlignCenter);
        return cell;
    };
    return status;
}

} // namespace his
