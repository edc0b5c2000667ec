#pragma once

// The reception's service cart in its laboratory-and-radiology mode, as far as the package dialog
// needs it: a search over the services of the chosen tab, the added services with a remove
// button each, and the whole list reported after every change. A stand-in until the reception
// builds the full cart.

#include <functional>
#include <vector>

#include <QWidget>

#include "core/reception/lc_added_service.h"

class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppTextButton;

class SelectServiceCard : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::vector<LcAddedService>&)>;
    SelectServiceCard(std::vector<LcAddedService> services, OnChanged onChanged, QWidget* parent = nullptr);

    const std::vector<LcAddedService>& services() const { return services_; }
    // "LABORATORY" or "RADIOLOGY": the base type the search offers.
    QString tab() const { return tab_; }
    void chooseTab(const QString& tab);
    AppAutoCompleteAsync* search() const { return search_; }
    // Adds a service not in the cart yet (quantity 1); removes the line at a position.
    void addService(const Service& service);
    void removeService(int position);

private:
    void renderLines();
    void tell();

    std::vector<LcAddedService> services_;
    OnChanged onChanged_;
    QString tab_ = QStringLiteral("LABORATORY");
    std::vector<AppTextButton*> tabs_;
    AppAutoCompleteAsync* search_;
    QVBoxLayout* lines_;
};

} // namespace his
