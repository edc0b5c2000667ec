#pragma once

#include <QWidget>

namespace his {

// The page of "/textsamples": a grey page with one sample text in a scrollable column.
class TextSamplesScreen : public QWidget {
    Q_OBJECT
public:
    explicit TextSamplesScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace his
