/*
 * Builds the frames of modal popups from an Options value: a close control, a title, the caller's
 * content and action buttons, in some with a status picture. Small helpers make the shared parts,
 * and the constructors arrange them in the surface's panel. Actions are copied into the buttons'
 * press handlers, so the Options are not needed after construction. A press mostly hands the popup
 * itself to the action, which decides whether to leave and with what answer; the alert dialog's
 * cancel button instead closes first and then calls its action. showDialogInfo runs the whole
 * path, from content to awaited answer.
 */
#include "ui/common/pop_ups.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

#include "core/store/translator.h"
#include "core/base/log.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"

namespace his {

namespace {

// Family, size and weight are fixed here, unlike the titles of CustomBigRowPopUp and
// AppAlertDialog, which take the theme's titleMedium.
QFont popUpTitleFont() {
    QFont f(QStringLiteral("Manrope"));
    f.setPointSizeF(16);
    f.setWeight(QFont::ExtraBold);
    return f;
}

QFont popUpButtonFont() {
    QFont f(QStringLiteral("Manrope"));
    f.setPointSizeF(14);
    f.setWeight(QFont::DemiBold);
    return f;
}

QLabel* popUpTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("popupTitle"));
    label->setFont(popUpTitleFont());
    label->setAlignment(Qt::AlignCenter);
    // A long title breaks into lines instead of widening the popup.
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("popupHeading"));
    return label;
}

// The corner control: no visible picture, leaves without an answer.
QWidget* popUpCornerRow(ModalSurface* popup, bool visibleCross) {
    auto* row = new QWidget(popup->panel());
    auto* layout = new QHBoxLayout(row);
    const int gap = theme::current().space.sm;
    layout->setContentsMargins(gap, gap, gap, 0);
    layout->addStretch(1);
    AppIconButton::Options options{std::nullopt, 18, 32, 32, {}, &theme::Tokens::primaryTone};
    // Only the colour changes: the button keeps its place and its handler, so a press in that
    // corner still leaves the popup.
    if (!visibleCross) options.color = QColor(Qt::transparent);
    auto* close = new AppIconButton(Glyph::cross, [popup] { popup->leave(); }, options, row);
    close->setObjectName(QStringLiteral("popupClose"));
    layout->addWidget(close);
    return row;
}

using PopUpRole = QColor theme::Tokens::*;

// A caller's colour wins; without one the button follows the theme's colour of `role`.
AppSolidButton* popUpFilled(const QString& text, const std::optional<QColor>& color, QSize minimum, QWidget* parent,
                            PopUpRole role = &theme::Tokens::primaryTone) {
    // The handler is left empty here; callers install theirs with setOnPressed, after the button
    // exists.
    auto* b = new AppSolidButton(text, {}, parent);
    b->setColorRole(role);
    if (color) b->setColor(*color);
    b->setTextStyle(ButtonTextStyle{popUpButtonFont(), {}});
    b->setMinimumSize(minimum);
    return b;
}

AppOutlinedButton* popUpOutlined(const QString& text, const std::optional<QColor>& border,
                                 const std::optional<QColor>& label, QSize minimum, QWidget* parent,
                                 PopUpRole borderRole, PopUpRole labelRole) {
    auto* b = new AppOutlinedButton(text, {}, parent);
    b->setBorderRole(borderRole);
    b->setTextRole(labelRole);
    // Border and label are overridden separately, each falling back to its own role, so a caller
    // can fix one colour and leave the other to the theme.
    if (border) b->setBorderColor(*border);
    if (label) b->setTextColor(*label);
    b->setFont(popUpButtonFont());
    b->setMinimumSize(minimum);
    return b;
}

// Content is optional: null adds nothing, so the column closes up around it.
void popUpContent(QVBoxLayout* column, QWidget* content) {
    if (!content) return;
    column->addWidget(content);
}

} // namespace

QWidget* popupStatusPicture(std::optional<int> iconKind, int area, QWidget* parent) {
    // Null tells the constructors to add no picture, which also saves the column spacing around
    // it.
    if (!iconKind) return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("popupPicture"));
    box->setFixedSize(area, area);
    box->setProperty("iconKind", *iconKind);
    // A kind outside 0 to 2 gets no asset, but the box keeps its fixed size. For instance, kind 7
    // with area 72 leaves a blank 72 by 72 square.
    const char* asset = *iconKind == 0   ? "assets/svg/Error.svg"
                        : *iconKind == 1 ? "assets/svg/Success.svg"
                        : *iconKind == 2 ? "assets/svg/Warning.svg"
                                         : nullptr;
    if (asset) {
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        // The picture is 20 by 20 whatever the area, so an area of 72 leaves 26 pixels on each
        // side and an area of 32 leaves 6.
        auto* svg = new AppSvg(QString::fromLatin1(asset), 20, 20, {}, box);
        svg->setObjectName(QStringLiteral("popupSvg"));
        layout->addWidget(svg, 0, Qt::AlignCenter);
    }
    return box;
}

