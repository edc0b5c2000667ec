#pragma once

// The archetype form: one archetype as a fillable form, in a dialog frame (70 % of the screen,
// with the filled time) or embedded. It makes the archetype form state for its life, places the
// record's default-templates context, shows the hand-built note or diagnosis for their ids and
// otherwise the grid of the elements (rebuilt whole when the form version rises), and offers
// Print in view mode, or Clear and Save.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>

#include "core/base/json.h"
#include "core/emr/archetype_form_state.h"
#include "core/store/app_enums.h"
#include "core/templates/archetype_records.h"
#include "ui/emr/template_form_view.h"

class QGridLayout;
class QLabel;

namespace his {

class AppOutlinedButton;
class DivavEduvAlertDialog;
class FormScope;
class RebuildHost;

// A dialog opener's text argument; none when absent or not text.
std::optional<std::string> dialogArgumentText(const Json& arguments, const char* key);
// The mode of "mode", else of "dialogType" ("view", "create", "edit", with or without the enum's
// prefix); create when neither reads.
DialogType dialogArgumentMode(const Json& arguments);

struct ArchTypeWidgetArgs {
    std::optional<ArchType> archType;
    std::string archetypeId;
    DialogType dialogType = DialogType::create;
    bool isDialog = false;
    std::function<void()> onSaved;
    std::string patientId;
    std::string visitId;
    std::string serviceId;
    std::function<void(const Json& values)> onChanged;
    bool showButtons = true;
    std::optional<ArcheTypeResult> initialResult;

    // What a dialog opener sends: "mode" or "dialogType", "archType" whole, "id" or
    // "archetypeId", "patientId", "visitId", "serviceId", "showButtons"; a value of the wrong
    // JSON kind or an archetype that does not read is taken as absent. A dialog with buttons.
    static ArchTypeWidgetArgs fromDialogArguments(const Json& arguments);
};

// The grid of a list of elements: rows × cells with column spans, each column (available width
// / 8 − 4) wide, handed down as the ArchTypeElementInheritWidget context. Rebuilt when the
// state's layout version rises (a show-if result or a repeat count changed).
class ArchTypeElementsWidget : public QWidget {
    Q_OBJECT
public:
    ArchTypeElementsWidget(ArchTypeProvider& provider, ArchTypeElements elements, FormScope* form, bool enabled,
                           QWidget* parent = nullptr);
    QGridLayout* grid() const;
    double columnWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(QWidget* parent);

    ArchTypeProvider& provider_;
    ArchTypeElements elements_;
    FormScope* form_;
    bool enabled_;
    RebuildHost* host_;
};

// One element: its label with the required mark, an add icon for a repeatable element and its
// input as often as its repeat count, each with a remove icon while there are several.
class ArchTypeElementWidget : public QWidget {
    Q_OBJECT
public:
    ArchTypeElementWidget(ArchTypeProvider& provider, ArchTypeElement element, int span, FormScope* form, bool enabled,
                          QWidget* parent);
    const ArchTypeElement& element() const { return element_; }
    int span() const { return span_; }

private:
    QWidget* input(int index, QWidget* parent);
    void applyWidth();

    ArchTypeProvider& provider_;
    ArchTypeElement element_;
    int span_;
    FormScope* form_;
    bool enabled_;
};

class ArchTypeWidget : public TemplateFormView, private ArchTypeFormView {
    Q_OBJECT
public:
    ArchTypeWidget(ArchTypeWidgetArgs args, QWidget* parent, DivavEduvAlertDialog* frame = nullptr);
    ~ArchTypeWidget() override;

    // Nothing in view mode or before the buttons took the state; true unless a save ran and did
    // not succeed.
    QCoro::Task<bool> save() override;

    ArchTypeProvider& provider() const { return *provider_; }
    const ArchTypeWidgetArgs& args() const { return args_; }
    RebuildHost* content() const { return content_; }
    QWidget* loadingView() const { return loading_; }
    QWidget* buttonRow() const { return buttonRow_; }
    AppOutlinedButton* printButton() const { return print_; }
    AppOutlinedButton* clearButton() const { return clear_; }
    AppOutlinedButton* saveButton() const { return save_; }
    QLabel* filledTime() const { return filledTime_; }

private:
    // ArchTypeFormView
    QStringList validateFields() override;
    void resetFields() override;
    void closeSaved() override;
    bool isStillShown() const override;
    QString writeDrawing(const QByteArray& picture) override;
    void removeDrawing(const QString& path) override;

    ArchTypeFormSetup setup();
    QWidget* buildContent(QWidget* parent);
    void buildButtons(QWidget* parent);
    void render();
    int contentRevision() const;

    ArchTypeWidgetArgs args_;
    QPointer<DivavEduvAlertDialog> frame_;
    FormScope* form_;
    ArchTypeProvider* provider_ = nullptr;
    ArchTypeProvider* saving_ = nullptr;
    RebuildHost* content_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    AppOutlinedButton* print_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppOutlinedButton* save_ = nullptr;
    QLabel* filledTime_ = nullptr;
    std::shared_ptr<int> saves_ = std::make_shared<int>(0);
};

// Opens the form in a dialog frame over `parent`; true after a save, none when closed unsaved.
QCoro::Task<std::optional<Json>> openArchTypeDialog(QWidget* parent, ArchTypeWidgetArgs args);

} // namespace his
