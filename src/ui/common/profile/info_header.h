#pragma once

// A translated label above a selectable value, both in the brand colour at 14 points, the
// value in weight 600: the blocks of the patient card and of the record header. A highlighted
// label is opaque and in weight 600, any other at 64 % opacity in weight 300. Short of room, both
// elide, their whole texts in their tooltips.

#include <QWidget>

#include "ui/theme/theme.h"

class QVBoxLayout;

namespace his {

class ElidedLabel;

class InfoHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTextSize = 14;
    static constexpr int kFadedAlpha = theme::kFadedAlpha;  // 85 %
    // `label` is a translation key (a text without an entry shows as written).
    InfoHeader(const QString& label, const QString& value, bool highlighted = false, QWidget* parent = nullptr);

    QString labelText() const;
    QString valueText() const;
    void setValue(const QString& value);
    ElidedLabel* labelWidget() const { return label_; }
    ElidedLabel* valueWidget() const { return value_; }
    // Room under the value for what a block adds (chips, a button).
    QVBoxLayout* bodyLayout() const { return layout_; }

private:
    QString key_;
    ElidedLabel* label_;
    ElidedLabel* value_;
    QVBoxLayout* layout_;
};

} // namespace his
