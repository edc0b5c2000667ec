/*
 * Implements two fields that hold several values, show them as chips and open a list in a floating
 * panel. The dropdown offers fixed options and leaves the selection to its owner: a press or a
 * chip removal is only reported, and the display changes when setSelectedValues is called. The
 * async field owns its chosen list, fills its rows from a delayed search and reports the whole
 * list after each change. Both make the panel on first opening and rebuild chips and rows rather
 * than update them, deleting old widgets later because a rebuild can start inside one of their own
 * callbacks.
 */
#include "ui/common/app_multi_select.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/base/delay_timer.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/field_label.h"
#include "ui/common/floating_panel.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/focus_frame.h"
#include "ui/theme/theme.h"

namespace his {

namespace {

// A chosen value: its text in the brand tone's foreground and a remove icon.
QWidget* multiChip(const QString& text, std::function<void()> onRemove, QWidget* parent) {
    const auto& t = theme::current();
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("multiChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 1, 2, 1);
    row->setSpacing(2);
    auto* label = new QLabel(text, chip);
    label->setObjectName(QStringLiteral("multiChipText"));
    label->setFont(theme::fontFor(t, t.labelSmall));
    row->addWidget(label);
    auto* remove = new AppIconButton(Glyph::remove, std::move(onRemove), AppIconButton::Options{t.onPrimary, 12, 16, 16, {}},
                                     chip);
    remove->setObjectName(QStringLiteral("multiChipRemove"));
    // A click on the icon must not take the keyboard focus away from the field.
    remove->setFocusPolicy(Qt::NoFocus);
    row->addWidget(remove);
    return chip;
}

// A row of a list: a check box icon and the text; a click runs onPressed.
class MultiRow : public QFrame {
public:
    MultiRow(const QString& text, bool checked, std::function<void()> onPressed, QWidget* parent)
        : QFrame(parent), onPressed_(std::move(onPressed)) {
        const auto& t = theme::current();
        setObjectName(QStringLiteral("multiRow"));
        // The checked state is fixed for the life of the row; a changed selection is shown by
        // building new rows. As a dynamic property it can also be matched by style sheet
        // selectors.
        setProperty("checked", checked);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        auto* box = new AppGlyph(checked ? Glyph::checkBox : Glyph::checkBoxBlank, 20,
                                 checked ? t.primaryTone : t.inputHint, this);
        box->setObjectName(QStringLiteral("multiRowCheck"));
        row->addWidget(box);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("multiRowText"));
        label->setFont(theme::fontFor(t, t.bodySmall));
        row->addWidget(label, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing outside the row cancels the press. The callback may discard this row's list,
        // so nothing of the row is used after it.
        if (rect().contains(event->position().toPoint())) onPressed_();
    }

private:
    std::function<void()> onPressed_;
};

// The white card of a floating list with a scrolling column of rows at most maxHeight high.
QScrollArea* multiListCard(QWidget* panel, int maxHeight, QWidget* content) {
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("multiList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the content, which is why callers create it without a
    // parent.
    scroll->setWidget(content);
    // The content must already hold its rows, since the height comes from its size hint. With a
    // limit of 240, rows adding up to 130 give a card of 132, while rows adding up to 780 give 240
    // and scroll.
    scroll->setFixedHeight(qMin(content->sizeHint().height() + 2, maxHeight));
    return scroll;
}

template <class Widget>
std::vector<QWidget*> multiFind(QWidget* root, const QString& name) {
    std::vector<QWidget*> found;
    // There is no list before the first opening, so a null root gives an empty result.
    if (!root) return found;
    for (Widget* w : root->findChildren<Widget*>(name)) found.push_back(w);
    return found;
}

FloatingPanel* multiPanel(QWidget* anchor, bool barrier) {
    auto* panel = new FloatingPanel(anchor, 5, barrier);
    // The width is read from the anchor at this moment, which is the first opening and not the
    // construction of the field, when it may not have been laid out yet.
    panel->setFixedWidth(anchor->width());
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// Takes the panel's content out at once and deletes it later (a row of it may be running).
void multiDiscard(QWidget*& content) {
    if (!content) return;
    if (content->parentWidget() && content->parentWidget()->layout())
        content->parentWidget()->layout()->removeWidget(content);
    content->hide();
    // The widget lives on until the event loop deletes it; without a name it is no longer found by
    // lookups that should only meet its replacement.
    content->setObjectName(QString());
    content->deleteLater();
    // The pointer is passed by reference, so the caller's member is cleared too and a second call
    // does nothing.
    content = nullptr;
}

// Space or Return on the field opens or closes its list, as a tap does.
bool multiOpensList(const QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the keypad.
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---- AppMultiDropdown

AppMultiDropdown::AppMultiDropdown(Options o, FormScope* form, QWidget* parent) : QWidget(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appMultiDropdown"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.label.isEmpty()) {
        column->addWidget(new FieldLabel(options_.label, false, {}, {}, this));
        column->addSpacing(options_.labelGap);
    }
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("multiDropdownBox"));
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::StrongFocus);
    theme::markFocusFrame(box);
    // Focus given to the field goes to the box. Keys and clicks that the box does not handle come
    // back up to this widget, where the event handlers below open the list.
    setFocusProxy(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("multiChips"));
    scroll->setFocusPolicy(Qt::NoFocus);  // the box holds the field's focus
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The chips have one line of fixed height and no scroll bars, so chips that do not fit are cut
    // off.
    scroll->setFixedHeight(20);
    scroll->setProperty("role", QStringLiteral("clearScroll"));
    chipsHost_ = new QWidget(scroll);
    auto* chipsRow = new QHBoxLayout(chipsHost_);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(4);
    scroll->setWidget(chipsHost_);
    row->addWidget(scroll, 1);
    counter_ = new QLabel(box);
    counter_->setObjectName(QStringLiteral("multiCounter"));
    counter_->setFont(theme::fontFor(t, t.bodySmall));
    row->addWidget(counter_);
    QColor iconColor = t.primaryTone;
    iconColor.setAlphaF(0.9);
    auto* icon = new AppGlyph(Glyph::dropDown, 16, iconColor, box);
    icon->setObjectName(QStringLiteral("multiDropdownIcon"));
    row->addWidget(icon);
    column->addWidget(box);
    buildSelectedItems();
    if (form) form->add(this);
}

// The rows in the panel hold callbacks that use this field, so the panel is deleted here, before
// the members go. If the list was never opened the pointer is null and the delete does nothing.
AppMultiDropdown::~AppMultiDropdown() { delete panel_.data(); }

// Replaces the selection without calling onSelected or onRemoved, so an owner can call it from
// those callbacks without a loop. A closed list is left alone because toggleList rebuilds it
// before opening.
void AppMultiDropdown::setSelectedValues(QStringList values) {
    options_.selectedValues = std::move(values);
    buildSelectedItems();
    if (isOpen()) rebuildOverlay();
}

std::vector<QWidget*> AppMultiDropdown::chips() const { return multiFind<QFrame>(chipsHost_, QStringLiteral("multiChip")); }
// Asks isHidden rather than isVisible, so the answer is right even while the window itself is not
// shown.
QString AppMultiDropdown::counterText() const { return counter_->isHidden() ? QString() : counter_->text(); }
bool AppMultiDropdown::isOpen() const { return panel_ && panel_->isOpen(); }
// The list is kept when the panel closes, so these are the rows as last built, not only those on
// screen.
std::vector<QWidget*> AppMultiDropdown::rows() const { return multiFind<QFrame>(list_, QStringLiteral("multiRow")); }

void AppMultiDropdown::buildSelectedItems() {
    const auto& t = theme::current();
    QLayout* row = chipsHost_->layout();
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // trailing stretch is an item without a widget.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    if (options_.selectedValues.isEmpty()) {
        auto* hint = new QLabel(translate("Select_option"), chipsHost_);
        hint->setObjectName(QStringLiteral("multiHint"));
        hint->setFont(theme::fontFor(t, theme::TextStyle{t.bodySmall.size, 400, 0}));
        row->addWidget(hint);
    } else {
        // Chips follow the order of the options, not the order of selection. A selected value that
        // matches no option gets no chip but still counts in the counter below.
        for (const DropdownItem& option : options_.options) {
            const QString value = option.value.value_or(QString());
            if (!option.value || !options_.selectedValues.contains(value)) continue;
            row->addWidget(multiChip(option.label, [this, value] {
                               // The owner is told first, so the rebuilt list already shows the
                               // selection it may have set in response.
                               if (options_.onRemoved) options_.onRemoved(value);
                               if (isOpen()) rebuildOverlay();
                           }, chipsHost_));
        }
    }
    static_cast<QHBoxLayout*>(row)->addStretch(1);
    const auto count = options_.selectedValues.size();
    // With countFrom 2, five selected values give "+3"; with two or fewer the label is hidden, so
    // "+0" or a negative number is never seen.
    counter_->setText(QStringLiteral("+%1").arg(count - options_.countFrom));
    counter_->setVisible(count > options_.countFrom);
}

void AppMultiDropdown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) toggleList();
}

