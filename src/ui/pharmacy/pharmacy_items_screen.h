#pragma once

// The drug catalogue ("/pharmacy-items"): the ERP's drugs in a grid that pages through the
// holder, 16 a page. A double click on a drug opens its detail dialog.

#include <memory>

#include <QWidget>

#include "core/pharmacy/pharmacy_items_provider.h"

namespace his {

class AppTable;
struct AppTableMeta;

class PharmacyItemsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacyItemsScreen(QWidget* parent = nullptr);
    ~PharmacyItemsScreen() override;

    PharmacyItemsProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    PharmacyItemsProvider holder_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
};

} // namespace his
