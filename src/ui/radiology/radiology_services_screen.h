#pragma once

// The radiology department's orderable services ("/radiology-services") with the fields that
// feed the imaging devices' worklist, edited one at a time in the row menu's "Edit". The grid
// is built anew (a new grid and holder, 16 rows a page, on the page last shown) after a save.

#include <QCoroTask>
#include <QWidget>

#include "core/base/base_filter.h"
#include "core/radiology/radiology_records.h"

namespace his {

class AppTable;
class RebuildHost;

class RadiologyServicesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;
    static constexpr int kHeightMargin = 150;

    explicit RadiologyServicesScreen(QWidget* parent = nullptr);
    ~RadiologyServicesScreen() override;

    AppTable* table() const;
    RebuildHost* gridHost() const { return host_; }
    int reloadCount() const { return reload_; }
    int page() const { return page_; }

    // No term, the stored page, by name descending.
    BaseFilter getFilter() const;
    // Opens the edit dialog; a save rebuilds the grid on the stored page.
    QCoro::Task<void> showEditDialog(RadiologyService service);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGrid(QWidget* parent);
    void reload();
    void applyHeight();

    int reload_ = 0;
    int page_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
