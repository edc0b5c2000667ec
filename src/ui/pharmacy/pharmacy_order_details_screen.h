#pragma once

// One ward drug-order collection ("/pharmacy-order-details?id=", "/pharmacy-order-details/:id"):
// the title row with "Print" (one drug label per prescription line, each with its patient) and
// the button of the next workflow step, over the grid of the collection's drug lines, built
// afresh at every new table version.

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "core/pharmacy/pharmacy_order_details_provider.h"

class QLabel;

namespace his {

class AppNotfound;
class AppSolidButton;
class AppTable;
class RebuildHost;

class PharmacyOrderDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;

    explicit PharmacyOrderDetailsScreen(const QString& id, QWidget* parent = nullptr);
    ~PharmacyOrderDetailsScreen() override;

    PharmacyOrderDetailsProvider& holder() { return holder_; }
    AppSolidButton* printButton() const { return print_; }
    AppSolidButton* stepButton() const { return step_; }
    AppTable* table() const;
    AppNotfound* notFound() const { return notFound_; }

    // The labels of the prescription lines, printed by the signed-in practitioner.
    QCoro::Task<void> print();

private:
    QWidget* buildGrid(QWidget* parent);
    void render();

    PharmacyOrderDetailsProvider holder_;
    QLabel* title_ = nullptr;
    AppSolidButton* print_ = nullptr;
    AppSolidButton* step_ = nullptr;
    AppNotfound* notFound_ = nullptr;
    RebuildHost* host_ = nullptr;
};

// Opens the collection's detail in a tab of its own, titled with its ward.
void openOrderCollectionDetail(const PharmacyOrderCollection& collection);

} // namespace his
