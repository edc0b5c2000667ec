#pragma once

// The entries of the sidebar menu: a single tile, a group with its entries, and their parts.

#include <functional>

#include <QFont>
#include <QList>
#include <QWidget>

#include "core/directory/side_bar_menu_model.h"

class QVariantAnimation;
class QVBoxLayout;
class QHBoxLayout;

namespace his {

class Switcher;

// The 20 × 20 white icon of a tile, inset 2 px left in the open layout and 8 px left and 2 px
// above and below in the collapsed one; the inset moves over 200 ms.
class MenuTileIcon : public QWidget {
    Q_OBJECT
public:
    MenuTileIcon(const QString& asset, bool collapsedLayout, QWidget* parent = nullptr);

    static constexpr int kIconSize = 20;

    QString asset() const { return asset_; }
    bool collapsedLayout() const { return collapsed_; }
    void setCollapsedLayout(bool collapsed, bool animated);
    // The current left inset in pixels.
    qreal leftInset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString asset_;
    bool collapsed_;
    qreal progress_;  // 0: open layout, 1: collapsed layout
    QVariantAnimation* animation_;
};

// A menu title in at most two lines, cut with an ellipsis.
class MenuTileTitle : public QWidget {
    Q_OBJECT
public:
    MenuTileTitle(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The group arrow: points right while the group is closed and turns a quarter turn, over
// 100 ms, while it is open.
class MenuGroupArrow : public QWidget {
    Q_OBJECT
public:
    explicit MenuGroupArrow(bool open, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open, bool animated);
    qreal angle() const { return angle_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool open_;
    qreal angle_;
    QVariantAnimation* animation_;
};

// One entry of the menu, 40 px high: icon, and while the sidebar is open the translated title.
// Selected tiles are underlaid with black at alpha 31; hovered ones lighten.
class MenuListItemTile : public QWidget {
    Q_OBJECT
public:
    // `iconAsset` may be empty (no icon).
    MenuListItemTile(const SideBarMenuModel& entry, const QString& iconAsset, const QFont& titleFont,
                     bool selected, bool sidebarOpen, QWidget* parent = nullptr);

    static constexpr int kHeight = 40;

    const SideBarMenuModel& entry() const { return entry_; }
    bool isSelected() const { return selected_; }
    bool sidebarOpen() const { return open_; }
    void setState(bool selected, bool sidebarOpen, bool animated = true);
    // A widget shown after the title, only while the sidebar is open (the group arrow); answers
    // the switcher around it.
    Switcher* setTrailing(QWidget* widget);

    MenuTileIcon* icon() const { return icon_; }
    MenuTileTitle* title() const { return title_; }
    Switcher* titleSwitcher() const { return titleSwitcher_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SideBarMenuModel entry_;
    bool selected_;
    bool open_;
    bool hovered_ = false;
    bool pressed_ = false;
    QHBoxLayout* row_;
    MenuTileIcon* icon_;
    MenuTileTitle* title_;
    Switcher* titleSwitcher_;
    Switcher* trailing_ = nullptr;
};

// A group of the menu: its header row (icon, title and arrow) and, while shown open, its
// entries. A tap on the header opens or closes it; a tap on an entry runs `onChoose`.
class SubMenuWidget : public QWidget {
    Q_OBJECT
public:
    SubMenuWidget(const SideBarMenuModel& entry, const QString& selectedPath,
                  std::function<void(const SideBarMenuModel&)> onChoose, int index, bool sidebarOpen,
                  const QFont& titleFont, QWidget* parent = nullptr);

    const SideBarMenuModel& entry() const { return entry_; }
    int index() const { return index_; }
    // Whether the entries are shown (not necessarily recorded in the holder).
    bool isExpanded() const { return expanded_; }
    void setState(const QString& selectedPath, bool sidebarOpen, bool animated = true);

    MenuListItemTile* header() const { return header_; }
    const QList<MenuListItemTile*>& entries() const { return entries_; }
    MenuGroupArrow* arrow() const { return arrow_; }
    Switcher* arrowSwitcher() const { return arrowSwitcher_; }

signals:
    // The header was tapped and the group is now shown open (true) or closed.
    void expandToggled(int index, bool expanded);

private:
    void toggle();

    SideBarMenuModel entry_;
    int index_;
    bool expanded_;
    bool open_;
    std::function<void(const SideBarMenuModel&)> onChoose_;
    MenuListItemTile* header_;
    MenuGroupArrow* arrow_;
    Switcher* arrowSwitcher_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QList<MenuListItemTile*> entries_;
};

// The icon of a top-level entry (or a group): by its title, else the calendar icon.
QString sideBarEntryIcon(const SideBarMenuModel& entry);
// The icon of an entry inside a group: by "Group+Entry"; empty when there is none.
QString sideBarGroupEntryIcon(const SideBarMenuModel& group, const SideBarMenuModel& entry);

} // namespace his
