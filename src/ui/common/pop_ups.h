#pragma once

// The frames of the small modal popups. They draw the close control, status picture, title and
// buttons around the caller's content and hand presses to the caller's actions; apart from the
// close control they never close themselves (the actions call leave()).

#include <functional>
#include <optional>

#include <QColor>

#include "ui/common/modal_surface.h"

class QLabel;

namespace his {

using PopupAction = std::function<void(ModalSurface&)>;

// The status picture area of iconKind: none: no area; 0 error, 1 success, 2 warning; any other
// value an empty area of the picture's size.
QWidget* popupStatusPicture(std::optional<int> iconKind, int area, QWidget* parent);

class CustomSmallPopUp : public ModalSurface {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* content = nullptr;
        std::optional<int> iconKind;
        int buttonLayout = 1;  // 0 none, 1 one filled button, 2 outlined + filled
        QString firstText;
        QString secondText;     // required in layout 2
        std::optional<QColor> secondColor;  // none: the theme's brand colour
        PopupAction onConfirm;  // the filled button
        PopupAction onCancel;   // the outlined button of layout 2
    };
    // Layout 2 without secondText is a caller error: it is reported and drawn as layout 1.
    CustomSmallPopUp(QWidget* parent, Options options);
};

class CustomBigPopUp : public ModalSurface {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* content = nullptr;
        std::optional<int> iconKind = 2;
        QString confirmText;
        std::optional<QColor> confirmColor;  // none: the theme's brand colour
        QString cancelText;
        std::optional<QColor> cancelColor;   // none: the theme's brand colour
        bool textCancel = false;
        PopupAction onConfirm, onCancel;
    };
    CustomBigPopUp(QWidget* parent, Options options);
};

class CustomBigRowPopUp : public ModalSurface {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* content = nullptr;
        std::optional<int> iconKind = 1;
        QString cancelText;
        std::optional<QColor> cancelColor;   // none: the theme's danger colour
        QString confirmText;
        std::optional<QColor> confirmColor;  // none: the theme's brand colour
        PopupAction onConfirm, onCancel;
    };
    CustomBigRowPopUp(QWidget* parent, Options options);
};

class CustomPopUp : public ModalSurface {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* content = nullptr;
        QString clearText;  // empty: the translation of "Clear"
        QString saveText;   // empty: the translation of "Save"
        QString extraText;  // empty: no third button
        std::function<QCoro::Task<void>(ModalSurface&)> onSave;
        PopupAction onClear;
        std::function<QCoro::Task<void>(ModalSurface&)> onExtra;
    };
    CustomPopUp(QWidget* parent, Options options);
};

class AppAlertDialog : public ModalSurface {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget* content = nullptr;
        int width = 400, height = 300;
        QString submitText;  // empty: the translation of "Apply"
        QString cancelText;  // empty: the translation of "Cancel"
        std::function<QCoro::Task<void>(ModalSurface&)> submitAction;  // the dialog stays open
        std::function<void()> cancelAction;                            // runs after closing
    };
    AppAlertDialog(QWidget* parent, Options options);

    // The box of the content, of the width and height given; the content's layout is its own.
    QWidget* contentBox() const { return contentBox_; }
    void setContentSize(QSize size);
    // The confirm button; null without a submit action.
    QAbstractButton* submitButton() const { return submit_; }

private:
    QWidget* contentBox_ = nullptr;
    QAbstractButton* submit_ = nullptr;
};

// A notice that an appointment was cancelled; the button leaves with true.
QCoro::Task<std::optional<bool>> showDialogInfo(QWidget* parent, const QString& text);

} // namespace his
