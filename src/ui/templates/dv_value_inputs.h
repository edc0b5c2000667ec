#pragma once

// The data-value inputs of a rendered template for quantities, counts, proportions, dates,
// date-times, times, durations, identifiers, reference ranges, files, drawings and links. Each
// reads its node, path and label from the input tile's context (given when made), starts from
// the state's values (and chosen files) and writes through the template form state.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "core/base/date_time.h"
#include "core/emr/template_form_contexts.h"
#include "ui/templates/label_with_txt_input.h"

class QLabel;

namespace his {

class AppDatePicker;
class AppDropdown;
class AppDurationInput;
class AppFullDatePicker;
class AppImagePainter;
class AppTimePicker;
class FormScope;
class FormTemplateDialogProvider;
class LabelWithTxtInput;
class MultipleFileInputCard;
class SignatureInput;

// What the inputs below share: the tile, the state and the form build they were made in.
class DvValueInput : public QWidget {
    Q_OBJECT
public:
    DvValueInput(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent);
    const std::string& path() const { return tile_.path; }

protected:
    // The field settings of every text field of the inputs: the leaf's style, required and
    // editable flags and description, one line, the label above.
    LabelWithTxtInput::Options fieldOptions(std::optional<QString> value) const;
    // A field with those settings whose texts go to `onText` while the input is current.
    LabelWithTxtInput* textField(LabelWithTxtInput::Options options, std::function<void(const QString&)> onText,
                                 FormScope* form, QWidget* parent);

    FormTemplateInheritedWidget tile_;
    FormTemplateDialogProvider& provider_;
    int builtUnder_;
};

// "DV_QUANTITY": the magnitude with its one unit as a grey suffix, or beside a unit dropdown.
class DvQuantity : public DvValueInput {
    Q_OBJECT
public:
    DvQuantity(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
               QWidget* parent = nullptr);
    LabelWithTxtInput* magnitude() const { return magnitude_; }
    AppDropdown* units() const { return units_; }
    QLabel* unitSuffix() const { return suffix_; }

private:
    LabelWithTxtInput* magnitude_;
    AppDropdown* units_ = nullptr;
    QLabel* suffix_ = nullptr;
};

// "DV_COUNT" and "LONG": the number as typed.
class DvCount : public DvValueInput {
    Q_OBJECT
public:
    DvCount(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
            QWidget* parent = nullptr);
    LabelWithTxtInput* field() const { return field_; }

private:
    LabelWithTxtInput* field_;
};

// "DV_PROPORTION": a percentage, stored as a fraction of 100.
class DvProportion : public DvValueInput {
    Q_OBJECT
public:
    DvProportion(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                 QWidget* parent = nullptr);
    LabelWithTxtInput* field() const { return field_; }

private:
    LabelWithTxtInput* field_;
};

// "DV_DATE": "yyyy-MM-dd".
class DvDate : public DvValueInput {
    Q_OBJECT
public:
    DvDate(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
           QWidget* parent = nullptr);
    AppDatePicker* picker() const { return picker_; }

private:
    AppDatePicker* picker_;
};

// "DV_DATE_TIME": the local date and time as "yyyy-MM-ddTHH:mm:ss".
class DvDateTime : public DvValueInput {
    Q_OBJECT
public:
    DvDateTime(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
               QWidget* parent = nullptr);
    AppFullDatePicker* picker() const { return picker_; }

private:
    AppFullDatePicker* picker_;
};

// "DV_TIME": "HH:mm"; a cancelled dialog keeps the stored time.
class DvTime : public DvValueInput {
    Q_OBJECT
public:
    DvTime(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
           QWidget* parent = nullptr);
    AppTimePicker* picker() const { return picker_; }
    // The stored "HH:mm" as today at that time; none without one.
    static std::optional<DateTime> storedTime(const QString& text);

private:
    AppTimePicker* picker_;
};

// "DV_DURATION": "P" and the duration text; the stored duration fills the part fields.
class DvDuration : public DvValueInput {
    Q_OBJECT
public:
    DvDuration(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent = nullptr);
    AppDurationInput* input() const { return input_; }

private:
    AppDurationInput* input_;
};

// "DV_IDENTIFIER": id, type, issuer and assigner.
class DvIdentifier : public DvValueInput {
    Q_OBJECT
public:
    enum Part { id, type, issuer, assigner, partCount };
    DvIdentifier(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                 QWidget* parent = nullptr);
    LabelWithTxtInput* field(Part part) const { return fields_[part]; }

private:
    std::array<LabelWithTxtInput*, partCount> fields_{};
};

// "REFERENCE_RANGE": the lower and the upper bound.
class DvReferenceRange : public DvValueInput {
    Q_OBJECT
public:
    DvReferenceRange(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
                     QWidget* parent = nullptr);
    LabelWithTxtInput* lower() const { return lower_; }
    LabelWithTxtInput* higher() const { return higher_; }

private:
    LabelWithTxtInput* lower_;
    LabelWithTxtInput* higher_;
};

// "DV_MULTIMEDIA": a file list, a drawing board ("paint") or a signature ("signature"); the
// files and drawings are uploaded when the form is saved.
class DvMultiMedia : public DvValueInput {
    Q_OBJECT
public:
    DvMultiMedia(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, QWidget* parent = nullptr);
    MultipleFileInputCard* files() const { return files_; }
    AppImagePainter* painter() const { return painter_; }
    SignatureInput* signature() const { return signature_; }

private:
    MultipleFileInputCard* files_ = nullptr;
    AppImagePainter* painter_ = nullptr;
    SignatureInput* signature_ = nullptr;
};

// "LINK", "DV_EHR_URI" and "DV_URI": an address, a drawing board ("paint") or the text
// "Signature" ("signature").
class DvUri : public DvValueInput {
    Q_OBJECT
public:
    DvUri(FormTemplateInheritedWidget tile, FormTemplateDialogProvider& provider, FormScope* form,
          QWidget* parent = nullptr);
    LabelWithTxtInput* field() const { return field_; }
    AppImagePainter* painter() const { return painter_; }

private:
    LabelWithTxtInput* field_ = nullptr;
    AppImagePainter* painter_ = nullptr;
};

} // namespace his
