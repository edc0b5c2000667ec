#pragma once

// The record explorer's templates column: a 130 px index of the mandatory archetype templates
// (filled ones marked, a hover card with when and by whom) beside a scrolling column of their
// collapsible forms; and the visit's filled openEHR templates, each as a collapsible form.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/base/json.h"
#include "core/emr/record_contexts.h"
#include "core/emr/record_templates_state.h"
#include "core/emr/template_drafts.h"
#include "ui/emr/template_form_view.h"

class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppLoading;
class CustomExpansionPanel;
class DelayTimer;
class VisibilityWatch;
template <class T> class ContextScope;

// When and by whom a template was filled, from a saved result; nothing without "dateCreated".
class FilledInfo : public QWidget {
    Q_OBJECT
public:
    explicit FilledInfo(const Json& data, QWidget* parent = nullptr);
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};

// One name of the templates index, drawn on the filled colour when its template is filled.
class TemplateIndexEntry : public QWidget {
    Q_OBJECT
public:
    TemplateIndexEntry(QString name, bool filled, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    bool filled() const { return filled_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString name_;
    bool filled_;
    std::function<void()> onTap_;
};

// A template form in a fold panel. The panel's fold reaches `isExpanded` 10 ms later. After the
// title: a green check while the record explorer above holds saved values of the template, and
// a red mark while what was entered is unsaved. With auto-save the form saves when the panel
// leaves the view, and what it entered and had not saved when the panel goes away (its tab
// closed, its record gone) is saved without it, or kept for the next opening of the visit's
// record (TemplateDraftTracker). A form in view mode or of a read-only record saves nothing so.
class CollapsibleTemplate : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFoldDelay{10};
    ~CollapsibleTemplate() override;

    const std::string& templateId() const { return templateId_; }
    bool isExpanded() const { return isExpanded_; }
    CustomExpansionPanel* panel() const { return panel_; }
    TemplateFormView* form() const;
    QWidget* savedMark() const { return savedMark_; }
    QWidget* changedMark() const { return changedMark_; }
    bool changed() const { return changed_; }
    VisibilityWatch* visibility() const { return visibility_; }

    // Saves the inner form; true when there is none. Never throws.
    QCoro::Task<bool> save();
    // Unfolds a folded panel.
    void expand();
    // Folds or unfolds the panel at once.
    void setExpanded(bool expanded);

protected:
    CollapsibleTemplate(std::string templateId, QWidget* parent);
    // Puts the form in the panel under its title; `where` says how and where its entries save.
    void build(const QString& title, TemplateFormView* form, bool autoSave, TemplateDraft where);
    // After each successful save of the form.
    virtual void onFormSaved(const Json& values);
    void setChanged(bool changed);
    void renderMarks();

private:
    std::string templateId_;
    bool autoSave_ = false;
    bool changed_ = false;
    QWidget* savedMark_ = nullptr;
    QWidget* changedMark_ = nullptr;
    VisibilityWatch* visibility_ = nullptr;
    bool isExpanded_ = true;
    bool pendingExpanded_ = true;
    bool followedExpanded_ = true;  // the record's expand-all flag last followed
    CustomExpansionPanel* panel_ = nullptr;
    QPointer<TemplateFormView> form_;
    DelayTimer* foldTimer_;
    std::unique_ptr<TemplateDraftTracker> drafts_;
};

class SimpleCollapseAbleArcheTypeTemplate : public CollapsibleTemplate {
    Q_OBJECT
public:
    struct Args {
        std::string templateId;
        std::string name;
        bool shown = true;  // passed on to the form as it came
        bool autoSave = false;
        ArchTypeTemplate record;
        std::string emrType;  // upper case
        std::function<void()> onSaved;
        std::string patientId;
        std::string visitId;
    };
    explicit SimpleCollapseAbleArcheTypeTemplate(Args args, QWidget* parent = nullptr);
    const Args& args() const { return args_; }

private:
    Args args_;
};

class SimpleCollapseAbleTemplate : public CollapsibleTemplate {
    Q_OBJECT
public:
    struct Args {
        std::string templateId;
        std::string name;
        bool shown = true;
        bool autoSave = false;
        std::string patientId;
        std::string visitId;
    };
    explicit SimpleCollapseAbleTemplate(Args args, QWidget* parent = nullptr);
    const Args& args() const { return args_; }

protected:
    // Hands the values to the templates context above, then clears the red mark.
    void onFormSaved(const Json& values) override;

private:
    Args args_;
};

// One template of a multi-template openEHR form: the template's form in create mode without the
// library or buttons, scrolling as a tab page, with the patient and visit ids (and the maps) of the template
// form around it when there is one. It stays built while its tab is hidden, so what was typed
// stays. After a save: `onSaved`, then the record's templates context with the values.
class LTemplate : public TemplateFormView {
    Q_OBJECT
public:
    struct Args {
        Json templateRecord;  // "id", "name"
        std::function<void()> onSaved;
        std::function<void(const Json& values)> onChanged;
        std::string patientId;  // when no template form is around
        std::string visitId;
        bool scrolls = true;  // false: the form at its full height, in a column that scrolls
    };
    explicit LTemplate(Args args, QWidget* parent = nullptr);
    // Saves the inner form; true when there is none.
    QCoro::Task<bool> save() override;
    TemplateFormView* form() const { return form_; }
    const std::string& templateId() const { return templateId_; }

private:
    Args args_;
    std::string templateId_;
    QPointer<TemplateFormView> form_;
};

// The first tab of the record explorer.
class EmrArchTypeTemplates : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIndexWidth = 130;
    static constexpr std::chrono::milliseconds kScrollDuration{500};

