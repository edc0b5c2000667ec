#pragma once

// A row of per-column widgets under a table's column header (the header search, the summary):
// each column's widget sits under its header section, follows its width, hides with it and
// scrolls sideways with the header.

#include <vector>

#include <QPointer>
#include <QWidget>

#include <QHeaderView>

namespace his {

class TableAlignedRow : public QWidget {
    Q_OBJECT
public:
    // `gap`: the room each widget leaves free on its right.
    TableAlignedRow(QHeaderView* header, int gap, QWidget* parent = nullptr);

    // The widget under a section (none: an empty place).
    QWidget* cellAt(int section) const;
    int cellCount() const { return int(cells_.size()); }
    // Moves every widget under its section now.
    void place();
    // A 1 px line in the theme's divider colour along the bottom.
    void setBottomLine(bool line);
    // Keeps every widget inside the row's width: a section partly scrolled past an edge gives its
    // widget the part shown, and one that leaves less than the widget needs hides it.
    void setKeptInside(bool inside);

protected:
    // Puts `cell` (owned by the row, or null) under `section`; an earlier one there is deleted.
    void setCell(int section, QWidget* cell);
    // Drops the places from `count` on.
    void truncate(int count);
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The header while it is whole; null once it is gone or being destroyed.
    QHeaderView* header() const;

private:
    QPointer<QWidget> header_;
    int gap_;
    bool bottomLine_ = false;
    bool keptInside_ = false;
    std::vector<QPointer<QWidget>> cells_;
};

} // namespace his
