#pragma once

// A fold panel: a header with its title and a trailing view over a body. Folding hides the body
// after a 300 ms animation and never deletes it, so what the body holds survives; unfolding
// shows it again.

#include <chrono>
#include <functional>

#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace his {

class CustomExpansionPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{300};

    // What the panel shows.
    struct Item {
        QString title;
        QWidget* body = nullptr;  // taken over by the panel
        bool isExpanded = true;
    };

    // `trailing` (may be null) follows the title, taking the free width when it expands; `onExpansionChanged` hears every change made
    // by a tap on the header.
    CustomExpansionPanel(Item item, QWidget* trailing, std::function<void(bool)> onExpansionChanged,
                         QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    QWidget* header() const { return header_; }
    QLabel* title() const { return title_; }
    QWidget* body() const { return body_; }
    QVariantAnimation* animation() const { return animation_; }

    // A tap on the header: the other state, told to the callback.
    void toggle();
    // The item's state as its owner sets it; not told to the callback.
    void setExpanded(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(bool expanded);

    QWidget* header_;
    QLabel* title_;
    QWidget* bodyFrame_;
    QWidget* body_;
    QVariantAnimation* animation_;
    std::function<void(bool)> onExpansionChanged_;
    bool expanded_;
};

} // namespace his
