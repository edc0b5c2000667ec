#pragma once

#include <QLabel>

namespace his {

// One line of plain text cut with an ellipsis to the label's width, again after every resize or
// font change; the whole text is its tooltip. By default it takes whatever width its layout gives
// (Ignored); given a Preferred policy it asks for the whole text and gives way down to a few letters.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString whole = {}, QWidget* parent = nullptr);

    const QString& wholeText() const { return whole_; }
    void setWholeText(const QString& whole);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    int wholeWidth() const;

    QString whole_;
};

} // namespace his
