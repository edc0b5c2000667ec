/*
 * Shows the insurance rows held by state_ as a table that is thrown away and built again each time
 * the state emits changed. Construction draws once and starts the insurer search; when that
 * answers, the add pop-up's descriptions are made and the view is drawn again. Cell callbacks
 * write edits into state_ by row position, and rowsChanged is passed on to whoever embeds the
 * widget. The pop-up path runs from onAdd through save and chosen into state_.add.
 */
#include "ui/patient/insurance_table.h"

#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/emr/emr_pop_up.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/sub_table_cells.h"
#include "ui/theme/payment_chip_palette.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Each option's value is its position in the list, as text: {"A", "B"} becomes ("A", "0") and
// ("B", "1"). A choice is therefore stored as an index, and its meaning holds only while the label
// list keeps its order.
std::vector<DropdownItem> numbered(const QStringList& labels) {
    std::vector<DropdownItem> options;
    for (int i = 0; i < labels.size(); ++i) options.emplace_back(labels[i], QString::number(i));
    return options;
}

// The way back from numbered(): the description's "selected" text becomes an index again, or
// nothing where positionOf finds none.
std::optional<int> selectedPosition(const FormDescriptionPtr& d) {
    return SubTableCells::positionOf(d->get<QString>("selected"));
}

} // namespace HIS_LOCAL
} // namespace

InsuranceTable::InsuranceTable(std::vector<InsuranceModel> rows, QStringList titles, QWidget* parent)
    : QWidget(parent), state_(std::move(rows)), titles_(std::move(titles)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("insuranceTable"));
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &InsuranceTableState::changed, this, &InsuranceTable::render);
    connect(&state_, &InsuranceTableState::rowsChanged, this, &InsuranceTable::rowsChanged);
    render();
    // The pointer is a parameter and not a capture because a coroutine keeps its parameters in its
    // own frame, while captures would die with this local lambda at the end of the constructor.
    // QPointer turns null if the table is destroyed during the search, and the check after the
    // wait then skips the build.
    auto loaded = [](QPointer<InsuranceTable> self) -> QCoro::Task<void> {
        co_await self->state_.getAgencies();
        if (self) self->buildDescriptions();
    };
    (void)loaded(this);
}

void InsuranceTable::buildDescriptions() {
    // chosen() reads these six entries by index, so their order is a contract: 0 company, 1 type,
    // 2 valid date, 3 percentage, 4 status, 5 info. Moving or inserting an entry here means
    // changing the indexes there as well.
    descriptions_ = {
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Company_name")},
                               {"options", HIS_LOCAL::numbered(state_.agencyNames())}}),
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Insurance_type")},
                               {"options", HIS_LOCAL::numbered(InsuranceTableState::typeLabels())}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("Valid_date")},
                               {"hint", translate("Type_in_your_valid_date")},
                               {"value", QStringLiteral("2024-01-01")},
                               {"id", 1}}),
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Percentage")},
                               {"options", HIS_LOCAL::numbered(InsuranceTableState::percentageLabels())}}),
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Status")},
                               {"options", HIS_LOCAL::numbered(InsuranceTableState::statusLabels())}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Info")},
                               {"hint", translate("Type_in_your_insurance_info")},
                               {"id", 5},
                               {"content", QString()}}),
    };
    render();
}

// Turns what the pop-up's fields left in the shared descriptions into one choice. A dropdown
// without a selection stays empty so that state_.add can report it, whereas a missing date or info
// becomes an empty string.
InsuranceChoice InsuranceTable::chosen() const {
    return {.company = HIS_LOCAL::selectedPosition(descriptions_[0]),
            .type = HIS_LOCAL::selectedPosition(descriptions_[1]),
            .validDate = descriptions_[2]->get<QString>("value").value_or(QString()),
            .percentage = HIS_LOCAL::selectedPosition(descriptions_[3]),
            .status = HIS_LOCAL::selectedPosition(descriptions_[4]),
            .info = descriptions_[5]->get<QString>("content").value_or(QString())};
}

void InsuranceTable::save(EMRPopUp& popup) {
    // add() answers the translation key of a missing value, or nothing once the choice was taken.
    // On a missing value the pop-up stays open with its entries, so the user can complete them.
    if (const auto missing = state_.add(chosen())) {
        PopupFactory::showInfo(&popup, translate("Choose_a_value") + QStringLiteral(": ") + translate(*missing));
        return;
    }
    popup.leave(true);
}

QCoro::Task<void> InsuranceTable::onAdd() {
    // The descriptions are empty until the insurer search has answered; until then the add button
    // does nothing.
    if (descriptions_.empty()) co_return;
    EMRPopUp::Action onSave = [this](EMRPopUp& popup) { save(popup); };
    auto* popup = new EMRPopUp(this, translate("Insurance_information"), descriptions_, std::move(onSave));
    co_await showModal(popup);
}

