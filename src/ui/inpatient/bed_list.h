#pragma once

// The list page of the bed screens: the ward's beds with their patients, sixteen a page, searched
// from the table's header; the tag cell offers every tag and sends the chosen one.

#include <memory>
#include <optional>

#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/bed_list_provider.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class BedList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "er_bed_list";
    static constexpr const char* kAuditPath = "ipd/bed-audit/entity/audit";

    BedList(BedListType type, std::optional<Location> ward, QWidget* parent = nullptr);
    ~BedList() override;

    BedListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    // Offers every tag under the cell's button; a choice sends the bed's new tag.
    void chooseTag(const std::string& bedId, QWidget* cell);

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    BedListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
