#pragma once

// The day-service consent form: without a patient the template editor, with one the filled-in
// form with the patient's section. Save stores the template (replacing the one it was opened
// with) and closes; a refused or failed write is shown and the form stays open.

#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QStringList>

#include "core/day_service/consent_form_template_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppCheckTile;
class AppFormGenerator;
class AppInputField;

// One numbered text of a list with its red delete button.
class InputListTile : public QWidget {
    Q_OBJECT
public:
    InputListTile(std::function<void(const QString&, int)> onChanged, std::function<void(int)> onDelete,
                  const QString& text, int index, int fieldWidth, QWidget* parent = nullptr);
    AppInputField* field() const { return field_; }

private:
    AppInputField* field_;
};

// A titled list of texts with an add button.
class TitleWithStringList : public QWidget {
    Q_OBJECT
public:
    TitleWithStringList(const QString& title, std::function<void(const QString&, int)> onChanged,
                        std::function<void(int)> onDelete, std::function<void()> onAdd, QWidget* parent = nullptr);
    // Builds the rows again only when their number changed (so typing keeps its field).
    void setTexts(const QStringList& texts, int fieldWidth);
    int rowCount() const { return int(tiles_.size()); }
    InputListTile* tile(int index) const { return tiles_.at(std::size_t(index)); }

private:
    std::function<void(const QString&, int)> onChanged_;
    std::function<void(int)> onDelete_;
    QVBoxLayout* rows_;
    std::vector<InputListTile*> tiles_;
};

class DayServiceConsentForm : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DayServiceConsentForm(QWidget* parent, std::optional<StoredConsentTemplate> templ, std::optional<Patient> patient,
                          std::function<void()> onSaved = {});

    DayServiceConsentFormTemplateProvider& provider() { return provider_; }
    TitleWithStringList* section(const QString& listKey) const;
    AppFormGenerator* nameForm() const { return nameForm_; }
    AppFormGenerator* doctorForm() const { return doctorForm_; }
    QWidget* patientSection() const { return patientSection_; }
    QWidget* explanation() const { return explanation_; }
    // What "Save" runs.
    void save();

    // Opens the form and waits until it closes; true after a save.
    static QCoro::Task<std::optional<bool>> showFormDialog(QWidget* parent, std::optional<StoredConsentTemplate> templ,
                                                           std::optional<Patient> patient,
                                                           std::function<void()> onSaved = {});

private:
    QWidget* buildPatientSection(QWidget* parent);
    void buildAnesthesia();
    void renderQuestions();
    void render();
    int listFieldWidth() const;

    DayServiceConsentFormTemplateProvider provider_;
    std::function<void()> onSaved_;
    FormDescriptions nameFields_;
    FormDescriptions doctorFields_;
    AppFormGenerator* nameForm_ = nullptr;
    AppFormGenerator* doctorForm_ = nullptr;
    std::vector<std::pair<QString, TitleWithStringList*>> sections_;
    QVBoxLayout* anesthesiaSlot_ = nullptr;
    QWidget* anesthesia_ = nullptr;
    QString anesthesiaForType_;
    QWidget* patientSection_ = nullptr;
    QVBoxLayout* questionRows_ = nullptr;
    std::size_t shownQuestions_ = 0;
    std::vector<AppCheckTile*> reasonTicks_;
    QWidget* otherReason_ = nullptr;
    AppCheckTile* pregnantTick_ = nullptr;
    AppCheckTile* husbandTick_ = nullptr;
    QWidget* explanation_ = nullptr;
    QString shownContact_;
};

} // namespace his
