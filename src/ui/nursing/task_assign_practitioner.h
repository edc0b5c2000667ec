#pragma once

// The practitioner picker of a care-plan activity or task: a button that opens a search over the
// practitioners of one service, and an icon that hands the chosen practitioner to the caller's
// assignment.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/base/value_label_items.h"

namespace his {

class AppAutoCompleteAsync;
class AppIconButton;
class AppSolidButton;

class TaskAssignPractitioner : public QWidget {
    Q_OBJECT
public:
    // The assignment of the chosen practitioner's id (none when nothing was chosen).
    using Assign = std::function<QCoro::Task<void>(std::optional<std::string> practitionerId)>;
    TaskAssignPractitioner(Assign assign, std::optional<std::string> serviceId, QWidget* parent = nullptr);

    bool isPicking() const { return picking_; }
    const std::optional<std::string>& chosenId() const { return chosenId_; }
    const std::optional<std::string>& serviceId() const { return serviceId_; }

    AppSolidButton* openButton() const { return open_; }
    AppAutoCompleteAsync* search() const { return search_; }
    AppIconButton* closeButton() const { return close_; }
    AppIconButton* assignButton() const { return assignButton_; }

    // What the parts do: start picking, choose a suggestion, leave picking, hand the choice on.
    void startPicking();
    void choose(const AutocompleteItem& item);
    void stopPicking();
    void assignChosen();

private:
    void render();

    Assign assign_;
    std::optional<std::string> serviceId_;
    bool picking_ = false;
    std::optional<std::string> chosenId_;
    AppSolidButton* open_ = nullptr;
    QWidget* pickingRow_ = nullptr;
    AppAutoCompleteAsync* search_ = nullptr;
    AppIconButton* close_ = nullptr;
    AppIconButton* assignButton_ = nullptr;
};

} // namespace his
