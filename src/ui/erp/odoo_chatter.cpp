/*
 * Draws a chatter panel from a state object that holds the followers and messages and carries out
 * the follow calls. The constructor builds the fixed widgets, connects the state's change signal
 * to render(), draws once and only then starts the state. From there each change replaces the
 * follower menu and the day list as a whole instead of patching them. Button presses just call the
 * state and touch no widget themselves.
 */
#include "ui/erp/odoo_chatter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/erp/odoo_chatter_line.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// takeAt() hands over the item and returns null once the layout is empty, which ends the loop. A
// layout item does not own its widget, so both are deleted; without the first delete the old rows
// would stay on screen as children of their parent.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace HIS_LOCAL
} // namespace

OdooChatter::OdooChatter(std::vector<std::int64_t> followerIds, std::vector<std::int64_t> messageIds,
                         std::string resModel, std::int64_t resId, QWidget* parent)
    : QWidget(parent), state_(std::move(followerIds), std::move(messageIds), std::move(resModel), resId, this) {
    setObjectName(QStringLiteral("odooChatter"));
    // The vertical Minimum policy makes the size hint a floor, so a host layout does not squash
    // the panel below its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    outer->addWidget(card_);

    auto* body = new QWidget(card_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    buildFollowRow(column, body);
    days_ = new QWidget(body);
    days_->setObjectName(QStringLiteral("chatterDays"));
    daysLayout_ = new QVBoxLayout(days_);
    daysLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(days_);
    card_->setChild(body);

    loader_ = new AppFullScreenLoader(this);
    loader_->setObjectName(QStringLiteral("chatterLoading"));

    // The widgets that render() touches exist by now. Connecting before start() means that a
    // change raised during the start already reaches the panel, and the render() in between shows
    // the state's initial values.
    connect(&state_, &OdooChatterState::changed, this, &OdooChatter::render);
    // The follow text's colour is a fixed value picked in renderFollowers(), so a theme change has
    // to run that method again.
    theme::follow(this, [this] { renderFollowers(); });
    render();
    state_.start();
}

void OdooChatter::buildFollowRow(QVBoxLayout* column, QWidget* body) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    followers_ = new QToolButton(body);
    followers_->setObjectName(QStringLiteral("chatterFollowers"));
    followers_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    followers_->setAutoRaise(true);
    followers_->setIcon(Glyph::icon(Glyph::committee, 18, &theme::Tokens::primaryTone));
    followers_->setPopupMode(QToolButton::InstantPopup);
    followerMenu_ = new QMenu(followers_);
    followerMenu_->setObjectName(QStringLiteral("chatterFollowerMenu"));
    followers_->setMenu(followerMenu_);
    row->addWidget(followers_);

    followCheck_ = new AppGlyph(Glyph::check, 18, &theme::Tokens::success, body);
    followCheck_->setObjectName(QStringLiteral("chatterFollowCheck"));
    row->addWidget(followCheck_);
    // The two texts of the control are shown as they stand.
    followText_ = new AppTextButton(translate("Follow"), [this] { pressFollow(); }, body);
    followText_->setObjectName(QStringLiteral("chatterFollow"));
    row->addWidget(followText_);
    column->addLayout(row);
}

// Unfollowing passes the user's own partner to the same call that the bin buttons in the menu make
// for a listed follower. The results of both calls are dropped here.
void OdooChatter::pressFollow() {
    if (state_.isFollow()) (void)state_.unFollow(state_.partnerId());
    else (void)state_.follow();
}

void OdooChatter::render() {
    renderFollowers();
    renderDays();
    // Deleting the loader also clears the QPointer, so later renders skip this step. The layer is
    // not made again, even if the state goes back to loading.
    if (loader_ && !state_.isLoading()) delete loader_.data();
}

void OdooChatter::renderFollowers() {
    const auto& followers = state_.followers();
    followers_->setText(QString::number(followers.size()));
    // The actions are children of the menu and each owns its entry widget, so clear() deletes the
    // previous rows together with their buttons.
    followerMenu_->clear();
    for (const auto& follower : followers) {
        auto* action = new QWidgetAction(followerMenu_);
        auto* entry = new QWidget(followerMenu_);
        entry->setObjectName(QStringLiteral("chatterFollower"));
        auto* line = new QHBoxLayout(entry);
        auto* name = new QLabel(QString::fromStdString(follower.name().value_or("")), entry);
        name->setObjectName(QStringLiteral("chatterFollowerName"));
        line->addWidget(name, 1);
        AppIconButton::Options edit;
        edit.tooltip = translate("Edit_subscription");
        edit.width = edit.height = 28;
        edit.iconSize = 16;
        auto* editButton = new AppIconButton(Glyph::smoothLine, [] {}, edit, entry);
        editButton->setObjectName(QStringLiteral("chatterFollowerEdit"));
        line->addWidget(editButton);
        AppIconButton::Options remove = edit;
        remove.tooltip = translate("Remove_this_follower");
        remove.colorRole = &theme::Tokens::danger;
        // Copied into the callback, because `follower` refers to an element of the state's list
        // and is out of scope when the button is pressed.
        const auto partner = follower.partner();
        auto* removeButton = new AppIconButton(
            Glyph::bin, [this, partner] { (void)state_.unFollow(partner); }, remove, entry);
        removeButton->setObjectName(QStringLiteral("chatterFollowerRemove"));
        line->addWidget(removeButton);
        action->setDefaultWidget(entry);
        // The action carries the follower's id as a number, 0 when the id text does not parse.
        action->setData(QVariant::fromValue<qint64>(ErpRead::integerFromText(follower.id()).value_or(0)));
        followerMenu_->addAction(action);
    }
    const bool following = state_.isFollow();
    followCheck_->setVisible(following);
    followText_->setText(translate(following ? "Following" : "Follow"));
    const auto& t = theme::current();
    followText_->setTextColor(following ? t.success : t.accent);
    // Without an ERP partner there is nobody to follow with.
    const bool linked = state_.partnerId().has_value();
    // A disabled button takes no clicks, so it cannot lead to pressFollow() while partnerId() is
    // empty; the tooltip gives the reason.
    followText_->setEnabled(linked);
    followText_->setToolTip(linked ? QString() : translate("ERP_account_not_linked"));
}

// Both rules have stretch 1 and the label has none, so the key keeps its own width and sits in the
// middle between two equal lines.
QWidget* OdooChatter::dayHeader(const QString& key, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("chatterDay"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(HIS_LOCAL::rule(header), 1);
    auto* label = new QLabel(key, header);
    label->setObjectName(QStringLiteral("chatterDayKey"));
    label->setAlignment(Qt::AlignCenter);
    row->addWidget(label);
    row->addWidget(HIS_LOCAL::rule(header), 1);
    return header;
}

// The old rows must go first, or each change would add the whole history below the previous one.
// Headers and lines go flat into the one layout, which is what clearLayout() can empty: it does
// not descend into nested layouts.
void OdooChatter::renderDays() {
    HIS_LOCAL::clearLayout(daysLayout_);
    for (const auto& day : state_.messagesByDay()) {
        daysLayout_->addWidget(dayHeader(QString::fromStdString(day.key), days_));
        for (const auto& message : day.messages)
            daysLayout_->addWidget(new OdooChatterLine(message, state_.trackingsOf(message), days_));
    }
}

} // namespace his

#include "moc_odoo_chatter.cpp"