CustomSmallPopUp::CustomSmallPopUp(QWidget* parent, Options o) : ModalSurface(parent) {
    setObjectName(QStringLiteral("customSmallPopUp"));
    // This must come before the buttons are built, since the branches below read buttonLayout. The
    // Options were passed by value, so the change stays inside this constructor.
    if (o.buttonLayout == 2 && o.secondText.isEmpty()) {
        diag::printError("CustomSmallPopUp: two buttons need secondText; showing one");
        o.buttonLayout = 1;
    }
    panel()->setMinimumWidth(360);
    panelLayout()->addWidget(popUpCornerRow(this, false));
    auto* column = new QVBoxLayout;
    const theme::Spacing& space = theme::current().space;
    // The top margin is 0 because the corner row above already takes up space there.
    column->setContentsMargins(space.xl, 0, space.xl, space.xl);
    column->setSpacing(space.md);
    if (QWidget* pic = popupStatusPicture(o.iconKind, 72, panel())) column->addWidget(pic, 0, Qt::AlignHCenter);
    column->addWidget(popUpTitle(o.title, panel()));
    popUpContent(column, o.content);
    // Here firstText labels the filled button and its press runs onConfirm; in layout 2 firstText
    // labels the outlined cancel button and secondText the filled one. A value other than 1 or 2
    // adds no button, leaving the corner control as this frame's own way out.
    if (o.buttonLayout == 1) {
        auto* b = popUpFilled(o.firstText, std::nullopt, QSize(150, 48), panel());
        b->setObjectName(QStringLiteral("popupConfirm"));
        // The action is copied into the handler because the Options end with the constructor. It
        // runs to its end inside the press and nothing is awaited, so the task is already finished
        // when the button gets it. An unset action makes the press do nothing.
        b->setOnPressed([this, a = o.onConfirm]() -> QCoro::Task<void> {
            if (a) a(*this);
            co_return;
        });
        column->addWidget(b, 0, Qt::AlignHCenter);
    } else if (o.buttonLayout == 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(space.m);
        // The outlined button has no colour option in this popup and follows the theme's roles;
        // secondColor reaches only the filled one.
        auto* cancel = popUpOutlined(o.firstText, std::nullopt, std::nullopt, QSize(150, 48), panel(),
                                     &theme::Tokens::border, &theme::Tokens::primaryTone);
        cancel->setObjectName(QStringLiteral("popupCancel"));
        cancel->setOnPressed([this, a = o.onCancel] { if (a) a(*this); });
        auto* confirm = popUpFilled(o.secondText, o.secondColor, QSize(150, 48), panel());
        confirm->setObjectName(QStringLiteral("popupConfirm"));
        confirm->setOnPressed([this, a = o.onConfirm]() -> QCoro::Task<void> {
            if (a) a(*this);
            co_return;
        });
        // Equal stretches at both ends keep the pair centred when the panel is wider than the two
        // buttons.
        row->addStretch(1);
        row->addWidget(cancel);
        row->addWidget(confirm);
        row->addStretch(1);
        column->addLayout(row);
    }
    // The column joins the panel's layout once it is filled. At that point Qt gives content that
    // came without a parent to the widget that owns the layout, which from then on deletes it.
    panelLayout()->addLayout(column);
}

