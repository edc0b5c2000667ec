/*
 * Shows a dark box beside a widget while the pointer rests on it, and builds the text for a
 * diagnosis claim and for a practitioner. AppHover wraps the child; entering and leaving set a
 * flag and start a show or hide timer, and each timer checks the flag again before it acts.
 * Opening moves the content widget into a popup that belongs to the window, and closing takes it
 * back before the popup is deleted, so the same content serves repeated openings.
 */
#include "ui/common/app_hover.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/base/delay_timer.h"
#include "core/directory/practitioner.h"
#include "core/orders/emd_records.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The dark rounded box of the popup, drawn above the page without taking input or focus.
class HoverPopup : public QWidget {
public:
    // A child of the window, so the hover widget's edges don't clip it.
    HoverPopup(QWidget* window, QWidget* content) : QWidget(window) {
        setObjectName(QStringLiteral("appHoverPopup"));
        // If the popup caught the mouse, opening it under the pointer would send the hover widget
        // a leave event and close it again.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(theme::margins(theme::current().space.xs));
        content->setParent(this);
        // setParent() hides a widget, so the content has to be shown again.
        content->show();
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::current().hoverCard);
        p.drawRoundedRect(rect(), 5, 5);
    }
};

QLabel* hoverLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // labelTexts() finds the lines by this name, so the two must stay the same.
    label->setObjectName(QStringLiteral("hoverLine"));
    label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    label->setWordWrap(true);
    theme::follow(label, [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().onHoverCard);
        label->setPalette(palette);
    });
    return label;
}

QString keyed(const char* key, const QString& value) { return translate(key) + QStringLiteral(": ") + value; }

QStringList labelTexts(const QWidget* view) {
    QStringList out;
    for (const QLabel* label : view->findChildren<QLabel*>(QStringLiteral("hoverLine"))) out << label->text();
    return out;
}

void addLines(QWidget* view, const QStringList& lines) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QString& line : lines) column->addWidget(hoverLine(line, view), 0, Qt::AlignLeft);
}

// A string is taken without the quotes dump() would add; other values appear as JSON, so the
// number 12 gives "12".
QString textOr(const Json& value, const QString& none) {
    if (value.is_null()) return none;
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace HIS_LOCAL
} // namespace

AppHover::AppHover(QWidget* child, QWidget* content, Options options, QWidget* parent)
    : QWidget(parent), child_(child), content_(content), options_(options) {
    setObjectName(QStringLiteral("appHover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    if (content_) {
        content_->setParent(this);
        content_->hide();
    }
    showTimer_ = new DelayTimer(this);
    showTimer_->setInterval(options_.showDelay);
    // The pointer may have left, or the widget been hidden, during the delay.
    connect(showTimer_, &DelayTimer::timeout, this, [this] {
        if (hovering_ && isVisible()) openPopup();
    });
    hideTimer_ = new DelayTimer(this);
    hideTimer_->setInterval(options_.hideDelay);
    // A pointer that came back within the delay keeps the popup open.
    connect(hideTimer_, &DelayTimer::timeout, this, [this] {
        if (!hovering_) closePopup();
    });
}

// The popup belongs to the window and would outlive this widget; closing it also brings the
// content back, to be deleted with this widget.
AppHover::~AppHover() { closePopup(); }

void AppHover::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    showTimer_->start();
}

void AppHover::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    hideTimer_->start();
}

void AppHover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A show timer still running then finds no hover and opens nothing.
    hovering_ = false;
    // The window may be hiding its children one by one, the popup among them: it goes later.
    closePopup(Removal::later);
}

// Gives the popup's top left corner in window coordinates. A widget at (100, 50) of 80 × 20 with
// offset (4, 6) gives (104, 44) for top, (104, 76) for bottom, (96, 56) for start and (184, 56)
// for end.
QPoint AppHover::popupPosition() const {
    QWidget* host = window();
    const QPoint at = mapTo(host, QPoint(0, 0));
    const int dx = options_.offset.x(), dy = options_.offset.y();
    switch (options_.position) {
    case AppHoverPosition::top: return {at.x() + dx, at.y() - dy};
    case AppHoverPosition::bottom: return {at.x() + dx, at.y() + height() + dy};
    case AppHoverPosition::start: return {at.x() - dx, at.y() + dy};
    case AppHoverPosition::end: return {at.x() + width() + dx, at.y() + dy};
    }
    return at;
}

void AppHover::openPopup() {
    if (popup_ || !content_) return;
    // The place is taken once, when the popup opens.
    const QPoint at = popupPosition();
    auto* popup = new HIS_LOCAL::HoverPopup(window(), content_);
    // No layout of the window manages the popup, so it has to take its size from its content here.
    popup->adjustSize();
    popup->move(at);
    popup->raise();
    popup->show();
    popup_ = popup;
}

// Does nothing when no popup is open, so the destructor, the hide event and the timer may all call
// it. The content has to leave first, since deleting the popup deletes its children.
void AppHover::closePopup(Removal removal) {
    if (!popup_) return;
    // The content comes back to the hover widget for the next opening.
    if (content_) {
        content_->hide();
        content_->setParent(this);
    }
    QWidget* popup = popup_.data();
    popup_ = nullptr;
    if (removal == Removal::now) {
        delete popup;
        return;
    }
    popup->hide();
    popup->deleteLater();
}

// The lines are fixed when the widget is built. Without a claim there are five: number and
// description are empty, type and total read "null", and the status is that of a default claim. A
// cancelled claim gets a sixth line with its reason.
EmdDiagnoseHover::EmdDiagnoseHover(const std::optional<EmdDiagnosis>& claim, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emdDiagnoseHover"));
    setFixedWidth(400);
    const QString null = QStringLiteral("null");
    QStringList lines;
    lines << HIS_LOCAL::keyed("Emd_service_number",
                              claim ? QString::fromStdString(claim->parentServiceNumber.value_or("")) : QString());
    lines << HIS_LOCAL::keyed("Status", status(claim));
    if (claim && claim->cancelled.value_or(false))
        lines << HIS_LOCAL::keyed("Cancelled", claim->cancelledReason ? QString::fromStdString(*claim->cancelledReason) : null);
    lines << HIS_LOCAL::keyed("Type", claim ? HIS_LOCAL::textOr(claim->hicsServiceId.value_or(Json()), null) : null);
    lines << HIS_LOCAL::keyed("Total", claim && claim->totalAmount
                                           ? QString::fromStdString(claim->totalAmount->format("₮"))
                                           : null);
    lines << HIS_LOCAL::keyed("Description",
                              claim ? QString::fromStdString(claim->description.value_or("")) : QString());
    HIS_LOCAL::addLines(this, lines);
}

QString EmdDiagnoseHover::status(const std::optional<EmdDiagnosis>& claim) {
    return QString::fromStdString(claim ? claim->status() : EmdDiagnosis().status());
}

QStringList EmdDiagnoseHover::lines() const { return HIS_LOCAL::labelTexts(this); }

// A missing code leaves the part after the colon empty.
PractitionerHover::PractitionerHover(const Practitioner& practitioner, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("practitionerHover"));
    HIS_LOCAL::addLines(this, {HIS_LOCAL::keyed("Name", QString::fromStdString(practitioner.fullName())),
                               HIS_LOCAL::keyed("Code", QString::fromStdString(practitioner.code.value_or(""))),
                               HIS_LOCAL::keyed("Specialty", QString::fromStdString(practitioner.getSpecialityNames()))});
}

QStringList PractitionerHover::lines() const { return HIS_LOCAL::labelTexts(this); }

} // namespace his

#include "moc_app_hover.cpp"
