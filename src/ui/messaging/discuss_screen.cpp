/*
 * Shows channels and chats beside the messages of the active one, all drawn from one provider.
 * User actions go to the provider; its changed signal leads to refresh(), which redraws the
 * widgets from the provider's state. The two rebuild steps first compare a list of strings
 * describing what is to be shown with the one kept from last time, and leave the widgets alone
 * when they match. Rows and toggles sit inside the container that a rebuild replaces, so their
 * actions are delayed until the mouse event is over.
 */
#include "ui/messaging/discuss_screen.h"

#include <functional>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/elided_label.h"
#include "ui/common/text_controller.h"
#include "ui/messaging/msg_input.h"
#include "ui/messaging/msg_list_tile.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QFrame* line(QFrame::Shape shape, QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setFrameShape(shape);
    divider->setFrameShadow(QFrame::Plain);
    return divider;
}

// A one-line text that answers a click: a channel or chat of the lists, cut to the pane's width.
// The click runs after the event is handled: the line's own list is made anew by it.
class ClickableLine : public ElidedLabel {
public:
    ClickableLine(const QString& text, std::function<void()> onClick, QWidget* parent)
        : ElidedLabel(text, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Only a left release inside the label counts, so sliding off before letting go cancels the
    // click. The timer holds its own copy of the callback and is bound to the parent: if that
    // container is deleted first, the click is dropped.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onClick_)
            QTimer::singleShot(0, parentWidget(), onClick_);
        ElidedLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

// Identity of a row for the comparison in rebuildLists(). The name is part of it, so a rename
// redraws the lists: id 7 named "Ward" gives "7|Ward", and without an id it is "null|Ward".
std::string channelKey(const MailChannel& channel) {
    return channel.id.value_or("null") + "|" + channel.name().value_or("");
}

} // namespace HIS_LOCAL
} // namespace

