#pragma once

// The form explorer beside the record explorer's tabs: the vital signs and diagnoses, then five
// tabs of searchable form lists whose entries open their forms; and the dialog of an openEHR
// form that holds one template form per template and saves them together.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/json.h"
#include "core/emr/form_explorer_lists.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace his {

class DialogRegistry;
class RecordExplorerProvider;
class TemplateFormView;

// One list: its search field (none for the filled templates), a divider and the entries.
class FormExplorerListView : public QWidget {
    Q_OBJECT
public:
    FormExplorerListView(FormListKind kind, std::string visitId, QWidget* parent = nullptr);

    FormExplorerList& list() const { return *list_; }
    QLineEdit* field() const { return field_; }
    QListWidget* entries() const { return entries_; }

signals:
    void entryChosen(FormListKind kind, const Json& row);

private:
    void render();

    FormExplorerList* list_;
    QLineEdit* field_ = nullptr;
    QListWidget* entries_;
};

class FormExplorer : public QWidget {
    Q_OBJECT
public:
    // The explorer's holder gives the patient, the visit and its kind and reloads the summary
    // after a form was saved.
    explicit FormExplorer(RecordExplorerProvider& explorer, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    FormExplorerListView* listView(FormListKind kind) const;
    // Opens the entry's form and, once it closed, reloads the summary.
    QCoro::Task<void> open(FormListKind kind, Json row);

private:
    RecordExplorerProvider& explorer_;
    QTabWidget* tabs_;
    std::vector<FormExplorerListView*> views_;
};

// The templates of an openEHR form laid out by its collection type ("tab", "row", else a
// column), one template form each, saved together.
class OpenEhrFormDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    OpenEhrFormDialog(QWidget* parent, Json form, std::string patientId, std::string visitId);

    // One per template of the form, in its order.
    const std::vector<TemplateFormView*>& forms() const { return forms_; }
    bool saving() const { return saving_; }
    QLabel* failedLabel() const { return failed_; }
    // Saves all templates at once; closes when every save succeeded, else stays open and names
    // the templates that failed.
    QCoro::Task<void> save();

private:
    Json form_;
    std::vector<std::string> names_;
    std::vector<TemplateFormView*> forms_;
    QLabel* failed_;
    bool saving_ = false;
};

// The form explorer's dialogs by name: the openEHR form dialog.
void registerFormExplorerDialogs(DialogRegistry& dialogs);

} // namespace his
