#pragma once

#include <functional>

#include <QMargins>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace his {

class AppIconButton;

// A header button's panel, laid over the button's window (a child of the top-level widget,
// raised above the content, so it never moves the layout). toggle() - what the button's tap
// runs - gives the button the keyboard focus and opens the panel, or closes it when it is
// open. While open, the panel closes as soon as another control takes the focus from the
// button; controls inside the panel therefore take no focus (Qt::NoFocus). The panel is owned
// from here on and deleted with the button.
class HeaderPanel : public QObject {
    Q_OBJECT
public:
    struct Placement {
        int top = 60;             // from the window's top edge
        double rightFactor = 0;   // of the window's width, from its right edge ...
        int right = 0;            // ... plus these pixels
        int openDelayMs = 0;      // the tap opens or closes the panel this much later
    };

    HeaderPanel(QAbstractButton* button, QWidget* panel, Placement placement);
    ~HeaderPanel() override;

    QWidget* panel() const;
    bool isOpen() const { return open_; }

    void toggle();
    void open();
    void close();

signals:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    // A plain widget pointer: the filter still sees the button's focus leave while it is destroyed,
    // when it is no longer a QAbstractButton.
    QPointer<QWidget> button_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> window_;
    Placement placement_;
    QTimer* delay_ = nullptr;
    bool open_ = false;
};

// The pieces the header's list panels share.
namespace header_panel {

// The header button: a 24 px icon in the brand blue.
AppIconButton* button(unsigned glyph, const char* objectName, std::function<void()> onTap, QWidget* parent);

// The panel's column: a heading row (the heading label first) above a divider.
struct Body {
    QWidget* widget;
    QVBoxLayout* column;
    QHBoxLayout* headingRow;
    QLabel* heading;
};
Body body(const char* headingName, const QMargins& headingMargins);

// A vertical list of tiles that takes no focus (a focused control would close the panel); the
// tiles go in before the trailing stretch.
QScrollArea* tileList(const char* objectName, QWidget* parent, const QMargins& margins, int spacing,
                      QVBoxLayout*& tiles);
// Deletes every tile, keeping the trailing stretch.
void clearTiles(QVBoxLayout* tiles);

} // namespace header_panel

} // namespace his
