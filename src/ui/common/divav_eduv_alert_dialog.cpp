#include "ui/common/divav_eduv_alert_dialog.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/app_buttons.h"

namespace his {

namespace {

// Covers its parent, eats pointer input and keeps the keyboard from the body under it.
class DialogBusyLayer : public QWidget {
public:
    explicit DialogBusyLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dialogBusy"));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new AppLoadingAnimation(200, 200, this), 0, Qt::AlignCenter);
        parent->installEventFilter(this);
        hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void keyPressEvent(QKeyEvent*) override {}
};

} // namespace

DivavEduvAlertDialog::DivavEduvAlertDialog(QWidget* parent, const QString& title) : ModalSurface(parent) {
    setObjectName(QStringLiteral("divavEduvAlertDialog"));
    const auto& t = theme::current();
    panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: %2px; }")
                               .arg(t.dialog.name(QColor::HexArgb))
                               .arg(t.dialogRadius));

    auto* titleArea = new QWidget(panel());
    titleArea->setObjectName(QStringLiteral("dialogTitleArea"));
    auto* titleColumn = new QVBoxLayout(titleArea);
    titleColumn->setContentsMargins(33, 8, 33, 8);
    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(title, titleArea);
    title_->setObjectName(QStringLiteral("dialogTitle"));
    title_->setFont(theme::fontFor(t, t.titleMedium));
    titleRow->addWidget(title_, 1);
    auto* close = new AppIconButton(Glyph::cross, [this] { leave(); },
                                    AppIconButton::Options{QColor::fromRgba(0xFF2B4399), 18, 32, 32, {}}, titleArea);
    close->setObjectName(QStringLiteral("dialogClose"));
    titleRow->addWidget(close);
    titleColumn->addLayout(titleRow);
    headerSlot_ = new QVBoxLayout;
    titleColumn->addLayout(headerSlot_);
    panelLayout()->addWidget(titleArea);

    paddingLayout_ = new QVBoxLayout;
    paddingLayout_->setContentsMargins(24, 6, 24, 24);
    bodyBox_ = new QWidget(panel());
    bodyBox_->setObjectName(QStringLiteral("dialogBodyBox"));
    auto* stack = new QVBoxLayout(bodyBox_);
    stack->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(bodyBox_);
    scroll_->setObjectName(QStringLiteral("dialogBody"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 8px; background: transparent; }"
        "QScrollBar::handle:vertical { background: #C5CCE6; border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setAutoFillBackground(false);
    bodyLayout_ = new QVBoxLayout(content);
    bodyLayout_->setContentsMargins(0, 0, 8, 0);
    bodyLayout_->setSpacing(0);
    bodyLayout_->setAlignment(Qt::AlignTop);
    auto* line = new AppDivider(1, content);
    line->setStyleSheet(QStringLiteral("background: #DEE4F8;"));
    bodyLayout_->addWidget(line);
    bodyLayout_->addSpacing(16);
    scroll_->setWidget(content);
    stack->addWidget(scroll_);
    busy_ = new DialogBusyLayer(bodyBox_);
    paddingLayout_->addWidget(bodyBox_);
    panelLayout()->addLayout(paddingLayout_, 1);

    actionRow_ = new QWidget(panel());
    actionRow_->setObjectName(QStringLiteral("dialogActions"));
    actionLayout_ = new QHBoxLayout(actionRow_);
    actionLayout_->setContentsMargins(24, 0, 24, 24);
    actionLayout_->setSpacing(8);
    actionLayout_->addStretch(1);
    actionRow_->hide();
    panelLayout()->addWidget(actionRow_);
    applyWidth();
}

void DivavEduvAlertDialog::setTitle(const QString& title) { title_->setText(title); }
QString DivavEduvAlertDialog::title() const { return title_->text(); }
void DivavEduvAlertDialog::setTitleFont(const QFont& font) { title_->setFont(font); }

void DivavEduvAlertDialog::setHeader(QWidget* header) {
    while (auto* item = headerSlot_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (header) headerSlot_->addWidget(header);
}

void DivavEduvAlertDialog::addChild(QWidget* child) { bodyLayout_->addWidget(child); }

void DivavEduvAlertDialog::setBodyWidth(std::optional<int> width) {
    width_ = width;
    factor_.reset();
    applyWidth();
}

void DivavEduvAlertDialog::setBodyWidthFactor(double factor) {
    factor_ = factor;
    width_.reset();
    applyWidth();
}

int DivavEduvAlertDialog::bodyWidth() const { return bodyBox_->minimumWidth(); }

void DivavEduvAlertDialog::setActions(const QList<QWidget*>& actions) {
    for (QWidget* a : actions) actionLayout_->addWidget(a);
    actionRow_->setVisible(!actions.isEmpty());
}

void DivavEduvAlertDialog::setContentPadding(QMargins padding) { paddingLayout_->setContentsMargins(padding); }

void DivavEduvAlertDialog::setLoading(bool loading) {
    busy_->setGeometry(bodyBox_->rect());
    busy_->setVisible(loading);
    if (loading) {
        busy_->raise();
        if (QWidget* f = focusWidget(); f && scroll_->isAncestorOf(f)) busy_->setFocus();
    }
}

bool DivavEduvAlertDialog::isLoading() const { return !busy_->isHidden(); }

void DivavEduvAlertDialog::hostResized(const QSize&) { applyWidth(); }

void DivavEduvAlertDialog::applyWidth() {
    const int windowWidth = hostWindow() ? hostWindow()->width() : 800;
    const int w = width_ ? *width_ : int(windowWidth * factor_.value_or(0.5));
    bodyBox_->setFixedWidth(qMax(1, w));
}

} // namespace his
