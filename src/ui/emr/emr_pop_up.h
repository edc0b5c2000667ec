#pragma once

// The two-column pop-up form: field descriptions cut in order into two columns (the first holds
// the first half, rounded up), each column a PopUpBody whose fields write the user's input back
// into their descriptions. A title line with a clearing icon and a close icon over a divider,
// then the columns and the record's Clear/Save row; it never closes or validates itself: the
// save action calls leave().

#include <functional>
#include <map>
#include <vector>

#include <QWidget>

#include "ui/common/json_form/form_description.h"
#include "ui/common/modal_surface.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace his {

class AppSolidButton;
class DelayTimer;
class FooterButtonsEMR;
class TextController;

// One column. Text fields keep a controller each (by position in the column, made when the
// column starts and kept across rebuilds); the typed text goes into "content". A dropdown
// writes the chosen option's value into "selected", a date the picked moment's plain text into
// "value" ("2000-01-01" shown when absent), a check box flips "value", a radio writes the
// chosen position (a whole number) into "selected"; other kinds show nothing and are left as
// they are. A dropdown change also reaches `onChanged` with every dropdown value so far by
// field id, 400 ms after the last dropdown change.
class PopUpBody : public QWidget {
    Q_OBJECT
public:
    using ValuesChanged = std::function<void(const std::map<int, QString>& values)>;
    static constexpr int kPauseMs = 400;
    // What a dropdown that reports no value hands on.
    static constexpr const char* kNoValue = "11";

    explicit PopUpBody(FormDescriptions fields, ValuesChanged onChanged = {}, QWidget* parent = nullptr);

    const FormDescriptions& fields() const { return fields_; }
    const std::map<int, TextController*>& controllers() const { return controllers_; }
    const std::map<int, QString>& values() const { return values_; }
    QWidget* renderer(int position) const;
    // The caller changed descriptions: every field is drawn again from them.
    void rebuild();
    // New descriptions for the column; the controllers stay.
    void setFields(FormDescriptions fields);
    // The pause before `onChanged`, restarted by every dropdown change.
    void updateTextValues(int id, const QString& value);

private:
    QWidget* makeRenderer(int position);
    QWidget* makeRadio(const FormDescriptionPtr& d, const FormModel& m);
    TextController* controllerAt(int position);

    FormDescriptions fields_;
    ValuesChanged onChanged_;
    std::map<int, TextController*> controllers_;
    std::map<int, QString> values_;
    DelayTimer* pause_;
    int pendingId_ = 0;
    QString pendingValue_;
    std::vector<QWidget*> renderers_;
    QVBoxLayout* layout_;
};

class EMRPopUp : public ModalSurface {
    Q_OBJECT
public:
    using Action = std::function<void(EMRPopUp&)>;
    static constexpr int columnWidth = 300;
    static constexpr int columnHeight = 250;
    static constexpr int closeIconSize = 30;

    EMRPopUp(QWidget* parent, const QString& title, FormDescriptions fields, Action onSave, Action onClear = {});

    // Consecutive groups of half the count, rounded up; none for no fields.
    static std::vector<FormDescriptions> divideListIntoGroups(const FormDescriptions& fields);

    const std::vector<FormDescriptions>& columns() const { return columns_; }
    const std::vector<PopUpBody*>& bodies() const { return bodies_; }
    // Draws every column's fields again from the descriptions.
    void rebuild();
    // Makes the columns anew (new, empty controllers).
    void rebuildBodies();
    FooterButtonsEMR* footer() const { return footer_; }
    AppSolidButton* saveButton() const;

private:
    void clear();

    std::vector<FormDescriptions> columns_;
    std::vector<PopUpBody*> bodies_;
    QHBoxLayout* columnRow_;
    Action onSave_;
    Action onClear_;
    FooterButtonsEMR* footer_ = nullptr;
};

} // namespace his
