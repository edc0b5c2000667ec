#pragma once

// The laboratory catalogue page: the grid in a host keyed by the page's reload counter, an add
// button in its header, edit and delete buttons in each row, and the three "Warnings" popups
// whose "Continue" starts the request and closes at once (a refused whole number keeps it open
// and says why under the field). While the page is busy the loader stands in for the grid. The
// members give the description.

#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "core/base/value_label_items.h"
#include "core/lab/lab_catalogue_page.h"

namespace his {

class AppTable;
struct AppTableColumnMeta;
class TableRow;
class CustomSmallPopUp;
class RebuildHost;

// An edit or delete column of a catalogue grid: one button per row, disabled for a row without an id.
AppTableColumnMeta labCatalogueActionColumn(const char* label, const char* name, std::uint32_t color, uint icon,
                                            std::function<void(const TableRow&)> onTap);

class LabCatalogueTable : public QWidget {
    Q_OBJECT
public:
    // makerSearch: the maker suggestions of a catalogue with a maker field.
    LabCatalogueTable(LabCatalogue catalogue, AutocompleteSearch makerSearch, QWidget* parent = nullptr);
    ~LabCatalogueTable() override;

    LabCataloguePage& page() { return page_; }
    AppTable* table() const;

    // The popups (the header's add button and each row's buttons open them); the shown popup.
    CustomSmallPopUp* openAdd();
    CustomSmallPopUp* openChange(const LabCatalogueRow& row);
    CustomSmallPopUp* openDelete(const std::string& id);

private:
    enum class Kind { add, change, remove };
    QWidget* buildGrid(QWidget* parent);
    QWidget* classDropdown(QWidget* parent);
    QWidget* popupContent(Kind kind, const LabCatalogueRow& row);
    CustomSmallPopUp* showPopup(Kind kind, const LabCatalogueRow& row);

    LabCataloguePage page_;
    AutocompleteSearch makerSearch_;
    RebuildHost* host_ = nullptr;
    int revision_ = 0;  // rises with the reload counter and with each start or end of the loader
};

class LabTypeTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabTypeTable(QWidget* parent = nullptr);
};
class LabTubeTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabTubeTable(QWidget* parent = nullptr);
};
class LabUnitTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabUnitTable(QWidget* parent = nullptr);
};
class LabSampleTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabSampleTable(QWidget* parent = nullptr);
};
class LabMakerTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabMakerTable(QWidget* parent = nullptr);
};
class LabEquipmentTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabEquipmentTable(QWidget* parent = nullptr);
};

class LabAntibioticTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabAntibioticTable(QWidget* parent = nullptr);
};
class LabBacteriaClassTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabBacteriaClassTable(QWidget* parent = nullptr);
};
class LabBacteriaTable : public LabCatalogueTable {
    Q_OBJECT
public:
    explicit LabBacteriaTable(QWidget* parent = nullptr);
};

} // namespace his
