/*
 * Shows the plans and evaluations held by a PlanChoice as cards and returns the chosen ones as a
 * JSON object. A tap calls PlanChoice and changes no card directly; the changed signal then leads
 * to render, which rebuilds the rows if the loading state has flipped and otherwise marks the
 * existing cards again. cards_ ties each shown card to the plan or evaluation it stands for. On
 * "Choose" the result travels as JSON text inside a QVariant to open, which parses it for the
 * caller.
 */
#include "ui/nursing/choose_plan_dialog.h"

#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/base/json_parse.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/nursing/plan_row_parts.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 8;

// The note's problem text; none when the arguments carry none.
std::optional<std::string> problemOf(const Json& arguments) {
    if (!arguments.is_object()) return std::nullopt;
    const auto problem = arguments.find("problem");
    // A value of another type, such as a number, is treated as absent and not converted.
    if (problem == arguments.end() || !problem->is_string()) return std::nullopt;
    return problem->get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

PlanTextCard::PlanTextCard(const QString& text, bool chosen, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), chosen_(false), onTap_(std::move(onTap)) {
    // chosen_ starts as false whatever was asked for, so that setChosen at the end sees a
    // difference and colours a card that begins as chosen. Initialised from the parameter, it
    // would make setChosen return early and leave the card plain.
    setObjectName(QStringLiteral("planTextCard"));
    setCursor(Qt::PointingHandCursor);
    // Lets Tab reach the card as well as a click, which the key handling below depends on.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap / 2, HIS_LOCAL::kGap, HIS_LOCAL::kGap / 2);
    label_ = new QLabel(text, this);
    label_->setObjectName(QStringLiteral("planTextCardText"));
    label_->setWordWrap(true);
    layout->addWidget(label_);
    setChosen(chosen);
}

void PlanTextCard::setChosen(bool chosen) {
    // Cheap when nothing changed, as render calls this for all cards after each choice.
    if (chosen == chosen_) return;
    chosen_ = chosen;
    if (chosen_)
        theme::setDataColours(this, QColor::fromRgba(theme::nursing::chosenCard), QColor::fromRgba(theme::nursing::onChosenCard));
    else theme::setDataInk(this, std::nullopt);
}

QString PlanTextCard::text() const { return label_->text(); }

// The button has to come up inside the card, so a press can be abandoned by sliding off it before
// letting go.
void PlanTextCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    else QFrame::mouseReleaseEvent(event);
}

// Space, Return and the keypad's Enter act as a tap. Other keys go to the base class, which
// ignores them, so Escape can still reach the dialog.
void PlanTextCard::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onTap_)
        onTap_();
    else QFrame::keyPressEvent(event);
}

