#pragma once

// The patient picker: a search-as-you-type field over the active patients (name, code, register
// number, telephone) and a button that opens the patient list drawer. The chosen patient goes to
// the caller, or, without a callback, becomes the application's current patient.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QMargins>
#include <QWidget>

#include "core/lookup/patient_field_provider.h"

class QLabel;
class QLineEdit;

namespace his {

class AppAutoCompleteAsync;
class AppIconButton;
class FormScope;

class AppPatientField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int width = 240;  // of the search input
        bool showLabel = false;
        std::function<void(const Patient&)> onChanged;
        std::function<void()> onClear;
        bool notifyRead = false;
        bool clearOnFocusChange = false;
        // Inside the search input's frame (none: the input's own, for a field in a form).
        std::optional<QMargins> padding;
    };
    explicit AppPatientField(QWidget* parent = nullptr);
    explicit AppPatientField(Options options, QWidget* parent = nullptr);

    AppAutoCompleteAsync* search() const { return search_; }
    QLineEdit* input() const;
    QWidget* listButton() const { return listButton_; }
    QLabel* label() const { return label_; }
    PatientFieldProvider& holder() { return holder_; }
    void retranslate();

    // The patient list drawer (the registry's "PatientListDrawer", else a stand-in); the
    // patients it applied are handed on.
    QCoro::Task<void> openPatientList();

private:
    Options options_;
    PatientFieldProvider holder_;
    FormScope* form_;
    QLabel* label_ = nullptr;
    AppAutoCompleteAsync* search_;
    AppIconButton* listButton_;
    bool typed_ = false;  // the input holds typed text not yet cleared
};

} // namespace his
