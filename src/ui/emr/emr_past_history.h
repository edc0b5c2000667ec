#pragma once

// The record explorer's past history: the list pane (its width from the holder, the two dates of
// the window and the tree of history groups), the 2 px border that drags the pane's width, and
// the detail pane with what the clicked item shows. The holder is made with the view, which the
// explorer keeps while other tabs are shown.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "core/lookup/past_history_provider.h"

class QScrollArea;
class QVBoxLayout;

namespace his {

class AppDatePicker;
class AppGlyph;
class PaneDragHandle;

// One item's line: its title at 10 px, black while it is the clicked item and in the accent
// colour otherwise; a tap reports the item.
class HistoryItemLine : public QWidget {
    Q_OBJECT
public:
    HistoryItemLine(PastHistoryProvider& provider, PastHistoryItem item, QWidget* parent = nullptr);
    const PastHistoryItem& item() const { return item_; }
    QString text() const { return QString::fromStdString(item_.title); }
    // The colour the title is drawn in now.
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PastHistoryProvider* provider_;
    PastHistoryItem item_;
};

// One group as a dense fold: the minus or add-box mark and the translated title; unfolded, its
// items and then its child groups, 30 px in. A tap on the title flips the group's fold.
class HistoryListTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIndent = 30;
    HistoryListTile(PastHistoryProvider& provider, HistoryGroupPath path, QWidget* parent = nullptr);
    const HistoryGroupPath& path() const { return path_; }
    QWidget* header() const { return header_; }
    AppGlyph* mark() const { return mark_; }
    QString title() const;
    // The children, shown while the group is unfolded.
    QWidget* body() const { return body_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PastHistoryProvider* provider_;
    HistoryGroupPath path_;
    QWidget* header_;
    AppGlyph* mark_;
    QWidget* body_;
};

// The rows of a clicked `table` item: "#" 40 wide, then the columns of its first row; 34 px rows,
// 10 to a page.
class HistoryTable : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTable(const PastHistoryProvider& provider, QWidget* parent = nullptr);
};

// A visit's order table, read-only.
class EmrHistoryTable : public QWidget {
    Q_OBJECT
public:
    EmrHistoryTable(std::string visitId, std::string patientId, QWidget* parent = nullptr);
};

class EmrPastHistory : public QWidget {
    Q_OBJECT
public:
    explicit EmrPastHistory(std::string patientId, QWidget* parent = nullptr);

    PastHistoryProvider& provider() const { return *provider_; }
    QScrollArea* listPane() const { return list_; }
    AppDatePicker* startDate() const { return start_; }
    AppDatePicker* endDate() const { return end_; }
    PaneDragHandle* dragHandle() const { return handle_; }
    // What the clicked item shows (no children before a click).
    QWidget* detail() const { return detail_; }

private:
    void buildList();
    void render();
    void renderDetail();
    QWidget* itemContent(const PastHistoryItem& item, QWidget* parent);

    PastHistoryProvider* provider_;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* tiles_ = nullptr;
    AppDatePicker* start_ = nullptr;
    AppDatePicker* end_ = nullptr;
    PaneDragHandle* handle_ = nullptr;
    QScrollArea* detailPane_ = nullptr;
    QWidget* detail_ = nullptr;
    std::optional<std::uint64_t> shownKey_;
};

} // namespace his
