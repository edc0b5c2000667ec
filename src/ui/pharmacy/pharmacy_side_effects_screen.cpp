/*
 * Builds the reports page by giving a shared page builder the column set, the translated texts and
 * a button callback that opens the report dialog.
 */
#include "ui/pharmacy/pharmacy_side_effects_screen.h"

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/pharmacy/pharmacy_side_effect_detail_dialog.h"
#include "ui/pharmacy/titled_grid_page.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;

TableColumns reportColumns() {
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, readOnlyColumn("patient/age", "Age", K::string)},
        {2, readOnlyColumn("location/name", "Department/Ward", K::string)},
        {3, readOnlyColumn("diagnosesId", "ICD-10", K::string)},
        {4, readOnlyColumn("practitioner/fullName", "Reporter", K::string)},
    };
}

} // namespace HIS_LOCAL
} // namespace

PharmacySideEffectsScreen::PharmacySideEffectsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacySideEffectsScreen"));
    const TitledGridPage page = buildTitledGridPage(
        this, QStringLiteral("pharmacySideEffects"), translate("Side_effects"), translate("New"),
        QStringLiteral("pharmacySideEffectsNew"), [this]() -> QCoro::Task<void> { co_await showNewReport(); },
        HIS_LOCAL::reportColumns());
    // Both pointers stay null until the builder has returned, so code placed above this point must
    // not use new_ or table_.
    new_ = page.button;
    table_ = page.table;
}

// Finishes only when the dialog's task does. The optional bool is discarded, so an empty, false or
// true answer takes the same path.
QCoro::Task<void> PharmacySideEffectsScreen::showNewReport() {
    (void)co_await PharmacySideEffectDetailDialog::open(this);
}

} // namespace his

#include "moc_pharmacy_side_effects_screen.cpp"
