#pragma once

// The base of every popup and dialog: a frameless, translucent modal surface over the parent
// window with the panel inside it. A press outside the panel closes it when the barrier is
// dismissible. Shown with showModal, never exec(): the coroutine resumes with the answer, or
// with nothing when the surface closed without one (close cross, press outside, Escape).

#include <optional>

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <QCoroTask>

class QFrame;
class QVBoxLayout;

namespace his {

class ModalSurface : public QDialog {
    Q_OBJECT
public:
    explicit ModalSurface(QWidget* parent);
    ~ModalSurface() override;

    // The panel drawn on the barrier; the content goes into panelLayout().
    QFrame* panel() const { return panel_; }
    QVBoxLayout* panelLayout() const { return panelLayout_; }
    void setPanelAlignment(Qt::Alignment alignment);
    void setBarrierDismissible(bool dismissible) { dismissible_ = dismissible; }
    bool barrierDismissible() const { return dismissible_; }

    // Closes with an answer; leave() without a value closes without one.
    void leave(std::optional<QVariant> answer = std::nullopt);
    const std::optional<QVariant>& answer() const { return answer_; }

    // The window the surface covers.
    QWidget* hostWindow() const { return host_; }
    // True from the start of the destructor on.
    bool beingDestroyed() const { return destroying_; }

    void done(int code) override;

    // The button Return presses; Escape closes without an answer.
    void setDefaultButton(QAbstractButton* button);
    virtual QAbstractButton* defaultButton() const;

signals:
    // Once, when the surface closes or is destroyed before closing.
    void settled(const QVariant& answer, bool answered);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The host window's size changed (also called once before showing).
    virtual void hostResized(const QSize& size);

private:
    void cover();
    void settle();

    QWidget* host_;
    QFrame* panel_;
    QVBoxLayout* panelLayout_;
    QPointer<QAbstractButton> defaultButton_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    std::optional<QVariant> answer_;
    bool dismissible_ = true;
    bool settled_ = false;
    bool destroying_ = false;
};

// Opens the surface and waits until it closes; the surface deletes itself afterwards.
QCoro::Task<std::optional<QVariant>> showModal(ModalSurface* surface);
// As showModal for surfaces that answer true or false.
QCoro::Task<std::optional<bool>> showModalBool(ModalSurface* surface);

} // namespace his
