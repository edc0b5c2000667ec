#pragma once

// The archetype template form: every archetype of one template as an embedded archetype form in
// a captioned box, in a dialog frame (80 % of the screen) or embedded in a record's panel; Print
// (only with documents) shows the rendered document, Clear and Save act on the values the
// embedded forms reported.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include "core/base/json.h"
#include "core/emr/archetype_template_state.h"
#include "core/store/app_enums.h"
#include "ui/emr/template_form_view.h"

namespace his {

class AppOutlinedButton;
class AppSolidButton;
class DivavEduvAlertDialog;
class RebuildHost;

struct ArchtypeTemplateWidgetArgs {
    std::string templateId;
    std::optional<ArchTypeTemplate> templateRecord;
    std::string patientId;
    std::string visitId;
    // The visit's kind of care, handed to each archetype's form.
    std::string encounterType;
    bool isDialog = false;
    DialogType dialogType = DialogType::create;
    std::function<void()> onSaved;

    // What a dialog opener sends: "mode" or "dialogType", "template" whole, "id" or
    // "templateId", "patientId", "visitId", "encounterType" or "emrType"; a value of the wrong
    // kind or a template that does not read is taken as absent. A dialog.
    static ArchtypeTemplateWidgetArgs fromDialogArguments(const Json& arguments);
};

class ArchtypeTemplateWidget : public TemplateFormView, private ArchTypeTemplateFormView {
    Q_OBJECT
public:
    ArchtypeTemplateWidget(ArchtypeTemplateWidgetArgs args, QWidget* parent, DivavEduvAlertDialog* frame = nullptr);
    ~ArchtypeTemplateWidget() override;

    // Nothing in view mode; true unless a save ran and did not succeed.
    QCoro::Task<bool> save() override;

    ArchTypeTemplateProvider& provider() const { return *provider_; }
    RebuildHost* content() const { return content_; }
    QWidget* buttonRow() const { return buttonRow_; }
    AppSolidButton* printButton() const { return print_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* saveButton() const { return save_; }
    // The open document dialog; none.
    DivavEduvAlertDialog* documentDialog() const { return document_; }

private:
    // ArchTypeTemplateFormView
    void closeSaved() override;
    bool isStillShown() const override;
    void showDocument(QByteArray pdf) override;

    QWidget* buildContent(QWidget* parent);
    void render();

    ArchtypeTemplateWidgetArgs args_;
    QPointer<DivavEduvAlertDialog> frame_;
    ArchTypeTemplateProvider* provider_ = nullptr;
    RebuildHost* content_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    AppSolidButton* print_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* save_ = nullptr;
    QPointer<DivavEduvAlertDialog> document_;
    std::shared_ptr<int> saves_ = std::make_shared<int>(0);
};

QCoro::Task<std::optional<Json>> openArchtypeTemplateDialog(QWidget* parent, ArchtypeTemplateWidgetArgs args);

} // namespace his
