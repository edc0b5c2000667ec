#pragma once

// The resource allocation ("/resource-allocation"): the layout on which staff and material will
// be allocated to donation camps. Its table shows no row under a notice that nothing is stored;
// "Register_camps" opens the allocation form, which keeps and sends nothing either.

#include <memory>

#include <QWidget>

#include "core/blood_bank/resource_allocation.h"

class QLabel;

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class ResourceScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/resource-allocation";

    explicit ResourceScreen(QWidget* parent = nullptr);
    ~ResourceScreen() override;

    ResourceAllocationProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* registerButton() const { return register_; }
    QLabel* notice() const { return notice_; }

private:
    ResourceAllocationProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppSolidButton* register_ = nullptr;
    AppTable* table_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace his