CustomBigPopUp::CustomBigPopUp(QWidget* parent, Options o) : ModalSurface(parent) {
    setObjectName(QStringLiteral("customBigPopUp"));
    panel()->setMinimumWidth(400);
    panelLayout()->addWidget(popUpCornerRow(this, true));
    auto* column = new QVBoxLayout;
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(space.xxl, 0, space.xxl, space.xxl);
    column->setSpacing(space.md);
    // An unset kind falls back to 2, the warning picture, so this popup keeps a picture area where
    // the small one would leave it out.
    if (QWidget* pic = popupStatusPicture(o.iconKind.value_or(2), 72, panel()))
        column->addWidget(pic, 0, Qt::AlignHCenter);
    column->addWidget(popUpTitle(o.title, panel()));
    popUpContent(column, o.content);
    auto* confirm = popUpFilled(o.confirmText, o.confirmColor, QSize(250, 48), panel());
    confirm->setObjectName(QStringLiteral("popupConfirm"));
    confirm->setOnPressed([this, a = o.onConfirm]() -> QCoro::Task<void> {
        if (a) a(*this);
        co_return;
    });
    column->addWidget(confirm, 0, Qt::AlignHCenter);
    // The negative spacer counts against the gap between the confirm and cancel buttons, which
    // would otherwise be the column's full md spacing.
    column->addSpacing(-space.xxs);
    // Cancel takes one of two forms with the same object name and action: a plain text button
    // beside a back glyph, or an outlined button as large as confirm. cancelColor applies only to
    // the outlined form, where it colours both border and label.
    if (o.textCancel) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new AppGlyph(Glyph::back, 16, &theme::Tokens::primaryTone, panel()));
        auto* cancel = new AppTextButton(o.cancelText, [this, a = o.onCancel] { if (a) a(*this); }, panel());
        cancel->setObjectName(QStringLiteral("popupCancel"));
        QFont f = popUpButtonFont();
        // Starts from the shared button font and lightens only the weight, so family and size stay
        // in step with confirm.
        f.setWeight(QFont::Normal);
        cancel->setFont(f);
        row->addWidget(cancel);
        row->addStretch(1);
        column->addLayout(row);
    } else {
        auto* cancel = popUpOutlined(o.cancelText, o.cancelColor, o.cancelColor, QSize(250, 48), panel(),
                                     &theme::Tokens::primaryTone, &theme::Tokens::primaryTone);
        cancel->setObjectName(QStringLiteral("popupCancel"));
        cancel->setOnPressed([this, a = o.onCancel] { if (a) a(*this); });
        column->addWidget(cancel, 0, Qt::AlignHCenter);
    }
    panelLayout()->addLayout(column);
}

