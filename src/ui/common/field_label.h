#pragma once

#include <optional>

#include <QWidget>

#include "ui/theme/theme.h"

class QLabel;

namespace his {

// The label line above a field: at most two lines cut with an ellipsis, the red " *" when
// required, and a help icon with the hint as tooltip.
class FieldLabel : public QWidget {
    Q_OBJECT
public:
    FieldLabel(const QString& label, bool required = false, std::optional<theme::TextStyle> style = {},
               const QString& labelHint = {}, QWidget* parent = nullptr);
    void setLabelColor(const QColor& color);
    QString label() const { return label_; }
    bool required() const { return required_; }
    // The label text as drawn at the current width (without the star).
    QString displayedText() const { return displayed_; }
    QWidget* helpIcon() const { return help_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    // Relays the text out once the resize that asked for it has been laid out.
    void queueRelayout();

    QString label_;
    bool required_;
    QString displayed_;
    QLabel* text_;
    QWidget* help_ = nullptr;
    std::optional<QColor> color_;  // none: the theme's text colour
    bool relayoutQueued_ = false;
};

} // namespace his
