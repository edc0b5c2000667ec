#pragma once

// The inputs of an archetype form, one per simple element and repeat, chosen by the element's
// type: text, date, yes/no, choice (options or a value-set search), link (address, drawing,
// signature, files) and duration. Each shows the repeat's value from the form's state when it is
// made and again after every change the form reports, and stores every change through it; a
// write made after the form was filled afresh (a Clear, a loaded result) is dropped.

#include <QCoroTask>
#include <QWidget>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/templates/archetype_records.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppCheckbox;
class AppDropdown;
class AppDurationInput;
class AppIconButton;
class AppImagePainter;
class AppRadioGroup;
class ArchTypeProvider;
class DvMultiCodedText;
class FormScope;
class LabelWithTxtInput;
class MultipleFileInputCard;
class PatientConsent;
class SegmentButtons;
class SignatureInput;

// What every input holds: the form's state, the element, the repeat and whether the form is
// editable (outside view mode).
class ArchTypeInput : public QWidget {
    Q_OBJECT
public:
    ArchTypeInput(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, QWidget* parent);
    const ArchTypeElement& element() const { return element_; }
    int index() const { return index_; }
    // Shows the repeat's value as the form's state holds it now (a default back after its value
    // was cleared, a value another element's rule set); the form calls it on every change it
    // reports. The drawing, signature, file, duration and value-set inputs keep what they show.
    virtual void showState() {}

protected:
    // The repeat's value now.
    Json value() const;
    // The form was not filled afresh since this input was made.
    bool current() const;
    // Stores the repeat's value while current.
    void store(Json value, bool notify = false);

    ArchTypeProvider& provider_;
    ArchTypeElement element_;
    int index_;
    bool editable_;
    int builtUnder_;
};

// "TEXT": a multi-line field without a label; the unit, when given, in grey after it.
class ArchTypeText : public ArchTypeInput {
    Q_OBJECT
public:
    ArchTypeText(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, FormScope* form,
                 QWidget* parent = nullptr);
    void showState() override;
    LabelWithTxtInput* field() const { return field_; }

private:
    LabelWithTxtInput* field_;
};

// "DATE": "FULL_DATE" a date and time ("yyyy-MM-ddTHH:mm:ss"), "TIME" a time of day ("HH:mm",
// which takes input in view mode too), any other a day ("yyyy-MM-dd"). A stored value that is no
// date shows an empty picker.
class ArchTypeDate : public ArchTypeInput {
    Q_OBJECT
public:
    ArchTypeDate(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, FormScope* form,
                 QWidget* parent = nullptr);
    void showState() override;
    // The picker shown: an AppFullDatePicker, an AppTimePicker or an AppDatePicker.
    QWidget* picker() const { return picker_; }

private:
    QWidget* picker_ = nullptr;
};

// "BOOLEAN" in a framed box: "CHECKBOX" a check box and the label, any other a Yes/No pair at
// 70 % size that shows neither while nothing is stored. Both take taps in view mode too.
class ArchTypeBoolean : public ArchTypeInput {
    Q_OBJECT
public:
    ArchTypeBoolean(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, FormScope* form,
                    QWidget* parent = nullptr);
    void showState() override;
    AppCheckbox* checkbox() const { return checkbox_; }
    AppRadioGroup* yesNo() const { return yesNo_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppCheckbox* checkbox_ = nullptr;
    AppRadioGroup* yesNo_ = nullptr;
};

// "DURATION": the duration's part fields; every keystroke stores the duration text.
class ArchTypeDuration : public ArchTypeInput {
    Q_OBJECT
public:
    ArchTypeDuration(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                     QWidget* parent = nullptr);
    AppDurationInput* input() const { return input_; }

private:
    AppDurationInput* input_;
};

// "LINK": "PAINT" a drawing board over the element's default picture, as wide as its grid cell
// less 15 (365 outside a grid); "SIGNATURE" the signature field, full width and 200 high;
// "FILE" the file list (several files for a repeatable element); any other a web address. The
// drawing, the signature and the files go to the form's state, which uploads them on save.
class ArchTypeLink : public ArchTypeInput {
    Q_OBJECT
public:
    static constexpr int kOutsideGridWidth = 365;
    static constexpr int kCellMargin = 15;
    static constexpr int kSignatureHeight = 200;

