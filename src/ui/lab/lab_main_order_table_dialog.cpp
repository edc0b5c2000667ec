/*
 * Lets the user tick a visit's laboratory orders, print their barcode labels and mark their
 * specimens as collected. LabCollectionState owns the orders, the ticks and the busy flag. The
 * table is built once from its groups, clicks on the boxes go to it, and its changed signal runs
 * refresh, which writes the whole state back to the boxes and the spinner. The buttons and the P
 * and C keys end in the same two methods, so both ways behave alike.
 */
#include "ui/lab/lab_main_order_table_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/lab/tube_labels.h"
#include "ui/lab/lab_grouped_table.h"
#include "ui/lab/shortcut_badge_button.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A missing value becomes an empty string, which cell() shows without looking up a translation.
QString q(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// Gives seven texts in the order of the first seven titles in buildTable; the status chip is added
// there as the eighth. Changing a column means changing both places. Each link from service to
// sample, type or tube is checked, so an order with gaps gives empty cells.
QStringList orderCells(const LabMainOrder& order) {
    const auto& service = order.service;
    return {q(order.barcode),
            service ? q(service->nameMn) : QString(),
            service && service->sample ? q(service->sample->nameMn) : QString(),
            service && service->type ? q(service->type->nameMn) : QString(),
            service && service->tube ? q(service->tube->name) : QString(),
            q(order.note),
            order.dateCreated ? QString::fromStdString(DateTimeFormatting::toStringFormatted(*order.dateCreated, "yyyy-MM-dd HH:mm"))
                              : QString()};
}

} // namespace HIS_LOCAL
} // namespace

// The base class is initialised before state_, so the patient's name is read for the title before
// visit is moved into the state. After that the parameter is no longer usable, and the body asks
// the state instead.
LabMainOrderTableDialog::LabMainOrderTableDialog(QWidget* parent, LabVisit visit, LabOrderGroups groups)
    : DivavEduvAlertDialog(parent, visit.patient ? QString::fromStdString(visit.patient->fullName()) : QString()),
      state_(new LabCollectionState(std::move(visit), std::move(groups), this)) {
    setObjectName(QStringLiteral("labMainOrderTableDialog"));
    setBodyWidthFactor(0.8);
    setFocusPolicy(Qt::StrongFocus);
    // The printer captures its own copy of the patient, so the function stored in the state holds
    // no reference to the dialog.
    const std::optional<Patient> patient = state_->visit().patient;
    state_->setPrinter([patient](std::vector<LabMainOrder> orders) -> QCoro::Task<void> {
        (void)co_await print::printSpecimenLabels(std::move(orders), patient);
    });

    auto* buttons = new QWidget(body());
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    QPointer<LabMainOrderTableDialog> self(this);
    // The button keeps its handler, so the handler holds a guarded pointer and does nothing once
    // the dialog is gone.
    print_ = shortcutBadgeButton(QStringLiteral("Barcode_print"), QStringLiteral("(P)"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->printBarcode();
    }, buttons);
    print_->setObjectName(QStringLiteral("labCollectionPrint"));
    collect_ = shortcutBadgeButton(QStringLiteral("Get_lab_test"), QStringLiteral("(C)"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->collectSpecimen();
    }, buttons);
    collect_->setObjectName(QStringLiteral("labCollectionCollect"));
    buttonRow->addWidget(print_);
    buttonRow->addWidget(collect_);
    spinner_ = new AppLoadingAnimation(24, 24, buttons);
    spinner_->setObjectName(QStringLiteral("labCollectionBusy"));
    buttonRow->addWidget(spinner_);
    buttonRow->addStretch(1);
    addChild(buttons);

    // Single keys while the dialog holds the focus; a held key fires once.
    const auto bind = [this](Qt::Key key, QCoro::Task<void> (LabMainOrderTableDialog::*run)()) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        // The task is started and not awaited. With the dialog as the connection's context, the
        // link ends when the dialog is destroyed.
        connect(shortcut, &QShortcut::activated, this, [this, run] { (void)(this->*run)(); });
    };
    bind(Qt::Key_P, &LabMainOrderTableDialog::printBarcode);
    bind(Qt::Key_C, &LabMainOrderTableDialog::collectSpecimen);

    // The table comes before the connection and the first refresh, because refresh writes to all_
    // and to the box lists that buildTable fills.
    buildTable();
    connect(state_, &LabCollectionState::changed, this, &LabMainOrderTableDialog::refresh);
    refresh();
}

QCoro::Task<void> LabMainOrderTableDialog::open(QWidget* parent, LabVisit visit, LabOrderGroups groups) {
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new LabMainOrderTableDialog(over, std::move(visit), std::move(groups)));
}

