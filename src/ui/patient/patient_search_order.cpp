/*
 * Shows the order search as a row of controls over a paged table, with state_ holding the search
 * text, the chosen column and the rows. What the user types, chooses or presses goes to the state,
 * and its changed signal runs render, which writes the state back into the widgets. The text is
 * compared before it is written in either direction, which ends the loop between field and state.
 * Cells are made by builders set on the columns: sample labels, and a button that opens the
 * appointment order history for the row's id.
 */
#include "ui/patient/patient_search_order.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/flow_layout.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The role is a pointer to a member of the theme's tokens, not a colour, so the choice of colour
// is not tied to the theme in force now.
AppIconButton::Options toolButton(QColor theme::Tokens::* role) {
    AppIconButton::Options options;
    options.iconSize = 20;
    options.width = 40;
    options.height = 40;
    options.colorRole = role;
    return options;
}

} // namespace HIS_LOCAL
} // namespace

PatientSearchOrder::PatientSearchOrder(QWidget* parent)
    : QWidget(parent), searchText_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("patientSearchOrder"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    const theme::Spacing& space = theme::current().space;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    column->setSpacing(space.lg);
    column->addWidget(buildSearchRow());
    table_ = new AppTable(tableMeta(), {});
    table_->setObjectName(QStringLiteral("patientSearchOrderTable"));
    column->addWidget(table_, 1);
    connect(searchText_, &TextController::changed, this, [this](const QString& text) {
        // A text that render puts into the field comes back here. If the state turns "ab" into "",
        // render sets "", this slot sees two equal texts and the round ends.
        if (text != state_.searchText()) state_.setSearchText(text);
    });
    connect(&state_, &PatientSearchOrderState::changed, this, &PatientSearchOrder::render);
    // The first view needs a direct call, as no change has been signalled yet. It must stay after
    // the search row and the table are built, because render uses both without a null check.
    render();
}

QWidget* PatientSearchOrder::buildSearchRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("patientSearchOrderBar"));
    const int gap = theme::current().space.md;
    auto* flow = new FlowLayout(row, gap, gap);
    AppDropdown::Options choice;
    choice.hideLabel = true;
    choice.hintText = translate("All_columns");
    columnChoice_ = new AppDropdown(
        PatientSearchOrderState::columnChoices(),
        [this](const std::optional<QString>& value) { state_.chooseColumn(value); }, choice);
    columnChoice_->setObjectName(QStringLiteral("patientSearchOrderColumn"));
    flow->addWidget(columnChoice_);
    AppInputField::Options field;
    // The field shares this controller with the constructor's connection, so it needs no text
    // callback of its own.
    field.controller = searchText_;
    field.hintText = translate("Type_here_to_search");
    field.width = 300;
    searchField_ = new AppInputField(std::move(field));
    searchField_->setObjectName(QStringLiteral("patientSearchOrderText"));
    flow->addWidget(searchField_);
    searchButton_ = new AppIconButton(Glyph::search, [this] { state_.onSearch(); },
                                      HIS_LOCAL::toolButton(&theme::Tokens::mutedText));
    searchButton_->setObjectName(QStringLiteral("patientSearchOrderSearch"));
    flow->addWidget(searchButton_);
    clearButton_ = new AppIconButton(Glyph::clear, [this] { state_.onClear(); },
                                     HIS_LOCAL::toolButton(&theme::Tokens::inputError));
    clearButton_->setObjectName(QStringLiteral("patientSearchOrderClear"));
    flow->addWidget(clearButton_);
    return row;
}

std::shared_ptr<AppTableMeta> PatientSearchOrder::tableMeta() {
    TableColumns columns = PatientSearchOrderState::columns();
    for (auto& [number, column] : columns) {
        // The id column keeps the cell it came with; the other columns get a builder here.
        if (number == PatientSearchOrderState::id) continue;
        // The builder runs after the loop has ended, so it captures a copy of the number.
        const int shown = number;
        if (number == PatientSearchOrderState::open)
            column.cellBuilder = [this](const TableRow& row) -> QObject* { return openCell(row); };
        else
            column.cellBuilder = [this, shown](const TableRow&) -> QObject* { return sampleCell(shown); };
    }
    // The builders must be in place by now, since the columns are moved away.
    auto meta = pagedTableMeta(std::move(columns));
    meta->showSearch = true;
    meta->showSummary = false;
    return meta;
}

// Depends on the column alone, so a column shows the same text in each row.
QWidget* PatientSearchOrder::sampleCell(int column) const {
    auto* label = new QLabel(PatientSearchOrderState::sampleText(column));
    label->setObjectName(QStringLiteral("patientSearchOrderCell"));
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    label->setContentsMargins(theme::current().space.sm, 0, 0, 0);
    return label;
}

QWidget* PatientSearchOrder::openCell(const TableRow& row) {
    const QPointer<PatientSearchOrder> self(this);
    // Copied out of the row, whose reference is valid only during this call, while the click comes
    // later.
    const std::string patientId = row.idText();
    AppIconButton::Options options = HIS_LOCAL::toolButton(&theme::Tokens::mutedText);
    // Lower than the 40 of the search row's buttons, to fit a table row.
    options.height = 30;
    auto* open = new AppIconButton(Glyph::openInNew, [self, patientId] {
        if (self) PopupFactory::showAppointmentOrderHistory(self, patientId, std::nullopt);
    }, options);
    open->setObjectName(QStringLiteral("patientSearchOrderOpen"));
    return open;
}

// Brings the widgets in line with the state after any change.
void PatientSearchOrder::render() {
    if (searchText_->text() != state_.searchText()) searchText_->setText(state_.searchText());
    columnChoice_->setSelectedValue(state_.chosenColumn());
    if (!state_.chosenColumn()) columnChoice_->reset();
    // Equal rows are not set again, so a change of the text or the column alone does not refill
    // the table.
    if (table_->model().bodyRows() != state_.rows()) table_->setRows(state_.rows());
}

} // namespace his

#include "moc_patient_search_order.cpp"
