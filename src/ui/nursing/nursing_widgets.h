#pragma once

// The small widgets of the nursing screens: a header chip of one admission fact, the card with a
// coloured strip along its top, the task tile with its deadline, and the frame that follows the
// pointer while a care-plan task is dragged.

#include <functional>
#include <optional>

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "core/nursing/nursing_records.h"

class QLabel;

namespace his {

// The label (a translation key, or a text shown as it stands) and the value in a small box.
class NursingHeaderInfoCard : public QFrame {
    Q_OBJECT
public:
    NursingHeaderInfoCard(QString labelKey, std::optional<QString> value, QWidget* parent = nullptr);

    void setValue(std::optional<QString> value);
    QString labelText() const;
    QString valueText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QString labelKey_;
    QLabel* label_;
    QLabel* value_;
};

// A card of the full available width around the child, with a strip 10 px high across its top
// in the given colour.
class NurseCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 10;
    NurseCard(QWidget* child, QColor colour, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// One task: "• " and the title, the service's name and the note on the left; on the right the
// deadline, the days left in heavy type (on time from three days, else pressing).
class NurseActivityListTile : public QWidget {
    Q_OBJECT
public:
    NurseActivityListTile(QString title, const CarePlanTask& task, QWidget* parent = nullptr);
    int daysLeft() const { return daysLeft_; }
    bool onTime() const;
    QLabel* daysLabel() const { return days_; }
    // What a click on the tile runs (its plan's details).
    void setOnOpen(std::function<void()> onOpen);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onOpen_;
    int daysLeft_;
    QLabel* days_;
};

// The 250 × 80 rounded frame in the colour given (the brand blue without one), empty, at 85 %
// opacity, centred on the pointer.
class DraggingListItem : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{250, 80};
    static constexpr double kOpacity = 0.85;
    explicit DraggingListItem(std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);
    QColor borderColour() const;
    // The picture a drag carries; its hot spot is the centre.
    QPixmap pixmap() const;
    static QPoint hotSpot() { return {kSize.width() / 2, kSize.height() / 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFrame(QPainter& painter) const;
    std::optional<QColor> colour_;
};

} // namespace his
