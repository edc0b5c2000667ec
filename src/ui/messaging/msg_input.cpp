/*
 * Lets the user write a message, attach files and send both, with the data held in `state_` and
 * the widgets mirroring it. Edits go from the field into the state; changes of the state or the
 * provider come back through refresh(), which rewrites the field only if it differs. Text, layout
 * and chip changes all end in fitHeight(), which sizes the field within the box's limit. The
 * button and the Return key both send through the state.
 */
#include "ui/messaging/msg_input.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/messaging/discuss_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/platform_choosers.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Used for the height of the chip row and again in fitHeight(), which subtracts it from the room
// for the text; the two must agree.
constexpr int kChipRowHeight = 34;

QToolButton* glyphButton(uint glyph, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(Glyph::icon(glyph, 18, &theme::Tokens::icon));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace HIS_LOCAL
} // namespace

// "scan.tar.gz" gives "gz", while "README" and "scan." both give an empty string. Case is kept, so
// "scan.PDF" gives "PDF" and its chip gets the picture icon.
QString ChosenFileChip::extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

ChosenFileChip::ChosenFileChip(const PickedFile& file, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("msgChosenFile"));
    setFrameShape(QFrame::StyledPanel);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.xs, t.space.xxs, t.space.xxs, t.space.xxs);
    row->setSpacing(t.space.xs);
    pdf_ = extensionOf(file.name) == u"pdf";
    row->addWidget(new AppGlyph(pdf_ ? Glyph::pictureAsPdf : Glyph::image, 16, &theme::Tokens::icon, this));
    auto* name = new QLabel(file.name, this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme::fontFor(t, t.bodySmall));
    row->addWidget(name);
    close_ = HIS_LOCAL::glyphButton(Glyph::clear, "msgChosenFileRemove", this);
    connect(close_, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(close_);
}

MsgInput::MsgInput(DiscussProvider& discuss, QWidget* parent) : QWidget(parent), state_(&discuss) {
    setObjectName(QStringLiteral("msgInput"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);

    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("msgInputBox"));
    box_->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(t.space.xs, t.space.xs, t.space.xs, t.space.xs);
    column->setSpacing(t.space.xs);

    chipsArea_ = new QScrollArea(box_);
    chipsArea_->setObjectName(QStringLiteral("msgChosenFiles"));
    chipsArea_->setFrameShape(QFrame::NoFrame);
    chipsArea_->setWidgetResizable(true);
    chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea_->setFixedHeight(HIS_LOCAL::kChipRowHeight);
    chips_ = new QWidget(chipsArea_);
    chipsLayout_ = new QHBoxLayout(chips_);
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(t.space.xs);
    chipsLayout_->addStretch(1);
    chipsArea_->setWidget(chips_);
    chipsArea_->hide();
    column->addWidget(chipsArea_);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(t.space.xs);
    field_ = new QPlainTextEdit(box_);
    field_->setObjectName(QStringLiteral("msgField"));
    field_->setPlaceholderText(QStringLiteral("Message to"));
    field_->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next widget instead of being typed into the message.
    field_->setTabChangesFocus(true);
    // The filter sees a key before the field does, which lets Return send instead of inserting a
    // line break.
    field_->installEventFilter(this);
    fieldRow->addWidget(field_, 1);
    attach_ = HIS_LOCAL::glyphButton(Glyph::attachFile, "msgAttach", box_);
    connect(attach_, &QToolButton::clicked, this, [this] { (void)chooseFile(); });
    fieldRow->addWidget(attach_, 0, Qt::AlignBottom);
    column->addLayout(fieldRow);
    row->addWidget(box_, 1);

    QPointer<MsgInput> self(this);
    send_ = new AppSolidButton(translate("Send"), [self]() -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->state_.sendMessage();
    }, this);
    send_->setObjectName(QStringLiteral("msgSend"));
    row->addWidget(send_, 0, Qt::AlignBottom);

    // Copies each edit into the state. When the state reports the change, refresh() finds the same
    // text in the field and doesn't set it again, which ends the loop.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        state_.setText(field_->toPlainText().toStdString());
        fitHeight();
    });
    // Wrapped lines are known once the document is laid out at the field's width.
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    connect(&state_, &MsgInputState::changed, this, &MsgInput::refresh);
    connect(&discuss, &DiscussProvider::changed, this, &MsgInput::refresh);
    refresh();
    // With no files chosen, rebuildChips() returns before its own fitHeight(), so the first height
    // is set here.
    fitHeight();
}

