#pragma once

// A whole form built from its description: the rows of cells, each cell one of the shared
// fields, all values in one map kept by the form's state (AppFormState), conditions that show and
// hide cells, and, when the description names an address, the Clear/Cancel and Save buttons
// with validation and the create or update request.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/form/app_form_state.h"
#include "ui/common/form/app_form_model.h"

namespace his {

class AppDropdown;
class AppOutlinedButton;
class AppSolidButton;
class FormScope;

// What a caller gives a form besides its description.
struct AppFormOptions {
    FormValues initialValues;  // copied, never changed
    std::function<void(const FormValues&)> onChanged;
    std::function<void(const FormValues&)> onSuccess;
    std::function<std::optional<FormValues>(const FormValues&)> prepareBody;
    bool isUpdate = false;
    std::optional<int> columnSpacing;  // none: the theme's 8
    std::optional<int> rowSpacing;     // none: the theme's 8
    // The caller's form scope, to validate, save or reset the form from outside; none: the
    // form's own.
    FormScope* form = nullptr;
    QWidget* leading = nullptr;  // at the start of the button row
};

class AppForm : public QWidget, private AppFormView {
    Q_OBJECT
public:
    using Options = AppFormOptions;

    explicit AppForm(AppFormModel model, Options options = {}, QWidget* parent = nullptr);
    ~AppForm() override;

    const FormValues& values() const { return state_.values(); }
    AppFormState& state() { return state_; }
    FormScope* formScope() const { return scope_; }
    // What the Save and Clear/Cancel buttons do.
    QCoro::Task<void> save() { return state_.save(); }
    void clear() { state_.clear(); }

    // The cell of a key (objectName "appFormCell:" + key), none when no cell has that key.
    QWidget* cell(const std::string& key) const;
    // The buttons; none without an address.
    AppSolidButton* saveButton() const { return save_; }
    AppOutlinedButton* clearButton() const { return clear_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cell {
        std::string key;
        QWidget* box;
        bool conditional;                // wrapped in the visibility switch
        std::function<void(bool force)> push;  // shows the stored value in the input
    };

    // AppFormView
    QStringList validateInputs() override;
    void resetInputs() override;
    void showError(const QString& message) override;
    void closeDialog(std::optional<bool> result) override;

    void buildRows(QWidget* parent);
    void buildButtons();
    Cell buildCell(const AppFormColumn& column, QWidget* parent);
    QWidget* buildText(const AppFormColumn& column, Cell& cell, QWidget* parent);
    QWidget* buildDropdown(const AppFormColumn& column, Cell& cell, QWidget* parent);
    QWidget* buildDateCell(const AppFormColumn& column, Cell& cell, QWidget* parent);
    QWidget* buildFlag(const AppFormColumn& column, Cell& cell, QWidget* parent);
    QWidget* buildAutoComplete(const AppFormColumn& column, Cell& cell, QWidget* parent);
    QWidget* buildRadio(const AppFormColumn& column, Cell& cell, QWidget* parent);
    // The value of a key as the cells read it.
    std::optional<FormValue> read(const std::string& key) const { return state_.values().read(key); }
    // A cell's input reported a value: the change step, unless the form is showing its values.
    void changed(const std::string& key, FormValue value);
    // Shows the stored values and the visibility; force also rewrites the inputs that look
    // unchanged (at start and after a reset).
    void render();

    AppFormModel model_;
    Options options_;
    FormScope* scope_;
    AppFormState state_;
    std::vector<Cell> cells_;
    std::vector<std::pair<QWidget*, AppDropdown*>> dropdowns_;  // cell box, its dropdown
    AppSolidButton* save_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    bool pushing_ = false;
    bool forceNext_ = true;
};

} // namespace his