CustomBigRowPopUp::CustomBigRowPopUp(QWidget* parent, Options o) : ModalSurface(parent) {
    setObjectName(QStringLiteral("customBigRowPopUp"));
    // The panel does not grow with its content, so a caller's widget has to fit in what the title,
    // picture and buttons leave.
    panel()->setFixedSize(386, 380);
    const auto& t = theme::current();
    panelLayout()->addWidget(popUpCornerRow(this, true));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, t.space.xl);
    column->setSpacing(t.space.md);
    if (QWidget* pic = popupStatusPicture(o.iconKind, 32, panel())) column->addWidget(pic, 0, Qt::AlignHCenter);
    auto* title = new QLabel(o.title, panel());
    title->setObjectName(QStringLiteral("popupTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Content is centred at its own width here, whereas popUpContent in the other popups lets it
    // fill the column.
    if (o.content) column->addWidget(o.content, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height, so the buttons stay at the bottom of the fixed panel
    // however short the content is.
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    // The inset is bounded by the panel width: two buttons of at least 113 use 226 of the 386
    // pixels, so each side can be at most 80 before they no longer fit.
    const int inset = t.space.xxxl + t.space.sm;
    row->setContentsMargins(inset, 0, inset, 0);
    auto* cancel = popUpOutlined(o.cancelText, o.cancelColor, o.cancelColor, QSize(113, 48), panel(),
                                 &theme::Tokens::danger, &theme::Tokens::danger);
    cancel->setObjectName(QStringLiteral("popupCancel"));
    cancel->setOnPressed([this, a = o.onCancel] { if (a) a(*this); });
    auto* confirm = popUpFilled(o.confirmText, o.confirmColor, QSize(113, 48), panel());  // brand unless told
    confirm->setObjectName(QStringLiteral("popupConfirm"));
    confirm->setOnPressed([this, a = o.onConfirm]() -> QCoro::Task<void> {
        if (a) a(*this);
        co_return;
    });
    row->addWidget(cancel);
    // The stretch between the buttons pushes cancel to the left inset and confirm to the right
    // one.
    row->addStretch(1);
    row->addWidget(confirm);
    column->addLayout(row);
    panelLayout()->addLayout(column);
}

CustomPopUp::CustomPopUp(QWidget* parent, Options o) : ModalSurface(parent) {
    setObjectName(QStringLiteral("customPopUp"));
    panel()->setMinimumWidth(360);
    panelLayout()->addWidget(popUpCornerRow(this, true));
    auto* column = new QVBoxLayout;
    const theme::Spacing& space = theme::current().space;
    column->setContentsMargins(space.xl, 0, space.xl, space.xl);
    column->setSpacing(space.md);
    column->addWidget(popUpTitle(o.title, panel()));
    popUpContent(column, o.content);
    auto* row = new QHBoxLayout;
    row->setSpacing(space.lg);
    row->addStretch(1);
    // Clear gets a plain action that runs within the press, while save and the extra button take
    // tasks that can wait for longer work.
    auto* clear = new AppOutlinedButton(o.clearText.isEmpty() ? translate("Clear") : o.clearText,
                                        [this, a = o.onClear] { if (a) a(*this); }, panel());
    clear->setObjectName(QStringLiteral("popupClear"));
    row->addWidget(clear);
    auto* save = new AppSolidButton(o.saveText.isEmpty() ? translate("Save") : o.saveText,
                                    [this, a = o.onSave]() -> QCoro::Task<void> {
                                        // The button's task lasts until the save action has
                                        // finished, including anything it awaits. Nothing follows
                                        // the await, so whether the popup then closes is up to the
                                        // action.
                                        if (a) co_await a(*this);
                                    },
                                    panel());
    save->setObjectName(QStringLiteral("popupSave"));
    row->addWidget(save);
    // The text alone decides whether the third button exists. With text but no onExtra it is shown
    // and its press does nothing.
    if (!o.extraText.isEmpty()) {
        auto* extra = new AppSolidButton(o.extraText,
                                         [this, a = o.onExtra]() -> QCoro::Task<void> {
                                             if (a) co_await a(*this);
                                         },
                                         panel());
        extra->setObjectName(QStringLiteral("popupExtra"));
        row->addWidget(extra);
    }
    column->addLayout(row);
    panelLayout()->addLayout(column);
}

AppAlertDialog::AppAlertDialog(QWidget* parent, Options o) : ModalSurface(parent) {
    setObjectName(QStringLiteral("appAlertDialog"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout;
    column->setContentsMargins(theme::margins(t.space.xl, t.space.lg));
    column->setSpacing(t.space.sm);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(o.title, panel());
    title->setObjectName(QStringLiteral("popupTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    titleRow->addWidget(title, 1);
    auto* close = new AppIconButton(Glyph::remove, [this] { leave(); }, panel());
    close->setObjectName(QStringLiteral("popupClose"));
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* box = new QWidget(panel());
    contentBox_ = box;
    box->setObjectName(QStringLiteral("alertContentBox"));
    // The size is fixed, so large content does not stretch the dialog; later changes go through
    // setContentSize.
    box->setFixedSize(o.width, o.height);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    if (o.content) boxLayout->addWidget(o.content);
    column->addWidget(box);
    column->addWidget(new AppDivider(1, panel()));
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.sm);
    row->addStretch(1);
    // The button exists only if there is an action, so its handler can call the action without
    // testing it.
    if (o.cancelAction) {
        auto* cancel = new AppOutlinedButton(o.cancelText.isEmpty() ? translate("Cancel") : o.cancelText,
                                             [this, a = o.cancelAction] {
                                                 // Leaves without an answer, just as the close
                                                 // control does. Code awaiting the dialog cannot tell
                                                 // the two apart, so only the action knows that
                                                 // cancel was pressed.
                                                 leave();
                                                 a();
                                             },
                                             panel());
        cancel->setObjectName(QStringLiteral("popupCancel"));
        cancel->setBorderRole(&theme::Tokens::outlineSoft);
        row->addWidget(cancel);
    }
    if (o.submitAction) {
        auto* submit = new AppSolidButton(o.submitText.isEmpty() ? translate("Apply") : o.submitText,
                                          [this, a = o.submitAction]() -> QCoro::Task<void> {
                                              co_await a(*this);
                                          },
                                          panel());
        submit->setObjectName(QStringLiteral("popupSubmit"));
        // Kept for submitButton(), through which a caller can reach the button, for example to
        // disable it until the input is complete. Without a submit action it stays null.
        submit_ = submit;
        row->addWidget(submit);
    }
    column->addLayout(row);
    panelLayout()->addLayout(column);
}

// Negative sides are raised to 0 before they reach the widget, so (-20, 150) becomes (0, 150).
void AppAlertDialog::setContentSize(QSize size) { contentBox_->setFixedSize(size.expandedTo(QSize(0, 0))); }

QCoro::Task<std::optional<bool>> showDialogInfo(QWidget* parent, const QString& text) {
    // Made without a parent, since the popup does not exist yet. The text is copied into the label
    // before the coroutine first suspends, so the caller's string need not outlive the call.
    auto* content = new QLabel(text);
    content->setObjectName(QStringLiteral("popupText"));
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignCenter);
    content->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    CustomSmallPopUp::Options o;
    o.title = translate("Appointment_cancelled");
    o.iconKind = 1;
    o.buttonLayout = 1;
    o.firstText = translate("Okay");
    o.content = content;
    // Okay has to leave by itself, because the frame does not close on confirm. The awaited result
    // is then true, while the corner control leaves without a value and gives an empty optional.
    o.onConfirm = [](ModalSurface& p) { p.leave(true); };
    co_return co_await showModalBool(new CustomSmallPopUp(parent, std::move(o)));
}

} // namespace his

#include "moc_pop_ups.cpp"
