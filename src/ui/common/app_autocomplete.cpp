/*
 * Searches for the typed text after a short quiet time and drops the answers down in a floating
 * panel under the input. Text and caret changes both end in updateSuggestions(), which voids the
 * running search and restarts two timers; the search timer starts runSearch(), whose answer lands
 * in suggestions_. rebuildOverlay() turns loading_, failed_ and suggestions_ into a new card, so
 * these must be set before it is called. A choice made in the list or from the input goes through
 * choose(), which writes the label, closes the list and tells the caller last.
 */
#include "ui/common/app_autocomplete.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "core/base/delay_timer.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_colorful_text.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/field_label.h"
#include "ui/common/floating_panel.h"
#include "ui/theme/focus_frame.h"

Q_LOGGING_CATEGORY(fieldSearchLog, "his.fields.search", QtWarningMsg)

namespace his {

namespace {

// One suggestion: chosen by a click or, once the keyboard moved into the list, by Return, Enter
// or Space; Up and Down move between rows. A click does not take the keyboard from the input.
class SuggestionRow : public QFrame {
public:
    SuggestionRow(std::function<void()> onPressed, QWidget* parent) : QFrame(parent), onPressed_(std::move(onPressed)) {
        setObjectName(QStringLiteral("suggestionRow"));
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void(SuggestionRow*, int step)> onStep;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint())) onPressed_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            onPressed_();
            return;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (onStep) onStep(this, event->key() == Qt::Key_Down ? 1 : -1);
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }

private:
    std::function<void()> onPressed_;
};

} // namespace

AppAutoCompleteAsync::AppAutoCompleteAsync(Options o, FormScope* form, QWidget* parent)
    : QWidget(parent),
      options_(std::move(o)),
      controller_(options_.controller ? options_.controller : new TextController({}, this)),
      searchTimer_(new DelayTimer(this)),
      clearTimer_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("appAutoCompleteAsync"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.label.isEmpty()) {
        column->addWidget(new FieldLabel(options_.label, options_.required, options_.labelTextStyle,
                                         options_.labelHint, this));
        column->addSpacing(options_.labelGap);
    }
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("autocompleteFrame"));
    // Coloured by the application stylesheet, so that a theme switch restyles it.
    frame->setProperty("disabled", !options_.enabled);
    theme::markFocusFrame(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(options_.padding.value_or(QMargins(t.inputPadLeft, t.inputPadTop - 2, t.inputPadRight - 6,
                                                               t.inputPadBottom - 2)));
    row->setSpacing(4);
    if (options_.prefixIcon) row->addWidget(options_.prefixIcon);
    editor_ = new FieldEditor(1, frame);
    editor_->setPlaceholder(options_.hintText);
    editor_->setEditable(options_.enabled);
    QFont f = theme::fontFor(t, t.bodySmall);
    f.setPointSizeF(options_.fontSize);
    editor_->lineEdit()->setFont(f);
    editor_->bind(controller_);
    row->addWidget(editor_, 1);
    auto* clear = new AppIconButton(Glyph::clear, [this] { this->clear(); },
                                    AppIconButton::Options{t.primaryTone, 16, 24, 24, {}}, frame);
    clear->setObjectName(QStringLiteral("fieldClear"));
    // A click here moves no focus, so it causes no focus change that eventFilter() would act on.
    clear->setFocusPolicy(Qt::NoFocus);
    clear_ = clear;
    row->addWidget(clear);
    column->addWidget(frame);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->setWordWrap(true);
    error_->setFont(theme::fontFor(t, t.bodySmall));
    error_->hide();
    column->addWidget(error_);

    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(options_.debounce);
    connect(searchTimer_, &DelayTimer::timeout, this, [this] { (void)runSearch(pendingSearch_); });
    clearTimer_->setSingleShot(true);
    clearTimer_->setInterval(clearDelay);
    connect(clearTimer_, &DelayTimer::timeout, this, [this] {
        // Checked when the timer fires, so text that was emptied and retyped within the 200 ms
        // calls no onClear.
        if (!pendingClear_.isEmpty() || !options_.onClear) return;
        qCDebug(fieldSearchLog) << "onClear " << pendingClear_;
        options_.onClear();
    });
    connect(controller_, &TextController::changed, this, &AppAutoCompleteAsync::updateSuggestions);
    // Moving the caret alone also asks for suggestions again. A typed letter arrives both here and
    // through changed, but both restart the same timer, so one search follows.
    connect(editor_->lineEdit(), &QLineEdit::cursorPositionChanged, this, [this] { updateSuggestions(text()); });
    connect(editor_, &FieldEditor::userEdited, this, [this] {
        interacted_ = true;
        validate();
    });
    editor_->lineEdit()->installEventFilter(this);
    if (form) form->add(this);
}

