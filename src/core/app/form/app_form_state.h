#pragma once

// The state of a data-driven form without its widgets: the values map, which cells the
// conditions show, the change step with its delayed visibility check, and the save of the
// values as a create or update request.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include "core/app/form/form_condition.h"
#include "core/app/form/form_values.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

// What the form needs of its widgets.
class AppFormView {
public:
    virtual ~AppFormView() = default;
    // Validates every shown input in the order they were made (the first invalid one takes the
    // focus); the message of each invalid one.
    virtual QStringList validateInputs() = 0;
    // Puts every input back to its first state; the values are replaced right after.
    virtual void resetInputs() = 0;
    // The error popup.
    virtual void showError(const QString& message) = 0;
    // Closes the dialog the form stands in: true after a save, nothing when left.
    virtual void closeDialog(std::optional<bool> result) = 0;
};

// How the form saves and whom it tells.
struct AppFormSetup {
    // The endpoint template of the save ("BASE_URL/radiology/rad_service"); none: the form does
    // not save itself.
    std::optional<std::string> url;
    bool isDialog = false;
    // PUT to url + "/" + the body's "id" instead of POST to url.
    bool isUpdate = false;
    FormValues initialValues;
    // The whole values map after every change.
    std::function<void(const FormValues&)> onChanged;
    // After a successful save, instead of the success toast.
    std::function<void(const FormValues&)> onSuccess;
    // The request body made from the values; nothing: the values themselves.
    std::function<std::optional<FormValues>(const FormValues&)> prepareBody;
};

// A cell's key and the condition that shows it.
using FormCellCondition = std::pair<std::string, FormCondition>;

class AppFormState : public QObject {
    Q_OBJECT
public:
    // How long after the last change the conditions are checked again.
    static constexpr std::chrono::milliseconds kVisibilityDelay{400};

    // Copies the initial values and checks the conditions once.
    AppFormState(AppFormView& view, AppFormSetup setup, std::vector<FormCellCondition> conditions,
                 QObject* parent = nullptr);
    ~AppFormState() override;

    const AppFormSetup& setup() const { return setup_; }
    const FormValues& values() const { return values_; }
    // A cell without a condition, or whose condition held at the last check.
    bool isShown(const std::string& cellKey) const;
    // A change waits for its visibility check.
    bool visibilityCheckPending() const;

    // The change step of a cell: stores the value, tells onChanged and checks the conditions
    // again kVisibilityDelay after the last change.
    void change(const std::string& key, FormValue value);
    // Stores an entry without the change step (a search's text).
    void store(const std::string& key, FormValue value);
    // A dropdown's choice (nothing when cleared): the code, and under objectKey the code read as
    // JSON text (null when it is none).
    void chooseOption(const std::string& key, const std::optional<std::string>& objectKey,
                      const std::optional<QString>& code);
    // A search cell's choice: the label under key + "|LABEL"; a value that is a JSON record gives
    // its "id" under the key and the whole record under objectKey, any other value is stored as
    // it is. The empty item is the cleared field.
    void chooseSuggestion(const std::string& key, const std::optional<std::string>& objectKey,
                          const AutocompleteItem& item);

    // Checks every condition now; true when a cell's visibility changed.
    bool visibleCheckAllItems();

    // Validates, then sends the body; tells the outcome through a toast, onSuccess or the error
    // popup. Never throws.
    QCoro::Task<void> save();
    // In a dialog: closes it without a result. Otherwise: the inputs and the values back to the
    // start.
    void clear();

    // The body of a save: the prepared body or the values, date-times as ISO-8601 text.
    Json requestBody() const;

signals:
    void changed();

private:
    QCoro::Task<void> send(std::string address, Json body, LoadSlot::Ticket ticket);
    void succeeded();

    AppFormView& view_;
    AppFormSetup setup_;
    std::vector<FormCellCondition> conditions_;
    FormValues values_;
    std::map<std::string, bool> visible_;
    DelayTimer* visibilityTimer_;
    LoadSlot saving_{this};
};

} // namespace his