ChoosePlanDialog::ChoosePlanDialog(QWidget* parent, std::optional<std::string> problemNumber)
    : DivavEduvAlertDialog(parent, translate("Choose_plan")), choice_(std::move(problemNumber)) {
    setObjectName(QStringLiteral("choosePlanDialog"));
    addChild(buildHeader());
    rows_ = new QWidget(body());
    rows_->setObjectName(QStringLiteral("choosePlanRows"));
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(HIS_LOCAL::kGap);
    addChild(rows_);

    loading_ = new AppLoading(EnumLoading::text, {}, nullptr, this);
    loading_->setObjectName(QStringLiteral("choosePlanLoading"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("choosePlanCancel"));
    choose_ = new AppSolidButton(translate("Choose"), [this]() -> QCoro::Task<void> {
        leave(QVariant(QString::fromStdString(choosePlanAnswer(choice_.result()).dump())));
        co_return;
    });
    choose_->setObjectName(QStringLiteral("choosePlanChoose"));
    setActions({loading_, cancel, choose_});

    connect(&choice_, &PlanChoice::changed, this, &ChoosePlanDialog::render);
    // Comes last because it uses loading_ and rowsLayout_. shownLoading_ is still empty here, so
    // this first call goes through rebuildRows.
    render();
}

// The stretches of 1 and 2 are the same as in buildPlanRow, which keeps the headings above their
// columns; change them together.
QWidget* ChoosePlanDialog::buildHeader() {
    const theme::Tokens& t = theme::current();
    auto* header = new QWidget(body());
    header->setObjectName(QStringLiteral("choosePlanHeader"));
    auto* row = planRowLayout(header, HIS_LOCAL::kGap);
    const QFont font = theme::fontFor(t, t.titleSmall);
    auto* plan = new QLabel(translate("Plan"), header);
    plan->setFont(font);
    row->addWidget(plan, 1);
    auto* evaluations = new QLabel(translate("Intervention_and_evaluation"), header);
    evaluations->setFont(font);
    row->addWidget(evaluations, 2);
    return header;
}

// Besides building the row it adds its cards to cards_, without which render would not mark them.
QWidget* ChoosePlanDialog::buildPlanRow(const Plan& plan, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("choosePlanRow"));
    auto* layout = planRowLayout(row, HIS_LOCAL::kGap);
    // The tap handlers capture this pointer and their own copies of the plan and evaluation, so a
    // later tap does not depend on the references the row was built from.
    PlanChoice* choice = &choice_;
    auto* planCard = new PlanTextCard(QString::fromStdString(plan.plan.value_or("")), choice_.isChosen(plan),
                                      [choice, plan] { choice->selectPlan(plan); }, row);
    planCard->setObjectName(QStringLiteral("choosePlanPlan"));
    cards_.push_back({planCard, plan, std::nullopt});
    // Keeps the plan's card at its own height when the evaluations beside it stack up higher.
    layout->addWidget(planCard, 1, Qt::AlignTop);
    auto* evaluations = new QWidget(row);
    auto* stack = new QVBoxLayout(evaluations);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(HIS_LOCAL::kGap / 2);
    for (const NursingPlan& evaluation : plan.nursingProblemEvaluation) {
        auto* card = new PlanTextCard(QString::fromStdString(evaluation.evaluation.value_or("")), choice_.isChosen(plan, evaluation),
                                      [choice, plan, evaluation] { choice->chooseEvaluation(plan, evaluation); }, evaluations);
        card->setObjectName(QStringLiteral("choosePlanEvaluation"));
        cards_.push_back({card, plan, evaluation});
        stack->addWidget(card);
    }
    layout->addWidget(evaluations, 2);
    return row;
}

// The rows are built when a search ends; a choice only marks the cards, so the focus stays.
void ChoosePlanDialog::render() {
    loading_->setVisible(choice_.loading());
    // An empty shownLoading_ differs from both true and false. After that the rows are rebuilt on
    // each flip, at the start of a search as well as at its end.
    if (shownLoading_ != choice_.loading()) {
        shownLoading_ = choice_.loading();
        rebuildRows();
        return;
    }
    // All cards are asked again, not just the tapped one, so a choice that also changes other
    // entries inside PlanChoice shows on their cards too.
    for (const ShownCard& shown : cards_)
        shown.card->setChosen(shown.evaluation ? choice_.isChosen(shown.plan, *shown.evaluation) : choice_.isChosen(shown.plan));
}

void ChoosePlanDialog::rebuildRows() {
    // Cleared before the widgets go, since it holds plain pointers to them.
    cards_.clear();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // takeAt hands over the layout item but leaves the widget a child of rows_, so both are
        // disposed of here. Deferring the widget's deletion lets a handler still running in it
        // finish.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const NursingPlan& entry : choice_.entries())
        for (const Plan& plan : entry.plans) rowsLayout_->addWidget(buildPlanRow(plan, rows_));
    // Once the new rows are styled and laid out.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

QCoro::Task<std::optional<Json>> ChoosePlanDialog::open(QWidget* parent, std::optional<std::string> problemNumber) {
    const std::optional<QVariant> answer = co_await showModal(new ChoosePlanDialog(parent, std::move(problemNumber)));
    if (!answer) co_return std::nullopt;
    const Json map = parseJsonOrDiscarded(answer->toString().toStdString());
    // Text that does not parse to an object counts as no answer, the same as leaving without one.
    if (!map.is_object()) co_return std::nullopt;
    co_return map;
}

void registerChoosePlanDialog(DialogRegistry& dialogs) {
    dialogs.add(templates_dialogs::kChoosePlan, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        // QCoro tasks start running at once, so the arguments are read before the first suspension
        // and the reference need not outlive it.
        co_return co_await ChoosePlanDialog::open(parent, HIS_LOCAL::problemOf(arguments));
    });
}

} // namespace his

#include "moc_choose_plan_dialog.cpp"