void AppMultiDropdown::keyPressEvent(QKeyEvent* event) {
    if (!multiOpensList(event)) QWidget::keyPressEvent(event);
    else toggleList();
}

void AppMultiDropdown::toggleList() {
    if (!panel_) {
        panel_ = multiPanel(this, false);
        panel_->setObjectName(QStringLiteral("multiDropdownPanel"));
    }
    if (panel_->isOpen()) {
        panel_->close();
        return;
    }
    // Rows are rebuilt on every opening, since the selection may have changed while the list was
    // closed.
    rebuildOverlay();
    panel_->open();
}

void AppMultiDropdown::rebuildOverlay() {
    if (!panel_) return;
    multiDiscard(list_);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const DropdownItem& option : options_.options) {
        const QString value = option.value.value_or(QString());
        // An option without a value is never checked, even if the selection contains an empty
        // string, and pressing it reports an empty string.
        const bool checked = option.value && options_.selectedValues.contains(value);
        column->addWidget(new MultiRow(option.label, checked, [this, value] { pressed(value); }, content));
    }
    list_ = multiListCard(panel_, options_.maxHeight, content);
    panel_->layout()->addWidget(list_);
    // A child added to a panel that is already visible stays hidden until it is shown explicitly.
    list_->show();
    panel_->follow();
}

