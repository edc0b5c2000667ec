#pragma once

// The openEHR template form that a multi-template form holds one of per template. The forms
// themselves come from the templates area; until it provides them a maker can be installed,
// and without one a stand-in shows the template's name and saves at once.

#include <functional>
#include <string>

#include <QCoroTask>
#include <QFrame>

#include "core/base/json.h"

namespace his {

class TemplateFormView : public QFrame {
    Q_OBJECT
public:
    explicit TemplateFormView(QWidget* parent = nullptr) : QFrame(parent) {}
    // Saves what was entered; true when the save succeeded.
    virtual QCoro::Task<bool> save() = 0;
};

struct TemplateFormArgs {
    Json templateRecord;
    std::string patientId;
    std::string visitId;
};

using TemplateFormMaker = std::function<TemplateFormView*(const TemplateFormArgs& args, QWidget* parent)>;

// An empty maker restores the stand-in.
void installTemplateFormMaker(TemplateFormMaker maker);
TemplateFormView* makeTemplateForm(const TemplateFormArgs& args, QWidget* parent);

} // namespace his
