/*
 * Covers a host window with a modal surface and carries its answer to whoever waits for it.
 * However the surface closes, the path is the same: leave() or a rejection reaches done(), which
 * hides the dialog, lets settle() emit settled once and schedules the deletion. The awaiter behind
 * showModal() listens to that signal and resumes the coroutine. Since done() ends in
 * deleteLater(), a surface is created with new and serves one showing.
 */
#include "ui/common/modal_surface.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <QCoreApplication>
#include <QPointer>
#include "ui/theme/theme.h"

namespace his {

ModalSurface::ModalSurface(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      host_(parent ? parent->window() : nullptr) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(theme::margins(theme::current().space.xl));
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("modalPanel"));
    panel_->setAutoFillBackground(true);
    panelLayout_ = new QVBoxLayout(panel_);
    panelLayout_->setContentsMargins(0, 0, 0, 0);
    panelLayout_->setSpacing(0);
    grid->addWidget(panel_, 0, 0, alignment_);
    if (host_) host_->installEventFilter(this);
}

ModalSurface::~ModalSurface() {
    // Set before settle(), so that the awaiter sees the destruction and resumes directly instead
    // of queueing.
    destroying_ = true;
    settle();
}

void ModalSurface::setPanelAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->setAlignment(panel_, alignment);
        // Tested as a flag, so AlignRight | AlignVCenter counts too: the panel may then touch the
        // window's edges.
        if (alignment & Qt::AlignRight) grid->setContentsMargins(0, 0, 0, 0);
    }
}

void ModalSurface::leave(std::optional<QVariant> answer) {
    // Stored first, because done() emits it through settle(). Only its presence is tested, so an
    // answer of false still closes as Accepted.
    answer_ = std::move(answer);
    done(answer_ ? QDialog::Accepted : QDialog::Rejected);
}

void ModalSurface::done(int code) {
    QDialog::done(code);
    settle();
    deleteLater();
}

void ModalSurface::settle() {
    if (settled_) return;
    // Raised before the emit, so that a listener closing the surface again, or the destructor
    // later on, does not emit a second time.
    settled_ = true;
    emit settled(answer_.value_or(QVariant()), answer_.has_value());
}

void ModalSurface::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint()) && dismissible_) {
        leave();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ModalSurface::setDefaultButton(QAbstractButton* button) { defaultButton_ = button; }

QAbstractButton* ModalSurface::defaultButton() const { return defaultButton_; }

void ModalSurface::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier and counts as plain; Ctrl+Return does not and
    // goes on to QDialog.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        QAbstractButton* button = defaultButton();
        if (button && button->isVisible() && button->isEnabled()) {
            // Repeats of a held key are swallowed without a click, so the Return that opened the
            // surface cannot also confirm it by being held.
            if (!event->isAutoRepeat()) button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);  // Escape rejects: closed without an answer
}

void ModalSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::current().scrim);
}

void ModalSurface::showEvent(QShowEvent* event) {
    cover();
    QDialog::showEvent(event);
}

bool ModalSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) cover();
    return QDialog::eventFilter(watched, event);
}

void ModalSurface::hostResized(const QSize&) {}

void ModalSurface::cover() {
    if (!host_) return;
    // The surface is a window of its own, hence screen coordinates. hostResized() comes before
    // setGeometry(), so a subclass can adapt its panel first; a mere move of the host calls it
    // too, with the size unchanged.
    const QRect g(host_->mapToGlobal(QPoint(0, 0)), host_->size());
    hostResized(host_->size());
    setGeometry(g);
}

namespace modal_detail {
// Resumes the waiting coroutine with the surface's answer. A surface that closes resumes it from
// the event loop, after the press that closed it. A surface that is destroyed (it, or its window,
// went away) resumes it at once: a queued call to the surface would be dropped with it, and no
// event loop may follow (the program or a test ends).
class SettledAwaiter {
public:
    explicit SettledAwaiter(ModalSurface* surface) : surface_(surface) {}
    // A surface already gone after open() would never emit, so the coroutine goes on at once with
    // nothing.
    bool await_ready() const noexcept { return !surface_; }
    void await_suspend(std::coroutine_handle<> waiting) {
        ModalSurface* surface = surface_;
        // The awaiter lives in the suspended coroutine's frame, which keeps `this` valid until the
        // resume. The connection is direct so that the slot runs while the surface still exists,
        // and the queued resume goes to the application object, which outlasts the surface.
        QObject::connect(
            surface, &ModalSurface::settled, surface,
            [this, waiting, surface](const QVariant& answer, bool answered) {
                if (answered) answer_ = answer;
                if (surface->beingDestroyed()) waiting.resume();
                else QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); },
                                               Qt::QueuedConnection);
            },
            static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::DirectConnection));
    }
    std::optional<QVariant> await_resume() { return std::move(answer_); }

private:
    QPointer<ModalSurface> surface_;
    std::optional<QVariant> answer_;
};
} // namespace modal_detail

QCoro::Task<std::optional<QVariant>> showModal(ModalSurface* surface) {
    if (!surface) co_return std::nullopt;
    surface->open();
    co_return co_await modal_detail::SettledAwaiter(surface);
}

QCoro::Task<std::optional<bool>> showModalBool(ModalSurface* surface) {
    const auto answer = co_await showModal(surface);
    // Keeps three outcomes apart: true, false, and closed without an answer.
    if (!answer) co_return std::nullopt;
    co_return answer->toBool();
}

} // namespace his

#include "moc_modal_surface.cpp"
