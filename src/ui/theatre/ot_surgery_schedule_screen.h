#pragma once

// The scheduled surgeries ("/ot-schedule-surgery"): the requests in a searchable, paged table,
// each viewed, planned or cancelled from its row menu, and a new request from the title row.
// And the theatre's waiting list of the day ("/ot-queue"): every surgery in progress or
// completed, read only.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/theatre/ot_surgery_list_provider.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class OTSurgeryScheduleScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightMargin = 300;

    explicit OTSurgeryScheduleScreen(QWidget* parent = nullptr);
    ~OTSurgeryScheduleScreen() override;

    OTSurgeryListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }

    QCoro::Task<void> openRequest(OTSurgeryListProvider::SurgeryPtr surgery);
    QCoro::Task<void> openPlan(OTSurgeryListProvider::SurgeryPtr surgery);
    QCoro::Task<void> openCancel(OTSurgeryListProvider::SurgeryPtr surgery);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();
    void applyHeight();
    OTSurgeryListProvider::SurgeryPtr surgeryOfRow(const void* record) const;

    OTSurgeryListProvider provider_;
    AppTable* table_ = nullptr;
    AppSolidButton* create_ = nullptr;
};

class OTReceptionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightMargin = 80;

    explicit OTReceptionScreen(QWidget* parent = nullptr);
    ~OTReceptionScreen() override;

    AppCard* card() const { return card_; }
    AppTable* table() const { return table_; }
    // The card's title: today's date and the list's name.
    static QString titleText();
    // The search the list loads with.
    static BaseFilter listFilter();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyHeight();

    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