AppAutoCompleteAsync::~AppAutoCompleteAsync() {
    // Voids the ticket of a search still waiting, so that its late answer leaves before touching a
    // member. The panel may never have been made; the pointer is then null and the delete does
    // nothing.
    searches_.cancel();
    delete panel_.data();
}

QLineEdit* AppAutoCompleteAsync::input() const { return editor_->lineEdit(); }
QString AppAutoCompleteAsync::text() const { return controller_->text(); }
bool AppAutoCompleteAsync::isOpen() const { return panel_ && panel_->isOpen(); }
FloatingPanel* AppAutoCompleteAsync::panel() const { return panel_; }
// isHidden() reads the label's own flag, not whether it is on screen, so a message is reported
// even before the window is shown.
QString AppAutoCompleteAsync::errorMessage() const { return error_->isHidden() ? QString() : error_->text(); }

std::vector<QWidget*> AppAutoCompleteAsync::rows() const {
    std::vector<QWidget*> found;
    if (!card_) return found;
    // Matched by object name. Qt lists children in the order they were added, so the result runs
    // from top to bottom, which the Down key and onStep rely on.
    for (QFrame* row : card_->findChildren<QFrame*>(QStringLiteral("suggestionRow"))) found.push_back(row);
    return found;
}

// Copies only the text: controller_ and its connections stay as they are. Null or an empty text
// changes nothing.
void AppAutoCompleteAsync::takeOverController(TextController* fresh) {
    if (fresh && !fresh->text().isEmpty()) {
        controller_->setText(fresh->text());
        input()->deselect();
    }
}

// loading_ is raised before the quiet time begins, so an open list shows the loading card from the
// first keystroke. With the default 400 ms, letters typed at 0, 100 and 200 ms lead to a single
// search at 600 ms, for the last text. Without a search in the options only the card and the clear
// timer are refreshed.
void AppAutoCompleteAsync::updateSuggestions(const QString& text) {
    if (options_.search) {
        loading_ = true;
        searches_.cancel();  // newer typing overtakes a search that has not answered yet
        pendingSearch_ = text;
        searchTimer_->start();
    }
    rebuildOverlay();
    pendingClear_ = text;
    clearTimer_->start();
}

namespace {
namespace HIS_LOCAL {
// Outside the coroutine: the logging macro's holder is a type of Qt's anonymous namespace, which
// a coroutine frame must not hold.
void logSearch(const QString& text) { qCDebug(fieldSearchLog) << "search" << text; }
} // namespace HIS_LOCAL
} // namespace

