#pragma once

// The two-column pop-up form: field descriptions cut in order into two columns (the first holds
// the first half, rounded up), each column a PopUpBody whose fields write the user's input back
// into their descriptions. A title with a header icon, "Clear" and "Save"; it never closes
// itself: the save action calls leave().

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
class TextController;

// One column. Text fields keep a controller each (by position in the column); the typed text
// goes into "content" when the description has that key. A dropdown writes the chosen option's
// value into "selected", a date the picked moment's plain text into "value" ("2000-01-01" shown
// when absent), a check box flips "value", a radio writes the chosen position into "selected";
// other kinds show nothing.
class PopUpBody : public QWidget {
    Q_OBJECT
public:
    explicit PopUpBody(FormDescriptions fields, QWidget* parent = nullptr);

    const FormDescriptions& fields() const { return fields_; }
    const std::map<int, TextController*>& controllers() const { return controllers_; }
    QWidget* renderer(int position) const;
    // The caller changed descriptions: every field is drawn again from them.
    void rebuild();

private:
    QWidget* makeRenderer(int position);

    FormDescriptions fields_;
    std::map<int, TextController*> controllers_;
    std::vector<QWidget*> renderers_;
    QVBoxLayout* layout_;
};

class EMRPopUp : public ModalSurface {
    Q_OBJECT
public:
    using Action = std::function<void(EMRPopUp&)>;
    static constexpr int columnWidth = 300;
    static constexpr int columnHeight = 250;

    EMRPopUp(QWidget* parent, const QString& title, FormDescriptions fields, Action onSave, Action onClear = {});

    // Consecutive groups of half the count, rounded up; none for no fields.
    static std::vector<FormDescriptions> divideListIntoGroups(const FormDescriptions& fields);

    const std::vector<FormDescriptions>& columns() const { return columns_; }
    const std::vector<PopUpBody*>& bodies() const { return bodies_; }
    // Draws every column's fields again from the descriptions.
    void rebuild();
    // Makes the columns anew (new, empty controllers).
    void rebuildBodies();
    AppSolidButton* saveButton() const { return saveButton_; }

private:
    std::vector<FormDescriptions> columns_;
    std::vector<PopUpBody*> bodies_;
    QHBoxLayout* columnRow_;
    Action onSave_;
    Action onClear_;
    AppSolidButton* saveButton_ = nullptr;
};

} // namespace his
