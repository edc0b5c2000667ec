/*
 * Takes a coupon code for one sale order, has it checked and applies the reward the user ticks.
 * The field, the reward rows and the buttons call into the model, and its changed signal leads
 * back to render(), which sets the widgets from the model. Two free coroutines wait for the
 * requests and hold the dialog through QPointer, as it can close before an answer comes. The
 * dialog is opened through the registry, which passes the order id as JSON.
 */
#include "ui/billing/input_coupon_code_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "core/app/dialogs/billing_dialogs.h"
#include "core/store/translator.h"
#include "ui/billing/zarn_patient_type_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/screen_ports.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Reports nothing back: what the check finds shows through the model's changed signal and
// render().
QCoro::Task<void> check(QPointer<InputCouponCodeDialog> dialog) {
    if (dialog) co_await dialog->model().checkCouponCode();
}

// The pointer is tested twice because the dialog may be destroyed during the wait; QPointer then
// reads as null and leave() is skipped. On a false answer the dialog stays open.
QCoro::Task<void> apply(QPointer<InputCouponCodeDialog> dialog) {
    if (!dialog) co_return;
    const bool applied = co_await dialog->model().applyCouponCode();
    if (applied && dialog) dialog->leave(QVariant(true));
}

QCoro::Task<std::optional<bool>> open(QWidget* parent, Json arguments) {
    const auto it = arguments.is_object() ? arguments.find("saleOrderId") : arguments.end();
    // Only an integer id opens the dialog: a missing key, a number sent as the text "12" or
    // arguments that are no object end here with no answer. The object test comes first because
    // the iterator means nothing for other kinds of JSON.
    if (!arguments.is_object() || it == arguments.end() || !it->is_number_integer()) co_return std::nullopt;
    auto* dialog = new InputCouponCodeDialog(parent, it->get<std::int64_t>());
    co_return co_await showModalBool(dialog);
}

} // namespace HIS_LOCAL
} // namespace

InputCouponCodeDialog::InputCouponCodeDialog(QWidget* parent, std::int64_t saleOrderId)
    : DivavEduvAlertDialog(parent, translate("Coupon_code")), model_(saleOrderId, this),
      controller_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("inputCouponCodeDialog"));
    setBodyWidthFactor(kWidthFactor);
    const auto& t = theme::current();

    auto* codeRow = new QWidget(body());
    auto* row = new QHBoxLayout(codeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    AppFormField::Options o;
    o.label = translate("Coupon_code");
    o.hintText = translate("Coupon_code");
    o.controller = controller_;
    o.maxLines = 1;
    o.onChanged = [this](const QString& text) { model_.setCode(text); };
    code_ = new AppFormField(std::move(o), nullptr, codeRow);
    code_->setObjectName(QStringLiteral("couponCode"));
    row->addWidget(code_, 1);
    // The button callbacks hand this guarded pointer to the coroutines, where a plain this could
    // dangle after a wait.
    QPointer<InputCouponCodeDialog> self(this);
    AppIconButton::Options icon;
    icon.tooltip = translate("Check_coupon_code");
    icon.iconSize = 28;
    icon.colorRole = &theme::Tokens::primaryTone;
    check_ = new AppIconButton(Glyph::checkCircle, [self] { (void)HIS_LOCAL::check(self); }, icon, codeRow);
    check_->setObjectName(QStringLiteral("couponCheck"));
    row->addWidget(check_, 0, Qt::AlignBottom);
    addChild(codeRow);

    choose_ = new QLabel(translate("Choose_your_reward") + QStringLiteral(":"), body());
    choose_->setContentsMargins(0, t.space.sm, 0, 0);
    choose_->setObjectName(QStringLiteral("couponChooseReward"));
    addChild(choose_);
    rewardsBox_ = new QWidget(body());
    rewardsBox_->setObjectName(QStringLiteral("couponRewards"));
    rewardsLayout_ = new QVBoxLayout(rewardsBox_);
    rewardsLayout_->setContentsMargins(0, 0, 0, 0);
    rewardsLayout_->setSpacing(t.space.xs);
    addChild(rewardsBox_);

    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel_->setObjectName(QStringLiteral("couponCancel"));
    apply_ = new AppSolidButton(translate("Apply"), [self]() { return HIS_LOCAL::apply(self); }, this);
    apply_->setObjectName(QStringLiteral("couponApply"));
    setActions({cancel_, apply_});

    connect(&model_, &CouponModel::changed, this, &InputCouponCodeDialog::render);
    render();
}

void InputCouponCodeDialog::buildRewards() {
    while (QLayoutItem* item = rewardsLayout_->takeAt(0)) {
        // takeAt() hands over the layout item but does not delete its widget, so both are disposed
        // of here. deleteLater() keeps the old row alive until the event loop runs again, which
        // matters if the row's own press led here.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Both lists go with the rows: boxes_ would point at widgets due for deletion, and render()
    // pairs the two by index.
    boxes_.clear();
    shownRewards_.clear();
    for (const LoyaltyReward& reward : model_.rewards()) {
        const std::int64_t id = CouponModel::rewardId(reward);
        // A press anywhere on the row ticks the reward.
        auto* rewardRow = new AppCheckTile(QString::fromStdString(reward.description().value_or(std::string())), false,
                                           [this, id] { model_.selectReward(id); }, rewardsBox_);
        rewardRow->setObjectName(QStringLiteral("couponRewardRow"));
        rewardRow->box()->setObjectName(QStringLiteral("couponReward"));
        rewardRow->label()->setObjectName(QStringLiteral("couponRewardTitle"));
        rewardsLayout_->addWidget(rewardRow);
        boxes_.push_back(rewardRow->box());
        shownRewards_.push_back(id);
    }
}

void InputCouponCodeDialog::render() {
    const bool loaded = model_.rewardsLoaded();
    std::vector<std::int64_t> offered;
    for (const LoyaltyReward& reward : model_.rewards()) offered.push_back(CouponModel::rewardId(reward));
    // Rows are rebuilt only when the ids or their order differ. With {4, 7} shown and {4, 7}
    // offered only the ticks change; {7, 4} or {4, 9} makes new rows.
    if (offered != shownRewards_ || boxes_.size() != offered.size()) buildRewards();
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setValue(shownRewards_[i] == model_.selectedRewardId());
    // Once rewards are loaded the code is locked, so the list does not end up beside a code it was
    // not loaded for.
    code_->setEnabled(!loaded);
    check_->setColorRole(loaded ? &theme::Tokens::success : &theme::Tokens::primaryTone);
    choose_->setVisible(loaded);
    rewardsBox_->setVisible(loaded);
    apply_->setVisible(loaded);
    apply_->setButtonEnabled(model_.canApply());
    setLoading(model_.isLoading());
    // The rewards come after the dialog is shown: the body grows once their rows are laid out.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

void registerBillingDialogs(DialogRegistry& dialogs) {
    dialogs.add(billing_dialogs::kCouponCode, [](QWidget* parent, Json arguments) {
        return HIS_LOCAL::open(parent, std::move(arguments));
    });
    registerZarnPatientTypeDialog(dialogs);
}

} // namespace his

#include "moc_input_coupon_code_dialog.cpp"
