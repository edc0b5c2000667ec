/*
 * Shows prescriptions in a grid under a period chooser. The shared period page builder lays out
 * the page around holder_ and calls buildGrid() for the grid; the holder supplies the table's
 * meta, and this code adds the row tap and the print action.
 */
#include "ui/pharmacy/pharmacy_prescriptions_screen.h"

#include <memory>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/prescription_details_dialog.h"

namespace his {

PharmacyPrescriptionsScreen::PharmacyPrescriptionsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacyPrescriptionsScreen"));
    // The builder keeps a callback that captures this, which is why the destructor drops the grid
    // while the members still exist.
    page_ = buildPeriodGridPage(this, holder_, QStringLiteral("pharmacyPrescriptions"), kGridMinimumHeight,
                                [this](QWidget* parent) { return buildGrid(parent); });
}

PharmacyPrescriptionsScreen::~PharmacyPrescriptionsScreen() {
    // The grid's callbacks reach this screen: the grid goes first.
    page_.dropGrid();
}

QWidget* PharmacyPrescriptionsScreen::buildGrid(QWidget* parent) {
    std::shared_ptr<AppTableMeta> meta = holder_.gridMeta();
    QPointer<PharmacyPrescriptionsScreen> self(this);
    // A single click on a row opens its details.
    meta->onTap = onRow<Prescription>([self](const Prescription& prescription) {
        // The dialog's task is discarded, so the tap handler returns without waiting for it to
        // close.
        if (self) (void)PrescriptionDetailsDialog::show(self, prescription);
    });
    meta->rowActions = [](const TableRow&) {
        AppTableCellActionMeta print;
        print.label = "Print";
        // Captures nothing of the screen, so a print already started does not depend on it.
        print.onTap = onRow<Prescription>([](const Prescription& prescription) { (void)printPrescriptionForms(prescription); });
        return std::vector<AppTableCellActionMeta>{print};
    };
    auto* grid = new AppTable(std::move(meta), {}, parent);
    grid->setObjectName(QStringLiteral("pharmacyPrescriptionsGrid"));
    return grid;
}

} // namespace his

#include "moc_pharmacy_prescriptions_screen.cpp"
