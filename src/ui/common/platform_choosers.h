#pragma once

// The plain modal choosers the date-time and time fields ask: a month calendar between a first
// and a last date (weeks from Monday) and a 24-hour time input. Each answers its choice, or
// nothing after Cancel, Escape or a press outside.

#include <optional>

#include <QDate>
#include <QTime>

#include <QCoroTask>

#include "ui/common/modal_surface.h"

class QCalendarWidget;
class QTimeEdit;

namespace his {

class PlatformDateChooser : public ModalSurface {
    Q_OBJECT
public:
    PlatformDateChooser(QWidget* parent, QDate first, QDate last, QDate initial);
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
};

class PlatformTimeChooser : public ModalSurface {
    Q_OBJECT
public:
    PlatformTimeChooser(QWidget* parent, QTime initial);
    QTimeEdit* timeEdit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* edit_;
};

QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate first, QDate last, QDate initial);
// The answer has seconds 0.
QCoro::Task<std::optional<QTime>> chooseTime(QWidget* parent, QTime initial);

} // namespace his
