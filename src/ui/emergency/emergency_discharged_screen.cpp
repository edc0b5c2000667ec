/*
 * Lists the emergency cases that are discharged or transferred in a paged table inside a card.
 * tableMeta() describes the table once, at construction: its filter, its page source, its columns
 * and a row action that starts the sendToMorgue() coroutine. The card's height is set again from
 * the window's height whenever the screen is resized or shown. The action's callbacks and the
 * coroutine hold the screen through a QPointer, because either can run on after the screen is
 * gone.
 */
#include "ui/emergency/emergency_discharged_screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/emergency/emergency_repo.h"
#include "core/patient/patient.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace emergency_discharged_detail {

using K = EnumTableColumnType;
using T = EmergencyCase;

BaseFilter leftFilter() {
    BaseFilter filter;
    filter.setFilterAnd("status", "EQ", Json::array({"DISCHARGED", "TRANSFERRED"}));
    return filter;
}

// Makes a column reader from a member of Patient, either a data member or a method, since
// std::invoke takes both. A case without a patient reads as no value. A field that is already
// optional is not wrapped twice: std::optional deduced from an optional copies it.
template <class F> auto patientField(F read) {
    return [read](const T& t) { return t.patient ? std::optional(std::invoke(read, *t.patient)) : std::nullopt; };
}

// The numbers 0 to 8 give the columns their positions. Columns that need more than a reader, such
// as colours, labels or a disabled search, are built first and then moved into place.
TableColumns columns() {
    AppTableColumnMeta gender = recordColumn<T>("patient/gender", "Gender", patientField(&Patient::gender));
    gender.labels = genderMap();
    // The age comes from a method of the patient, not from a stored field, and an empty Json
    // stands for a case without a patient.
    AppTableColumnMeta age = recordColumn<T>(
        "patient/age", "Age", [](const T& t) { return t.patient ? t.patient->ageValue() : Json(); }, K::string, 56);
    age.disableSearch = true;
    AppTableColumnMeta category = recordColumn<T>(
        "triageCategory", "Category", [](const T& t) { return t.triageLevel(); }, K::category, 80);
    category.colors = triageColorNumber();
    category.disableSearch = true;
    AppTableColumnMeta status = recordColumn<T>("status", "Status", &T::status, K::status);
    status.colors = erStatusColor();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {1, recordColumn<T>("arrivalTime", "Admitted_time", &T::arrivalTime, K::datetime)},
        {2, recordColumn<T>("patient/nationalityId", "National_id", patientField(&Patient::nationalityId))},
        {3, recordColumn<T>("patient/fullName", "Patient", patientField(&Patient::fullName), K::string, 280)},
        {4, std::move(age)},
        {5, std::move(gender)},
        {6, recordColumn<T>("patient/birthdate", "Birthdate", [](const T& t) { return nested(t.patient, &Patient::birthdate); },
                            K::datetime, 100)},
        {7, std::move(category)},
        {8, std::move(status)},
    };
}

} // namespace emergency_discharged_detail

EmergencyDischargedScreen::EmergencyDischargedScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emergencyDischargedScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Discharged"), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("emergencyDischargedCard"));
    meta_ = tableMeta();
    // The table shares meta_ with this screen, so meta_ has to be filled before the table is made.
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("emergencyDischargedTable"));
    card_->setChild(table_);
    column->addWidget(card_);
    column->addStretch(1);
}

EmergencyDischargedScreen::~EmergencyDischargedScreen() {
    // The table's callbacks reach this screen: the table goes first.
    delete card_;
    // Deleting the card took the table with it, so both pointers are cleared; applyHeight() tests
    // card_ before using it.
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> EmergencyDischargedScreen::tableMeta() {
    namespace detail = emergency_discharged_detail;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->filter = std::make_shared<BaseFilter>(detail::leftFilter());
    meta->fetch = pageSource([](BaseFilter f) { return EmergencyRepoImpl::searchEmergencyCase(f); });
    // The emergency area's blue, as the triage history's header.
    meta->headerFill = theme::tew_score::nameFill.light;
    meta->columns = detail::columns();
    // The description is shared and can outlive the screen, so its callbacks hold a guarded
    // pointer instead of this.
    const QPointer<EmergencyDischargedScreen> self(this);
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const EmergencyCase* found = row.as<EmergencyCase>();
        // A row that holds no emergency case gets no actions.
        if (!found) return actions;
        AppTableCellActionMeta morgue;
        morgue.label = "Send_to_morgue";
        morgue.icon = Glyph::exitToApp;
        morgue.width = 40;
        morgue.height = 40;
        morgue.iconSize = 20;
        // Copied, so that a later tap does not depend on the row that found points into.
        const EmergencyCase emergencyCase = *found;
        morgue.onTap = [self, emergencyCase](const TableRow&) {
            // The task is dropped on purpose: a QCoro task starts at once and runs on without its
            // handle.
            if (self) (void)self->sendToMorgue(emergencyCase);
        };
        actions.push_back(std::move(morgue));
        return actions;
    };
    return meta;
}

// The case is taken by value because a reference could dangle once the coroutine suspends at the
// dialog.
QCoro::Task<void> EmergencyDischargedScreen::sendToMorgue(EmergencyCase emergencyCase) {
    (void)emergencyCase;
    const QPointer<EmergencyDischargedScreen> self(this);
    auto* dialog = new NoteInputDialog(this, QStringLiteral("Reason"));
    dialog->setObjectName(QStringLiteral("morgueReasonDialog"));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // The screen may have been destroyed while the dialog was open, so self is tested first. An
    // answer without a text ends here with no notice.
    if (!self || !NoteInputDialog::textOf(answer)) co_return;
    // No server operation records it: say so rather than close as if it were done.
    Ports::popup().info(translate("Morgue_transfer_not_recorded"));
}

// Sizes the card from the window, not from its own content: a window 900 high gives 900 - 150 =
// 750. Below a window height of 310 the floor of 160 takes over, so at 250 the card stays 160
// instead of shrinking to 100.
void EmergencyDischargedScreen::applyHeight() {
    if (!card_) return;
    const QWidget* shown = window();
    const int height = shown ? shown->height() : this->height();
    card_->setFixedHeight(std::max(160, height - kHeightMargin));
}

void EmergencyDischargedScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// The screen may have been put into its window since the last resize, so the height is worked out
// again on showing.
void EmergencyDischargedScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

} // namespace his

#include "moc_emergency_discharged_screen.cpp"
