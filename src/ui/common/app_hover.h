#pragma once

// Hover cards: a small dark popup of details that opens while the mouse rests on a target and
// closes shortly after it leaves; and the two ready-made detail views, of an insurance claim
// line and of a practitioner.

#include <chrono>
#include <optional>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "core/orders/emd_records.h"

namespace his {

class DelayTimer;
struct Practitioner;

enum class AppHoverPosition { top, bottom, start, end };

class AppHover : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds showDelay{100};
        std::chrono::milliseconds hideDelay{100};
        QPoint offset{0, 10};
        AppHoverPosition position = AppHoverPosition::bottom;
    };
    // Takes both views; the content is shown only in the popup.
    AppHover(QWidget* child, QWidget* content, Options options, QWidget* parent = nullptr);
    AppHover(QWidget* child, QWidget* content, QWidget* parent = nullptr) : AppHover(child, content, Options{}, parent) {}
    ~AppHover() override;

    bool isHovering() const { return hovering_; }
    // The open popup, or nullptr.
    QWidget* popup() const { return popup_; }
    QWidget* child() const { return child_; }
    // Where the popup's top-left goes in its window, from the target's place now.
    QPoint popupPosition() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Removal { now, later };
    void openPopup();
    void closePopup(Removal removal = Removal::now);

    QWidget* child_;
    QPointer<QWidget> content_;
    Options options_;
    bool hovering_ = false;
    QPointer<QWidget> popup_;
    DelayTimer* showTimer_;
    DelayTimer* hideTimer_;
};

// The claim line: service number, status, the cancellation (when cancelled), type, total and
// description, one "key: value" line each, 400 wide.
class EmdDiagnoseHover : public QWidget {
    Q_OBJECT
public:
    explicit EmdDiagnoseHover(const std::optional<EmdDiagnosis>& claim, QWidget* parent = nullptr);
    // The shown lines, in order.
    QStringList lines() const;

    // "COMPLETED", "SAVED" or "DRAFT".
    static QString status(const std::optional<EmdDiagnosis>& claim);
};

// Name, code and specialities of a practitioner.
class PractitionerHover : public QWidget {
    Q_OBJECT
public:
    explicit PractitionerHover(const Practitioner& practitioner, QWidget* parent = nullptr);
    QStringList lines() const;
};

} // namespace his
