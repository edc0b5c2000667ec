#pragma once

// The surgery queue ("/ot-surgery-queue"): the requested surgeries waiting to be planned, most
// urgent first, emergencies shaded; each is scheduled on the plan calendar or corrected in the
// request dialog. The tab bar's refresh loads it again.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/theatre/theatre_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class OTSurgeryQueueScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/ot-surgery-queue";
    // The table's height: the window's less this.
    static constexpr int kHeightMargin = 175;
    static constexpr int kRowsPerPage = 30;

    explicit OTSurgeryQueueScreen(QWidget* parent = nullptr);
    ~OTSurgeryQueueScreen() override;

    AppTable* table() const { return table_; }
    // The description the table was made with (its filter is the one sent).
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

    // Opens, or selects, the plan calendar's tab for the surgery.
    static void schedule(const Surgery& surgery);
    QCoro::Task<void> edit(Surgery surgery);
    void reload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void applyHeight();

    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
