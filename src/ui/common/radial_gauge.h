#pragma once

// A painted half-circle gauge: coloured bands over a scale, labels at every interval and, once
// there is a value, a needle at it.

#include <optional>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "ui/theme/themed_argb.h"

namespace his {

class RadialGauge : public QWidget {
    Q_OBJECT
public:
    struct Band {
        double from = 0;
        double to = 0;
        theme::ThemedArgb colour;
    };

    RadialGauge(double minimum, double maximum, double interval, std::vector<Band> bands, QWidget* parent = nullptr);

    // None: no needle is drawn.
    void setValue(std::optional<double> value);
    const std::optional<double>& value() const { return value_; }
    const std::vector<Band>& bands() const { return bands_; }
    // The scale's labels from the minimum up, one every interval.
    QStringList scaleLabels() const;
    // The needle's angle in degrees (180 at the minimum, 0 at the maximum); none without a value.
    std::optional<double> needleAngle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double angleOf(double value) const;

    double minimum_;
    double maximum_;
    double interval_;
    std::vector<Band> bands_;
    std::optional<double> value_;
};

} // namespace his
