/*
 * Shows one visit's laboratory results as a card, or a spinner while there is no result. The view
 * state owns the data: the constructor draws what is there, starts the load, and each changed
 * signal makes render() rebuild the whole content. buildCard() stacks the specimen blocks with the
 * print button below them, and the button leads to printPdf(), which prints the result held at
 * that moment. Since the content is replaced on every change, pointers to widgets inside it must
 * not be kept.
 */
#include "ui/lab/lab_result_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/lab/lab_result_print.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_header_view.h"
#include "ui/theme/lab_result_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString q(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A text of the view: small, in the view's blue, bold or regular.
QLabel* viewText(const QString& text, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Text from the server is shown literally; QLabel would otherwise guess the format and could
    // take characters such as "<" for markup.
    label->setTextFormat(Qt::PlainText);
    const theme::Tokens& tokens = theme::current();
    label->setFont(theme::fontFor(tokens, bold ? tokens.titleSmall : tokens.bodySmall));
    // Works on a copy of the label's palette, so that only the text colour changes and the other
    // roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(theme::labResult::viewText));
    label->setPalette(palette);
    return label;
}

// The result followed by the server's mark: a red arrow up for "H", a blue arrow down for "L".
QObject* resultCell(const TableRow& row) {
    // The row hands out a pointer to its record; if there is none, the cell is built all the same,
    // with empty text and no mark.
    const LabResultDetail* line = row.as<LabResultDetail>();
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* text = new QLabel(line ? q(line->result) : QString(), cell);
    text->setObjectName(QStringLiteral("labResultValue"));
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    const std::string flag = line ? line->flag.value_or("") : std::string();
    // The comparison is exact: a lower-case "h" or a flag with a space around it gets no arrow.
    if (flag == "H" || flag == "L") {
        const bool high = flag == "H";
        auto* mark = new AppGlyph(high ? Glyph::arrowUpward : Glyph::arrowDownward, 16,
                                  QColor::fromRgba(high ? theme::labResult::highMark : theme::labResult::lowMark), cell);
        mark->setObjectName(QStringLiteral("labResultMark"));
        layout->addWidget(mark);
    }
    // The stretch takes up the spare width, so the arrow stays right beside the value instead of
    // drifting across the column.
    layout->addStretch(1);
    return cell;
}

// Describes the bare grid for one specimen: no toolbar, search, pages or summary, since the lines
// are all handed over at once. Only the result column has its own cell builder, which adds the
// arrow.
std::shared_ptr<AppTableMeta> linesMeta() {
    using R = LabResultDetail;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    // buildSpecimen() repeats this 34 in its height sum, so the two must be changed together.
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    AppTableColumnMeta result = recordColumn<R>("result", "Result", &R::result);
    result.cellBuilder = resultCell;
    meta->columns = {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<R>("nameMn", "Test", &R::nameMn, K::string, 300)},
        {2, std::move(result)},
        {6, recordColumn<R>("unit", "Unit", &R::unit)},
        {5, recordColumn<R>("reference", "Reference", &R::reference)},
        {15, recordColumn<R>("panic", "Panic", &R::panic)},
    };
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

LabResultScreen::LabResultScreen(std::optional<std::string> visitId, std::optional<LabOrderResult> result,
                                 std::optional<Patient> patient, QWidget* parent)
    : QWidget(parent), state_(std::move(visitId), std::move(result), std::move(patient)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("labResultScreen"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // Connected before the load starts, because the task runs at once up to its first wait and
    // could already signal a change. The task itself is dropped; its result reaches the screen
    // through this signal.
    connect(&state_, &LabResultViewState::changed, this, &LabResultScreen::render);
    render();
    (void)state_.getLabResult();
}

// The button is rebuilt with the card, so it is looked up by object name each time. The answer is
// null while the spinner is shown, and the name must match the one set in buildCard().
QAbstractButton* LabResultScreen::printButton() const {
    return content_ ? content_->findChild<QAbstractButton*>(QStringLiteral("labResultPrint")) : nullptr;
}

void LabResultScreen::render() {
    if (content_) {
        layout_->removeWidget(content_);
        // Hidden at once so that old and new content are not seen together, but deleted only from
        // the event loop, so a handler still running in the old widgets does not lose them.
        content_->hide();
        content_->deleteLater();
    }
    if (!state_.result()) {
        content_ = new AppLoadingAnimation(48, 48, this);
        content_->setObjectName(QStringLiteral("labResultLoading"));
        layout_->addWidget(content_, 0, Qt::AlignCenter);
        return;
    }
    content_ = buildCard(*state_.result(), this);
    layout_->addWidget(content_);
}

// Builds the card for all specimens. Widgets are filled from the result now and do not follow
// later changes; a new card is made for those.
QWidget* LabResultScreen::buildCard(const LabOrderResult& result, QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("labResultCard"));
    auto* inner = new QWidget(card);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < result.specimens.size(); ++i) {
        // Dividers stand between blocks only: three specimens get two.
        if (i > 0) column->addWidget(new AppDivider(1, inner));
        column->addWidget(buildSpecimen(result, result.specimens[i], inner));
    }
    // The click handler holds a guarded pointer, so it does nothing once the screen has been
    // destroyed.
    QPointer<LabResultScreen> self(this);
    auto* print = new AppOutlinedButton(translate("Print"), [self] {
        if (self) (void)self->printPdf();
    }, inner);
    print->setObjectName(QStringLiteral("labResultPrint"));
    column->addWidget(print, 0, Qt::AlignRight);
    card->setChild(inner);
    return card;
}

