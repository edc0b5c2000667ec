#include "ui/pharmacy/pharmacy_side_effects_screen.h"

#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/pharmacy_side_effect_detail_dialog.h"
#include "ui/theme/theme.h"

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
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("pharmacySideEffectsScroll"));
    QWidget* content = page.content();

    auto* card = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    card->setObjectName(QStringLiteral("pharmacySideEffectsCard"));
    auto* inside = new QWidget(card);
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* header = new QWidget(inside);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(translate("Side_effects"), header);
    title->setObjectName(QStringLiteral("pharmacySideEffectsTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(title);
    row->addStretch(1);
    new_ = new AppSolidButton(translate("New"), [this]() -> QCoro::Task<void> { co_await showNewReport(); }, header);
    new_->setObjectName(QStringLiteral("pharmacySideEffectsNew"));
    row->addWidget(new_);
    column->addWidget(header);

    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->columns = HIS_LOCAL::reportColumns();
    table_ = new AppTable(meta, AppTable::Options{}, inside);
    table_->setObjectName(QStringLiteral("pharmacySideEffectsGrid"));
    table_->setMinimumHeight(420);
    column->addWidget(table_, 1);
    card->setChild(inside);
    page.column()->addWidget(card, 1);
    page.finish();
}

QCoro::Task<void> PharmacySideEffectsScreen::showNewReport() {
    (void)co_await PharmacySideEffectDetailDialog::open(this);
}

} // namespace his

#include "moc_pharmacy_side_effects_screen.cpp"
