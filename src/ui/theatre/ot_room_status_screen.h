#pragma once

// The theatre room board: one tile per theatre with its pictures and a dropdown of the room
// states the server offers. A chosen state is sent at once; the tile goes back to the state it
// had when the server refuses it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/theatre/ot_room_status_provider.h"
#include "core/theatre/theatre_records.h"
#include "ui/common/app_widgets.h"

class QLabel;
class QMouseEvent;

namespace his {

class AppDropdown;
class FlowLayout;

class OTRoomWidget : public AppCard {
    Q_OBJECT
public:
    static constexpr int kSize = 300;
    static constexpr int kPictureHeight = 100;
    // Sends the chosen code: nothing when it took, else the message to show.
    using OnChanged = std::function<QCoro::Task<std::optional<QString>>(std::string code)>;

    OTRoomWidget(OperationTheatre theatre, std::vector<DropdownItem> options, OnChanged onChanged,
                 QWidget* parent = nullptr);

    const OperationTheatre& theatre() const { return theatre_; }
    // The state shown; none before any.
    const std::optional<std::string>& status() const { return theatre_.status; }
    AppDropdown* dropdown() const { return dropdown_; }
    QLabel* picture() const { return picture_; }
    // The address of the theatre's change history.
    std::string auditPath() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> choose(std::string code);
    void showStatus();

    OperationTheatre theatre_;
    std::vector<DropdownItem> options_;
    OnChanged onChanged_;
    AppDropdown* dropdown_ = nullptr;
    QLabel* picture_ = nullptr;
};

class OTRoomStatusScreen : public QWidget {
    Q_OBJECT
public:
    // With load false nothing is requested.
    explicit OTRoomStatusScreen(QWidget* parent = nullptr, bool load = true);

    OtRoomStatusProvider& provider() { return provider_; }
    const std::vector<OTRoomWidget*>& tiles() const { return tiles_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void fitTiles();

    OtRoomStatusProvider provider_;
    QWidget* tileArea_ = nullptr;
    FlowLayout* flow_ = nullptr;
    std::vector<OTRoomWidget*> tiles_;
};

} // namespace his