// Builds the widgets, then connects the signals, then draws once, and starts the provider last, so
// that the changes it reports find everything in place.
DiscussScreen::DiscussScreen(QWidget* parent) : QWidget(parent), channelName_(new TextController({}, this)) {
    setObjectName(QStringLiteral("discussScreen"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    row->setSpacing(t.space.lg);

    auto* leftArea = new QScrollArea(this);
    leftArea->setObjectName(QStringLiteral("discussLists"));
    leftArea->setWidgetResizable(true);
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left_ = new QWidget(leftArea);
    leftLayout_ = new QVBoxLayout(left_);
    leftLayout_->setContentsMargins(0, 0, t.space.xs, 0);
    leftLayout_->setSpacing(t.space.xs);
    leftArea->setWidget(left_);
    row->addWidget(leftArea, 1);
    notLinked_ = new QLabel(translate("ERP_account_not_linked_for_messages"), left_);
    notLinked_->setObjectName(QStringLiteral("discussNotLinked"));
    notLinked_->setWordWrap(true);
    notLinked_->hide();
    leftLayout_->addWidget(notLinked_);
    // The lists go above this stretch. No top alignment on the layout: an aligned layout gets
    // its plain size hint, which cuts a wrapped note's lines off.
    leftLayout_->addStretch(1);

    right_ = new QWidget(this);
    right_->setObjectName(QStringLiteral("discussMessages"));
    auto* column = new QVBoxLayout(right_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* head = new QHBoxLayout;
    head->setSpacing(t.space.sm);
    activeName_ = new QLabel(right_);
    activeName_->setObjectName(QStringLiteral("discussActiveName"));
    // Plain text shows a name containing markup as typed instead of rendering it; the description
    // below is treated the same way.
    activeName_->setTextFormat(Qt::PlainText);
    activeName_->setFont(theme::fontFor(t, t.titleMedium));
    head->addWidget(activeName_);
    head->addWidget(HIS_LOCAL::line(QFrame::VLine, right_));
    activeDescription_ = new QLabel(right_);
    activeDescription_->setObjectName(QStringLiteral("discussActiveDescription"));
    activeDescription_->setTextFormat(Qt::PlainText);
    activeDescription_->setFont(theme::fontFor(t, t.bodySmall));
    head->addWidget(activeDescription_, 1);
    column->addLayout(head);
    column->addWidget(HIS_LOCAL::line(QFrame::HLine, right_));

    messagesArea_ = new QScrollArea(right_);
    messagesArea_->setObjectName(QStringLiteral("discussMessageList"));
    messagesArea_->setWidgetResizable(true);
    messagesArea_->setFrameShape(QFrame::NoFrame);
    messagesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messagesHolder_ = new QWidget(messagesArea_);
    messagesLayout_ = new QVBoxLayout(messagesHolder_);
    messagesLayout_->setContentsMargins(0, 0, t.space.sm, 0);
    messagesLayout_->setSpacing(t.space.xs);
    // Takes up the spare height below the messages, so a short conversation stays at the top.
    // Tiles are inserted from index 0, which keeps this stretch last.
    messagesLayout_->addStretch(1);
    messagesArea_->setWidget(messagesHolder_);
    column->addWidget(messagesArea_, 1);
    input_ = new MsgInput(provider_, right_);
    column->addWidget(input_);
    // Stays hidden until refresh() finds an active channel. The stretch factors 1 and 4 share the
    // width: of 1000 px left after margins and spacing, about 200 go to the lists and 800 here.
    right_->hide();
    row->addWidget(right_, 4);
    // The empty right side keeps its share of the width until a channel is chosen.
    QSizePolicy keep = right_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    right_->setSizePolicy(keep);

    // New tiles enlarge the scroll range only once they are laid out. While `scrollToEnd_` is set,
    // each such change moves the view to the new maximum.
    connect(messagesArea_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (scrollToEnd_) messagesArea_->verticalScrollBar()->setValue(max);
    });
    // Jumps to the end in the next turn of the event loop, then keeps following the range for 300
    // ms, as tiles may still grow while they are laid out. After that the flag is cleared, so
    // later range changes leave the user's scroll position alone.
    connect(&provider_, &DiscussProvider::messagesAppended, this, [this] {
        scrollToEnd_ = true;
        QTimer::singleShot(0, this, [this] {
            messagesArea_->verticalScrollBar()->setValue(messagesArea_->verticalScrollBar()->maximum());
            QTimer::singleShot(300, this, [this] { scrollToEnd_ = false; });
        });
    });
    connect(channelName_, &TextController::changed, this,
            [this](const QString& text) { provider_.setChannelName(text.toStdString()); });
    connect(&provider_, &DiscussProvider::changed, this, &DiscussScreen::refresh);
    // `shownLists_` is still empty here while the new description has at least three entries, so
    // this call always builds the lists.
    refresh();
    (void)provider_.start();
}

// Title row with the button that opens the name field. It is parented to `lists_`, so
// rebuildLists() must have made the new container before calling this.
QWidget* DiscussScreen::header(const QString& title, const char* name) {
    const auto& t = theme::current();
    auto* box = new QWidget(lists_);
    box->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, t.space.xs, 0, t.space.xs);
    auto* label = new QLabel(title, box);
    label->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(label, 1);
    auto* toggle = new QToolButton(box);
    toggle->setObjectName(QStringLiteral("discussToggle"));
    toggle->setAutoRaise(true);
    toggle->setCheckable(true);
    // The state comes from the provider, not from the button's own click. Both headers read the
    // same flag, so pressing either one opens or closes the name field under both.
    toggle->setChecked(provider_.showCreateChannel());
    toggle->setIcon(Glyph::icon(provider_.showCreateChannel() ? Glyph::check : Glyph::plus, 18, &theme::Tokens::icon));
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setEnabled(provider_.account() == DiscussProvider::Account::linked);
    // Queued: the toggle's own list is made anew by the change.
    connect(toggle, &QToolButton::clicked, this, [this] { provider_.toggleCreateChannelButton(); }, Qt::QueuedConnection);
    row->addWidget(toggle);
    return box;
}

// One clickable row for a channel or a chat; like header(), it needs the new `lists_`. The
// callback holds its own copy of the channel, so it doesn't depend on the provider's list staying
// as it was when the row was drawn.
QWidget* DiscussScreen::channelRow(const MailChannel& channel, const char* name) {
    const auto& t = theme::current();
    const bool active = provider_.activeChannel() && provider_.activeChannel()->id == channel.id;
    QPointer<DiscussScreen> self(this);
    auto* row = new HIS_LOCAL::ClickableLine(QString::fromStdString(channel.name().value_or("")), [self, channel] {
        if (self) self->provider_.setActiveChannelId(channel);
    }, lists_);
    row->setObjectName(QString::fromLatin1(name));
    row->setFont(theme::fontFor(t, active ? t.titleSmall : t.bodyMedium));
    row->setContentsMargins(t.space.xs, t.space.s, t.space.xs, t.space.s);
    row->setProperty("active", active);
    return row;
}

// Brings the whole screen in line with the provider. Without an active channel the right side is
// hidden and its two labels keep their old text.
void DiscussScreen::refresh() {
    const QString name = QString::fromStdString(provider_.channelName());
    // The comparison ends the loop between field and provider: text typed by the user is already
    // equal when the change comes back, so it is not set again.
    if (channelName_->text() != name) channelName_->setText(name);
    rebuildLists();
    const auto& active = provider_.activeChannel();
    right_->setVisible(active.has_value());
    if (active) {
        activeName_->setText(QString::fromStdString(active->name().value_or("")));
        activeDescription_->setText(QString::fromStdString(active->description().value_or("")));
    }
    rebuildMessages();
}

// Describes the lists as strings: account state, toggle, active id, then one entry per row. With
// the toggle off and channel 7 active, the entries after the account are "off", "7", "c7|Ward" and
// so on. The prefixes "c" and "h" tell a channel from a chat with the same key, and "-" tells no
// active channel from one without an id.
void DiscussScreen::rebuildLists() {
    std::vector<std::string> shown{std::to_string(int(provider_.account())), provider_.showCreateChannel() ? "on" : "off",
                                   provider_.activeChannel() ? provider_.activeChannel()->id.value_or("") : "-"};
    for (const auto& c : provider_.channels()) shown.push_back("c" + HIS_LOCAL::channelKey(c));
    for (const auto& c : provider_.chats()) shown.push_back("h" + HIS_LOCAL::channelKey(c));
    // The typed channel name is not part of the description, so typing doesn't replace the field
    // under the cursor.
    if (shown == shownLists_) return;
    shownLists_ = std::move(shown);

    notLinked_->setVisible(provider_.account() == DiscussProvider::Account::notLinked);
    // The lists are made anew; the old ones go once the click that changed them has been handled.
    if (lists_) {
        lists_->hide();
        // Detached at once because the getters below search `left_`; otherwise they would find the
        // old rows beside the new ones until the deletion runs.
        lists_->setParent(nullptr);
        lists_->deleteLater();
    }
    lists_ = new QWidget(left_);
    auto* listsLayout = new QVBoxLayout(lists_);
    listsLayout->setContentsMargins(0, 0, 0, 0);
    listsLayout->setSpacing(theme::current().space.xs);
    // The last item is the stretch. With just the note and the stretch the count is 2, so the
    // lists go in at index 1, between them.
    leftLayout_->insertWidget(leftLayout_->count() - 1, lists_);
    // Both fields use the one controller owned by the screen, so they show the same text, and it
    // outlives the fields when the lists are rebuilt.
    const auto nameField = [this] {
        AppFormField::Options options;
        options.hintText = QStringLiteral("Name");
        options.controller = channelName_;
        auto* field = new AppFormField(std::move(options), nullptr, lists_);
        field->setObjectName(QStringLiteral("discussChannelName"));
        return field;
    };
    listsLayout->addWidget(header(translate("Channels"), "discussChannelsHeader"));
    if (provider_.showCreateChannel()) listsLayout->addWidget(nameField());
    for (const auto& channel : provider_.channels()) listsLayout->addWidget(channelRow(channel, "discussChannelRow"));
    listsLayout->addWidget(header(translate("Chat"), "discussChatsHeader"));
    if (provider_.showCreateChannel()) listsLayout->addWidget(nameField());
    for (const auto& chat : provider_.chats()) listsLayout->addWidget(channelRow(chat, "discussChatRow"));
}

// Works like rebuildLists(), on the active channel's id, the message ids and the attachment ids.
// An attachment that arrives later changes the description, so the tiles are made again and can
// show it.
void DiscussScreen::rebuildMessages() {
    std::vector<std::string> shown;
    if (const auto ticket = provider_.activeChannelTicket()) shown.push_back(provider_.activeChannel()->id.value_or(""));
    for (const auto& m : provider_.messages()) shown.push_back(m.idText());
    for (const auto& [id, attachment] : provider_.attachments()) shown.push_back("a" + std::to_string(id));
    if (shown == shownMessages_) return;
    shownMessages_ = std::move(shown);
    // Deleted immediately, so the new tiles can be inserted from index 0 with only the stretch
    // behind them.
    for (MsgListTile* tile : tiles()) delete tile;
    if (!provider_.activeChannel()) return;
    int at = 0;
    for (const auto& message : provider_.messages())
        messagesLayout_->insertWidget(at++, new MsgListTile(message, *provider_.activeChannel(), provider_, messagesHolder_));
}

// Finds the rows by object name, so the string must match the one rebuildLists() passes to
// channelRow(). The rows come in creation order, which is the provider's order.
QList<QWidget*> DiscussScreen::channelRows() const {
    QList<QWidget*> out;
    for (auto* w : left_->findChildren<QLabel*>(QStringLiteral("discussChannelRow"))) out.push_back(w);
    return out;
}

QList<QWidget*> DiscussScreen::chatRows() const {
    QList<QWidget*> out;
    for (auto* w : left_->findChildren<QLabel*>(QStringLiteral("discussChatRow"))) out.push_back(w);
    return out;
}

QList<QToolButton*> DiscussScreen::toggles() const { return left_->findChildren<QToolButton*>(QStringLiteral("discussToggle")); }

QList<AppFormField*> DiscussScreen::nameFields() const {
    return left_->findChildren<AppFormField*>(QStringLiteral("discussChannelName"));
}

// Direct children only, so widgets nested inside a tile are not searched.
QList<MsgListTile*> DiscussScreen::tiles() const {
    return messagesHolder_->findChildren<MsgListTile*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace his

#include "moc_discuss_screen.cpp"
