/*
 * Builds the flag column's cell from the row's patient and offers the same builder bound to a
 * fixed height for use in table definitions.
 */
#include "ui/patient/patient_flag_cell.h"

#include <QHBoxLayout>
#include <QWidget>

#include "core/app/registry/patient_list_controller.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

QWidget* patientFlagCell(const TableRow& row, int height) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("patientFlagCell"));
    cell->setMinimumHeight(height);  // fills its cell; the mark stays centred
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    const Patient* patient = row.as<Patient>();
    // A row that holds no patient is treated like one without a flag and gets an empty cell.
    const PatientFlag flag = patient ? patientFlag(*patient) : PatientFlag::none;
    if (flag == PatientFlag::none) {
        // The property is set to an empty string here too, so each cell carries it and readers
        // need not tell a missing one apart.
        cell->setProperty("flag", QString());
        return cell;
    }
    const bool emergency = flag == PatientFlag::emergency;
    auto* mark = new AppGlyph(emergency ? Glyph::flag : Glyph::fastForward, 16, &theme::Tokens::danger, cell);
    mark->setObjectName(QStringLiteral("patientFlagMark"));
    cell->setToolTip(translate(emergency ? "Emergency_patient" : "Quick_patient"));
    cell->setProperty("flag", emergency ? QStringLiteral("emergency") : QStringLiteral("quick"));
    layout->addWidget(mark, 0, Qt::AlignCenter);
    return cell;
}

TableRowView patientFlagCells(int height) {
    // The height is captured by value because the builder outlives this call.
    return [height](const TableRow& row) -> QObject* { return patientFlagCell(row, height); };
}

} // namespace his
