/*
 * Shows one meal of a category and day as a coloured card and provides the dialog that adds an
 * entry to a meal. The card follows its MealCardModel, whose changed signal swaps the face for the
 * loader and back. The eye lists the model's entries; the more icon goes through
 * showMealPlanDialog(), which the empty calendar cell uses as well. There the form reports into a
 * MealEntryForm owned by the caller, and its food item rows are added just before the save.
 */
#include "ui/diet/diet_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/elided_label.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/diet/meal_plan.h"
#include "ui/theme/diet_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kDialogContentHeight = 420;
constexpr int kEntriesWidth = 360;
// An upper limit and not a fixed size: a short list of entries makes a lower pop-up.
constexpr int kEntriesHeight = 240;

// A vertical scroll area around what `build` makes inside its viewport, as wide as `width` with its
// bar, at most `height` high (and that high whatever the content's first size when `whole`).
QScrollArea* scrolling(QWidget* parent, const std::function<QWidget*(QWidget*)>& build, int width, int height,
                       bool whole) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pop-up's own surface shows through.
    area->viewport()->setAutoFillBackground(false);
    // build runs here, before the function returns, so callers may let it capture their locals by
    // reference. The scroll area takes ownership of the widget.
    area->setWidget(build(area->viewport()));
    // Has to follow setWidget(), which switches the widget's background filling on.
    area->widget()->setAutoFillBackground(false);
    // Room for the bar is added because the horizontal bar is off: content squeezed by the
    // vertical bar could not be scrolled sideways.
    area->setMinimumWidth(width + area->verticalScrollBar()->sizeHint().width());
    // With a limit of 240, content 90 high gives a minimum of 90 and content 600 high gives 240
    // and scrolls. With whole, minimum and maximum are equal and the height is fixed.
    area->setMinimumHeight(whole ? height : std::min(height, area->widget()->sizeHint().height()));
    area->setMaximumHeight(height);
    return area;
}

} // namespace HIS_LOCAL
} // namespace

namespace diet_card_detail {

// The save of an open add dialog: the form's rows, then the host's save; closes on success.
QCoro::Task<void> saveFromDialog(ModalSurface& dialog, QPointer<MealPlan> plan, QPointer<MealEntryForm> form,
                                 std::function<QCoro::Task<bool>()> save) {
    QPointer<ModalSurface> shown(&dialog);
    // Without the form or the plan nothing is saved and the dialog stays open.
    if (!form || !plan) co_return;
    // Must come before the save, which works on the form: the chosen rows live in the plan's state
    // and reach the form only here.
    form->setItemIds(plan->state().chosenItemIds());
    // save is a by-value parameter and so lives in this coroutine's frame during the wait; a
    // coroutine lambda reads its captures from that object.
    const bool saved = co_await save();
    if (saved && shown) shown->leave(QVariant(true));
}

} // namespace diet_card_detail

QCoro::Task<bool> showMealPlanDialog(QWidget* parent, QString title, QPointer<MealEntryForm> form,
                                     std::function<QCoro::Task<bool>()> save) {
    if (!form) co_return false;
    // The form outlives the dialog and would still hold the values of the last use. Clearing it
    // before the plan is built keeps whatever the new plan reports while it is set up.
    form->clear();
    QPointer<MealPlan> plan;
    CustomPopUp::Options o;
    o.title = title;
    o.content = HIS_LOCAL::scrolling(
        parent,
        [&plan, reports = form->reports()](QWidget* viewport) -> QWidget* {
            plan = new MealPlan(reports, viewport);
            return plan;
        },
        MealPlan::kFormWidth, HIS_LOCAL::kDialogContentHeight, true);
    o.clearText = translate("Cancel");
    o.onClear = [](ModalSurface& dialog) { dialog.leave(); };
    // plan is copied here, after scrolling() has run the builder and set it; a copy taken earlier
    // would be null.
    o.onSave = [plan, form, save = std::move(save)](ModalSurface& dialog) {
        // Each press hands over a fresh copy of save, so the user can try again in the same dialog
        // after a failed save.
        return diet_card_detail::saveFromDialog(dialog, plan, form, save);
    };
    auto* popup = new CustomPopUp(parent, std::move(o));
    popup->setObjectName(QStringLiteral("mealPlanPopup"));
    const std::optional<bool> saved = co_await showModalBool(popup);
    // A dialog closed without an answer, as by "Cancel", counts as not saved.
    co_return saved && *saved;
}