void AppMultiDropdown::pressed(const QString& value) {
    // Closes before reporting, so the callback runs after the list has been dismissed. The value
    // belongs to the pressed row's callback, which outlives this call because rows are deleted
    // later.
    if (panel_) panel_->close();
    if (options_.onSelected) options_.onSelected(value);
}

// ---- MultiChooseAsyncField

MultiChooseAsyncField::MultiChooseAsyncField(Erased erased, FormScope* form, QWidget* parent)
    : QWidget(parent), erased_(std::move(erased)), searchTimer_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("appMultiChooseWithAsync"));
    chosen_ = erased_.initial;
    // A QWidget subclass needs this attribute to have its style sheet background painted.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    theme::markFocusFrame(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 8, 2);
    chipsHost_ = new QWidget(this);
    new FlowLayout(chipsHost_, 8, 2);
    column->addWidget(chipsHost_);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(std::chrono::milliseconds(searchDelayMs));
    // The text is read when the timer fires, so it is the latest one. The returned task is dropped
    // on purpose: a QCoro task starts at once and runs on without its handle.
    connect(searchTimer_, &DelayTimer::timeout, this, [this] { (void)runSearch(searchBox_ ? searchBox_->text() : QString()); });
    buildChips();
    if (form) form->add(this);
}

MultiChooseAsyncField::~MultiChooseAsyncField() {
    // Invalidates the ticket of a search still waiting, so that when it resumes it returns before
    // touching the destroyed field.
    searches_.cancel();
    delete panel_.data();
}

std::vector<QWidget*> MultiChooseAsyncField::chips() const { return multiFind<QFrame>(chipsHost_, QStringLiteral("multiChip")); }
bool MultiChooseAsyncField::isOpen() const { return panel_ && panel_->isOpen(); }
std::vector<QWidget*> MultiChooseAsyncField::rows() const { return multiFind<QFrame>(list_, QStringLiteral("multiRow")); }

bool MultiChooseAsyncField::isChosen(const MultiChoice& choice) const {
    // Equality is the one supplied with the field, so a choice from a new search can match one
    // chosen earlier.
    return std::any_of(chosen_.begin(), chosen_.end(), [&](const MultiChoice& c) { return erased_.same(c, choice); });
}

void MultiChooseAsyncField::buildChips() {
    const auto& t = theme::current();
    QLayout* flow = chipsHost_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    if (chosen_.empty()) {
        auto* hint = new QLabel(erased_.hintText, chipsHost_);
        hint->setObjectName(QStringLiteral("multiHint"));
        hint->setFont(theme::fontFor(t, theme::TextStyle{t.bodyMedium.size, 300, 0}));
        // Lets clicks on the hint reach the field and open the list.
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        flow->addWidget(hint);
        return;
    }
    for (const MultiChoice& choice : chosen_)
        flow->addWidget(multiChip(choice.text, [this, choice] { removeItem(choice); }, chipsHost_));
}

// The common end of every change by the user. Chips and open rows are redrawn before onChanged
// gets the full list, and the panel stays open so that several choices can be made in a row.
void MultiChooseAsyncField::changed() {
    buildChips();
    if (isOpen()) buildList();
    if (erased_.onChanged) erased_.onChanged(chosen_);
}

void MultiChooseAsyncField::toggle(const MultiChoice& choice) {
    // A choice already present is removed, with any equal duplicates; otherwise it goes to the
    // end, so chips keep the order of choosing.
    if (isChosen(choice))
        std::erase_if(chosen_, [&](const MultiChoice& c) { return erased_.same(c, choice); });
    else
        chosen_.push_back(choice);
    changed();
}