    ArchTypeLink(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, FormScope* form,
                 QWidget* parent = nullptr);
    LabelWithTxtInput* field() const { return field_; }
    AppImagePainter* painter() const { return painter_; }
    SignatureInput* signature() const { return signature_; }
    MultipleFileInputCard* files() const { return files_; }

private:
    void buildPainter(double width);
    // The board's width for the nearest grid's unit; 365 outside one.
    double painterWidth() const;

    LabelWithTxtInput* field_ = nullptr;
    AppImagePainter* painter_ = nullptr;
    SignatureInput* signature_ = nullptr;
    MultipleFileInputCard* files_ = nullptr;
};

// A choice whose options come from a value set, by its type: a terminology search ("solr",
// "snowed") with the diagnosis list for diagnosis links, the red "not implemented" text
// ("elasticsearch"), a record search ("his") or the consent form ("consent"); nothing for any
// other type.
class ArchTypeSelectValueSet : public ArchTypeInput {
    Q_OBJECT
public:
    ArchTypeSelectValueSet(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable,
                           FormScope* form, QWidget* parent = nullptr);
    AppAutoCompleteAsync* search() const { return search_; }
    AppIconButton* listButton() const { return listButton_; }
    QLabel* notice() const { return notice_; }
    PatientConsent* consent() const { return consent_; }

    // A suggestion of the terminology search: a "Drg8" link awaits the cost check first; an
    // abandoned choice leaves the stored value and shows its label again.
    QCoro::Task<void> chooseTerminology(AutocompleteItem item);
    // A document picked in the diagnosis dialog: stored at once, with a redraw.
    void pickDocument(const Json& document);
    // A suggestion of the record search.
    void chooseRecord(const AutocompleteItem& item);

private:
    void buildTerminology(FormScope* form);
    void buildRecordSearch(FormScope* form);
    std::string link() const;
    // The "value" of the stored map as text; "" otherwise.
    QString storedLabel() const;

    AppAutoCompleteAsync* search_ = nullptr;
    AppIconButton* listButton_ = nullptr;
    QLabel* notice_ = nullptr;
    PatientConsent* consent_ = nullptr;
};

// "SELECT": the value-set search for an element with a value-set link and type; otherwise by
// `divType` a dropdown ("DROPDOWN" and any other), a radio group ("RADIO", a second tap clears),
// a button group ("BUTTONGROUP", taking taps in view mode too; nothing without options) or, for a
// repeatable element, the multiple choice ("MULTISELECT", stored as a list of coded maps).
class ArchTypeSelect : public ArchTypeInput {
    Q_OBJECT
public:
    enum class Variant { valueSet, dropdown, radio, buttonGroup, multiple };
    static Variant variantOf(const ArchTypeElement& element);

    ArchTypeSelect(ArchTypeProvider& provider, ArchTypeElement element, int index, bool editable, FormScope* form,
                   QWidget* parent = nullptr);
    void showState() override;
    Variant variant() const { return variant_; }
    // The one control shown; null for a button group without options.
    QWidget* control() const { return control_; }
    AppDropdown* dropdown() const;
    AppRadioGroup* radioGroup() const;
    SegmentButtons* segments() const;
    DvMultiCodedText* multiple() const;
    ArchTypeSelectValueSet* valueSet() const;

private:
    // The code of the repeat's value: a coded map's "code", a text as it is.
    std::optional<QString> selectedCode() const;
    void choose(const std::optional<QString>& code);

    Variant variant_;
    QWidget* control_ = nullptr;
};

// The input of the element's type for repeat `index`, registered with `form`; null for a type
// without one.
ArchTypeInput* makeArchTypeInput(ArchTypeProvider& provider, const ArchTypeElement& element, int index, bool editable,
                                 FormScope* form, QWidget* parent);

} // namespace his
