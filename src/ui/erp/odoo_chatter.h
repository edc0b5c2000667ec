#pragma once

// The chatter panel under one ERP record: the followers and the follow control, the messages by
// day, and a loading layer until the messages are read. It loads once, when it is made, and takes
// the height of its content (the host's page scrolls).

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/messaging/odoo_chatter_state.h"

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace his {

class AppCard;
class AppGlyph;
class AppTextButton;

class OdooChatter : public QWidget {
    Q_OBJECT
public:
    OdooChatter(std::vector<std::int64_t> followerIds, std::vector<std::int64_t> messageIds, std::string resModel,
                std::int64_t resId, QWidget* parent = nullptr);

    OdooChatterState& state() { return state_; }

private:
    void buildFollowRow(QVBoxLayout* column, QWidget* body);
    void render();
    void renderFollowers();
    void renderDays();
    QWidget* dayHeader(const QString& key, QWidget* parent);
    void pressFollow();

    OdooChatterState state_;
    AppCard* card_ = nullptr;
    QToolButton* followers_ = nullptr;
    QMenu* followerMenu_ = nullptr;
    AppGlyph* followCheck_ = nullptr;
    AppTextButton* followText_ = nullptr;
    QWidget* days_ = nullptr;
    QVBoxLayout* daysLayout_ = nullptr;
    QPointer<QWidget> loader_;
};

} // namespace his