void MultiChooseAsyncField::removeItem(const MultiChoice& choice) {
    qCDebug(fieldSearchLog) << "Removed item: " << choice.text;
    // Unlike toggle this never adds, so removing a choice that is already gone leaves the list as
    // it was, though changed() still runs.
    std::erase_if(chosen_, [&](const MultiChoice& c) { return erased_.same(c, choice); });
    changed();
}

void MultiChooseAsyncField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) toggleList();
}

void MultiChooseAsyncField::keyPressEvent(QKeyEvent* event) {
    if (!multiOpensList(event)) QWidget::keyPressEvent(event);
    else toggleList();
}

void MultiChooseAsyncField::toggleList() {
    const auto& t = theme::current();
    if (!panel_) {
        panel_ = multiPanel(this, true);
        panel_->setObjectName(QStringLiteral("multiChoosePanel"));
        connect(panel_, &FloatingPanel::dismissed, this, [this] { panel_->close(); });
        searchBox_ = new QLineEdit(panel_);
        searchBox_->setObjectName(QStringLiteral("multiSearch"));
        searchBox_->setPlaceholderText(translate("Search"));
        searchBox_->setFont(theme::fontFor(t, t.bodyMedium));
        panel_->layout()->addWidget(searchBox_);
        // The panel and search box are made once, so text typed earlier is still there at the next
        // opening.
        connect(searchBox_, &QLineEdit::textChanged, this, &MultiChooseAsyncField::scheduleSearch);
    }
    if (panel_->isOpen()) {
        // Closing does not cancel a search; its answer is still stored and built into the closed
        // panel.
        panel_->close();
        return;
    }
    panel_->open();
    searchBox_->setFocus(Qt::PopupFocusReason);
    // Each opening searches again with the text in the box, so results are fresh even when nothing
    // was typed.
    scheduleSearch();
}

void MultiChooseAsyncField::scheduleSearch() {
    if (!erased_.search) return;
    loading_ = true;
    // Drops the answer of a search already under way, and restarting the timer drops one not yet
    // begun. Typing "a" and then "ab" within the delay thus runs a single search, for "ab". The
    // list shows the loading bars meanwhile.
    searches_.cancel();
    searchTimer_->start();
    buildList();
}

// The text is taken by value because the coroutine outlives the caller's string once it suspends.
QCoro::Task<void> MultiChooseAsyncField::runSearch(QString text) {
    const LoadSlot::Ticket ticket = searches_.begin();
    std::vector<MultiChoice> answer;
    bool failed = false;
    try {
        // The call is inside the try as well as the wait, so a search that throws before returning
        // its task also counts as failed.
        QCoro::Task<std::vector<MultiChoice>> pending = erased_.search(text);
        answer = co_await std::move(pending);
    } catch (...) {
        failed = true;
    }
    if (!ticket) co_return;  // a newer search text, or the field is gone
    // A failure empties the results, so hits for an older text do not stay; failed_ then selects
    // the message.
    found_ = failed ? std::vector<MultiChoice>() : std::move(answer);
    failed_ = failed;
    loading_ = false;
    buildList();
}

void MultiChooseAsyncField::buildList() {
    if (!panel_) return;
    const auto& t = theme::current();
    multiDiscard(list_);
    if (notice_) {
        notice_->hide();
        notice_->deleteLater();
        notice_ = nullptr;
    }
    // Loading takes precedence over found_, which may still hold the hits of the previous text.
    if (loading_) {
        auto* loading = new AppLoading(EnumLoading::shimmer, {}, nullptr, panel_);
        loading->setObjectName(QStringLiteral("multiLoading"));
        loading->setFixedHeight(120);
        list_ = loading;
    } else if (found_.empty()) {
        notice_ = new QLabel(translate(failed_ ? "Search_failed" : "No_results_found"), panel_);
        notice_->setObjectName(QStringLiteral("multiNotice"));
        notice_->setAlignment(Qt::AlignCenter);
        notice_->setFont(theme::fontFor(t, t.titleMedium));
        notice_->setContentsMargins(0, 4, 0, 4);
        panel_->layout()->addWidget(notice_);
        notice_->show();
        panel_->follow();
        // list_ is null here because the notice takes its place, so the shared ending must be
        // skipped.
        return;
    } else {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The check marks are worked out anew from chosen_. Each row keeps its own copy of the
        // choice, since found_ is replaced by the next search.
        for (const MultiChoice& choice : found_)
            column->addWidget(new MultiRow(choice.text, isChosen(choice), [this, choice] { toggle(choice); }, content));
        list_ = multiListCard(panel_, 240, content);
    }
    panel_->layout()->addWidget(list_);
    list_->show();
    panel_->follow();
}

// Null until the list has been opened for the first time.
FloatingPanel* AppMultiDropdown::panel() const { return panel_; }
FloatingPanel* MultiChooseAsyncField::panel() const { return panel_; }

} // namespace his

#include "moc_app_multi_select.cpp"
