#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QPointer>

class QAbstractButton;
class QPropertyAnimation;
class QScrollArea;
class QSvgRenderer;
class QVBoxLayout;

namespace his {

class MenuListItemTile;
class SideBarProvider;
class SubMenuWidget;
class Switcher;

// The logo of the sidebar's header: the configured SVG (LOGO), else the white default,
// centred in 160 px.
class SideBarLogo : public QWidget {
    Q_OBJECT
public:
    explicit SideBarLogo(QWidget* parent = nullptr);
    static constexpr const char* kDefaultAsset = "assets/svg/common/logo-white.svg";
    QString asset() const { return asset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString asset_;
    QSvgRenderer* renderer_;
};

// The left column of the frame: the collapse button and logo, then the user's menu. It follows
// SideBarProvider: 240 px wide when open and 49 px collapsed (animated over 200 ms), in the
// holder's colour.
class Sidebar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int sideWidth READ sideWidth WRITE setSideWidth)
public:
    explicit Sidebar(SideBarProvider& provider, QWidget* parent = nullptr);
    ~Sidebar() override;

    static constexpr int kOpenWidth = 240;
    static constexpr int kClosedWidth = 49;
    static constexpr int kHeaderHeight = 35;
    static constexpr int kWidthDurationMs = 200;

    int sideWidth() const { return width(); }
    void setSideWidth(int width);
    // The width the sidebar is heading to.
    int targetWidth() const;
    // The colour the column is painted in now (the holder's, or the theme's default).
    QColor backgroundColor() const;

    QAbstractButton* toggleButton() const { return toggle_; }
    Switcher* logoSwitcher() const { return logoSwitcher_; }
    SideBarLogo* logo() const { return logo_; }
    QScrollArea* menuArea() const { return scroll_; }
    // The top-level items in menu order: MenuListItemTile or SubMenuWidget.
    const QList<QWidget*>& items() const { return items_; }
    // Every tile, group headers and entries included, in order.
    QList<MenuListItemTile*> tiles() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void sync(bool animated);
    void rebuildMenu();
    QString menuSignature() const;

    QPointer<SideBarProvider> provider_;
    QAbstractButton* toggle_;
    Switcher* logoSwitcher_;
    SideBarLogo* logo_;
    QWidget* divider_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* menuLayout_;
    QPropertyAnimation* widthAnimation_;
    QList<QWidget*> items_;
    QString signature_;
    QFont titleFont_;
    bool shownOpen_ = true;
    bool syncing_ = false;
};

} // namespace his
