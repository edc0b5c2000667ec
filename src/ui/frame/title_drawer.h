#pragma once

#include <functional>

#include <QWidget>

namespace his {

class AppIconButton;

// The title row of a side drawer: the title in the medium title style and a close button at the
// right, then a 1-pixel divider and 4 pixels of space. The close button runs the given action,
// or without one closes the drawer the row sits in.
class TitleDrawer : public QWidget {
    Q_OBJECT
public:
    explicit TitleDrawer(const QString& title, std::function<void()> onClose = {}, QWidget* parent = nullptr);
    AppIconButton* closeButton() const { return close_; }

private:
    void closeDrawer();

    std::function<void()> onClose_;
    AppIconButton* close_;
};

} // namespace his
