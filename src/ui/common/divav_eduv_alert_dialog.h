#pragma once

// The standard dialog frame: a title row with a close cross, an optional header, a scrolling
// body (divider, gap, the caller's views) with an optional busy overlay, and the caller's
// action row. The owning dialog keeps all state.

#include <optional>

#include <QList>
#include <QMargins>
#include <QVBoxLayout>

#include "ui/common/modal_surface.h"

class QLabel;
class QScrollArea;
class QHBoxLayout;

namespace his {

class AppIconButton;

class DivavEduvAlertDialog : public ModalSurface {
    Q_OBJECT
public:
    explicit DivavEduvAlertDialog(QWidget* parent, const QString& title = {});

    void setTitle(const QString& title);
    QString title() const;
    void setTitleFont(const QFont& font);
    void setHeader(QWidget* header);
    // The body, in order.
    void addChild(QWidget* child);
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    // What the body's views live in; made with it as their parent, they are styled once.
    QWidget* body() const { return bodyLayout_->parentWidget(); }
    // A fixed body width; without one the body is half the window's width, following it.
    void setBodyWidth(std::optional<int> width);
    void setBodyWidthFactor(double factor);
    int bodyWidth() const;
    void setActions(const QList<QWidget*>& actions);
    void setContentPadding(QMargins padding);
    // The body grows with its content, up to the share of the window's height.
    void growBodyWithContent(double windowShare);
    void setLoading(bool loading);
    bool isLoading() const;
    // The body grows to take its content in, as far as three quarters of the window allow; for a
    // body whose content grows after the dialog was shown.
    void fitBodyToContent();

    // Without one set: the last solid action button that is shown and not disabled.
    QAbstractButton* defaultButton() const override;

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* actionRow() const { return actionRow_; }

protected:
    void hostResized(const QSize& size) override;
    // Tab walks the header, the body and the actions, then the close cross.
    void showEvent(QShowEvent* event) override;

private:
    void applyWidth();

    QLabel* title_;
    QVBoxLayout* headerSlot_;
    QWidget* bodyBox_;
    QScrollArea* scroll_;
    QVBoxLayout* bodyLayout_;
    QWidget* busy_;
    QWidget* actionRow_;
    QHBoxLayout* actionLayout_;
    QVBoxLayout* paddingLayout_;
    std::optional<int> width_;
    std::optional<double> factor_;
};

} // namespace his
