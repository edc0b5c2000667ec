#pragma once

#include <optional>

#include <QFrame>
#include <QMargins>

namespace his {

// The standard card: white, corner radius 8, a 1-pixel border 0xFFF0F3FC and a soft shadow
// around it, holding one content view inside the given spacing. A width or height fixes that side.
class DefaultCard : public QFrame {
    Q_OBJECT
public:
    explicit DefaultCard(QWidget* content, std::optional<int> width = {}, std::optional<int> height = {},
                         QMargins padding = {}, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* content_;
};

} // namespace his