    // Starts loading at once. `flag` is passed on unchanged.
    EmrArchTypeTemplates(EMRType type, std::optional<std::string> visitId, bool flag, QWidget* parent = nullptr);

    EmrArchTypeTemplatesState& state() const { return *state_; }
    bool flag() const { return flag_; }
    QWidget* index() const { return index_; }
    const std::vector<TemplateIndexEntry*>& entries() const { return entries_; }
    const std::vector<SimpleCollapseAbleArcheTypeTemplate*>& wrappers() const { return wrappers_; }
    QScrollArea* formsColumn() const { return forms_; }
    QPropertyAnimation* scrollAnimation() const { return scroll_; }

    // Unfolds the template's form and scrolls to it; nothing when forms open as dialogs.
    void onTap(int index);
    // Starts the save of every built form, in order, without waiting for any.
    void saveAll();

private:
    void render();
    void renderIndex();
    void buildWrappers();

    EmrArchTypeTemplatesState* state_;
    bool flag_;
    AppLoading* loading_;
    QWidget* content_;
    QWidget* index_;
    QVBoxLayout* indexColumn_;
    QScrollArea* forms_;
    QVBoxLayout* formsColumn_;
    QPropertyAnimation* scroll_;
    std::vector<TemplateIndexEntry*> entries_;
    std::vector<QWidget*> indexItems_;  // the entries, or their hover cards
    std::vector<SimpleCollapseAbleArcheTypeTemplate*> wrappers_;
    std::vector<std::string> builtIds_;
};

// The openEHR templates filled in a visit, under the maps of their inputs and elements.
class EmrTemplates : public QWidget {
    Q_OBJECT
public:
    // Starts loading at once; a record explorer above gains the inputs.
    EmrTemplates(std::string visitId, bool flag, QWidget* parent = nullptr);

    EmrTemplatesState& state() const { return *state_; }
    bool flag() const { return flag_; }
    const std::vector<SimpleCollapseAbleTemplate*>& wrappers() const { return wrappers_; }

private:
    void render();
    void buildWrappers();

    EmrTemplatesState* state_;
    bool flag_;
    ContextScope<TemplateMapsContext>* maps_;
    AppLoading* loading_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    std::vector<SimpleCollapseAbleTemplate*> wrappers_;
};

} // namespace his
