#include "ui/billing/emd_patient_list.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

EMdPatientList::EMdPatientList(QWidget* parent, EmdRepo* emdRepo)
    : QWidget(parent), holder_(emdRepo), gridKey_(holder_.filterValue()) {
    setObjectName(QStringLiteral("emdPatientList"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("emdPatientListScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    periodCard->setObjectName(QStringLiteral("emdPatientListPeriodCard"));
    QPointer<EmdPatientListState> holder(&holder_);
    calendar_ = new AppSimpleCalendar(
        holder_.startDate(), std::nullopt,
        [holder](const DateTime& start, const DateTime& end) {
            if (holder) holder->onChangeDateValue(start, end);
        },
        periodCard);
    calendar_->setObjectName(QStringLiteral("emdPatientListCalendar"));
    periodCard->setChild(calendar_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);
    column->addSpacing(t.space.sm);

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    gridCard->setObjectName(QStringLiteral("emdPatientListGridCard"));
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, revision_, gridCard);
    host_->setObjectName(QStringLiteral("emdPatientListGridHost"));
    host_->setMinimumHeight(kGridMinimumHeight);
    gridCard->setChild(host_);
    column->addWidget(gridCard);
    column->addStretch(1);
    page.finish();

    connect(&holder_, &EmdPatientListState::changed, this, &EMdPatientList::render);
}

EMdPatientList::~EMdPatientList() {
    // The grid's fetch reaches the holder's repository: the grid goes first.
    delete host_;
    host_ = nullptr;
}

AppTable* EMdPatientList::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

void EMdPatientList::render() {
    if (gridKey_ == holder_.filterValue()) return;
    gridKey_ = holder_.filterValue();
    if (host_) host_->setRevision(++revision_);
}

QWidget* EMdPatientList::buildGrid(QWidget* parent) {
    auto* grid = new AppTable(holder_.gridMeta(), {}, parent);
    grid->setObjectName(QStringLiteral("emdPatientListGrid"));
    return grid;
}

} // namespace his

#include "moc_emd_patient_list.cpp"
