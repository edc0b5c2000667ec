#pragma once

// The planned-surgery list ("/ot-plan-list"): the chosen days' surgeries that left the queue, in
// status tabs, with ticking and confirmation of planned ones, registration for planning and
// cancellation, and under the table the open surgery's details, orders, record and nursing.

#include <memory>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/theatre/ot_surgery_list_provider.h"

class QPropertyAnimation;
class QStackedWidget;
class QTabBar;

namespace his {

class AppCard;
class AppIconButton;
class AppSimpleCalendar;
class AppSolidButton;
class AppTable;
class OtSurgeryDetailsScreen;
struct AppTableMeta;

class OTPSurgeryListScreen : public QWidget {
    Q_OBJECT
public:
    // The table card's height while no surgery is open: the window's less this.
    static constexpr int kHeightMargin = 295;
    static constexpr int kRowsPerPage = 16;

    explicit OTPSurgeryListScreen(QWidget* parent = nullptr);
    ~OTPSurgeryListScreen() override;

    OTSurgeryListProvider& provider() { return provider_; }
    QTabBar* statusTabs() const { return tabs_; }
    AppIconButton* collapseButton() const { return collapse_; }
    AppCard* tableCard() const { return tableCard_; }
    AppTable* table() const { return table_; }
    AppSolidButton* confirmButton() const { return confirm_; }
    // The details area while a surgery is open, else null.
    QWidget* details() const { return details_; }
    QTabBar* detailsTabs() const { return detailsTabs_; }
    QStackedWidget* detailsPages() const { return detailsPages_; }
    AppIconButton* closeDetailsButton() const { return closeDetails_; }
    OtSurgeryDetailsScreen* detailsScreen() const;
    // The height the table card goes to now.
    int targetTableHeight() const;

    QCoro::Task<void> openCancel(OTSurgeryListProvider::SurgeryPtr surgery);
    QCoro::Task<void> openView(OTSurgeryListProvider::SurgeryPtr surgery);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();
    void renderTable();
    void renderDetails();
    void applyHeight(bool animated);
    QWidget* buildDetails(const OTSurgeryListProvider::SurgeryPtr& surgery);
    OTSurgeryListProvider::SurgeryPtr surgeryOfRow(const void* record) const;

    OTSurgeryListProvider provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    AppIconButton* collapse_ = nullptr;
    QTabBar* tabs_ = nullptr;
    AppCard* tableCard_ = nullptr;
    AppTable* table_ = nullptr;
    AppSolidButton* confirm_ = nullptr;
    QWidget* detailsHost_ = nullptr;
    QWidget* details_ = nullptr;
    QTabBar* detailsTabs_ = nullptr;
    QStackedWidget* detailsPages_ = nullptr;
    AppIconButton* closeDetails_ = nullptr;
    Surgery* shownSurgery_ = nullptr;
    QPropertyAnimation* heightAnimation_ = nullptr;
    int shownHeight_ = -1;
};

} // namespace his
