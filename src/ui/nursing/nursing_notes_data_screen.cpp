/*
 * Builds three cards once, one for adding, one for the tabs and one for the entries, and
 * afterwards refills only the list of entries. User actions go out to provider_, and its changed
 * signal comes back into render, which brings the tab, the loading line and the rows in step with
 * it. render hands each entry to buildEntry, which calls buildPlan for its plans, which in turn
 * calls buildEvaluation for their evaluations. The delete buttons keep copies of the records they
 * act on, because the rows are thrown away and rebuilt on each change.
 */
#include "ui/nursing/nursing_notes_data_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/nursing/plan_row_parts.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The entry's label takes one share of the width, its plans three, halved between the plan
// and its evaluations.
constexpr int kLabelShare = 2;
// In numbers the label has 2 shares and the plans 2 * 3 = 6. With 800 pixels to share, gaps aside,
// the label gets 200 and the plan and its evaluations 300 each. The header uses 2, 3 and 3, so its
// titles stand over the columns only while both places take these constants.
constexpr int kPlanShare = 3;
constexpr int kRowGap = 8;

// Wrapping makes a long text grow in height instead of width, which matters because the list's
// horizontal scroll bar is switched off. The text can be marked with the mouse for copying.
QLabel* wrappedText(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

AppIconButton* deleteButton(const char* name, std::function<void()> onTap, QWidget* parent) {
    auto* button = planIconButton(Glyph::bin, name, std::move(onTap), &theme::Tokens::danger, 28, 18, parent);
    button->setToolTip(translate("Delete"));
    return button;
}

// The header, the entries and the plans share this one gap, otherwise their columns would drift
// apart.
QHBoxLayout* bareRow(QWidget* host) { return planRowLayout(host, kRowGap); }

} // namespace HIS_LOCAL
} // namespace

// The cards come first because render works on tabs_, loading_ and rows_, which the build methods
// set.
NursingNotesDataScreen::NursingNotesDataScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingNotesDataScreen"));
    const theme::Tokens& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.lg);
    column->addWidget(buildActions());
    column->addWidget(buildTabs());
    column->addWidget(buildPanel(), 1);
    connect(&provider_, &NursingProblemPlansProvider::changed, this, &NursingNotesDataScreen::render);
    // The problems' texts follow a language switch.
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &NursingNotesDataScreen::render);
    // The first fill, since changed reports only what happens after the connection is made.
    render();
}

QWidget* NursingNotesDataScreen::buildActions() {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("nursingPlansActions"));
    auto* host = new QWidget(card);
    auto* row = HIS_LOCAL::bareRow(host);
    NursingProblemPlansProvider* holder = &provider_;
    add_ = new AppSolidButton(translate("Add_plan"), [holder]() -> QCoro::Task<void> { co_await holder->showNursingPlanDialog(); },
                              host);
    add_->setObjectName(QStringLiteral("nursingPlansAdd"));
    row->addWidget(add_);
    row->addStretch(1);
    card->setChild(host);
    return card;
}

// One tab is made per problem the provider counts, and the tabs are never rebuilt; later only the
// chosen index moves.
QWidget* NursingNotesDataScreen::buildTabs() {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("nursingPlansTabsCard"));
    tabs_ = new QTabBar(card);
    tabs_->setObjectName(QStringLiteral("nursingPlansTabs"));
    tabs_->setUsesScrollButtons(true);
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    // The index starts at 0 and the caption at 1, so the tab with index 3 reads "4".
    for (int i = 0; i < NursingProblemPlansProvider::tabCount(); ++i) tabs_->addTab(QString::number(i + 1));
    // Set before the signal is connected, so neither adding the tabs nor this call reaches the
    // provider as a choice of the user.
    tabs_->setCurrentIndex(provider_.selectedIndex());
    NursingProblemPlansProvider* holder = &provider_;
    // Tabs are told apart by their index: two problems of the table share their wording.
    connect(tabs_, &QTabBar::currentChanged, this, [holder](int index) {
        // Ends the circle with render. If the user picks index 3 while the provider stands at 0,
        // selectTab(3) is called; if render moves the bar to the provider's own index, the two are
        // already equal and nothing is sent back.
        if (index != holder->selectedIndex()) holder->selectTab(index);
    });
    card->setChild(tabs_);
    return card;
}

// The loading line, the header and the divider lie outside the scroll area, so they stay in place
// while the entries scroll beneath them.
QWidget* NursingNotesDataScreen::buildPanel() {
    const theme::Tokens& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("nursingPlansPanel"));
    auto* host = new QWidget(card);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    loading_ = new AppLoading(EnumLoading::text, {}, nullptr, host);
    loading_->setObjectName(QStringLiteral("nursingPlansLoading"));
    column->addWidget(loading_);
    column->addWidget(buildHeader(host));
    column->addWidget(new AppDivider(1, host));
    scroll_ = new QScrollArea(host);
    scroll_->setObjectName(QStringLiteral("nursingPlansScroll"));
    // The list takes the width of the viewport, which is what makes its labels wrap; its height
    // still follows the content.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_->viewport());
    list_->setObjectName(QStringLiteral("nursingPlansList"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(t.space.md);
    // Qt wants the layout of the widget in place before setWidget, as a layout added later can
    // leave the content invisible.
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);
    card->setChild(host);
    return card;
}

