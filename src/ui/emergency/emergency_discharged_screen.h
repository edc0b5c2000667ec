#pragma once

// The cases that have left the emergency department ("/emergency-discharged"): discharged and
// transferred cases, 15 a page, each with "Send_to_morgue", which asks a reason. No server
// operation records a transfer to the morgue, so the dialog then says that nothing was recorded.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/emergency/emergency_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class EmergencyDischargedScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 15;
    // The table's box: the window's height less this.
    static constexpr int kHeightMargin = 150;

    explicit EmergencyDischargedScreen(QWidget* parent = nullptr);
    ~EmergencyDischargedScreen() override;

    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

    // The reason dialog for the case; after Save, the notice that nothing was recorded.
    QCoro::Task<void> sendToMorgue(EmergencyCase emergencyCase);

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
