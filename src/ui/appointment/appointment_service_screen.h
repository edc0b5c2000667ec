#pragma once

// The room-occupancy page under the appointment route: a header with the start date and, for ten
// days from it, the fixed rooms drawn as tiles. Sample data; nothing is loaded.

#include <vector>

#include <QColor>
#include <QList>
#include <QWidget>

#include "core/appointment/room_occupancy.h"

class QLabel;

namespace his {

class AppIconButton;

// One room tile: the room number in a white box above its occupied count and "/" + capacity.
class RenderRoomSlot : public QWidget {
    Q_OBJECT
public:
    explicit RenderRoomSlot(RoomOccupancyTile tile, QWidget* parent = nullptr);

    const RoomOccupancyTile& tile() const { return tile_; }
    QString occupiedText() const;  // "17"; "0" when unavailable
    QString capacityText() const;  // "/50"; "/0" when unavailable
    QColor background() const;
    QColor occupiedColor() const;
    QColor capacityColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RoomOccupancyTile tile_;
};

class AppointmentServiceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppointmentServiceScreen(QWidget* parent = nullptr);

    // The moment the page was made.
    const DateTime& startDate() const { return start_; }
    QLabel* headerDate() const { return headerDate_; }
    // Left to right; none does anything yet, so each is disabled.
    const QList<AppIconButton*>& headerButtons() const { return headerButtons_; }
    int dayCount() const { return int(dayLabels_.size()); }
    QLabel* dayLabel(int row) const { return dayLabels_.value(row); }
    QList<RenderRoomSlot*> tilesOf(int row) const { return tiles_.value(row); }

private:
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildDays(QWidget* parent);
    QWidget* buildDayRow(const RoomOccupancyDay& day, QWidget* parent);
    void restyle();

    DateTime start_;
    QLabel* headerDate_ = nullptr;
    QList<AppIconButton*> headerButtons_;
    QList<QLabel*> dayLabels_;
    QList<QList<RenderRoomSlot*>> tiles_;
};

} // namespace his
