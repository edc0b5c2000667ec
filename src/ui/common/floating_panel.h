#pragma once

// Floating content inside the main window: a panel that is a child of its anchor's window, lies
// above the page, sits under its anchor and follows it when the anchor or one of its ancestors
// moves or is resized (scrolling included). It never takes the keyboard from the anchor.

#include <QFrame>
#include <QPointer>

namespace his {

class FloatingPanel : public QFrame {
    Q_OBJECT
public:
    // gap: the space between the anchor's bottom and the panel's top. With a barrier, a press
    // anywhere outside the panel (the anchor included) asks to close it: dismissed().
    FloatingPanel(QWidget* anchor, int gap, bool barrier);
    ~FloatingPanel() override;

    void open();
    void close();
    bool isOpen() const { return open_; }
    QWidget* anchor() const { return anchor_; }
    QWidget* barrier() const { return barrier_; }
    // Places the panel under its anchor now; hidden while the anchor is not shown.
    void follow();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();

    QPointer<QWidget> anchor_;
    int gap_;
    QWidget* barrier_ = nullptr;
    bool open_ = false;
};

} // namespace his
