#pragma once

// A ring gauge of a percentage (0 to 100, no labels): a rounded pointer grows from the top,
// clockwise, to the percentage over 1200 ms. Below 100 the pointer runs from light to dark
// green; at exactly 100 it is green and a green check sits in the centre.

#include <QWidget>

class QVariantAnimation;

namespace his {

class AppGlyph;

class SlipPercent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 1200;
    static constexpr int kCheckSize = 17;

    explicit SlipPercent(double percent, QWidget* parent = nullptr);

    double percent() const { return percent_; }
    // Exactly 100.
    bool isComplete() const;
    // The pointer's colour: the theme's gauge pointer colour, or its "done" green at 100.
    QColor pointerColor() const;
    // Where the pointer ends now, 0 to 100 (the percentage once the growth is over).
    double shownPercent() const { return shown_; }
    AppGlyph* check() const { return check_; }
    QVariantAnimation* growth() const { return grow_; }

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double percent_;
    double shown_ = 0;
    bool grown_ = false;
    QVariantAnimation* grow_;
    AppGlyph* check_;
};

} // namespace his