DietCard::DietCard(QString title, theme::ThemedArgb color, std::string categoryId, std::string date,
                   std::function<void()> onSaved, QWidget* parent)
    : QFrame(parent), model_(title, std::move(categoryId), std::move(date), std::move(onSaved)), color_(color) {
    setObjectName(QStringLiteral("dietCard:") + QString::fromStdString(model_.mealKey()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const auto& t = theme::current();
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The loader and the face share one layout, and render() shows exactly one of them at a time.
    loader_ = new AppLoadingAnimation(32, 32, this);
    loader_->setObjectName(QStringLiteral("dietCardLoading"));
    stack->addWidget(loader_, 0, Qt::AlignCenter);

    face_ = new QWidget(this);
    face_->setObjectName(QStringLiteral("dietCardFace"));
    auto* row = new QHBoxLayout(face_);
    row->setContentsMargins(t.space.md, 0, t.space.xs, 0);
    row->setSpacing(0);
    title_ = new ElidedLabel(title, face_);
    title_->setObjectName(QStringLiteral("dietCardTitle"));
    title_->setFont(theme::fontFor(t, t.titleSmall));
    theme::setDataInk(title_, QColor::fromRgba(theme::diet::onMealCard));
    row->addWidget(title_, 1);
    AppIconButton::Options icon;
    icon.color = QColor::fromRgba(theme::diet::onMealCard);
    icon.iconSize = 18;
    icon.width = 30;
    icon.height = 30;
    eye_ = new AppIconButton(Glyph::visibility, [this] { (void)showAddToPlanDialog(); }, icon, face_);
    eye_->setObjectName(QStringLiteral("dietCardEye"));
    row->addWidget(eye_);
    more_ = new AppIconButton(Glyph::more, [this] { (void)showAddPlan(); }, icon, face_);
    more_->setObjectName(QStringLiteral("dietCardMore"));
    row->addWidget(more_);
    stack->addWidget(face_, 1);

    connect(&model_, &MealCardModel::changed, this, [this] { render(); });
    // Sets the first state; without it both the loader and the face would show until the model's
    // first change.
    render();
}

QColor DietCard::color() const { return QColor::fromRgba(color_); }

void DietCard::render() {
    const bool loading = model_.loading();
    loader_->setVisible(loading);
    face_->setVisible(!loading);
    // paintEvent() depends on the loading state as well, so the card's own background needs a
    // repaint.
    update();
}

void DietCard::paintEvent(QPaintEvent*) {
    if (model_.loading()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color());
    // The inset keeps the smoothed edge inside the widget: a card of 100 by 47 gets a box of 98 by
    // 45.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

QCoro::Task<void> DietCard::showAddToPlanDialog() {
    std::vector<QString> names;
    // An entry without a food item or a name becomes an empty line, so "Empty_meal" appears only
    // when there are no entries at all.
    for (const FoodCalendarItem& entry : model_.entries())
        names.push_back(QString::fromStdString(entry.foodItems ? entry.foodItems->name.value_or("") : std::string()));
    CustomPopUp::Options o;
    o.title = model_.title();
    o.content = HIS_LOCAL::scrolling(
        this,
        [&names](QWidget* viewport) -> QWidget* {
            auto* list = new QWidget(viewport);
            list->setObjectName(QStringLiteral("dietEntries"));
            list->setMinimumWidth(HIS_LOCAL::kEntriesWidth);
            auto* column = new QVBoxLayout(list);
            column->setContentsMargins(0, 0, 0, 0);
            const auto line = [list, column](const QString& text) {
                auto* label = new QLabel(text, list);
                label->setObjectName(QStringLiteral("dietEntry"));
                label->setAlignment(Qt::AlignCenter);
                label->setWordWrap(true);
                column->addWidget(label);
            };
            if (names.empty()) line(translate("Empty_meal"));
            for (const QString& name : names) line(name);
            // Takes up spare height, so that a few lines stay together at the top.
            column->addStretch(1);
            return list;
        },
        HIS_LOCAL::kEntriesWidth, HIS_LOCAL::kEntriesHeight, false);
    auto* popup = new CustomPopUp(this, std::move(o));
    popup->setObjectName(QStringLiteral("dietEntriesPopup"));
    co_await showModal(popup);
}

QCoro::Task<void> DietCard::showAddPlan() {
    // The model is a member and goes with the card, so a save that starts after the card is
    // deleted answers false.
    QPointer<MealCardModel> model(&model_);
    std::function<QCoro::Task<bool>()> save = [model]() -> QCoro::Task<bool> {
        if (!model) co_return false;
        co_return co_await model->addFoodCalendar();
    };
    // The answer is not needed here, since the model was given onSaved at construction.
    co_await showMealPlanDialog(this, model_.title(), QPointer<MealEntryForm>(&model_.form()), std::move(save));
}

} // namespace his

#include "moc_diet_card.cpp"