// Gives one builder per column, in the order of the titles, with the actions column last and
// untitled. A builder receives the row's position and reads state_ when it is called, so the same
// builder yields a plain text or an editor depending on whether that row is being edited.
std::vector<std::function<QWidget*(const int&)>> InsuranceTable::cellBuilders() {
    using SubTableCells::choice;
    using SubTableCells::input;
    using SubTableCells::positionOf;
    using SubTableCells::positionText;
    using SubTableCells::text;
    auto editing = [this](int i) { return state_.edit(i).editing; };
    // Company, type, valid date and info take a twentieth of the window's width each.
    auto narrow = [this](std::function<QWidget*(int)> build) {
        // build is moved into the returned function because that one outlives this call; it also
        // adapts the table's const int& signature to a plain int.
        return [this, build = std::move(build)](const int& i) {
            return SubTableCells::windowShare(build(i), this, 20);
        };
    };
    return {
        [this](const int& i) { return text(QString::number(state_.row(i).number), QStringLiteral("insuranceNumber")); },
        narrow([this, editing](int i) -> QWidget* {
            if (!editing(i)) return text(state_.row(i).company, QStringLiteral("insuranceCompany"));
            // The choice works with positions as text in both directions: positionText preselects
            // the current index and positionOf turns the picked value back before it reaches the
            // state.
            return choice(HIS_LOCAL::numbered(state_.agencyNames()), positionText(state_.edit(i).company),
                          QStringLiteral("insuranceCompanyChoice"),
                          [this, i](const std::optional<QString>& v) { state_.chooseCompany(i, positionOf(v)); });
        }),
        narrow([this, editing](int i) -> QWidget* {
            if (!editing(i)) return text(state_.row(i).type, QStringLiteral("insuranceType"));
            // Both the draft text and the row's present value are handed over; typing changes only
            // the draft of row i through setTypeInput. The date and info columns follow the same
            // pattern.
            return input(state_.edit(i).typeInput, state_.row(i).type, QStringLiteral("insuranceTypeInput"),
                         [this, i](const QString& t) { state_.setTypeInput(i, t); });
        }),
        narrow([this, editing](int i) -> QWidget* {
            if (!editing(i)) return text(state_.row(i).validDate, QStringLiteral("insuranceValidDate"));
            return input(state_.edit(i).validDateInput, state_.row(i).validDate,
                         QStringLiteral("insuranceValidDateInput"),
                         [this, i](const QString& t) { state_.setValidDateInput(i, t); });
        }),
        [this, editing](const int& i) -> QWidget* {
            if (!editing(i)) return text(state_.row(i).percentage, QStringLiteral("insurancePercentage"));
            return choice(HIS_LOCAL::numbered(InsuranceTableState::percentageLabels()),
                          positionText(state_.edit(i).percentage), QStringLiteral("insurancePercentageChoice"),
                          [this, i](const std::optional<QString>& v) { state_.choosePercentage(i, positionOf(v)); });
        },
        [this, editing](const int& i) -> QWidget* {
            if (editing(i))
                return choice(HIS_LOCAL::numbered(InsuranceTableState::statusLabels()),
                              positionText(state_.edit(i).status), QStringLiteral("insuranceStatusChoice"),
                              [this, i](const std::optional<QString>& v) { state_.chooseStatus(i, positionOf(v)); });
            // Outside editing the status is a coloured chip and not a text; the one flag picks
            // label, fill and text colour together, so the three cannot disagree.
            const bool paid = state_.row(i).isPaid;
            namespace chip = theme::paymentChip;
            auto* status = new PaymentStatus(translate(paid ? "Paid" : "Not_paid"),
                                             QColor::fromRgba(paid ? chip::paidFill : chip::notPaidFill),
                                             QColor::fromRgba(paid ? chip::paidText : chip::notPaidText));
            status->setProperty("paid", paid);
            return status;
        },
        narrow([this, editing](int i) -> QWidget* {
            if (!editing(i)) return text(state_.row(i).info, QStringLiteral("insuranceInfo"));
            return input(state_.edit(i).infoInput, state_.row(i).info, QStringLiteral("insuranceInfoInput"),
                         [this, i](const QString& t) { state_.setInfoInput(i, t); });
        }),
        [this, editing](const int& i) -> QWidget* {
            // Deleting goes by the row's key and editing by its position. The confirmation is
            // answered later, when rows may have moved: if row 0 goes meanwhile, the row at
            // position 2 sits at 1, but its key still names it.
            const std::uint64_t key = state_.rowKey(i);
            return SubTableCells::actions(
                editing(i), [this, i] { state_.pressEdit(i); },
                [this, key] {
                    std::function<void()> remove = [this, key] { state_.removeRow(key); };
                    (void)SubTableCells::confirmDelete(this, std::move(remove));
                });
        },
    };
}

void InsuranceTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, such as a restored window, and needs
    // no new cells. A show from within the program may be the first one inside the real window,
    // whose width the cells are measured by.
    if (!event->spontaneous()) render();
}

void InsuranceTable::render() {
    // The old content leaves the layout and is hidden at once, as deleteLater keeps it alive until
    // control is back in the event loop.
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();  // it may be the sender of what led here
    }
    // The table goes away with the old content, so table() answers null for as long as the loading
    // view is shown.
    table_ = nullptr;
    if (state_.loading()) {
        content_ = new AppLoadingAnimation(200, 200, this);
        content_->setObjectName(QStringLiteral("insuranceLoading"));
        layout_->addWidget(content_, 0, Qt::AlignCenter);
        return;
    }
    // The table's row items are positions and not models: three rows give 0, 1, 2. The builders
    // look the data up in state_ through them.
    std::vector<int> positions;
    for (int i = 0; i < state_.rowCount(); ++i) positions.push_back(i);
    table_ = DefaultTableGenerator<int>(titles_, positions, cellBuilders(), [this] { (void)onAdd(); });
    content_ = SubTableCells::section(translate("Insurance"), table_, QStringLiteral("insuranceSection"));
    // Parenting makes this widget the owner of the section, whichever way it was made.
    content_->setParent(this);
    layout_->addWidget(content_);
}

} // namespace his

#include "moc_insurance_table.cpp"