// Builds one block from top to bottom: result grid, device line, three staff lines. The whole
// result is needed beside the specimen because staffName() resolves the user ids.
QWidget* LabResultScreen::buildSpecimen(const LabOrderResult& result, const Specimen& specimen, QWidget* parent) {
    using HIS_LOCAL::q;
    using HIS_LOCAL::viewText;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("labResultSpecimen"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.lg);

    TableRows rows;
    for (const LabResultDetail& line : specimen.detail) rows.push_back(TableRow::of(line));
    AppTable::Options grid;
    grid.title = q(specimen.type ? specimen.type->nameMn : std::nullopt);
    grid.rows = std::move(rows);
    // Makes the grid tall enough for its lines: each takes 34 plus 1, with 2 more at the end, so
    // four lines need the header height + 4 * 35 + 2 = header + 142. With no lines the option
    // keeps its default height.
    if (!specimen.detail.empty())
        grid.height = TableHeaderView::kHeight + int(specimen.detail.size()) * (34 + 1) + 2;
    auto* table = new AppTable(HIS_LOCAL::linesMeta(), std::move(grid), block);
    table->setObjectName(QStringLiteral("labResultLines"));
    column->addWidget(table);

    auto* device = new QHBoxLayout;
    QLabel* equipment = viewText(translate("Equipment") + QLatin1Char(':') + QLatin1Char(' ') +
                                     q(specimen.equipment ? specimen.equipment->name : std::nullopt),
                                 true, block);
    equipment->setObjectName(QStringLiteral("labResultEquipment"));
    QLabel* sample = viewText(translate("Sample") + QLatin1Char(':') + QLatin1Char(' ') +
                                  q(specimen.sample ? specimen.sample->nameMn : std::nullopt),
                              true, block);
    sample->setObjectName(QStringLiteral("labResultSample"));
    device->addWidget(equipment);
    device->addStretch(1);
    device->addWidget(sample);
    column->addLayout(device);

    // The references point into the specimen, which outlives the loop below. The second text is
    // the object name of the line, by which each staff line can be found.
    const struct {
        const char* label;
        const char* name;
        const std::optional<std::string>& user;
        const std::optional<DateTime>& date;
    } staff[] = {{"Collected_user", "labResultCollected", specimen.collectedUserId, specimen.collectedDate},
                 {"Analyzed_user", "labResultAnalyzed", specimen.analyzedUserId, specimen.analyzedDate},
                 {"Confirmed_user", "labResultConfirmed", specimen.confirmedUserId, specimen.confirmedDate}};
    for (const auto& who : staff) {
        auto* line = new QWidget(block);
        line->setObjectName(QString::fromLatin1(who.name));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* label = viewText(translate(who.label) + QStringLiteral(": "), true, line);
        // One fixed width for the three labels makes the staff names start at the same position.
        label->setFixedWidth(200);
        QLabel* name = viewText(QString::fromStdString(result.staffName(who.user)), false, line);
        name->setObjectName(QStringLiteral("labResultStaffName"));
        QLabel* date = viewText(translate("Date") + QStringLiteral(": ") +
                                    QString::fromStdString(DateTimeFormatting::toStringFormatted(who.date, "yyyy-MM-dd HH:mm:ss")),
                                false, line);
        date->setObjectName(QStringLiteral("labResultStaffDate"));
        row->addWidget(label);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(date);
        column->addWidget(line);
    }
    return block;
}

// Does nothing while no result is loaded. The print job receives its own copy of the result, so a
// reload during printing does not change the document; the outcome of the attempt is not looked
// at.
QCoro::Task<void> LabResultScreen::printPdf() {
    if (!state_.result()) co_return;
    (void)co_await print::printLabResult(*state_.result(), state_.patient());
}

} // namespace his

#include "moc_lab_result_screen.cpp"
