#pragma once

// Colour choice: the swatch, the colour field over the palette of light tints (row-colour rules
// of the table settings) and the colour picker dialog with its swatch grid and its
// hue-and-saturation picker.

#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include <QCoroTask>

#include "ui/common/divav_eduv_alert_dialog.h"

class QColorDialog;
class QStackedWidget;

namespace his {

// A 24 × 24 circle of `value`; a check mark over it when `selected` is that colour.
class ColorBox : public QWidget {
    Q_OBJECT
public:
    ColorBox(QColor value, std::optional<QColor> selected, std::function<void()> onTap = {},
             QWidget* parent = nullptr);
    QColor value() const { return value_; }
    bool isMarked() const;
    void setSelected(std::optional<QColor> selected);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor value_;
    std::optional<QColor> selected_;
    std::function<void()> onTap_;
};

// The same colour, alpha included.
bool sameColor(const std::optional<QColor>& a, const std::optional<QColor>& b);

// The palette of the colour field: one swatch per tint, the value's marked. A tap on a swatch
// closes with that colour; "Close" closes without one.
class ColorPaletteDialog : public ModalSurface {
    Q_OBJECT
public:
    ColorPaletteDialog(QWidget* parent, std::optional<QColor> value);
};

// The colour field: the swatch of its value, or of the palette's first tint while it has none.
// A tap opens the palette; a chosen colour (also the one already held) becomes the value and is
// reported; closing the palette without one changes nothing.
class AppColorPicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(QColor)>;
    AppColorPicker(std::optional<QColor> value, OnChanged onChanged, QWidget* parent = nullptr);

    std::optional<QColor> value() const { return value_; }
    // The caller's value (not reported).
    void setValue(std::optional<QColor> value);
    QColor shownColor() const;
    QCoro::Task<void> open();
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QColor> value_;
    OnChanged onChanged_;
};

// The swatch grid of the colour picker: one row per Material family, light to dark.
class MaterialSwatchGrid : public QWidget {
    Q_OBJECT
public:
    MaterialSwatchGrid(QColor selected, std::function<void(QColor)> onChosen, QWidget* parent = nullptr);
    void setSelected(QColor selected);
};

// Any colour, from the swatch grid or the hue-and-saturation picker. `onChanged` hears a chosen
// swatch (which closes), every change on the picker (which stays open), the OK button's colour
// and Clear's none; the close cross and a press outside tell nothing.
class ColorPickerDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    enum class PickerType { material, color };
    using OnChanged = std::function<void(std::optional<QColor>)>;

    ColorPickerDialog(QWidget* parent, std::optional<QColor> value, OnChanged onChanged);

    PickerType pickerType() const { return pickerType_; }
    void setPickerType(PickerType type);
    QColor selectedColor() const { return selected_; }
    QColorDialog* colorPicker() const { return colorPicker_; }
    MaterialSwatchGrid* swatches() const { return swatches_; }

private:
    void tell(std::optional<QColor> color);

    PickerType pickerType_ = PickerType::material;
    QColor selected_;
    OnChanged onChanged_;
    QStackedWidget* stack_;
    MaterialSwatchGrid* swatches_;
    QColorDialog* colorPicker_;
};

// Opens the colour picker dialog and waits until it closes.
QCoro::Task<void> showColorPicker(QWidget* parent, std::optional<QColor> value, ColorPickerDialog::OnChanged onChanged);

} // namespace his
