#pragma once

// The text, coded-text and boolean inputs of a rendered template. Each reads its node, path and
// label from the input tile's context (given when made) and writes through the template form
// state; what they show comes from the state's values whenever they are built.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/emr/template_form_contexts.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;

namespace his {

class AppAutoCompleteAsync;
class AppCheckbox;
class AppDropdown;
class AppIconButton;
class AppRadioGroup;
class DvMultiCodedText;
class DvQuill;
class FormScope;
class FormTemplateDialogProvider;
class LabelWithTxtInput;
class PatientConsent;

// A free-text leaf: a plain field, a search over a terminology or the hospital's records, the
// consent view or the rich-text editor, by the node's value set.
class DvText : public QWidget {
    Q_OBJECT
public:
    // An answer: a typed text (a JSON text) or a chosen entry (a JSON map).
    using OnChanged = std::function<void(const Json& answer)>;

    // `onChanged`: when given, every answer goes to it instead of into the values.
    DvText(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
           OnChanged onChanged = {}, QWidget* parent = nullptr);

    LabelWithTxtInput* field() const { return field_; }
    AppAutoCompleteAsync* search() const { return search_; }
    AppIconButton* listButton() const { return listButton_; }
    DvQuill* quill() const { return quill_; }
    PatientConsent* consent() const { return consent_; }
    QLabel* notice() const { return notice_; }

    // A suggestion of a terminology search, and a document picked in the diagnosis dialog.
    void chooseTerminology(const AutocompleteItem& item);
    void pickDocument(const Json& document);
    // A suggestion of a record search.
    void chooseRecord(const AutocompleteItem& item);

private:
    void buildTerminology(FormScope* form);
    void buildRecordSearch(FormScope* form);
    void buildPlain(FormScope* form);
    std::string link() const;
    bool stillCurrent() const;

    FormTemplateInheritedWidget tile_;
    FormTemplateDialogProvider& provider_;
    OnChanged onChanged_;
    int builtUnder_;
    LabelWithTxtInput* field_ = nullptr;
    AppAutoCompleteAsync* search_ = nullptr;
    AppIconButton* listButton_ = nullptr;
    DvQuill* quill_ = nullptr;
    PatientConsent* consent_ = nullptr;
    QLabel* notice_ = nullptr;
};

// A row of exclusive segments, one per item: the chosen one carries a tick; an item with a
// description has a help icon with it as tooltip. A choice of the user is reported and shown.
class SegmentButtons : public QWidget {
    Q_OBJECT
public:
    SegmentButtons(std::vector<DropdownItem> items, std::optional<QString> selected,
                   std::function<void(const QString& code)> onChosen, bool enabled, QWidget* parent = nullptr);
    const std::vector<QToolButton*>& segments() const { return segments_; }
    std::optional<QString> selected() const { return selected_; }

private:
    void render();

    std::vector<DropdownItem> items_;
    std::optional<QString> selected_;
    std::vector<QToolButton*> segments_;
};

// A coded leaf ("DV_CODED_TEXT", "DV_ORDINAL", "CODE_PHRASE"): radio group, dropdown, segments,
// multi-select list or free text, by the node's presentation.
class DvCodedText : public QWidget {
    Q_OBJECT
public:
    // `multiple`: the leaf's parent can repeat.
    DvCodedText(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                bool multiple, QWidget* parent = nullptr);

    // The one control shown; null when there is none (segments without items).
    QWidget* control() const { return control_; }
    AppRadioGroup* radioGroup() const;
    AppDropdown* dropdown() const;
    SegmentButtons* segments() const;
    DvMultiCodedText* multiSelect() const;
    DvText* text() const;

private:
    std::vector<DropdownItem> buildDropdownItems() const;
    bool isButtonGroup() const;
    QWidget* buildRadioGroup(std::vector<DropdownItem> items, std::optional<QString> selected, FormScope* form);
    QWidget* buildDropdown(std::vector<DropdownItem> items, std::optional<QString> selected, FormScope* form);
    QWidget* buildButtonGroup(std::vector<DropdownItem> items, std::optional<QString> selected);
    QWidget* buildDvText(FormScope* form);
    QWidget* buildMultiSelect(std::vector<DropdownItem> items);
    // A chosen code (none: cleared) of the radio group or the dropdown.
    void chosen(const std::optional<QString>& code);

    FormTemplateInheritedWidget tile_;
    FormTemplateDialogProvider& provider_;
    QWidget* control_ = nullptr;
};

// A boolean leaf: a check box with the input's label, or a Yes/No pair, in a thin-bordered box.
class DvBoolean : public QWidget {
    Q_OBJECT
public:
    DvBoolean(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
              QWidget* parent = nullptr);

    AppCheckbox* checkbox() const { return checkbox_; }
    AppRadioGroup* yesNo() const { return yesNo_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    FormTemplateInheritedWidget tile_;
    FormTemplateDialogProvider& provider_;
    AppCheckbox* checkbox_ = nullptr;
    AppRadioGroup* yesNo_ = nullptr;
};

} // namespace his
