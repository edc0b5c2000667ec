#pragma once

// The three bed screens ("/bed-er", "/bed-ipd", "/bed-icu"): one header with the title, the ward
// chooser and the icon tabs over the pages; a new ward builds every page, and its holder, again.
// Every screen shows the bed dashboard, the bed board and the bed list; the inpatient screen also
// the bed bookings.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"

class QLabel;
class QStackedWidget;

namespace his {

class AppDropdown;
class AppIconButton;
class RebuildHost;

// The title, the ward dropdown (the wards of the screen's kind) and the icon tabs, 60 px high.
class BedManagementHeader : public QWidget {
    Q_OBJECT
public:
    BedManagementHeader(const char* titleKey, BedListType type, std::vector<uint> tabGlyphs, QWidget* parent = nullptr);

    AppDropdown* wardChooser() const { return wards_; }
    const std::vector<AppIconButton*>& tabs() const { return tabs_; }
    const std::vector<Location>& wardList() const { return wardList_; }
    void setCurrentTab(int index);

signals:
    void wardChanged(const std::optional<Location>& ward);
    void tabChosen(int index);

private:
    QCoro::Task<void> loadWards(BedListType type);
    void chooseWard(const std::optional<QString>& value);

    AppDropdown* wards_ = nullptr;
    std::vector<AppIconButton*> tabs_;
    std::vector<Location> wardList_;
};

class BedScreen : public QWidget {
    Q_OBJECT
public:
    // The pages, in the order of the header's icon tabs; only the inpatient screen has bookings.
    enum Page { kDashboardPage = 0, kBoardPage = 1, kListPage = 2, kBookingPage = 3 };

    BedManagementHeader* header() const { return header_; }
    QStackedWidget* pages() const { return pages_; }
    const std::optional<Location>& ward() const { return ward_; }
    // The page widget shown for the tab (rebuilt with every new ward).
    QWidget* page(int index) const;
    void chooseWard(const std::optional<Location>& ward);

protected:
    BedScreen(BedListType type, const char* titleKey, bool withBookings, QWidget* parent);

private:
    BedListType type_;
    std::optional<Location> ward_;
    int wardRevision_ = 0;
    BedManagementHeader* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::vector<RebuildHost*> hosts_;
    std::vector<RebuildHost*> fixedHosts_;  // pages a new ward leaves alone
};

class ErBedScreen : public BedScreen {
    Q_OBJECT
public:
    explicit ErBedScreen(QWidget* parent = nullptr);
};

class IPDBedScreen : public BedScreen {
    Q_OBJECT
public:
    explicit IPDBedScreen(QWidget* parent = nullptr);
};

class ICUBedScreen : public BedScreen {
    Q_OBJECT
public:
    explicit ICUBedScreen(QWidget* parent = nullptr);
};

} // namespace his
