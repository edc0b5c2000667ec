#include "ui/lab/lab_status_column.h"

#include <QHBoxLayout>
#include <QWidget>

#include "core/app/table/table_row.h"
#include "core/lab/specimen.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/app_widgets.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The chip of a row's status; no cell for a row without one.
template <class R> QObject* statusChip(const TableRow& row) {
    const R* record = row.as<R>();
    if (!record || !record->status) return nullptr;
    const QColor colour = labStatusColour(*record->status);
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("labStatusCell"));
    auto* centred = new QHBoxLayout(cell);
    centred->setContentsMargins(0, 0, 0, 0);
    QColor fill = colour.isValid() ? colour : QColor(Qt::transparent);
    fill.setAlphaF(colour.isValid() ? 0.1 : 0.0);
    auto* chip = new ColorCard(labStatusText(*record->status), fill,
                               colour.isValid() ? std::optional<QColor>(colour) : std::nullopt, std::nullopt, cell);
    centred->addWidget(chip, 0, Qt::AlignCenter);
    return cell;
}

// The column over the status's Mongolian name, with the vocabulary's labels for the header
// search; the label goes by the id and the colour by the name, so the cell is a chip of its own.
template <class R, class Status> AppTableColumnMeta statusColumnOf() {
    AppTableColumnMeta status = recordColumn<R>("status/nameMn", "Status", [](const R& r) { return nested(r.status, &Status::nameMn); },
                                                EnumTableColumnType::status);
    status.labels = labStatus();
    status.colors = labOrderStatusColor();
    status.cellBuilder = &statusChip<R>;
    return status;
}

} // namespace HIS_LOCAL
} // namespace

QColor labStatusColour(const std::optional<std::string>& nameMn) {
    const std::optional<Argb> colour = colorOfLowered(labOrderStatusColor(), QString::fromStdString(nameMn.value_or(std::string())));
    return colour ? QColor::fromRgba(*colour) : QColor();
}

AppTableColumnMeta labStatusColumn() {
    using S = Specimen;
    AppTableColumnMeta status = HIS_LOCAL::statusColumnOf<S, Type>();
    // Held upper-cased, given as the server writes it back: lower-cased.
    status.read = [](const TableRow& row) -> Json {
        const S* s = row.as<S>();
        if (!s || !s->status || !s->status->nameMn) return Json();
        return QString::fromStdString(*s->status->nameMn).toLower().toStdString();
    };
    return status;
}

AppTableColumnMeta labLineStatusColumn() { return HIS_LOCAL::statusColumnOf<SpecimenDetail, Sample>(); }

} // namespace his
