#pragma once

// The list beside its detail: the list at its own width, a 5 px handle that drags it, and the
// detail filling the rest. The width becomes 30 % of the window after the first show; a drag that
// would leave it at 100 px or less, or at 90 % of the window or more, is ignored. Without a
// detail the list fills the row and there is no handle.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace his {

class WidgetWidthResizer : public QWidget {
    Q_OBJECT
public:
    explicit WidgetWidthResizer(QWidget* listChild, QWidget* detailChild = nullptr, QWidget* parent = nullptr);

    // Replaces the detail (null: none); the old one is deleted.
    void setDetail(QWidget* detailChild);
    QWidget* listChild() const { return list_; }
    QWidget* detailChild() const { return detail_; }
    QWidget* handle() const { return handle_; }
    int listWidth() const { return listWidth_; }
    bool isHover() const { return hover_; }

    // A sideways drag of the handle by dx pixels.
    void onUpdateListWidth(int dx);
    void onChangeHover(bool hover);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int windowWidth() const;
    void apply();

    QWidget* list_;
    QPointer<QWidget> detail_;
    QWidget* handle_;
    QHBoxLayout* row_;
    int listWidth_ = 0;
    bool hover_ = false;
    bool shown_ = false;
    int dragFrom_ = 0;
    bool dragging_ = false;
};

} // namespace his
