#pragma once

// The radiology department's orderable services ("/radiology-services") with the fields that
// feed the imaging devices' worklist, edited one at a time: the row menu's "Edit", the pen at
// the row's end or a double click on the row opens the edit dialog. The grid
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

private:
    QWidget* buildGrid(QWidget* parent);
    void reload();

    int reload_ = 0;
    int page_ = 0;
    RebuildHost* host_ = nullptr;
};

} // namespace his
