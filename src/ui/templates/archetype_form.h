#pragma once

// The archetype form: one archetype as a fillable form, in a dialog frame (70 % of the screen,
// with the filled time) or embedded. It makes the archetype form state for its life, places the
// record's default-templates context, shows the hand-built note or diagnosis for their ids and
// otherwise the grid of the elements (rebuilt whole when the form version rises), and offers
// Clear and Save outside view mode.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>

#include "core/base/json.h"
#include "core/emr/archetype_form_state.h"
#include "core/store/app_enums.h"
#include "core/templates/archetype_records.h"
#include "ui/emr/template_form_view.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppOutlinedButton;
class DivavEduvAlertDialog;
class FormScope;
class RebuildHost;

struct ArchTypeWidgetArgs {
    std::optional<ArchType> archType;
    std::string archetypeId;
    DialogType dialogType = DialogType::create;
    bool isDialog = false;
    std::function<void()> onSaved;
    std::string patientId;
    std::string visitId;
    std::string serviceId;
    // The visit's kind of care ("OUTPATIENT", "IPD", ...).
    std::string encounterType;
    // The form's own value map after every stored value (shared, not a copy).
    std::function<void(const std::shared_ptr<Json>& values)> onChanged;
    bool showButtons = true;
    std::optional<ArcheTypeResult> initialResult;

    // What a dialog opener sends: "mode" or "dialogType", "archType" whole, "id" or
    // "archetypeId", "patientId", "visitId", "serviceId", "encounterType" or "emrType",
    // "showButtons"; a value of the wrong
    // JSON kind or an archetype that does not read is taken as absent. A dialog with buttons.
    static ArchTypeWidgetArgs fromDialogArguments(const Json& arguments);
};

// The grid of one level: its rows one under another, the cells of a row left to right, tops
// aligned. The unit is the width / 8 − 4 whatever the number of columns; an element's cell is the
// unit × its own `columnSpan` wide, an empty cell one unit. The unit is handed down as the
// ArchTypeElementInheritWidget context. Every notify of the state lays the level out again.
class ArchTypeElementsWidget : public QWidget {
    Q_OBJECT
public:
    ArchTypeElementsWidget(ArchTypeProvider& provider, ArchTypeElements elements, FormScope* form, bool enabled,
                           QWidget* parent = nullptr);
    double unitWidth() const { return unit_; }
    // The cells of each row in column order: the element views and the blank cells.
    const std::vector<std::vector<QWidget*>>& cells() const { return cellViews_; }

signals:
    void unitWidthChanged(double unit);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cell {
        QWidget* view;
        int units;
    };
    void build();
    void applyUnit();

    ArchTypeProvider& provider_;
    ArchTypeElements elements_;
    FormScope* form_;
    bool enabled_;
    double unit_ = 0;
    std::vector<Cell> placed_;
    std::vector<std::vector<QWidget*>> cellViews_;
};

// One element. A simple element shows a block per repeat (hidden while its show-if fails): a
// label row with the add and delete icons of a repeatable element, then its input; an unknown
// type shows nothing. A group is a titled box holding the grid of its children, with an add icon
// when repeatable outside view mode, and is never hidden.
class ArchTypeElementWidget : public QWidget {
    Q_OBJECT
public:
    ArchTypeElementWidget(ArchTypeProvider& provider, ArchTypeElement element, FormScope* form, bool enabled,
                          QWidget* parent);
    const ArchTypeElement& element() const { return element_; }
    // The repeat blocks shown, in repeat order (none for a group).
    const std::vector<QWidget*>& blocks() const { return blocks_; }
    // Blocks to the repeat count, shown by the show-if result.
    void reconcile();

private:
    QWidget* block(int index, int count);
    QWidget* input(int index, QWidget* parent);

    ArchTypeProvider& provider_;
    ArchTypeElement element_;
    FormScope* form_;
    bool enabled_;
    bool simple_ = false;
    QVBoxLayout* column_ = nullptr;
    std::vector<QWidget*> blocks_;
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