QWidget* NursingNotesDataScreen::buildHeader(QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("nursingPlansHeader"));
    auto* row = HIS_LOCAL::bareRow(header);
    const QFont font = theme::fontFor(t, t.titleSmall);
    const std::pair<const char*, int> titles[] = {{"Problem_number", HIS_LOCAL::kLabelShare},
                                                  {"Plan", HIS_LOCAL::kPlanShare},
                                                  {"Intervention_and_evaluation", HIS_LOCAL::kPlanShare}};
    for (const auto& [key, share] : titles) {
        auto* title = new QLabel(translate(key), header);
        title->setFont(font);
        title->setWordWrap(true);
        row->addWidget(title, share);
    }
    return header;
}

QWidget* NursingNotesDataScreen::buildEntry(const NursingPlan& entry, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("nursingPlansEntry"));
    auto* layout = HIS_LOCAL::bareRow(row);
    layout->addWidget(HIS_LOCAL::wrappedText(nursingProblemLabel(entry.problemNumber), "nursingPlansProblem", row),
                      HIS_LOCAL::kLabelShare, Qt::AlignTop);
    auto* plans = new QWidget(row);
    auto* stack = new QVBoxLayout(plans);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(theme::current().space.md);
    for (const Plan& plan : entry.plans) stack->addWidget(buildPlan(plan, plans));
    // Keeps the plans at the top when the label beside them is taller.
    stack->addStretch(1);
    layout->addWidget(plans, 2 * HIS_LOCAL::kPlanShare);
    return row;
}

// The left half holds the ward's chip and the text with its delete button, the right half the
// evaluations. Both halves have stretch 1, so they stay equally wide whatever they contain.
QWidget* NursingNotesDataScreen::buildPlan(const Plan& plan, QWidget* parent) {
    const theme::Tokens& t = theme::current();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("nursingPlansPlan"));
    auto* layout = HIS_LOCAL::bareRow(row);

    auto* left = new QWidget(row);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(t.space.sm);
    // A plan without a location simply gets no chip, and its text moves up.
    if (plan.locationId) {
        auto* chip = new ColorCard(provider_.wardName(*plan.locationId), QColor::fromRgba(theme::nursing::wardChip),
                                   QColor::fromRgba(theme::nursing::onWardChip), 11, left);
        chip->setObjectName(QStringLiteral("nursingPlansWard"));
        leftColumn->addWidget(chip, 0, Qt::AlignLeft);
    }
    auto* textRow = new QWidget(left);
    auto* textLayout = HIS_LOCAL::bareRow(textRow);
    // A missing plan text is shown as an empty label, so the row and its delete button are still
    // there.
    textLayout->addWidget(HIS_LOCAL::wrappedText(QString::fromStdString(plan.plan.value_or("")), "nursingPlansPlanText", textRow), 1);
    NursingProblemPlansProvider* holder = &provider_;
    // The plan is captured by value, because the button must not depend on a record in the
    // provider's entries, which can be replaced while the button lives. The result of the call is
    // dropped here.
    textLayout->addWidget(HIS_LOCAL::deleteButton("nursingPlansDeletePlan", [holder, plan] { (void)holder->deletePlan(plan); },
                                                  textRow),
                          0, Qt::AlignTop);
    leftColumn->addWidget(textRow);
    layout->addWidget(left, 1, Qt::AlignTop);

    auto* right = new QWidget(row);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(t.space.sm);
    // The count starts again at 1 for each plan; it is a position on the screen, not a stored
    // number.
    int position = 1;
    for (const NursingPlan& evaluation : plan.nursingProblemEvaluation)
        rightColumn->addWidget(buildEvaluation(position++, evaluation, right));
    rightColumn->addStretch(1);
    layout->addWidget(right, 1);
    return row;
}

// Position 2 with the text "Pain eased" reads "2) Pain eased"; without a text only "2) " remains.
// As with a plan, the button carries its own copy of the record.
QWidget* NursingNotesDataScreen::buildEvaluation(int position, const NursingPlan& evaluation, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("nursingPlansEvaluation"));
    auto* layout = HIS_LOCAL::bareRow(line);
    const QString text = QString::number(position) + QStringLiteral(") ") + QString::fromStdString(evaluation.evaluation.value_or(""));
    layout->addWidget(HIS_LOCAL::wrappedText(text, "nursingPlansEvaluationText", line), 1);
    NursingProblemPlansProvider* holder = &provider_;
    layout->addWidget(HIS_LOCAL::deleteButton("nursingPlansDeleteEvaluation",
                                              [holder, evaluation] { (void)holder->deleteEvaluation(evaluation); }, line),
                      0, Qt::AlignTop);
    return line;
}

void NursingNotesDataScreen::render() {
    // Moving the bar emits currentChanged at once, and the handler in buildTabs ignores it because
    // the index already matches.
    if (tabs_->currentIndex() != provider_.selectedIndex()) tabs_->setCurrentIndex(provider_.selectedIndex());
    loading_->setVisible(provider_.loading());
    // takeAt hands the layout item over to the caller, so it is deleted here. The widget goes
    // through deleteLater, since this may run from a click on a button inside that very row. The
    // closing stretch has no widget, hence the check.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // Dividers stand only between entries: three entries get two.
    bool first = true;
    for (const NursingPlan& entry : provider_.entries()) {
        if (!first) rows_->addWidget(new AppDivider(1, list_));
        first = false;
        rows_->addWidget(buildEntry(entry, list_));
    }
    // The stretch was taken out with the old rows, so it is added anew to keep a short list at the
    // top.
    rows_->addStretch(1);
}

} // namespace his

#include "moc_nursing_notes_data_screen.cpp"