// The text comes by value because the coroutine outlives the timer's call, and pendingSearch_ may
// change while the answer is awaited.
QCoro::Task<void> AppAutoCompleteAsync::runSearch(QString text) {
    const LoadSlot::Ticket ticket = searches_.begin();
    HIS_LOCAL::logSearch(text);
    std::vector<AutocompleteItem> found;
    bool failed = false;
    try {
        QCoro::Task<std::vector<AutocompleteItem>> answer = options_.search(text);
        found = co_await std::move(answer);
    } catch (...) {
        failed = true;
    }
    // Has to stay ahead of every use of a member after the await. A search overtaken by typing
    // also leaves loading_ raised, since the newer one will lower it.
    if (!ticket) co_return;  // overtaken by newer typing, or the field is gone
    suggestions_ = failed ? std::vector<AutocompleteItem>() : std::move(found);
    loading_ = false;
    failed_ = failed;
    rebuildOverlay();
    if (!failed && options_.onSearched) options_.onSearched(text);
}

bool AppAutoCompleteAsync::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that comes or goes with the window or with a popup is no visit to the field: it
        // neither clears the text nor opens the list. The same holds while choose() puts the focus
        // back.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !choosing_)
            onFocusChange(event->type() == QEvent::FocusIn);
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (suggestions_.empty()) break;
        // The main Return key takes the first suggestion; the number pad's Enter has its own key
        // code and goes on to the editor.
        if (key->key() == Qt::Key_Return && !(key->modifiers() & Qt::KeypadModifier)) {
            choose(suggestions_.front());
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            const std::vector<QWidget*> list = rows();
            if (isOpen() && !list.empty())
                list.front()->setFocus(Qt::TabFocusReason);
            else
                focusNextChild();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Losing the focus does not close the list; that is left to the panel's dismissed signal and to
// choose(). With clearOnFocusChange the text is emptied both on entering and on leaving.
void AppAutoCompleteAsync::onFocusChange(bool focused) {
    if (options_.clearOnFocusChange) controller_->clear();
    if (focused) openOverlay();
}

void AppAutoCompleteAsync::openOverlay() {
    if (!panel_) {
        QWidget* top = window();
        const int fieldTop = mapTo(top, QPoint(0, 0)).y();
        // Measured once, when the panel is made. In a window 800 high with the field's top at 300,
        // the room is 800 - 300 - 100 = 400; with the top at 750 it is -50, so options_.maxHeight
        // applies.
        const int room = top->height() - fieldTop - 100;
        heightLimit_ = room > 0 ? room : options_.maxHeight;
        panel_ = new FloatingPanel(this, 5, true);
        panel_->setObjectName(QStringLiteral("suggestionPanel"));
        panel_->setFixedWidth(width());
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 0, 0, 0);
        connect(panel_, &FloatingPanel::dismissed, this, &AppAutoCompleteAsync::closeOverlay);
    }
    if (!panel_->isOpen()) {
        rebuildOverlay();
        panel_->open();
    }
}

// Emptying suggestions_ hands Return and Down back to the editor until a later search fills the
// list again. The rebuild drops the rows of the closed list.
void AppAutoCompleteAsync::closeOverlay() {
    if (!isOpen()) return;
    panel_->close();
    suggestions_.clear();
    rebuildOverlay();
}

