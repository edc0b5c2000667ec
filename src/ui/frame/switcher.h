#pragma once

#include <QWidget>

class QVariantAnimation;

namespace his {

// Shows its content while on and nothing while off (taking no room then), sliding the content
// in and out horizontally over 150 ms.
class Switcher : public QWidget {
    Q_OBJECT
public:
    explicit Switcher(QWidget* content, bool on = true, QWidget* parent = nullptr);

    static constexpr int kDurationMs = 150;

    QWidget* content() const { return content_; }
    bool isOn() const { return on_; }
    // Without animation the change shows at once.
    void setOn(bool on, bool animated = true);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* content_;
    bool on_;
    qreal offset_ = 0;  // 0: in place, 1: slid out to the left
    QVariantAnimation* animation_;
};

} // namespace his
