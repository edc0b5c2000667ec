#pragma once

#include <cstdint>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app/brand_colors.h"
#include "core/directory/side_bar_menu_model.h"
#include "core/net/load_slot.h"

namespace his {

// The sidebar's state: the user's menu, the selected path, the open flag and the colour.
// One for the whole application; every change notifies through changed().
class SideBarProvider : public QObject {
    Q_OBJECT
public:
    // Sets the colour from the configuration and starts loading the menu.
    explicit SideBarProvider(QObject* parent = nullptr);
    ~SideBarProvider() override;

    bool isOpen() const { return open_; }
    const QString& selectedPath() const { return selectedPath_; }
    const std::vector<SideBarMenuModel>& menu() const { return menu_; }
    std::uint32_t color() const { return color_; }  // ARGB

    // Replaces the menu with the server's, followed by the two queue entries.
    QCoro::Task<void> getMenu();
    void getSideBarColor();
    // Every path of the entries, each followed by its sub-entries' paths, depth first.
    static QStringList getAllRoutes(const std::vector<SideBarMenuModel>& entries);
    void goTo(const SideBarMenuModel& entry);
    void onChangeRoute(const QString& path);
    void setExpand(int index, bool expanded);
    void toggleSideBar();
    // Opens the configured base address + "/#" + path in the web browser, when it can.
    QCoro::Task<void> openReceptionQueueTab(QString path);

    // A tap on a top-level entry without sub-entries: select it, open a queue entry in the
    // browser as well, and open it as a tab.
    void chooseEntry(const SideBarMenuModel& entry);
    // A tap on an entry inside a group: select it and open it as a tab.
    void chooseGroupEntry(const SideBarMenuModel& entry);

    // The two entries appended to every non-empty menu.
    static constexpr const char* kReceptionQueuePath = "/reception-queue-list";
    static constexpr const char* kOtQueuePath = "/ot-queue";

signals:
    void changed();

private:
    bool open_ = true;
    QString selectedPath_ = QStringLiteral("/dashboard");
    std::vector<SideBarMenuModel> menu_;
    std::uint32_t color_ = kBrandColor;
    // Only the newest menu request may fill the menu.
    LoadSlot menuSlot_{this};
};

} // namespace his