QList<QWidget*> MsgInput::fileChips() const {
    QList<QWidget*> out;
    for (auto* chip : chips_->findChildren<ChosenFileChip*>(QString(), Qt::FindDirectChildrenOnly)) out.push_back(chip);
    return out;
}

void MsgInput::refresh() {
    const QString text = QString::fromStdString(state_.text());
    // Setting the text resets the cursor and the undo history, so it is done only when the state
    // holds something other than the field, and the cursor then goes to the end.
    if (field_->toPlainText() != text) {
        field_->setPlainText(text);
        field_->moveCursor(QTextCursor::End);
    }
    send_->setButtonEnabled(state_.canSend());
    rebuildChips();
}

void MsgInput::rebuildChips() {
    const auto& files = state_.files();
    if (files.size() == shownFiles_ && fileChips().size() == static_cast<qsizetype>(files.size())) return;
    for (auto* chip : fileChips()) delete chip;
    for (std::size_t i = 0; i < files.size(); ++i) {
        QPointer<MsgInput> self(this);
        // Each chip remembers its position at the time it was built. Removing file 1 of 0, 1, 2
        // moves the last one to position 1; the count has changed, so the next refresh makes all
        // the chips again with fitting positions.
        const int index = static_cast<int>(i);
        auto* chip = new ChosenFileChip(files[i], [self, index] {
            if (self) self->state_.removeFile(index);
        }, chips_);
        // Inserting at the file's own index keeps the chips in order and the stretch behind them,
        // which holds them to the left.
        chipsLayout_->insertWidget(static_cast<int>(i), chip);
    }
    shownFiles_ = files.size();
    chipsArea_->setVisible(!files.empty());
    // The chip row takes its height from the room for the text, so the field is measured again
    // when the row appears or goes.
    fitHeight();
}

// Sizes the field to its text until the box reaches `kMaxBoxHeight`; beyond that the field
// scrolls. Say lines are 16 px, the document margin 4, the chrome 20 and the box margins with
// frame 10: three lines want 3 * 16 + 8 + 20 = 76 px of the 140 available and need no scroll bar,
// while eight want 156 and are held at 140.
void MsgInput::fitHeight() {
    const QFontMetrics metrics(field_->font());
    int lines = 0;
    // Counts lines as wrapped on screen, not paragraphs. A block that is not laid out yet reports
    // no lines and counts as one.
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // The frame and padding around the text, as laid out (an estimate before the first layout).
    int chrome = field_->height() - field_->viewport()->height();
    if (chrome <= 0 || chrome > 48) chrome = 20;
    const int text = std::max(1, lines) * metrics.lineSpacing() + 2 * int(field_->document()->documentMargin());
    const QMargins inner = box_->layout()->contentsMargins();
    const int margins = inner.top() + inner.bottom() + 2 * box_->frameWidth();
    const int chips = chipsArea_->isVisible() ? HIS_LOCAL::kChipRowHeight + theme::current().space.xs : 0;
    const int most = kMaxBoxHeight - margins - chips;
    const int wanted = text + chrome;
    field_->setVerticalScrollBarPolicy(wanted > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    field_->setFixedHeight(std::min(wanted, most));
}

// Returning true swallows the key, repeats included, so the field never inserts a line break for
// it. Key_Enter, the keypad key, is a different code and passes through to the field.
bool MsgInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The main Return key sends; with Shift it breaks the line; held down it sends once.
        if (key->key() == Qt::Key_Return && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!key->isAutoRepeat()) (void)state_.sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Suspends while the picker is open, and the widget may be destroyed in that time, so `self` is
// checked before any member is used. An error is logged and leaves the state as it was.
QCoro::Task<void> MsgInput::chooseFile() {
    QPointer<MsgInput> self(this);
    FilePick pick = co_await filePicker().pickFiles(this, true);
    if (!self) co_return;
    if (!pick.error.isEmpty()) {
        diag::print(pick.error.toStdString());
        co_return;
    }
    std::vector<PickedFile> files(pick.files.begin(), pick.files.end());
    self->state_.chooseFile(std::move(files));
}

} // namespace his

#include "moc_msg_input.cpp"
