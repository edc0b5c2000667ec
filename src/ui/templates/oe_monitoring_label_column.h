#pragma once

// The parts of the review-of-systems sheet: a text turned by quarter turns, a fixed-height cell
// that paints its own borders, and the label column over the checklist.

#include <optional>

#include <QWidget>

#include "core/emr/review_systems_items.h"

class QVBoxLayout;

namespace his {

// A text painted turned by whole quarter turns (3: reads upwards), centred in its box.
class RotatedLabel : public QWidget {
    Q_OBJECT
public:
    RotatedLabel(const QString& text, int quarterTurns, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    int quarterTurns() const { return turns_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    int turns_;
};

// A box of the sheet's grid: fixed height (and width when given), its sides painted in the ink
// colour, an optional grey fill; its content laid out inside.
class OeMonitoringCell : public QWidget {
    Q_OBJECT
public:
    enum Side { left = 1, top = 2, right = 4, bottom = 8 };
    // A height of 0 leaves the height to the content.
    OeMonitoringCell(int height, int sides, QWidget* parent = nullptr);
    void setShaded(bool shaded);
    bool shaded() const { return shaded_; }
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int sides_;
    bool shaded_ = false;
    QVBoxLayout* content_;
};

// The labels of the checklist: an optional head ("Огноо /цаг/", a divider, "Үнэлгээ"), then per
// root its label (turned in a 20-wide strip with a head, else 160 wide) and its nodes nested to
// the right; a leaf is rows × row height tall.
class OeMonitoringLabelColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    OeMonitoringLabelColumn(const OeItems& items, std::optional<int> headHeight, int rowHeight,
                            QWidget* parent = nullptr);
    // The label cell of each leaf, in tree order.
    const std::vector<OeMonitoringCell*>& leafCells() const { return leaves_; }

private:
    void buildItems(QWidget* box, QVBoxLayout* into, const OeItems& nodes, const OeVSMT* parent, int width);

    int rowHeight_;
    std::vector<OeMonitoringCell*> leaves_;
};

} // namespace his