QCoro::Task<void> LabMainOrderTableDialog::collectSpecimen() {
    // The state's pointer is kept in the coroutine's frame, and nothing after the wait reads the
    // dialog, which may have been closed by then.
    QPointer<LabCollectionState> state(state_);
    co_await state->collectSpecimen();
}

QCoro::Task<void> LabMainOrderTableDialog::printBarcode() {
    QPointer<LabCollectionState> state(state_);
    co_await state->printBarcode();
}

void LabMainOrderTableDialog::buildTable() {
    using namespace labGroupedTable;
    addChild(divider(body()));
    // Boxes and cells are made without a parent; row() and band() adopt them.
    all_ = new QCheckBox;
    all_->setObjectName(QStringLiteral("labCollectionAll"));
    // Connected to clicked and not toggled, because clicked reports the user's action while a
    // setChecked from refresh does not emit it. The same holds for the group and order boxes
    // below.
    connect(all_, &QCheckBox::clicked, this, [this](bool ticked) { state_->setAllTicked(ticked); });
    QList<QWidget*> titles;
    for (const char* key : {"Barcode", "Analyze_name", "Specimen", "Type", "Tube", "Note", "Pick_date", "Status"})
        titles << cell(QString::fromLatin1(key), QFont::Bold, nullptr);
    addChild(row(all_, titles, body()));

    const LabOrderGroups& groups = state_->groups();
    // The boxes capture their positions g and r by value, so the state's groups must keep their
    // order while the dialog is open. With groups of 2 and 3 orders, the last row calls
    // setOrderTicked(1, 2, ...) and its box is orderBoxes_[1][2].
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto* groupTick = new QCheckBox;
        groupTick->setObjectName(QStringLiteral("labCollectionGroup"));
        connect(groupTick, &QCheckBox::clicked, this, [this, g](bool ticked) { state_->setGroupTicked(g, ticked); });
        groupBoxes_.push_back(groupTick);
        QFrame* groupBand = band(groupTick, QString::fromStdString(groups[g].first), body());
        groupBand->setObjectName(QStringLiteral("labCollectionBand"));
        addChild(groupBand);
        std::vector<QCheckBox*> boxes;
        for (std::size_t r = 0; r < groups[g].second.size(); ++r) {
            const LabMainOrder& order = groups[g].second[r];
            auto* tick = new QCheckBox;
            tick->setObjectName(QStringLiteral("labCollectionOrder"));
            connect(tick, &QCheckBox::clicked, this, [this, g, r](bool ticked) { state_->setOrderTicked(g, r, ticked); });
            boxes.push_back(tick);
            QList<QWidget*> cells;
            for (const QString& text : HIS_LOCAL::orderCells(order)) cells << cell(text, QFont::Normal, nullptr);
            cells << statusChip(order.specimen && order.specimen->status ? HIS_LOCAL::q(order.specimen->status->nameMn) : QString(),
                                nullptr);
            addChild(row(tick, cells, body()));
        }
        // One list is added per group, even for a group without orders, because refresh uses the
        // same g for groupBoxes_ and orderBoxes_.
        orderBoxes_.push_back(std::move(boxes));
        addChild(divider(body()));
    }
}

// Every box is set again on each change, since one tick can alter its group's box and the one for
// all. The blockers keep these writes from being signalled as changes, each until the end of its
// scope.
void LabMainOrderTableDialog::refresh() {
    const QSignalBlocker blockAll(all_);
    all_->setChecked(state_->isAllTicked());
    for (std::size_t g = 0; g < groupBoxes_.size(); ++g) {
        const QSignalBlocker blockGroup(groupBoxes_[g]);
        groupBoxes_[g]->setChecked(state_->isGroupTicked(g));
        for (std::size_t r = 0; r < orderBoxes_[g].size(); ++r) {
            const QSignalBlocker blockOrder(orderBoxes_[g][r]);
            orderBoxes_[g][r]->setChecked(state_->isSelected(g, r));
        }
    }
    spinner_->setVisible(state_->isBusy());
}

void LabMainOrderTableDialog::showEvent(QShowEvent* event) {
    DivavEduvAlertDialog::showEvent(event);
    // A widget can be shown more than once, for example after being minimised. Only the first time
    // moves the focus, so a later one leaves it where the user had it.
    if (focused_) return;
    focused_ = true;
    QPointer<LabMainOrderTableDialog> self(this);
    // The zero delay lets the show event finish before the focus is set. The dialog itself takes
    // it, so the P and C shortcuts, which need the focus inside the dialog, work without a click.
    QTimer::singleShot(0, this, [self] {
        if (self) self->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace his

#include "moc_lab_main_order_table_dialog.cpp"
