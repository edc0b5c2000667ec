#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "core/app/profile_menu_provider.h"

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace his {

class AppCircleAvatar;
class AppGlyph;
class AppSvg;
class HeaderPanel;

// A row of a menu: an optional leading widget, the text and an optional trailing widget; the
// whole row is the button. Takes no focus (a focused row would close its header panel).
class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    MenuRow(const QString& text, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
};

// The language row's arrow: a quarter turn over one second while the list is open, back when
// it closes.
class TurningArrow : public QWidget {
    Q_OBJECT
public:
    explicit TurningArrow(QWidget* parent = nullptr);
    void setOpen(bool open);
    qreal angle() const { return angle_; }
    QVariantAnimation* animation() const { return turn_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal angle_ = 0;
    bool open_ = false;
    QVariantAnimation* turn_;
};

// The header's rightmost control: the practitioner's picture and a chevron, opening the panel
// with the name, the profile link, the language list, clearing the cache and logging out.
class ProfileMenuWidget : public QWidget, public ProfileMenuView {
    Q_OBJECT
public:
    explicit ProfileMenuWidget(QWidget* parent = nullptr);
    ~ProfileMenuWidget() override;

    ProfileMenuProvider& holder() { return holder_; }
    HeaderPanel* panel() const { return panel_; }
    AppCircleAvatar* avatar() const { return avatar_; }
    TurningArrow* languageArrow() const { return arrow_; }

    QCoro::Task<std::optional<bool>> confirm(QString messageKey) override;
    void showSuccess(QString message) override;

private:
    void buildPanel();
    void render();

    ProfileMenuProvider holder_;
    MenuRow* button_ = nullptr;
    AppCircleAvatar* avatar_ = nullptr;
    HeaderPanel* panel_ = nullptr;
    QLabel* headline_ = nullptr;
    MenuRow* home_ = nullptr;
    MenuRow* language_ = nullptr;
    AppSvg* flag_ = nullptr;
    TurningArrow* arrow_ = nullptr;
    QWidget* languageList_ = nullptr;
    MenuRow* clearCache_ = nullptr;
    MenuRow* logout_ = nullptr;
    QString avatarImage_;
};

} // namespace his