QWidget* AppAutoCompleteAsync::makeRow(const AutocompleteItem& item, const QString& typed, QWidget* parent) {
    // The callback holds its own copy of the item, so it does not depend on suggestions_, which
    // closeOverlay() empties.
    auto* row = new SuggestionRow([this, item] { choose(item); }, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    QWidget* content = options_.itemBuilder ? options_.itemBuilder(item.value, typed) : nullptr;
    if (!content) content = new AppColorfulText(item.label, typed);
    content->setParent(row);
    layout->addWidget(content);
    row->onStep = [this](SuggestionRow* from, int step) {
        const std::vector<QWidget*> list = rows();
        const auto at = std::find(list.begin(), list.end(), from) - list.begin();
        // With three rows, Down on the last gives 3 and is ignored, while Up on the first gives -1
        // and returns to the input.
        const auto next = at + step;
        if (next < 0)
            input()->setFocus(Qt::BacktabFocusReason);
        else if (next < qsizetype(list.size()))
            list[std::size_t(next)]->setFocus(Qt::TabFocusReason);
    };
    return row;
}

void AppAutoCompleteAsync::rebuildOverlay() {
    if (!panel_) return;
    const bool focusInList = card_ && card_->isAncestorOf(QApplication::focusWidget());
    // Hiding a widget that holds the focus makes Qt pass it on to another one, so it goes back to
    // the input before the old card is hidden.
    if (focusInList) input()->setFocus(Qt::OtherFocusReason);
    if (card_) {  // a row of the old card may be handling the click that got here
        panel_->layout()->removeWidget(card_);
        card_->hide();
        card_->setObjectName(QString());
        card_->deleteLater();
    }
    auto* card = new QFrame(panel_);
    card_ = card;
    card->setObjectName(QStringLiteral("suggestionCard"));
    panel_->layout()->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    const QString typed = text();
    const bool nothing = !loading_ && !failed_ && suggestions_.empty() && !typed.isEmpty();
    if (nothing) {
        card->hide();
    } else if (loading_) {
        auto* loading = new AppLoading(EnumLoading::shimmer, {}, nullptr, card);
        loading->setObjectName(QStringLiteral("suggestionLoading"));
        loading->setFixedSize(qMin(200, panel_->width() - 2), qMin(200, heightLimit_));
        column->addWidget(loading);
    } else if (failed_) {
        auto* note = new QLabel(translate("Search_failed"), card);
        note->setObjectName(QStringLiteral("suggestionFailed"));
        note->setContentsMargins(12, 8, 12, 8);
        column->addWidget(note);
    } else {
        auto* scroll = new QScrollArea(card);
        scroll->setObjectName(QStringLiteral("suggestionList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* list = new QWidget(scroll);
        auto* rowsColumn = new QVBoxLayout(list);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        for (std::size_t i = 0; i < suggestions_.size(); ++i) {
            if (i > 0) rowsColumn->addWidget(new AppDivider(1, list));
            rowsColumn->addWidget(makeRow(suggestions_[i], typed, list));
        }
        scroll->setWidget(list);
        // Two for the card's side margins and six more beside the vertical bar, which is always
        // on: a panel 300 wide gives a list of 292.
        list->setFixedWidth(panel_->width() - 2 - 6);
        scroll->setFixedHeight(qMin(list->sizeHint().height(), heightLimit_ - 2));
        column->addWidget(scroll);
    }
    card->setVisible(!nothing);
    panel_->follow();
}

// choosing_ spans the steps that can move the focus, so that eventFilter() does not reopen the
// list or clear the label just written. It is lowered before onSelected, whose handler may move
// the focus as any other code does.
void AppAutoCompleteAsync::choose(const AutocompleteItem& item) {
    choosing_ = true;
    controller_->setText(item.label);
    input()->setFocus(Qt::OtherFocusReason);
    input()->deselect();
    closeOverlay();
    choosing_ = false;
    if (options_.onSelected) options_.onSelected(item);
}

void AppAutoCompleteAsync::clear() {
    controller_->clear();
    if (options_.onClear) options_.onClear();
    if (options_.onSelected) options_.onSelected(AutocompleteItem{});
}

std::optional<QString> AppAutoCompleteAsync::validate() {
    std::optional<QString> message;
    // Looks at the text alone, without trimming it or asking whether it came from a suggestion, so
    // a single space passes.
    if (options_.required && text().isEmpty()) message = options_.label + QLatin1Char(' ') + translate("isRequired");
    showMessage(message);
    return message;
}

void AppAutoCompleteAsync::showMessage(const std::optional<QString>& message) {
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
}

void AppAutoCompleteAsync::reset() {
    interacted_ = false;
    showMessage(std::nullopt);
}

void AppAutoCompleteAsync::focusInput() { input()->setFocus(Qt::OtherFocusReason); }

} // namespace his

#include "moc_app_autocomplete.cpp"
