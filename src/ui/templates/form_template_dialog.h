#pragma once

// The form through which a user fills, views or prints an openEHR template, in a dialog frame or
// embedded in a panel. It makes the template form state for its life, places the contexts the
// inputs and the hand-built templates read, shows the template's content (rebuilt whole when the
// state raises its refresh key) and offers Print, or Clear and Save.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>

#include "core/base/json.h"
#include "core/emr/template_form_state.h"
#include "core/store/app_enums.h"
#include "core/templates/template_records.h"
#include "ui/emr/template_form_view.h"

class QLabel;

namespace his {

class AppLoadingAnimation;
class AppOutlinedButton;
class AppSolidButton;
class DivavEduvAlertDialog;
class FormScope;
class RebuildHost;

struct FormTemplateDialogArgs {
    std::optional<Template> templateRecord;  // the header, when the opener has it
    DialogType dialogType = DialogType::create;
    bool isDialog = false;
    std::function<void(const Json& values)> onSaved;
    std::string patientId;
    std::string visitId;
    std::function<void(const Json& values)> onValuesChanged;
    std::function<void(const LcOpenErhFullTemplate& filled)> onResultLoaded;
    std::optional<Json> initialValues;
    std::optional<KeyedList<TemplateInput>> inputs;
    Json templateResults = Json::object();  // template id -> stored value maps
    std::optional<TemplateElement> templateElement;
    std::function<void(const KeyedList<TemplateNode>& nodeByAbv)> onTemplateLoaded;
    bool showLibrary = false;
    bool showButtons = false;
    std::string templateId;
    bool barrierDismissible = true;  // in a dialog: a tap outside closes it

    // The arguments a dialog opener sends: "mode" or "dialogType", "template", "templateId" (else
    // the template's "id"), "patientId", "visitId", "initialValues", "showLibrary" or
    // "showTemplateLibrary", "showButtons", "barrierDismissible"; a value of the wrong JSON kind
    // is read as absent. A dialog, with buttons and the library unless told otherwise.
    static FormTemplateDialogArgs fromDialogArguments(const Json& arguments);
};

class FormTemplateDialog : public TemplateFormView, private FormTemplateDialogView {
    Q_OBJECT
public:
    // In a dialog (`isDialog` with a frame) the form fills the frame's title, header and actions;
    // otherwise it is a column of the template view and the button row.
    FormTemplateDialog(FormTemplateDialogArgs args, QWidget* parent, DivavEduvAlertDialog* frame = nullptr);
    ~FormTemplateDialog() override;

    // Nothing in view mode or for a hand-built template; with auto-save, nothing for an empty map
    // or one equal to the record explorer's last map of the template. True unless a save ran and
    // did not succeed.
    QCoro::Task<bool> save() override;

    FormTemplateDialogProvider& provider() const { return *provider_; }
    const FormTemplateDialogArgs& args() const { return args_; }
    FormScope* formScope() const { return form_; }
    // The content host, rebuilt when the refresh key rises; its child is the current content.
    RebuildHost* content() const { return content_; }
    QWidget* loadingView() const { return loading_; }
    QWidget* buttonRow() const { return buttonRow_; }
    QWidget* librarySlot() const { return library_; }
    AppOutlinedButton* printButton() const { return print_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }
    QLabel* filledTime() const { return filledTime_; }

private:
    // FormTemplateDialogView
    QStringList validateFields() override;
    void closeSaved() override;
    bool isStillShown() const override;
    QString writeDrawing(const QByteArray& picture) override;
    void removeDrawing(const QString& path) override;
    QCoro::Task<void> printFilledTemplate(Json tree, Json inputs, Json values) override;

    FormTemplateSetup setup();
    QWidget* buildTemplateView();
    QWidget* buildContent(QWidget* parent);
    void buildButtonRow(QWidget* parent);
    void render();
    int contentRevision() const;

    FormTemplateDialogArgs args_;
    QPointer<DivavEduvAlertDialog> frame_;
    FormScope* form_;
    FormTemplateDialogProvider* provider_ = nullptr;
    // The state as the button row took it; save reaches the state only through it.
    FormTemplateDialogProvider* saving_ = nullptr;
    QWidget* templateView_ = nullptr;
    RebuildHost* content_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QWidget* library_ = nullptr;
    AppOutlinedButton* print_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* save_ = nullptr;
    QLabel* filledTime_ = nullptr;
    std::shared_ptr<int> saves_ = std::make_shared<int>(0);  // successful saves
};

// Opens the form in a dialog frame over `parent`'s window; after a save the saved values (true
// when they are not a map), none when closed unsaved. A parent inside the window is the dialog's
// logical parent.
QCoro::Task<std::optional<Json>> openFormTemplateDialog(QWidget* parent, FormTemplateDialogArgs args);

} // namespace his
